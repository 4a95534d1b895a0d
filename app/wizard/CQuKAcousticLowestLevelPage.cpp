/*
 * Fills the window with the generated form's widgets and destroys that form where its type is
 * complete.
 */
#include "CQuKAcousticLowestLevelPage.h"

#include "ui_CQuKAcousticLowestLevelPage.h"

CQuKAcousticLowestLevelPage::CQuKAcousticLowestLevelPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKAcousticLowestLevelPage>())
{
    m_ui->setupUi(this);
}

CQuKAcousticLowestLevelPage::~CQuKAcousticLowestLevelPage() = default;
