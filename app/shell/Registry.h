// The shared controller registry: one process-wide slot per kind of window controller, each with a
// getter and a setter; an empty slot means that the controller does not exist. The registry does
// not own the controllers.
//
// The slots are written on the GUI thread only: a setter called from another thread hands the
// change to the GUI thread through the inbox, so no thread empties a slot while the GUI thread reads
// it. Any thread may read a slot (the knob thread and the sleep handler read the system slot).
// A setter refuses, with a line on standard error, an object that is not of the slot's class.
//
// Callers that need the controller's own class cast the slot's object in their .cpp:
//   auto* wizard = qobject_cast<CQuKWizardController*>(GetSharedWizardController());
#pragma once

class KvtWindowController;

enum class RegistrySlot {
    System,
    RapidWizard,
    Main,
    AcousticWizard,
    SetupWizard,
    Calibration,
    PhaseAlignment,
    StereoEq,
    CancelMode,
};
constexpr int kRegistrySlotCount = 9;

// The class a slot holds ("CQuKSystemController" ...).
const char* RegistrySlotClass(RegistrySlot slot);

KvtWindowController* GetSharedController(RegistrySlot slot);
void SetSharedController(RegistrySlot slot, KvtWindowController* controller);

inline KvtWindowController* GetSharedSystemController() { return GetSharedController(RegistrySlot::System); }
inline void SetSharedSystemController(KvtWindowController* c) { SetSharedController(RegistrySlot::System, c); }
inline KvtWindowController* GetSharedRapidWizardController() { return GetSharedController(RegistrySlot::RapidWizard); }
inline void SetSharedRapidWizardController(KvtWindowController* c)
{
    SetSharedController(RegistrySlot::RapidWizard, c);
}
inline KvtWindowController* GetSharedMainController() { return GetSharedController(RegistrySlot::Main); }
inline void SetSharedMainController(KvtWindowController* c) { SetSharedController(RegistrySlot::Main, c); }
inline KvtWindowController* GetSharedAcousticController() { return GetSharedController(RegistrySlot::AcousticWizard); }
inline void SetSharedAcousticController(KvtWindowController* c)
{
    SetSharedController(RegistrySlot::AcousticWizard, c);
}
inline KvtWindowController* GetSharedWizardController() { return GetSharedController(RegistrySlot::SetupWizard); }
inline void SetSharedWizardController(KvtWindowController* c) { SetSharedController(RegistrySlot::SetupWizard, c); }
inline KvtWindowController* GetSharedTunevoController() { return GetSharedController(RegistrySlot::Calibration); }
inline void SetSharedTunevoController(KvtWindowController* c) { SetSharedController(RegistrySlot::Calibration, c); }
inline KvtWindowController* GetSharedSyntrelController() { return GetSharedController(RegistrySlot::PhaseAlignment); }
inline void SetSharedSyntrelController(KvtWindowController* c) { SetSharedController(RegistrySlot::PhaseAlignment, c); }
inline KvtWindowController* GetSharedStereoEqController() { return GetSharedController(RegistrySlot::StereoEq); }
inline void SetSharedStereoEqController(KvtWindowController* c) { SetSharedController(RegistrySlot::StereoEq, c); }
inline KvtWindowController* GetSharedCancelModeController() { return GetSharedController(RegistrySlot::CancelMode); }
inline void SetSharedCancelModeController(KvtWindowController* c) { SetSharedController(RegistrySlot::CancelMode, c); }
