// The main controller's side of the setup wizard: the start that runWizard runs (the wizard made
// on the first run and reused after), the first-launch window's wizard button, and the manual's
// page for a wizard page.
#include "CQuKMainController.h"

#include "CEngineAPI.h"
#include "CQuKFirstLaunchWindow.h"
#include "CQuKWizardController.h"
#include "EngineMutex.h"
#include "Registry.h"
#include "ui_CQuKFirstLaunchWindow.h"

#include <QPushButton>

void CQuKMainController::installWizard()
{
    QPushButton* button = m_pFirstLaunchWindow->ui().m_pWizardButton;
    button->setEnabled(true);
    connect(button, &QPushButton::clicked, this, &CQuKMainController::runWizard);

    // runWizard has closed the start-up window and stopped the connection poll's timer.
    setWizardStarter([this] {
        auto* wizard = qobject_cast<CQuKWizardController*>(GetSharedWizardController());
        if (wizard != nullptr)
            wizard->startWizardController();
        else
            wizard = new CQuKWizardController(this);
        m_pTimer.stop();
        wizard->setBackController(this);
        bool done = false, fromMain = false, demo = false;
        {
            EngineLock lock;
            done = CEngineAPI::CheckWizardDone();
            fromMain = CEngineAPI::GetWizardFromMain();
            demo = CEngineAPI::CheckDemo();
            if (!demo)
                CEngineAPI::LoadStartValues();
        }
        if (!done || fromMain) {
            wizard->hideWizardIntroBackButton();
            wizard->hideOnlineDemoBackButton();
        }
        if (demo)
            wizard->demoWindow();
        else
            wizard->wizardIntroductionWindow();
    });
}
