// A small stand-in for the HID plug-in, for the link tests: the ZQH functions of KVTHidLink.h over
// one simulated interface device and one knob, plus a control API through which a test plugs and
// unplugs them, injects input reports and reads the output reports written. Device events and
// input reports are queued and handled on the thread that runs ZQHRunLoopRunOnce (the engine's
// reader thread), as the real plug-in handles them.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FakeHidConfig {
    int outputReportSize; // N reported for the interface device
    int inputReportSize;
    int devicePresent; // at ZQHOpenInterface
    int knobPresent;
    int openDelayMs; // ZQHOpenInterface takes this long (a slow enumeration)
    int handlerResult; // what setInterruptReportHandler answers (0 accepted)
} FakeHidConfig;

typedef struct FakeHidStats {
    int openCalls;
    int deleteCalls;
    int closeCalls;
    int objectExists;
    int runOnceCalls;
    int runOnceThreads; // distinct threads that ran ZQHRunLoopRunOnce since the last reset
    int runOnceActive; // a thread is inside ZQHRunLoopRunOnce now
    int deviceHandlers; // setInterruptReportHandler calls on interface devices
    int knobHandlers;
    int eventsQueued;
    int eventsHandled;
    int lastHandledInCall; // the ZQHRunLoopRunOnce call (counted from 1) that handled the last event
    int reportsDelivered; // input reports handed to an installed callback
    int reportsDropped; // input reports with no device or no callback
} FakeHidStats;

enum {
    FAKEHID_EVENT_DEVICE_ARRIVES = 1,
    FAKEHID_EVENT_DEVICE_LEAVES = 2,
    FAKEHID_EVENT_KNOB_ARRIVES = 3,
    FAKEHID_EVENT_KNOB_LEAVES = 4,
    FAKEHID_EVENT_INPUT_REPORT = 5, // bytes: the report as the device's callback gets it
    FAKEHID_EVENT_KNOB_REPORT = 6,
};

// Answers every frame written (at its last output report) with this input report, `delayUs` later
// (size 0: no answering). The run loop notes when it hands each report to the callback.
typedef void (*FakeHid_AutoAnswerFn)(const uint8_t* report, int size, int delayUs);
// steady_clock time (ns since its epoch) at which the last input report was handed to the callback.
typedef int64_t (*FakeHid_LastCallbackNsFn)(void);
typedef void (*FakeHid_ResetFn)(const FakeHidConfig* config);
typedef void (*FakeHid_PostFn)(int event, const uint8_t* bytes, int size);
typedef void (*FakeHid_StatsFn)(FakeHidStats* stats);
typedef int (*FakeHid_OutputReportCountFn)(void);
// Copies output report i (its N bytes as ZQHSetReport got them); returns N, or -1.
typedef int (*FakeHid_OutputReportFn)(int i, uint8_t* out, int size);

#ifdef __cplusplus
}
#endif
