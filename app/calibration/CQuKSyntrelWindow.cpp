/*
 * Builds the form and destroys it here, where the generated header completes its type.
 */
#include "CQuKSyntrelWindow.h"

#include "ui_CQuKSyntrelWindow.h"

CQuKSyntrelWindow::CQuKSyntrelWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKSyntrelWindow>())
{
    m_ui->setupUi(this);
}

CQuKSyntrelWindow::~CQuKSyntrelWindow() = default;
