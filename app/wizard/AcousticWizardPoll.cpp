#include "AcousticWizardPoll.h"

#include "CEngineAPI.h"
#include "SleepNotifier.h"

// This poll's ticks take turns among themselves only.
AcousticWizardPoll::AcousticWizardPoll(QObject* parent)
    : WizardPollTimer(parent, &AcousticWizardPoll::TickCalls, std::make_shared<std::atomic<int>>(0))
{
}

void AcousticWizardPoll::TickCalls()
{
    if (!IsSystemAwake())
        return;
    if (CEngineAPI::Check_Interface() != 0) {
        PollLiveInterface();
        return;
    }
    if (CEngineAPI::CheckDemo())
        return;
    if (CEngineAPI::ISDeviceConnected())
        CEngineAPI::Start_KVT();
    CEngineAPI::ClearStart();
}
