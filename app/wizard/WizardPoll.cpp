#include "WizardPoll.h"

std::atomic<int> gWizardPollTicks{0};

// Every setup wizard poll shares the process-wide count (which lives as long as the process).
KvtWizardPoll::KvtWizardPoll(QObject* parent)
    : WizardPollTimer(parent, &KvtWizardPoll::TickCalls,
                      std::shared_ptr<std::atomic<int>>(std::shared_ptr<void>(), &gWizardPollTicks))
{
}

void KvtWizardPoll::TickCalls()
{
    if (TickEndsEarly())
        return;
    ReadNodeTables();
    RestartInterface();
}
