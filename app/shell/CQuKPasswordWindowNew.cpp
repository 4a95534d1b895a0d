/*
 * Turns the two buttons' clicks into okClicked and cancelClicked and hands out the fields and
 * buttons, so that the owner reads the entries and decides. Escape and the close box don't hide
 * the window themselves; they too come out as cancelClicked. The owner takes the window down with
 * closeNow.
 */
#include "CQuKPasswordWindowNew.h"

#include "ui_CQuKPasswordWindowNew.h"

#include <QCloseEvent>

CQuKPasswordWindowNew::CQuKPasswordWindowNew(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CQuKPasswordWindowNew>())
{
    m_ui->setupUi(this);
    setObjectName("m_pNewPassWindow");
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    connect(m_ui->m_pNewPassOK, &QPushButton::clicked, this, &CQuKPasswordWindowNew::okClicked);
    connect(m_ui->m_pNewPassCancel, &QPushButton::clicked, this, &CQuKPasswordWindowNew::cancelClicked);
}

CQuKPasswordWindowNew::~CQuKPasswordWindowNew() = default;

QLineEdit* CQuKPasswordWindowNew::firstField() const { return m_ui->m_pnewPassString1; }
QLineEdit* CQuKPasswordWindowNew::secondField() const { return m_ui->m_pnewPassString2; }
QPushButton* CQuKPasswordWindowNew::okButton() const { return m_ui->m_pNewPassOK; }
QPushButton* CQuKPasswordWindowNew::cancelButton() const { return m_ui->m_pNewPassCancel; }

// Disabling Cancel also makes closeEvent and reject drop their requests, so the window stays up
// until setChecking(false).
void CQuKPasswordWindowNew::setChecking(bool checking)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->m_pNewPassOK, m_ui->m_pNewPassCancel,
                                                      m_ui->m_pnewPassString1, m_ui->m_pnewPassString2})
        w->setEnabled(!checking);
}

void CQuKPasswordWindowNew::clearPasswords()
{
    m_ui->m_pnewPassString1->clear();
    m_ui->m_pnewPassString2->clear();
}

void CQuKPasswordWindowNew::closeNow()
{
    m_closing = true;
    hide();
    m_closing = false;
}

void CQuKPasswordWindowNew::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // Accepting the event would let Qt hide the window before the receiver of cancelClicked has
    // decided.
    event->ignore();
    if (m_ui->m_pNewPassCancel->isEnabled())
        emit cancelClicked();
}

// QDialog calls this for Escape; QDialog::reject is not called on, so the dialog stays open.
void CQuKPasswordWindowNew::reject()
{
    if (m_ui->m_pNewPassCancel->isEnabled())
        emit cancelClicked();
}
