// The engine's live side: start and close, the reader thread, the device link to the USB
// interface device and the knob through the HID plug-in, the error counters and the bus flags.
//
// The reader thread loads the HID plug-in (KVTHid, or the file the environment variable
// KVT_HID_PLUGIN names), binds its functions by name, lets it find and open the devices, installs
// the engine's input-report callbacks on them and then runs the plug-in's run loop for the life of
// the process (Close_KVT leaves it running; it is stopped when the process exits or this library
// is unloaded). Every device arrival, removal and input report is handled on that thread.
//
// Locks of the link (all made at load):
//   - the link lock guards the bound functions and the loaded plug-in: every call into the
//     plug-in from a thread other than the reader thread is made under it, and the plug-in is only
//     unbound and unloaded under it once the reader thread has ended;
//   - the reader control lock guards the reader thread's handle and its requests;
//   - the knob lock makes the knob's pending report (flag and bytes) one unit.
// Lock order: the engine's exchange lock (KVTExport.h), then the frames' report lock, then the
// link lock, then the plug-in's own locks. The reader thread never takes the exchange lock or the
// report lock, so an entry point may wait for it.
#pragma once

#include "KVTHidLink.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

// ---- The engine-side device interface ----------------------------------------------------------

// Forwards to the HID plug-in's bound functions. It holds no data: the bound functions are the
// globals below. Before the plug-in is bound (or after it was unloaded) every query answers "no
// device" and every send KVT_HID_RESULT_NO_OBJECT.
class CQuECTRLDeviceInterface {
public:
    bool ISDeviceOpen(); // ZQHISDeviceConnected
    bool IsKnopConnected(); // ZQHISKnopConnected
    KvtHidInterface* GetDeviceInterface(); // ZQHGetDeviceInterface
    KvtHidInterface* GetKnopInterface(); // ZQHGetKnopInterface
    int GetOutputReportSize(); // ZQHGetMaxOutputReportSize (N)
    int GetInputReportSize(); // ZQHGetMaxInputReportSize
    // Loads and binds the plug-in, then opens it (ZQHOpenInterface). Reader thread only.
    // False when the plug-in cannot be loaded or lacks a function (a line on standard error).
    bool CreateCTRLDeviceInterfaceObject();
    bool LoadBundle(); // loads the plug-in and binds all its functions, or none
    int SetReportInDevice(char* report, void* device); // ZQHSetReport: one output report of N bytes
    int GetReportFromDevice(char* buffer, void* device); // ZQHGetReport
    int CloseCTRLDeviceInterfaceObject(KvtHidInterface* iface); // ZQHCloseInterface
    // Releases the devices still open, deletes the plug-in's object and unloads the plug-in.
    // Only once no reader thread runs.
    void DestroyCTRLDeviceInterfaceObject();
    void UnLoadBundle(); // unbinds every function and unloads the plug-in
};

// ---- Engine-wide state of the link -------------------------------------------------------------

extern void* g_pPlugin; // the loaded HID plug-in (dlopen handle), or null
extern CQuECTRLDeviceInterface* g_pDeviceInterface; // the link object

// The bound functions of the HID plug-in (null while none is bound). Written under the link lock.
extern ZQHOpenInterfaceFn OpenInterface;
extern ZQHSetReportFn SetReport;
extern ZQHGetReportFn GetReport;
extern ZQHCloseInterfaceFn CloseInterface;
extern ZQHDeleteInterfaceFn DeleteInterface;
extern ZQHGetMaxOutputReportSizeFn GetOutPutReportSize;
extern ZQHGetMaxInputReportSizeFn GetInPutReportSize;
extern ZQHGetDeviceInterfaceFn GetDeviceInterfaceFunction;
extern ZQHGetKnopInterfaceFn GetKnopInterfaceFunction;
extern ZQHISKnopConnectedFn KnopConnected;
extern ZQHISDeviceConnectedFn TryISDeviceConnected;
extern ZQHRunLoopRunOnceFn RunLoopRunOnce;
extern ZQHRunLoopWakeUpFn RunLoopWakeUp;

extern std::atomic<int32_t> g_iOutputReportByteLength; // N of the device the callback is installed on
extern std::atomic<int32_t> g_InputReportByteLength; // the device's maximum input report size
// The link is open: 1 while the interface device's input-report callback is installed and the
// device has not gone away. The frame layer's link operations are installed exactly then.
extern std::atomic<uint64_t> hUSB;

// Set by Start_KVT, cleared by ClearStart; read by the node reading at start-up.
extern bool START;

// Bus flags kept for the application; the engine never reads them.
extern std::atomic<int> g_IsPollorRace; // initial value 1
extern std::atomic<int> g_OtherCommandsBeingSent; // initial value 0

// ---- The knob ------------------------------------------------------------------------------

extern std::atomic<bool> g_Knop; // the knob's report callback is installed on the current knob
// The buffer handed to the knob as its report buffer (32 bytes of it); reader thread only.
extern uint8_t KnopReportReceiveBuffer[256];
// Knob callback (reader thread): queues the report just copied into KnopReportReceiveBuffer
// behind the ones not yet read (the oldest goes when the queue is full).
void KnopReadCompleted(void* target, int result, void* refcon, void* sender, uint32_t bufferSize);
// The oldest pending knob report, taken as one step; false when there is none.
bool KvtTakeKnopReport(uint8_t& button, uint8_t& rotation);
// Takes the oldest pending report only when its button byte is non-zero.
bool ReadKnopPressed();
// Forgets every pending knob report (a new knob, or the link closing).
void KvtClearKnopReport();

// ---- The interface device ------------------------------------------------------------------

// Interface callback (reader thread): hands the report in RECEIVE_BUFFERCallBack to the frames.
void CallBckFunction(void* target, int result, void* refcon, void* sender, uint32_t bufferSize);

// ---- The reader thread ---------------------------------------------------------------------

// Start_KVT waits for the reader thread's attempt to open the link at least this long (the
// caller's probe of the interface follows at once) and at most kKvtLinkStartWaitMax.
constexpr std::chrono::milliseconds kKvtLinkStartWaitMin{120};
constexpr std::chrono::milliseconds kKvtLinkStartWaitMax{2000};
// One turn of the run loop waits at most this long for an event.
constexpr int kKvtRunLoopTurnMs = 200;

// The file of the HID plug-in: the absolute path in KVT_HID_PLUGIN, else
// PlugIns/KVTHid.bundle/KVTHid.so in the folder of the file holding the engine. Empty (with a
// line on standard error) when KVT_HID_PLUGIN is set but not an absolute path.
std::string KvtHidPluginPath();

// Starts the reader thread, or asks the running one to install the callbacks on the current
// devices again, and waits for that attempt (kKvtLinkStartWaitMin .. kKvtLinkStartWaitMax).
void KvtStartReader();
// Ends the reader thread, releases the devices and unloads the plug-in; no effect without one.
// Called when the process exits or this library is unloaded (and by tests).
void KvtStopReader();
// Whether a reader thread is running its run loop (tests).
bool KvtReaderRunning();
