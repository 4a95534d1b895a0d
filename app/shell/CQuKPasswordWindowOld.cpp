#include "CQuKPasswordWindowOld.h"

#include "ui_CQuKPasswordWindowOld.h"

#include <QCloseEvent>

CQuKPasswordWindowOld::CQuKPasswordWindowOld(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CQuKPasswordWindowOld>())
{
    m_ui->setupUi(this);
    setObjectName("m_pOldPassWindow");
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    connect(m_ui->m_pOldPassOK, &QPushButton::clicked, this, &CQuKPasswordWindowOld::okClicked);
    connect(m_ui->m_pOldPassCancel, &QPushButton::clicked, this, &CQuKPasswordWindowOld::cancelClicked);
}

CQuKPasswordWindowOld::~CQuKPasswordWindowOld() = default;

QLineEdit* CQuKPasswordWindowOld::passwordField() const { return m_ui->m_pOldPassString; }
QPushButton* CQuKPasswordWindowOld::okButton() const { return m_ui->m_pOldPassOK; }
QPushButton* CQuKPasswordWindowOld::cancelButton() const { return m_ui->m_pOldPassCancel; }

void CQuKPasswordWindowOld::setChecking(bool checking)
{
    m_ui->m_pOldPassOK->setEnabled(!checking);
    m_ui->m_pOldPassCancel->setEnabled(!checking);
    m_ui->m_pOldPassString->setEnabled(!checking);
}

void CQuKPasswordWindowOld::clearPassword()
{
    // QLineEdit keeps no copy of a cleared text; its undo history goes with it.
    m_ui->m_pOldPassString->clear();
}

void CQuKPasswordWindowOld::closeNow()
{
    m_closing = true;
    hide();
    m_closing = false;
}

void CQuKPasswordWindowOld::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    emit closeRequested();
}

void CQuKPasswordWindowOld::reject()
{
    if (m_ui->m_pOldPassCancel->isEnabled())
        emit closeRequested();
}
