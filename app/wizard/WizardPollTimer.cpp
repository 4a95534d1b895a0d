/*
 * Each timeout claims the shared count, posts the poll's calls to the EngineWorker and returns;
 * the job frees the count, then sends tickDone through PostToGui. The static steps run inside
 * those calls, where TickEndsEarly decides whether the rest follows.
 */
#include "WizardPollTimer.h"

#include "CEngineAPI.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "SleepNotifier.h"
#include "TimeScale.h"

#include <QPointer>

WizardPollTimer::WizardPollTimer(QObject* parent, void (*calls)(), std::shared_ptr<std::atomic<int>> inFlight)
    : QObject(parent)
    , m_inFlight(std::move(inFlight))
    , m_calls(calls)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WizardPollTimer::handleTimer);
}

void WizardPollTimer::start()
{
    m_timer.setInterval(ScaledMs(500));
    m_timer.start();
}

void WizardPollTimer::stop() { m_timer.stop(); }

void WizardPollTimer::handleTimer()
{
    int idle = 0;
    // Sleep is tested first, so a tick skipped for it never claims the count, which no job would
    // then set back to 0.
    if (!IsSystemAwake() || !m_inFlight->compare_exchange_strong(idle, 1)) {
        ++m_skipped;
        return;
    }
    ++m_started;
    QPointer<WizardPollTimer> self(this);
    // The job holds its own copies, so it still frees the count if the timer is destroyed
    // meanwhile; self is then null.
    EngineWorker::instance().post([self, calls = m_calls, inFlight = m_inFlight] {
        calls();
        inFlight->store(0);
        PostToGui([self] {
            if (self)
                emit self->tickDone();
        });
    });
}

void WizardPollTimer::ReadNodeTables()
{
    CEngineAPI::CheckNewNodes();
    int current = 0;
    CEngineAPI::CheckOldNodes(current);
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
}

bool WizardPollTimer::TickEndsEarly()
{
    // Tested again because the computer may have gone to sleep while the job was queued.
    if (!IsSystemAwake())
        return true;
    if (CEngineAPI::Check_Interface() != 0) {
        // The counts and error figures keep the engine's tables current; the wizards show none.
        ReadNodeTables();
        int sent = 0, errors = 0;
        CEngineAPI::GetErrors(sent, errors);
        if (CEngineAPI::IdToneON())
            CEngineAPI::HandleIdTone();
        return true;
    }
    // With no answer from the interface, false lets the caller go on to RestartInterface.
    return CEngineAPI::CheckDemo();
}

void WizardPollTimer::RestartInterface()
{
    if (CEngineAPI::ISDeviceConnected())
        CEngineAPI::Start_KVT();
    CEngineAPI::ClearStart();
}
