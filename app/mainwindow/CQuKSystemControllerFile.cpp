// The system controller's questions to the main controller: the File menu, the acoustic-setup
// choice window and the channel-order window.
#include "CQuKMainController.h"
#include "CQuKSystemController.h"
#include "Registry.h"

void CQuKSystemController::endPanelIfThere()
{
    if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
        main->endPanelIfThere();
}

void CQuKSystemController::validateOpenRecent()
{
    if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
        main->validateOpenRecent();
}

bool CQuKSystemController::acousticChoiceUp() const
{
    auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController());
    return main != nullptr && main->isAcousticWindow();
}

bool CQuKSystemController::channelOrderWindowUp() const
{
    auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController());
    QWidget* order = main != nullptr ? main->getChangeOrderWindow() : nullptr;
    return order != nullptr && order->isVisible();
}
