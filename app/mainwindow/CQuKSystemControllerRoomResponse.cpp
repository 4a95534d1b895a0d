// The system controller's room-response window: its controller, made on first use.
#include "CQuKRealResponseController.h"
#include "CQuKSystemController.h"

KvtWindowController* CQuKSystemController::realResponseController()
{
    if (mIREController == nullptr)
        mIREController = new CQuKRealResponseController(this);
    return mIREController;
}
