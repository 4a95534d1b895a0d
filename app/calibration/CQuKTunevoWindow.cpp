/*
 * Builds the window's form and owns it until the destructor.
 */
#include "CQuKTunevoWindow.h"

#include "ui_CQuKTunevoWindow.h"

CQuKTunevoWindow::CQuKTunevoWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKTunevoWindow>())
{
    m_ui->setupUi(this);
}

// Defaulted here because unique_ptr's deletion needs the form's complete type.
CQuKTunevoWindow::~CQuKTunevoWindow() = default;
