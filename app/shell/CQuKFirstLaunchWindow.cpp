/*
 * Sets up the form's widgets on a controller window created with the Qt::Window flag.
 */
#include "CQuKFirstLaunchWindow.h"

#include "ui_CQuKFirstLaunchWindow.h"

CQuKFirstLaunchWindow::CQuKFirstLaunchWindow(QWidget* parent)
    : KvtControllerWindow(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::CQuKFirstLaunchWindow>())
{
    m_ui->setupUi(this);
}

CQuKFirstLaunchWindow::~CQuKFirstLaunchWindow() = default;
