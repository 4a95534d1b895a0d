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

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class AcousticWizardPoll : public QObject {
    Q_OBJECT
public:
    explicit AcousticWizardPoll(QObject* parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    // One tick as the timer runs it: returns at once; tickDone follows once the engine's calls ran.
    void handleTimer();
    // The tick's engine calls (the caller holds EngineLock).
    static void TickCalls();

    bool tickInFlight() const { return m_inFlight->load(); }
    int ticksStarted() const { return m_started; }
    int ticksSkipped() const { return m_skipped; }

signals:
    void tickDone();

private:
    QTimer m_timer;
    std::shared_ptr<std::atomic<bool>> m_inFlight = std::make_shared<std::atomic<bool>>(false);
    int m_started = 0;
    int m_skipped = 0;
};
