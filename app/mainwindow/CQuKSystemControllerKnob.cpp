// The system controller's side of the USB knob: its thread started and stopped, and the knob's
// actions run on the GUI thread, where the keyboard's modifiers are read and the level controls
// act under the level window rule (KvtSystemLevel).
#include "CQuKSystemController.h"

#include "GuiInbox.h"
#include "Registry.h"
#include "SystemLevel.h"

#include <QPointer>

void CQuKSystemController::startKnobThread()
{
    if (!m_knob) {
        KnobPollThread::Config config;
        QPointer<CQuKSystemController> self(this);
        config.post = [self](const KnobAction& action) {
            PostToGui([self, action] {
                if (self)
                    self->knobAction(action);
            });
        };
        config.muteDisabled = &KvtSystemLevel::muteDisabled;
        config.levelDisabled = &KvtSystemLevel::levelDisabled;
        config.bypassDisabled = &KvtSystemLevel::bypassDisabled;
        m_knob = std::make_unique<KnobPollThread>(std::move(config));
    }
    m_knob->start();
}

bool CQuKSystemController::stopKnobThread(std::chrono::milliseconds bound) { return !m_knob || m_knob->stop(bound); }

void CQuKSystemController::knobAction(const KnobAction& action)
{
    // An action of a thread since stopped (the window closed, KVT quitting) is dropped.
    if (!m_knob || !m_knob->isCurrent(action))
        return;
    // The actions go to the system controller in the registry; without one they are skipped.
    auto* controller = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    KvtSystemLevel* level = controller != nullptr ? controller->level() : nullptr;
    switch (action.kind) {
    case KnobAction::Kind::Turn: {
        const bool groupChanged = level != nullptr && level->knobTurn(action.step);
        m_knob->turnDone(action.turn, groupChanged);
        return;
    }
    case KnobAction::Kind::MuteAll:
        if (level != nullptr)
            level->muteAll(false);
        return;
    case KnobAction::Kind::Bypass:
        if (level != nullptr)
            level->clickByPassSub(false);
        return;
    }
}
