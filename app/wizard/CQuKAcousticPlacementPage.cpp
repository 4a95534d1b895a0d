/*
 * Lets the generated form create its widgets directly on this window and keeps the form alive with
 * it.
 */
#include "CQuKAcousticPlacementPage.h"

#include "ui_CQuKAcousticPlacementPage.h"

CQuKAcousticPlacementPage::CQuKAcousticPlacementPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKAcousticPlacementPage>())
{
    m_ui->setupUi(this);
}

CQuKAcousticPlacementPage::~CQuKAcousticPlacementPage() = default;
