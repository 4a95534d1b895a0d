// The system-wide settings that reach every loudspeaker at once: the room profile (both
// high-frequency shelves of every monitor), the standby timer and the extra gain. Each is one
// EngineWorker job, so it runs under EngineLock beside the status thread and never on the GUI
// thread; its result comes back through the GUI inbox.
#include "CQuKSystemController.h"

#include "CEngineAPI.h"
#include "EngineWorker.h"
#include "GuiInbox.h"

#include <QPointer>

namespace {

constexpr int kNotReached = -1; // a loudspeaker of the setup was offline or did not answer
constexpr int kNotEverywhere = -2; // done, but some loudspeakers lack the feature

} // namespace

void CQuKSystemController::sendRoomProfile(int number, int f1, float g1, int f2, float g2, std::function<void()> done)
{
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self, number, f1, g1, f2, g2, done = std::move(done)]() mutable {
        int first = f1, second = f2;
        float firstGain = number == 0 ? 0.0f : g1, secondGain = number == 0 ? 0.0f : g2;
        CEngineAPI::SetRoomProfile(number != 0, 0, first, firstGain, second, secondGain);
        CEngineAPI::SetHFTilt(number);
        PostToGui([self, done = std::move(done)] {
            if (!self)
                return;
            self->Profile_Set();
            if (done)
                done();
        });
    });
}

void CQuKSystemController::sendStandbyTimer(int minutes, std::function<void(int result)> done)
{
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self, minutes, done = std::move(done)]() mutable {
        const int result = CEngineAPI::setVyloTimer(minutes);
        PostToGui([self, result, done = std::move(done)] {
            if (self && done)
                done(result);
        });
    });
}

void CQuKSystemController::sendExtraGain(int dB, std::function<void(int result)> done)
{
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self, dB, done = std::move(done)]() mutable {
        const int result = CEngineAPI::setExtraGainForSystem(dB);
        PostToGui([self, result, done = std::move(done)] {
            if (!self)
                return;
            // The three-ways' records hold the new gain: the setup has changed.
            self->setNeedsDialog();
            if (done)
                done(result);
        });
    });
}

const char* CQuKSystemController::StandbyResultKey(int result)
{
    if (result == kNotReached)
        return "VyloOffline";
    if (result == kNotEverywhere)
        return "VylonotSupported";
    return "VyloSet";
}

const char* CQuKSystemController::ExtraGainResultKey(int result)
{
    if (result == kNotReached)
        return "ExtraGainOffline";
    if (result == kNotEverywhere)
        return "ExtraGainnotSupported";
    return "ExtraGainSet";
}
