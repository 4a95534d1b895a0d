#include "AcousticWizardPoll.h"

#include "CEngineAPI.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "SleepNotifier.h"
#include "TimeScale.h"

#include <QPointer>

AcousticWizardPoll::AcousticWizardPoll(QObject* parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AcousticWizardPoll::handleTimer);
}

void AcousticWizardPoll::start()
{
    m_timer.setInterval(ScaledMs(500));
    m_timer.start();
}

void AcousticWizardPoll::stop() { m_timer.stop(); }

void AcousticWizardPoll::handleTimer()
{
    bool idle = false;
    if (!IsSystemAwake() || !m_inFlight->compare_exchange_strong(idle, true)) {
        ++m_skipped;
        return;
    }
    ++m_started;
    QPointer<AcousticWizardPoll> self(this);
    EngineWorker::instance().post([self, inFlight = m_inFlight] {
        TickCalls();
        inFlight->store(false);
        PostToGui([self] {
            if (self)
                emit self->tickDone();
        });
    });
}

void AcousticWizardPoll::TickCalls()
{
    if (!IsSystemAwake())
        return;
    if (CEngineAPI::Check_Interface() != 0) {
        // The counts and error figures keep the engine's tables current; the wizard shows none.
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
    if (CEngineAPI::ISDeviceConnected())
        CEngineAPI::Start_KVT();
    CEngineAPI::ClearStart();
}
