#include "WizardPoll.h"

#include "CEngineAPI.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "SleepNotifier.h"
#include "TimeScale.h"

#include <QPointer>

std::atomic<int> gWizardPollTicks{0};

KvtWizardPoll::KvtWizardPoll(QObject* parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &KvtWizardPoll::handleTimer);
}

void KvtWizardPoll::start()
{
    m_timer.setInterval(ScaledMs(500));
    m_timer.start();
}

void KvtWizardPoll::stop() { m_timer.stop(); }

void KvtWizardPoll::handleTimer()
{
    if (!IsSystemAwake()) {
        ++m_skipped;
        return;
    }
    int idle = 0;
    if (!gWizardPollTicks.compare_exchange_strong(idle, 1)) {
        ++m_skipped;
        return;
    }
    ++m_started;
    QPointer<KvtWizardPoll> self(this);
    EngineWorker::instance().post([self] {
        TickCalls();
        gWizardPollTicks.store(0);
        PostToGui([self] {
            if (self)
                emit self->tickDone();
        });
    });
}

void KvtWizardPoll::TickCalls()
{
    if (!IsSystemAwake())
        return;
    if (CEngineAPI::Check_Interface() != 0) {
        CEngineAPI::CheckNewNodes();
        int current = 0;
        CEngineAPI::CheckOldNodes(current);
        int twoWays = 0, threeWays = 0, subwoofers = 0;
        CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
        int sent = 0, errors = 0;
        CEngineAPI::GetErrors(sent, errors);
        if (CEngineAPI::IdToneON())
            CEngineAPI::HandleIdTone();
        return;
    }
    if (CEngineAPI::CheckDemo())
        return;
    CEngineAPI::CheckNewNodes();
    int current = 0;
    CEngineAPI::CheckOldNodes(current);
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
    if (CEngineAPI::ISDeviceConnected())
        CEngineAPI::Start_KVT();
    CEngineAPI::ClearStart();
}
