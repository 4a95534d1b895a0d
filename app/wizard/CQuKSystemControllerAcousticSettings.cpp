// The system controller's opener of the acoustic settings wizard. The wizard's pages call the
// engine under EngineLock, beside the knob and the remote control; the status thread, which would
// change the engine's current loudspeaker between two of a page's calls, has ended before the
// first page comes up.
#include "CQuKSystemController.h"

#include "CEngineAPI.h"
#include "CQuKAcousticController.h"
#include "ControllerWindow.h"
#include "EngineMutex.h"
#include "Registry.h"

#include <QTimer>

#include <cstdio>

namespace {
constexpr int kThreadEndBoundMs = 2000;
constexpr int kThreadLookMs = 5;
constexpr int kMuted = -140;
} // namespace

void CQuKSystemController::acousticSettings()
{
    if (m_acousticOpening)
        return;
    // A run on screen is not started again.
    if (auto* open = qobject_cast<CQuKAcousticController*>(m_pAcousticController.data());
        open != nullptr && open->currentWindow()->isVisible())
        return;
    m_acousticOpening = true;
    stopTimer();
    m_acousticAsked.start();
    acousticSettingsWhenStopped();
}

void CQuKSystemController::acousticSettingsWhenStopped()
{
    if (m_worker->running()) {
        if (m_acousticAsked.elapsed() < kThreadEndBoundMs) {
            QTimer::singleShot(kThreadLookMs, this, [this] { acousticSettingsWhenStopped(); });
            return;
        }
        std::fprintf(stderr,
                     "KVT: the status thread did not end within %d ms; the acoustic settings wizard "
                     "starts all the same, its pages holding the engine lock\n",
                     kThreadEndBoundMs);
    } else {
        stopStatusThread(std::chrono::milliseconds(100)); // joins the thread that has ended
    }
    m_acousticOpening = false;

    auto* wizard = qobject_cast<CQuKAcousticController*>(GetSharedAcousticController());
    if (wizard == nullptr) {
        wizard = new CQuKAcousticController(this);
        SetSharedAcousticController(wizard);
    }
    m_pAcousticController = wizard;
    {
        EngineLock lock;
        CEngineAPI::Change_Volume(kMuted);
    }
    wizard->setID(this);
    wizard->startController();
    emit acousticSettingsOpened();
}
