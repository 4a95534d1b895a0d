/*
 * Fills the marking page from its form; the destructor sits here, where the form class is
 * complete.
 */
#include "CQuKRapidMarkingPage.h"

#include "ui_CQuKRapidMarkingPage.h"

CQuKRapidMarkingPage::CQuKRapidMarkingPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKRapidMarkingPage>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("m_pMarkingWindow"));
}

CQuKRapidMarkingPage::~CQuKRapidMarkingPage() = default;
