/*
 * Builds the form and hands its field and two buttons to the base class.
 */
#include "CQuKExitPasswordWindow.h"

#include "ui_CQuKExitPasswordWindow.h"

CQuKExitPasswordWindow::CQuKExitPasswordWindow(QWidget* parent)
    : KvtPasswordPrompt(parent)
    , m_ui(std::make_unique<Ui::CQuKExitPasswordWindow>())
{
    m_ui->setupUi(this);
    // Set after setupUi, so it replaces any name the form gave the window.
    setObjectName("m_pSystemControllerOldPassWindow");
    bindControls(m_ui->m_pSystemControllerOldPassString, m_ui->m_pSystemControllerOldPassOk,
                 m_ui->m_pSystemControllerOldPassCancel);
}

CQuKExitPasswordWindow::~CQuKExitPasswordWindow() = default;
