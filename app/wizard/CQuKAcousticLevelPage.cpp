/*
 * Fills the level page from its generated form, which m_ui owns until destruction.
 */
#include "CQuKAcousticLevelPage.h"

#include "ui_CQuKAcousticLevelPage.h"

CQuKAcousticLevelPage::CQuKAcousticLevelPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKAcousticLevelPage>())
{
    m_ui->setupUi(this);
}

CQuKAcousticLevelPage::~CQuKAcousticLevelPage() = default;
