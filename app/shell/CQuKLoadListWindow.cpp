/*
 * Builds the load list's window from its generated form and frees the form with it.
 */
#include "CQuKLoadListWindow.h"

#include "ui_CQuKLoadListWindow.h"

CQuKLoadListWindow::CQuKLoadListWindow(QWidget* parent)
    : KvtControllerWindow(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::CQuKLoadListWindow>())
{
    m_ui->setupUi(this);
}

CQuKLoadListWindow::~CQuKLoadListWindow() = default;
