// The system controller's questions to the main controller: the File menu and the acoustic-setup
// choice window.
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
