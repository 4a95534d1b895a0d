/*
 * Turns clicks, the close box and Escape into signals and hides the window only through
 * closeNow(). bindControls() has to run before setChecking(), clearPassword() and reject(), which
 * use the controls without a null check.
 */
#include "KvtPasswordPrompt.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

KvtPasswordPrompt::KvtPasswordPrompt(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
}

void KvtPasswordPrompt::bindControls(QLineEdit* field, QPushButton* ok, QPushButton* cancel)
{
    m_field = field;
    m_ok = ok;
    m_cancel = cancel;
    connect(m_ok, &QPushButton::clicked, this, &KvtPasswordPrompt::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &KvtPasswordPrompt::cancelClicked);
}

void KvtPasswordPrompt::setChecking(bool checking)
{
    m_ok->setEnabled(!checking);
    m_cancel->setEnabled(!checking);
    m_field->setEnabled(!checking);
}

void KvtPasswordPrompt::clearPassword() { m_field->clear(); }

void KvtPasswordPrompt::closeNow()
{
    // Lets a close event that arrives during hide() pass instead of becoming another request.
    m_closing = true;
    hide();
    m_closing = false;
}

void KvtPasswordPrompt::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    emit closeRequested();
}

void KvtPasswordPrompt::reject()
{
    // The Cancel button's state doubles as the mark of a running check, since setChecking()
    // switches it.
    if (m_cancel->isEnabled())
        emit closeRequested();
}
