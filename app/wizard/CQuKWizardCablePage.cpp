/*
 * Builds the cable page's widgets; the destructor needs the complete Ui type included here.
 */
#include "CQuKWizardCablePage.h"

#include "ui_CQuKWizardCablePage.h"

CQuKWizardCablePage::CQuKWizardCablePage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKWizardCablePage>())
{
    m_ui->setupUi(this);
}

CQuKWizardCablePage::~CQuKWizardCablePage() = default;
