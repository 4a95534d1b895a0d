// Engine start, the reader thread and the device link.
#include "Link.h"

#include "Commands.h"
#include "Frames.h"
#include "KVTLinkSeam.h"
#include "KVTProtocol.h"
#include "TKVT.h"

#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>

// ---- Engine-wide state -------------------------------------------------------------------------

namespace {
CQuECTRLDeviceInterface g_deviceInterfaceObject;
} // namespace

void* g_pPlugin = nullptr;
CQuECTRLDeviceInterface* g_pDeviceInterface = &g_deviceInterfaceObject;

ZQHOpenInterfaceFn OpenInterface = nullptr;
ZQHSetReportFn SetReport = nullptr;
ZQHGetReportFn GetReport = nullptr;
ZQHCloseInterfaceFn CloseInterface = nullptr;
ZQHDeleteInterfaceFn DeleteInterface = nullptr;
ZQHGetMaxOutputReportSizeFn GetOutPutReportSize = nullptr;
ZQHGetMaxInputReportSizeFn GetInPutReportSize = nullptr;
ZQHGetDeviceInterfaceFn GetDeviceInterfaceFunction = nullptr;
ZQHGetKnopInterfaceFn GetKnopInterfaceFunction = nullptr;
ZQHISKnopConnectedFn KnopConnected = nullptr;
ZQHISDeviceConnectedFn TryISDeviceConnected = nullptr;
ZQHRunLoopRunOnceFn RunLoopRunOnce = nullptr;
ZQHRunLoopWakeUpFn RunLoopWakeUp = nullptr;

std::atomic<int32_t> g_iOutputReportByteLength{0};
std::atomic<int32_t> g_InputReportByteLength{0};
std::atomic<uint64_t> hUSB{0};

bool START = false;

std::atomic<int> g_IsPollorRace{1};
std::atomic<int> g_OtherCommandsBeingSent{0};

namespace {

// The link lock (see Link.h). A plain std::mutex is made at load (constant initialisation).
std::mutex g_linkMutex;

// The reader thread and its requests. Made at load and never destroyed, so that the thread may
// still signal it while the process exits.
struct ReaderControl {
    std::mutex lifecycle; // one start, close or exit at a time
    std::mutex m; // guards the members below
    std::condition_variable cv;
    std::thread* thread = nullptr; // the reader thread (g_ThreadID)
    bool stop = false; // the thread is asked to end
    bool finished = false; // the thread's body has returned
    uint64_t installRequested = 0; // (re)installations of the callbacks asked for ...
    uint64_t installDone = 0; // ... and carried out
    uint64_t knobRequested = 0;
    uint64_t knobDone = 0;
    bool exitHandlerInstalled = false;
};
ReaderControl& g_reader = *new ReaderControl;

// Reader thread only: the interfaces the callbacks were installed on. Only compared with the
// plug-in's current ones (a device that returns comes back as a new interface), never called.
KvtHidInterface* g_installedDevice = nullptr;
KvtHidInterface* g_installedKnob = nullptr;

// ---- The frame layer's link operations --------------------------------------------------------

int LinkWriteReport(const uint8_t* report, size_t size)
{
    const int n = g_iOutputReportByteLength.load(std::memory_order_acquire);
    if (report == nullptr || n < KVT_HID_MIN_OUTPUT_REPORT_SIZE || n > KVT_HID_MAX_OUTPUT_REPORT_SIZE ||
        size != static_cast<size_t>(n))
        return KVT_HID_RESULT_IO_ERROR;
    if (hUSB.load(std::memory_order_acquire) == 0)
        return KVT_HID_RESULT_OFFLINE;
    char copy[KVT_HID_MAX_OUTPUT_REPORT_SIZE];
    std::memcpy(copy, report, size);
    return g_pDeviceInterface->SetReportInDevice(copy, nullptr);
}

int LinkOutputReportSize() { return g_iOutputReportByteLength.load(std::memory_order_acquire); }

constexpr KvtLinkOps kLinkOps{LinkWriteReport, LinkOutputReportSize};

// Opens the link for the frames: reports go out and answers come in from now on.
void OpenLink(KvtHidInterface* device, int outputSize)
{
    g_installedDevice = device;
    g_iOutputReportByteLength.store(outputSize, std::memory_order_release);
    hUSB.store(1, std::memory_order_release);
    g_kvtLinkOps.store(&kLinkOps, std::memory_order_release);
}

// Closes it: frames are dropped and answers time out from now on.
void CloseLink()
{
    g_kvtLinkOps.store(nullptr, std::memory_order_release);
    hUSB.store(0, std::memory_order_release);
    g_installedDevice = nullptr;
}

void ForgetKnob()
{
    g_Knop.store(false);
    g_installedKnob = nullptr;
    KvtClearKnopReport();
}

// ---- Binding ----------------------------------------------------------------------------------

// Sets the function-pointer global `Slot` from what dlsym gave (null unbinds it).
template <auto& Slot>
void SetBound(void* symbol)
{
    Slot = reinterpret_cast<std::remove_reference_t<decltype(Slot)>>(symbol);
}

// The plug-in's functions: each export name beside the global that holds it while bound.
struct BoundFunction {
    const char* name;
    void (*set)(void* symbol);
};

constexpr BoundFunction kBoundFunctions[] = {
    {"ZQHOpenInterface", SetBound<OpenInterface>},
    {"ZQHSetReport", SetBound<SetReport>},
    {"ZQHGetReport", SetBound<GetReport>},
    {"ZQHCloseInterface", SetBound<CloseInterface>},
    {"ZQHDeleteInterface", SetBound<DeleteInterface>},
    {"ZQHGetMaxOutputReportSize", SetBound<GetOutPutReportSize>},
    {"ZQHGetMaxInputReportSize", SetBound<GetInPutReportSize>},
    {"ZQHGetDeviceInterface", SetBound<GetDeviceInterfaceFunction>},
    {"ZQHGetKnopInterface", SetBound<GetKnopInterfaceFunction>},
    {"ZQHISKnopConnected", SetBound<KnopConnected>},
    {"ZQHISDeviceConnected", SetBound<TryISDeviceConnected>},
    {"ZQHRunLoopRunOnce", SetBound<RunLoopRunOnce>},
    {"ZQHRunLoopWakeUp", SetBound<RunLoopWakeUp>},
};
constexpr size_t kBoundFunctionCount = sizeof kBoundFunctions / sizeof kBoundFunctions[0];

void LogLink(const char* text) { std::fprintf(stderr, "KVT engine: %s\n", text); }

// ---- The reader thread ------------------------------------------------------------------------

// Installs `callback` on a device's interface, with `buffer` (KVT_HID_MAX_INPUT_REPORT_SIZE bytes
// of it) as its report buffer: the plug-in's result, -1 when the interface cannot take one.
int InstallReportCallback(KvtHidInterface* iface, void* buffer, KvtHidReportCallback callback)
{
    if (iface->setInterruptReportHandler == nullptr)
        return -1;
    return iface->setInterruptReportHandler(iface, buffer, KVT_HID_MAX_INPUT_REPORT_SIZE, callback, nullptr, nullptr);
}

// Installs the engine's callback on the interface device, if there is a usable one.
void TryToOpenDevice()
{
    KvtHidInterface* device = g_pDeviceInterface->GetDeviceInterface();
    if (device == nullptr) {
        CloseLink();
        return;
    }
    const int n = g_pDeviceInterface->GetOutputReportSize();
    g_InputReportByteLength.store(g_pDeviceInterface->GetInputReportSize());
    if (n < KVT_HID_MIN_OUTPUT_REPORT_SIZE || n > KVT_HID_MAX_OUTPUT_REPORT_SIZE) {
        std::fprintf(stderr,
                     "KVT engine: the interface device reports an output report size of %d bytes "
                     "(usable: %d to %d); it is not used\n",
                     n, KVT_HID_MIN_OUTPUT_REPORT_SIZE, KVT_HID_MAX_OUTPUT_REPORT_SIZE);
        CloseLink();
        return;
    }
    const int result = InstallReportCallback(device, RECEIVE_BUFFERCallBack, CallBckFunction);
    if (result != 0) {
        std::fprintf(stderr,
                     "KVT engine: the interface device refused the input-report callback (%#x); "
                     "it is not used\n",
                     static_cast<unsigned>(result));
        CloseLink();
        return;
    }
    OpenLink(device, n);
}

// Installs the engine's callback on the knob, if there is one. Reader thread only.
bool OpenPowerMateKnop()
{
    KvtHidInterface* knob = g_pDeviceInterface->GetKnopInterface();
    if (knob == nullptr) {
        ForgetKnob();
        return false;
    }
    const int result = InstallReportCallback(knob, KnopReportReceiveBuffer, KnopReadCompleted);
    if (result != 0) {
        std::fprintf(stderr, "KVT engine: the knob refused the report callback (%#x)\n", static_cast<unsigned>(result));
        ForgetKnob();
        return false;
    }
    if (knob != g_installedKnob)
        KvtClearKnopReport();
    g_installedKnob = knob;
    g_Knop.store(true);
    return true;
}

// The link start on the reader thread: load and open the plug-in once, then install the
// callbacks on the devices present. False when there is no usable plug-in.
bool Open_Knop()
{
    if (g_pPlugin == nullptr && !g_pDeviceInterface->CreateCTRLDeviceInterfaceObject())
        return false;
    TryToOpenDevice();
    OpenPowerMateKnop();
    return true;
}

// After each turn of the run loop: a device that went away (or was replaced) loses the link.
void FollowDevices()
{
    if (g_installedDevice != nullptr && g_pDeviceInterface->GetDeviceInterface() != g_installedDevice)
        CloseLink();
    if (g_installedKnob != nullptr && g_pDeviceInterface->GetKnopInterface() != g_installedKnob)
        ForgetKnob();
}

void MarkDone(uint64_t install, uint64_t knob)
{
    {
        std::lock_guard<std::mutex> lock(g_reader.m);
        if (install > g_reader.installDone)
            g_reader.installDone = install;
        if (knob > g_reader.knobDone)
            g_reader.knobDone = knob;
    }
    g_reader.cv.notify_all();
}

void theThread1()
{
    uint64_t install;
    uint64_t knob;
    {
        std::lock_guard<std::mutex> lock(g_reader.m);
        install = g_reader.installRequested;
        knob = g_reader.knobRequested;
    }
    const bool linked = Open_Knop();
    MarkDone(install, knob);

    while (linked) {
        uint64_t wantInstall;
        uint64_t wantKnob;
        {
            std::lock_guard<std::mutex> lock(g_reader.m);
            if (g_reader.stop)
                break;
            wantInstall = g_reader.installRequested;
            wantKnob = g_reader.knobRequested;
        }
        if (wantInstall != install || wantKnob != knob) {
            if (wantInstall != install)
                TryToOpenDevice();
            OpenPowerMateKnop();
            install = wantInstall;
            knob = wantKnob;
            MarkDone(install, knob);
        }
        if (RunLoopRunOnce(kKvtRunLoopTurnMs) < 0) {
            LogLink("the HID plug-in's run loop has no object; the device link is closed");
            break;
        }
        FollowDevices();
    }

    CloseLink();
    ForgetKnob();
    {
        std::lock_guard<std::mutex> lock(g_reader.m);
        g_reader.finished = true;
    }
    g_reader.cv.notify_all();
}

// The thread's body as a type of this file only, so that nothing of the thread's machinery is
// exported from the plug-in.
struct ReaderBody {
    void operator()() const { theThread1(); }
};

void WakeReader()
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    if (RunLoopWakeUp != nullptr)
        RunLoopWakeUp();
}

// Waits (under g_reader.m, held by `lock`) until `done` holds or the deadline passes, waking the
// run loop now and then in case a wake-up came before the loop waited.
template <class Pred>
bool WaitForReader(std::unique_lock<std::mutex>& lock, Pred done, std::chrono::steady_clock::time_point deadline)
{
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        lock.unlock();
        WakeReader();
        lock.lock();
        const auto slice = std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20));
        g_reader.cv.wait_for(lock, slice, done);
    }
    return true;
}

// Under g_reader.lifecycle: joins a reader thread (asked to stop, or ended by itself) and
// releases what it left.
void JoinReaderLocked()
{
    std::unique_lock<std::mutex> lock(g_reader.m);
    if (g_reader.thread == nullptr)
        return;
    g_reader.stop = true;
    WaitForReader(
        lock, [] { return g_reader.finished; }, std::chrono::steady_clock::time_point::max());
    std::thread* thread = g_reader.thread;
    g_reader.thread = nullptr;
    lock.unlock();
    thread->join();
    delete thread;
    g_pDeviceInterface->DestroyCTRLDeviceInterfaceObject();
    lock.lock();
    g_reader.stop = false;
    g_reader.finished = false;
}

// Stops the reader when the process exits, or when this library is unloaded, whichever comes
// first. A static object's destructor is registered together with this library, so it never runs
// after the library's code is gone (a handler given to atexit can, under some runtimes).
struct ReaderStopAtExit {
    ~ReaderStopAtExit() { KvtStopReader(); }
};

void InstallReaderStopAtExit()
{
    static ReaderStopAtExit stopAtExit;
    (void)stopAtExit;
}

} // namespace

// ---- The device interface -------------------------------------------------------------------

bool CQuECTRLDeviceInterface::ISDeviceOpen()
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    return TryISDeviceConnected != nullptr && TryISDeviceConnected();
}

bool CQuECTRLDeviceInterface::IsKnopConnected()
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    return KnopConnected != nullptr && KnopConnected();
}

KvtHidInterface* CQuECTRLDeviceInterface::GetDeviceInterface()
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    return GetDeviceInterfaceFunction != nullptr ? GetDeviceInterfaceFunction() : nullptr;
}

KvtHidInterface* CQuECTRLDeviceInterface::GetKnopInterface()
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    return GetKnopInterfaceFunction != nullptr ? GetKnopInterfaceFunction() : nullptr;
}

int CQuECTRLDeviceInterface::GetOutputReportSize()
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    return GetOutPutReportSize != nullptr ? GetOutPutReportSize() : 0;
}

int CQuECTRLDeviceInterface::GetInputReportSize()
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    return GetInPutReportSize != nullptr ? GetInPutReportSize() : 0;
}

bool CQuECTRLDeviceInterface::CreateCTRLDeviceInterfaceObject()
{
    if (!LoadBundle())
        return false;
    // The plug-in enumerates the devices and registers its sources on the calling (reader)
    // thread's run loop. Only the reader thread unbinds, so the call needs no lock.
    OpenInterface();
    return true;
}

bool CQuECTRLDeviceInterface::LoadBundle()
{
    const std::string path = KvtHidPluginPath();
    if (path.empty())
        return false;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        std::fprintf(stderr, "KVT engine: the HID plug-in %s cannot be loaded (%s); no device link\n", path.c_str(),
                     why != nullptr ? why : "unknown error");
        return false;
    }
    void* symbols[kBoundFunctionCount];
    std::string missing;
    for (size_t i = 0; i < kBoundFunctionCount; ++i) {
        symbols[i] = dlsym(handle, kBoundFunctions[i].name);
        if (symbols[i] == nullptr)
            missing += missing.empty() ? kBoundFunctions[i].name : std::string(", ") + kBoundFunctions[i].name;
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "KVT engine: the HID plug-in %s lacks %s; no device link\n", path.c_str(),
                     missing.c_str());
        dlclose(handle);
        return false;
    }
    std::lock_guard<std::mutex> lock(g_linkMutex);
    for (size_t i = 0; i < kBoundFunctionCount; ++i)
        kBoundFunctions[i].set(symbols[i]);
    g_pPlugin = handle;
    return true;
}

int CQuECTRLDeviceInterface::SetReportInDevice(char* report, void* device)
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    return SetReport != nullptr ? SetReport(report, device) : KVT_HID_RESULT_NO_OBJECT;
}

int CQuECTRLDeviceInterface::GetReportFromDevice(char* buffer, void* device)
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    return GetReport != nullptr ? GetReport(buffer, device) : KVT_HID_RESULT_NO_OBJECT;
}

int CQuECTRLDeviceInterface::CloseCTRLDeviceInterfaceObject(KvtHidInterface* iface)
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    return CloseInterface != nullptr && iface != nullptr ? CloseInterface(iface) : 0;
}

void CQuECTRLDeviceInterface::DestroyCTRLDeviceInterfaceObject()
{
    {
        std::lock_guard<std::mutex> lock(g_linkMutex);
        if (g_pPlugin == nullptr)
            return;
        // The interfaces are asked for again: one that went away is already freed by the plug-in.
        if (KvtHidInterface* device = GetDeviceInterfaceFunction())
            CloseInterface(device);
        if (KvtHidInterface* knob = GetKnopInterfaceFunction())
            CloseInterface(knob);
        DeleteInterface();
    }
    UnLoadBundle();
}

void CQuECTRLDeviceInterface::UnLoadBundle()
{
    std::lock_guard<std::mutex> lock(g_linkMutex);
    for (const BoundFunction& f : kBoundFunctions)
        f.set(nullptr);
    if (g_pPlugin != nullptr)
        dlclose(g_pPlugin);
    g_pPlugin = nullptr;
}

// ---- Callbacks ------------------------------------------------------------------------------

void CallBckFunction(void* /*target*/, int result, void* /*refcon*/, void* /*sender*/, uint32_t bufferSize)
{
    if (result != 0)
        return;
    const size_t size = std::min<size_t>(bufferSize, KVT_HID_MAX_INPUT_REPORT_SIZE);
    KvtInputReportArrived(RECEIVE_BUFFERCallBack, size);
}

// ---- The reader thread's control --------------------------------------------------------------

std::string KvtHidPluginPath()
{
    if (const char* named = secure_getenv("KVT_HID_PLUGIN"); named != nullptr && named[0] != '\0') {
        if (named[0] != '/') {
            std::fprintf(stderr,
                         "KVT engine: KVT_HID_PLUGIN must give the HID plug-in's absolute path, not "
                         "\"%s\"; no device link\n",
                         named);
            return {};
        }
        return named;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&KvtHidPluginPath), &info) == 0 || info.dli_fname == nullptr ||
        info.dli_fname[0] == '\0') {
        LogLink("cannot find the engine's own file, so not the HID plug-in either; no device link");
        return {};
    }
    std::string self = info.dli_fname;
    const size_t slash = self.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    return folder + "/PlugIns/KVTHid.bundle/KVTHid.so";
}

void KvtStartReader()
{
    const auto start = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> life(g_reader.lifecycle);
    {
        std::unique_lock<std::mutex> lock(g_reader.m);
        const bool ended = g_reader.thread != nullptr && g_reader.finished;
        lock.unlock();
        if (ended)
            JoinReaderLocked(); // no usable plug-in last time: try again with a new thread
    }
    std::unique_lock<std::mutex> lock(g_reader.m);
    const uint64_t attempt = ++g_reader.installRequested;
    if (g_reader.thread == nullptr) {
        g_reader.stop = false;
        g_reader.finished = false;
        g_reader.thread = new std::thread(ReaderBody{});
        if (!g_reader.exitHandlerInstalled) {
            // A process that exits must not have the reader thread run in the plug-in while the
            // libraries are finalised.
            InstallReaderStopAtExit();
            g_reader.exitHandlerInstalled = true;
        }
    }
    WaitForReader(
        lock, [attempt] { return g_reader.installDone >= attempt || g_reader.finished; }, start + kKvtLinkStartWaitMax);
    lock.unlock();
    std::this_thread::sleep_until(start + kKvtLinkStartWaitMin);
}

void KvtStopReader()
{
    std::lock_guard<std::mutex> life(g_reader.lifecycle);
    {
        std::lock_guard<std::mutex> lock(g_reader.m);
        if (g_reader.thread == nullptr)
            return;
        if (g_reader.thread->get_id() == std::this_thread::get_id()) {
            g_reader.stop = true; // never from the reader thread itself; it ends after this turn
            return;
        }
    }
    JoinReaderLocked();
}

bool KvtReaderRunning()
{
    std::lock_guard<std::mutex> lock(g_reader.m);
    return g_reader.thread != nullptr && !g_reader.finished;
}

// ---- Entry points ---------------------------------------------------------------------------

// Start_KVT: border/Sequences.cpp.

void TKVT::ClearStart() { START = false; }

void TKVT::Close_KVT()
{
    // The loudspeakers leave the engine's control: network settings mode 0, no answer wait.
    Send_Set_Net_Settings(BROADC_ADDR, 0);
    // The setup records go and the node tables are emptied, without finding the network again.
    // The reader thread, the device link and the plug-in stay: a later Start_KVT works on the same
    // link (its silence broadcast goes out at once). They end at process exit or library unload.
    DeleteArrays(true);
}

bool TKVT::ISDeviceConnected() { return g_pDeviceInterface->ISDeviceOpen(); }

bool TKVT::TryToOpenKnop()
{
    const bool present = g_pDeviceInterface->IsKnopConnected();
    if (present && g_Knop.load())
        return true;
    g_Knop.store(false);
    if (!present)
        return false;
    // Callbacks are installed on the reader thread, which also handles the knob's removal.
    std::unique_lock<std::mutex> lock(g_reader.m);
    if (g_reader.thread == nullptr || g_reader.finished || g_reader.stop)
        return false;
    const uint64_t request = ++g_reader.knobRequested;
    WaitForReader(
        lock, [request] { return g_reader.knobDone >= request || g_reader.finished; },
        std::chrono::steady_clock::now() + kKvtLinkStartWaitMax);
    return g_Knop.load();
}

void TKVT::GetErrors(int& sent, int& errors)
{
    sent = Sent_Messages.load();
    errors = Error_Messages.load();
}

int TKVT::IsPollOrRaceBeingSent() { return g_IsPollorRace.load(); }

void TKVT::SetPollOrRaceBeingSent(int value) { g_IsPollorRace.store(value); }

int TKVT::IsOtherCommandBeingSent() { return g_OtherCommandsBeingSent.load(); }

void TKVT::SetOtherCommandBeingSent(int value) { g_OtherCommandsBeingSent.store(value); }
