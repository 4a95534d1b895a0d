// The acoustic settings wizard's network poll: every 0.5 s while the wizard is open the engine's
// node tables are kept current and the identification tone is ended once it has played; an
// interface that stopped answering has the engine's device handling started again once it is
// connected. Nothing is shown.
//
// The timer lives on the GUI thread and keeps firing while sheets are up; each tick's engine calls
// are one EngineWorker job (under EngineLock), so the GUI thread never waits for the bus and the
// engine's restart (Start_KVT) never runs on it. At most one tick is in flight: a tick that comes
// while another runs does nothing, and none runs while the computer sleeps.
#pragma once

#include "WizardPollTimer.h"

class AcousticWizardPoll : public WizardPollTimer {
    Q_OBJECT
public:
    explicit AcousticWizardPoll(QObject* parent = nullptr);

    // The tick's engine calls (the caller holds EngineLock).
    static void TickCalls();

    bool tickInFlight() const { return m_inFlight->load() != 0; }
};
