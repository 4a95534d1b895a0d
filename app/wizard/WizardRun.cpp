/*
 * Turns wizard pages and ends a quit run, through the main controller when there is one.
 */
#include "WizardRun.h"

#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "ControllerWindow.h"
#include "EngineMutex.h"
#include "WindowPlacement.h"

#include <QCoreApplication>

void ShowWizardPage(KvtControllerWindow* next, KvtControllerWindow* left)
{
    KvtSizeAndCentre(next);
    next->show();
    next->raise();
    next->activateWindow();
    // Closed last, so the new page is already up; a page turned to itself stays open.
    if (left != nullptr && left != next)
        left->closeNow();
}

void QuitFromWizard(CQuKMainController* main)
{
    if (main != nullptr) {
        main->exitKVT(true, 0);
        return;
    }
    {
        // The inner scope releases the lock before the application is told to exit.
        EngineLock lock;
        CEngineAPI::Close_KVT();
    }
    QCoreApplication::exit(0);
}
