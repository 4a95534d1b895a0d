/*
 * Fills the summary page from its form; the destructor is defined here, where that class is
 * complete.
 */
#include "CQuKRapidSummaryPage.h"

#include "ui_CQuKRapidSummaryPage.h"

CQuKRapidSummaryPage::CQuKRapidSummaryPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKRapidSummaryPage>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("m_pRapidSummaryWindow"));
}

CQuKRapidSummaryPage::~CQuKRapidSummaryPage() = default;
