#include "AcousticWizardPoll.h"

// This poll's ticks take turns among themselves only.
AcousticWizardPoll::AcousticWizardPoll(QObject* parent)
    : WizardPollTimer(parent, &AcousticWizardPoll::TickCalls, std::make_shared<std::atomic<int>>(0))
{
}

void AcousticWizardPoll::TickCalls()
{
    if (!TickEndsEarly())
        RestartInterface();
}
