/*
 * Hands itself to the generated form as the parent for its widgets, and owns that form.
 */
#include "CQuKAcousticSummaryPage.h"

#include "ui_CQuKAcousticSummaryPage.h"

CQuKAcousticSummaryPage::CQuKAcousticSummaryPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKAcousticSummaryPage>())
{
    m_ui->setupUi(this);
}

CQuKAcousticSummaryPage::~CQuKAcousticSummaryPage() = default;
