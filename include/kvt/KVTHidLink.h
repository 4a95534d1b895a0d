// The link between the engine and a HID plug-in (the real KVTHid, or the simulated network
// used by the tests). Shared, unchanged, by the engine, the HID plug-in and the simulated device:
// the report rules below are fixed here once.
//
// A plug-in exports the eleven ZQH functions the engine binds by name, plus the two run-loop
// functions: on Linux the plug-in owns the file descriptors it watches (hidraw nodes, the knob's
// input node, the udev monitor), so it also hosts the poll loop that the engine's reader thread runs.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    // Every output report is written as 1 + N bytes with this id first; N is the payload size of
    // output report 1 read from the device's report descriptor.
    KVT_HID_REPORT_ID = 1,
    // A device whose N lies outside this range is unusable.
    KVT_HID_MIN_OUTPUT_REPORT_SIZE = 3,
    KVT_HID_MAX_OUTPUT_REPORT_SIZE = 129,
    // Input reports carry at most this many bytes (a report id, when the device sends one,
    // is removed before the engine's callback sees the report).
    KVT_HID_MAX_INPUT_REPORT_SIZE = 32,
};

// Results of ZQHSetReport besides 0 (sent).
#define KVT_HID_RESULT_OFFLINE ((int)0xE00002D7) /* no device open */
#define KVT_HID_RESULT_NO_OBJECT (-2) /* ZQHOpenInterface not called yet */
#define KVT_HID_RESULT_IO_ERROR ((int)0xE00002CA) /* the write failed or was short */

// USB identities.
#define KVT_USB_INTERFACE1_VENDOR 0x0925
#define KVT_USB_INTERFACE1_PRODUCT 0x1234
#define KVT_USB_INTERFACE2_VENDOR 0x1781
#define KVT_USB_INTERFACE2_PRODUCT 0x0E38
#define KVT_USB_KNOB_VENDOR 0x077D
#define KVT_USB_KNOB_PRODUCT 0x0410

// Called on the reader thread for every input report: the report's bytes (id removed, at most
// the buffer's size) have been copied into the buffer given to setInterruptReportHandler.
// `result` is 0, `sender` the interface the report came from, `bufferSize` the number of bytes copied.
typedef void (*KvtHidReportCallback)(void* target, int result, void* refcon, void* sender, uint32_t bufferSize);

// A device's HID interface, as handed to the engine by ZQHGetDeviceInterface / ZQHGetKnopInterface.
// Each device that opens (also one that returns after a removal) is a new interface without a
// callback. An interface whose device has gone stays valid memory until ZQHDeleteInterface (its
// setInterruptReportHandler then gives KVT_HID_RESULT_OFFLINE); ZQHDeleteInterface closes every
// device and the udev monitor and frees every interface the plug-in handed out.
typedef struct KvtHidInterface KvtHidInterface;
struct KvtHidInterface {
    // Installs (or replaces) the input-report callback; 0 on success.
    int (*setInterruptReportHandler)(KvtHidInterface* self, void* buffer, uint32_t bufferSize,
                                     KvtHidReportCallback callback, void* target, void* refcon);
    void* impl; // the plug-in's own device object
};

// The plug-in's exports, by the names the engine looks up.
typedef KvtHidInterface* (*ZQHOpenInterfaceFn)(void); // "ZQHOpenInterface"
typedef int (*ZQHCloseInterfaceFn)(KvtHidInterface* iface); // "ZQHCloseInterface"
typedef int (*ZQHDeleteInterfaceFn)(void); // "ZQHDeleteInterface"
typedef int (*ZQHSetReportFn)(char* report, void* device); // "ZQHSetReport": report holds N bytes
typedef int (*ZQHGetReportFn)(char* buffer, void* device); // "ZQHGetReport"
typedef int (*ZQHGetMaxOutputReportSizeFn)(void); // "ZQHGetMaxOutputReportSize"
typedef int (*ZQHGetMaxInputReportSizeFn)(void); // "ZQHGetMaxInputReportSize"
typedef KvtHidInterface* (*ZQHGetDeviceInterfaceFn)(void); // "ZQHGetDeviceInterface"
typedef KvtHidInterface* (*ZQHGetKnopInterfaceFn)(void); // "ZQHGetKnopInterface"
typedef bool (*ZQHISDeviceConnectedFn)(void); // "ZQHISDeviceConnected"
typedef bool (*ZQHISKnopConnectedFn)(void); // "ZQHISKnopConnected"

// The run loop (it stands where a thread's CFRunLoop stood): ZQHOpenInterface registers the
// plug-in's sources on it; ZQHRunLoopRunOnce waits at most timeoutMs for one of them and handles
// what is ready (device arrival or removal, input reports) on the calling thread, returning the
// number of events handled or -1 when no object exists; ZQHRunLoopWakeUp makes a waiting
// ZQHRunLoopRunOnce return at once, from any thread. A negative timeoutMs waits until something
// happens. The report callbacks are called with none of the plug-in's locks held.
typedef int (*ZQHRunLoopRunOnceFn)(int timeoutMs); // "ZQHRunLoopRunOnce"
typedef void (*ZQHRunLoopWakeUpFn)(void); // "ZQHRunLoopWakeUp"

#ifdef __cplusplus
}
#endif
