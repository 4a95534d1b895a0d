// The main controller's side of the setup wizard: the start that runWizard runs (the wizard made
// on the first run and reused after), the first-launch window's wizard button, and the manual's
// page for a wizard page.
#include "CQuKMainController.h"

#include "CEngineAPI.h"
#include "CQuKFirstLaunchWindow.h"
#include "CQuKWizardController.h"
#include "Registry.h"
#include "WizardPoll.h"
#include "ui_CQuKFirstLaunchWindow.h"

#include <QPointer>
#include <QPushButton>

#include <array>
#include <memory>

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
        auto state = std::make_shared<std::array<bool, 3>>(); // wizard done, from main, demo
        QPointer<CQuKWizardController> page(wizard);
        // The start values clear the loudspeakers' records; the poll's tick makes them again. Both
        // run on the EngineWorker before the first page shows, so no page action waits behind them.
        engine(
            [state] {
                auto& [done, fromMain, demo] = *state;
                done = CEngineAPI::CheckWizardDone();
                fromMain = CEngineAPI::GetWizardFromMain();
                demo = CEngineAPI::CheckDemo();
                if (!demo) {
                    CEngineAPI::LoadStartValues();
                    KvtWizardPoll::TickCalls();
                }
            },
            [state, page] {
                if (!page)
                    return;
                const auto& [done, fromMain, demo] = *state;
                if (!done || fromMain) {
                    page->hideWizardIntroBackButton();
                    page->hideOnlineDemoBackButton();
                }
                if (demo)
                    page->demoWindow();
                else
                    page->wizardIntroductionWindow();
            });
    });
}
