// The computer's sleep and wake, from logind on the system bus: the PrepareForSleep signal, with a
// "sleep" delay inhibitor held while awake so the awake flag is cleared before the machine sleeps.
#pragma once

#include <functional>

// Installs the sleep notifier once per process (later calls do nothing); GUI thread. Takes the
// delay inhibitor; on PrepareForSleep(true) clears the awake flag, lets the system controller's
// status cycle under way end (prepareForSleep, bounded, the GUI thread not blocked), then calls
// the hook and releases the inhibitor; on PrepareForSleep(false) sets the flag, takes the
// inhibitor again (or keeps it, if the sleep had not yet let it go), tells the system controller
// (resetAfterSleep) and calls the hook.
// With no system bus or no logind: one line on standard error, and the flag stays set.
void InstallSleepNotifier(std::function<void(bool aboutToSleep)> hook = {});
// True from the start; false between PrepareForSleep(true) and PrepareForSleep(false). Any thread.
bool IsSystemAwake();
// Whether the sleep notifier currently holds logind's delay inhibitor (for tests).
bool SleepInhibitorHeld();
