/*
 * Keeps one atomic pointer per slot and routes each change through a class check and then to the
 * GUI thread. SetSharedController either stores at once or posts the store to the inbox; both ways
 * end in Store, which also ties the slot to the controller's destruction. Reads are plain atomic
 * loads and take no lock.
 */
#include "Registry.h"

#include "GuiInbox.h"
#include "WindowController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <array>
#include <atomic>
#include <cstdio>

namespace {

std::array<std::atomic<KvtWindowController*>, kRegistrySlotCount> g_slots{};

// Indexed by RegistrySlot, so the order must follow the enum. inherits() compares these strings
// with the class names in the meta-objects, so the spelling must match exactly.
constexpr std::array<const char*, kRegistrySlotCount> kSlotClasses = {
    "CQuKSystemController",   "CQuKRapidWizardConntroller", "CQuKMainController",
    "CQuKAcousticController", "CQuKWizardController",       "CQuKTunevoController",
    "CQuKSyntrelController",  "CQuKStereoEqController",     "CQuKCancelModeController",
};

bool OnGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to post to, so the caller stores
    // directly.
    return app == nullptr || QThread::currentThread() == app->thread();
}

void Store(RegistrySlot slot, KvtWindowController* controller)
{
    const auto index = static_cast<std::size_t>(slot);
    KvtWindowController* old = g_slots[index].exchange(controller);
    if (old == controller || controller == nullptr)
        return;
    // A controller that goes away without emptying its slot leaves it empty, never dangling.
    QObject::connect(controller, &QObject::destroyed, [slot, controller] {
        // The slot is emptied only if it still holds this controller; one that was replaced
        // earlier and dies later must not wipe out its successor.
        KvtWindowController* expected = controller;
        g_slots[static_cast<std::size_t>(slot)].compare_exchange_strong(expected, nullptr);
    });
}

} // namespace

const char* RegistrySlotClass(RegistrySlot slot) { return kSlotClasses[static_cast<std::size_t>(slot)]; }

KvtWindowController* GetSharedController(RegistrySlot slot) { return g_slots[static_cast<std::size_t>(slot)].load(); }

void SetSharedController(RegistrySlot slot, KvtWindowController* controller)
{
    if (controller != nullptr && !controller->inherits(RegistrySlotClass(slot))) {
        std::fprintf(stderr, "KVT: a %s is not kept in the %s slot of the controller registry\n",
                     controller->metaObject()->className(), RegistrySlotClass(slot));
        return;
    }
    if (OnGuiThread()) {
        Store(slot, controller);
        return;
    }
    // The controller may be deleted before the posted change runs. `empty` tells a requested clear
    // from a pointer that died on the way: the latter leaves the slot as it is.
    QPointer<KvtWindowController> guarded(controller);
    const bool empty = controller == nullptr;
    PostToGui([slot, guarded, empty] {
        if (empty)
            Store(slot, nullptr);
        else if (guarded)
            Store(slot, guarded.data());
    });
}
