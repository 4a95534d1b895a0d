/*
 * Sets the generated form up on the window itself, and ties the form's lifetime to the window's.
 */
#include "CQuKAcousticSubPhasePage.h"

#include "ui_CQuKAcousticSubPhasePage.h"

CQuKAcousticSubPhasePage::CQuKAcousticSubPhasePage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKAcousticSubPhasePage>())
{
    m_ui->setupUi(this);
}

CQuKAcousticSubPhasePage::~CQuKAcousticSubPhasePage() = default;
