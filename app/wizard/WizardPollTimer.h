// The timer both setup wizards poll the network with: every 0.5 s while it runs, one tick's engine
// calls go to the EngineWorker as one job (under EngineLock), so the GUI thread never waits for
// the bus. At most one tick is in flight (a tick that comes while another runs does nothing), and
// none starts while the computer sleeps. Each wizard's poll names its calls and how far its
// one-in-flight rule reaches.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class WizardPollTimer : public QObject {
    Q_OBJECT
public:
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    // One tick, as the timer runs it: returns at once; tickDone follows once the engine's calls ran.
    void handleTimer();

    int ticksStarted() const { return m_started; }
    int ticksSkipped() const { return m_skipped; }

    // The start of every tick's calls: none while the computer sleeps; while the interface
    // answers, the node tables, the error figures and the identification tone ended once it has
    // played; nothing more in demo mode. True when that was the whole tick.
    static bool TickEndsEarly();
    // The engine calls that keep its node tables current: new and lost loudspeakers, the counts.
    static void ReadNodeTables();
    // An interface that does not answer: the engine's device handling started again once the
    // device is connected, and its start flag cleared.
    static void RestartInterface();

signals:
    void tickDone();

protected:
    // `calls` run on the EngineWorker; `inFlight` is 1 while a tick of those that share it runs.
    WizardPollTimer(QObject* parent, void (*calls)(), std::shared_ptr<std::atomic<int>> inFlight);

    const std::shared_ptr<std::atomic<int>> m_inFlight;

private:
    QTimer m_timer;
    void (*const m_calls)();
    int m_started = 0;
    int m_skipped = 0;
};
