/*
 * Builds the crossover page's widgets from its generated form.
 */
#include "CQuKAcousticCrossoverPage.h"

#include "ui_CQuKAcousticCrossoverPage.h"

CQuKAcousticCrossoverPage::CQuKAcousticCrossoverPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKAcousticCrossoverPage>())
{
    m_ui->setupUi(this);
}

// Must stay here: deleting m_ui needs the complete form type.
CQuKAcousticCrossoverPage::~CQuKAcousticCrossoverPage() = default;
