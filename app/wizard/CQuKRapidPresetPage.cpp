/*
 * Fills the preset page from its form; the destructor needs the complete form class, included
 * here.
 */
#include "CQuKRapidPresetPage.h"

#include "ui_CQuKRapidPresetPage.h"

CQuKRapidPresetPage::CQuKRapidPresetPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKRapidPresetPage>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("m_pRapidWindow"));
}

CQuKRapidPresetPage::~CQuKRapidPresetPage() = default;
