// The system controller's side of the File menu, which the main controller owns.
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
