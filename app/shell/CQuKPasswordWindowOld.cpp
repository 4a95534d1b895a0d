/*
 * Passes the form's field and two buttons to KvtPasswordPrompt through bindControls, which must
 * come after setupUi has created them.
 */
#include "CQuKPasswordWindowOld.h"

#include "ui_CQuKPasswordWindowOld.h"

CQuKPasswordWindowOld::CQuKPasswordWindowOld(QWidget* parent)
    : KvtPasswordPrompt(parent)
    , m_ui(std::make_unique<Ui::CQuKPasswordWindowOld>())
{
    m_ui->setupUi(this);
    setObjectName("m_pOldPassWindow");
    bindControls(m_ui->m_pOldPassString, m_ui->m_pOldPassOK, m_ui->m_pOldPassCancel);
}

CQuKPasswordWindowOld::~CQuKPasswordWindowOld() = default;
