// The setup wizard's network poll: every 0.5 s while the wizard is open, the engine's node tables
// are kept current (new and lost loudspeakers, counts, the identification tone's end) and an
// interface that came back is started again.
//
// The timer lives on the GUI thread and keeps firing while sheets are up; each tick's engine calls
// are one job of the EngineWorker (under EngineLock), so the GUI thread never waits for the bus.
// At most one tick is in flight: a tick that comes while another runs does nothing, and none runs
// while the computer sleeps (IsSystemAwake).
#pragma once

#include "WizardPollTimer.h"

#include <atomic>

// Ticks in progress, process-wide: 0 or 1.
extern std::atomic<int> gWizardPollTicks;

class KvtWizardPoll : public WizardPollTimer {
    Q_OBJECT
public:
    explicit KvtWizardPoll(QObject* parent = nullptr);

    // The tick's engine calls (run on the EngineWorker, under EngineLock).
    static void TickCalls();
};
