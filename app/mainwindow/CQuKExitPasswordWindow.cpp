#include "CQuKExitPasswordWindow.h"

#include "ui_CQuKExitPasswordWindow.h"

#include <QCloseEvent>

CQuKExitPasswordWindow::CQuKExitPasswordWindow(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CQuKExitPasswordWindow>())
{
    m_ui->setupUi(this);
    setObjectName("m_pSystemControllerOldPassWindow");
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    connect(m_ui->m_pSystemControllerOldPassOk, &QPushButton::clicked, this, &CQuKExitPasswordWindow::okClicked);
    connect(m_ui->m_pSystemControllerOldPassCancel, &QPushButton::clicked, this,
            &CQuKExitPasswordWindow::cancelClicked);
}

CQuKExitPasswordWindow::~CQuKExitPasswordWindow() = default;

QLineEdit* CQuKExitPasswordWindow::passwordField() const { return m_ui->m_pSystemControllerOldPassString; }
QPushButton* CQuKExitPasswordWindow::okButton() const { return m_ui->m_pSystemControllerOldPassOk; }
QPushButton* CQuKExitPasswordWindow::cancelButton() const { return m_ui->m_pSystemControllerOldPassCancel; }

void CQuKExitPasswordWindow::setChecking(bool checking)
{
    m_ui->m_pSystemControllerOldPassOk->setEnabled(!checking);
    m_ui->m_pSystemControllerOldPassCancel->setEnabled(!checking);
    m_ui->m_pSystemControllerOldPassString->setEnabled(!checking);
}

void CQuKExitPasswordWindow::clearPassword() { m_ui->m_pSystemControllerOldPassString->clear(); }

void CQuKExitPasswordWindow::closeNow()
{
    m_closing = true;
    hide();
    m_closing = false;
}

void CQuKExitPasswordWindow::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    emit closeRequested();
}

void CQuKExitPasswordWindow::reject()
{
    // Escape asks the controller as the close box does; the window stays while a check runs.
    if (m_ui->m_pSystemControllerOldPassCancel->isEnabled())
        emit closeRequested();
}
