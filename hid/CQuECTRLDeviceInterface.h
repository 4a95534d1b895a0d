// The HID plug-in's object: finds and opens the interface device and the knob, follows their
// arrival and removal, writes output reports and hands input reports to the callbacks the engine
// installs on the devices' interfaces. It also hosts the run loop the engine's reader thread runs.
// The plug-in knows nothing of the bus protocol: reports are bytes to it.
#pragma once

#include "KVTHidDeviceSource.h"
#include "KVTHidKnobDecoder.h"
#include "KVTHidLink.h"
#include "KVTHidMatch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kvthid {

class CQuECTRLDeviceInterface;

// One opened device. Its `iface` is what the engine holds; the object stays allocated (closed)
// after the device goes, until the bundle object is deleted, so a pointer the engine still has
// never dangles while the plug-in lives.
struct OpenDevice {
    KvtHidInterface iface{};
    DeviceRole role = DeviceRole::None;
    HidDeviceRecord record;
    int fd = -1; // -1 once closed
    bool isSocket = false;
    bool usesReportIds = false;
    uint32_t outputReportSize = 0; // N: the payload of output report 1
    uint32_t maxInputReportSize = 0; // the largest input report's payload (0: not declared)
    struct Handler {
        void* buffer = nullptr;
        uint32_t size = 0;
        KvtHidReportCallback callback = nullptr;
        void* target = nullptr;
        void* refcon = nullptr;
    } handler;
    KnobDecoder knob;
};

class CQuECTRLDeviceInterface {
public:
    explicit CQuECTRLDeviceInterface(std::shared_ptr<HidDeviceSource> source);
    ~CQuECTRLDeviceInterface();
    CQuECTRLDeviceInterface(const CQuECTRLDeviceInterface&) = delete;
    CQuECTRLDeviceInterface& operator=(const CQuECTRLDeviceInterface&) = delete;

    // Starts watching for arrivals and removals and opens the devices present. Returns the
    // interface device of the first identity opened now, or null. Called under the state lock.
    KvtHidInterface* IdentifyDevices();

    KvtHidInterface* getDeviceInterface() const;
    KvtHidInterface* getKnopInterface() const;
    int getMaxOutputReportSize() const;
    int getMaxInputReportSize() const;

    // Writes one output report: report id 1, then the N bytes of `report`. Caller holds `mutex`.
    int SetReport(char* report, void* device);
    // Reads input report 9 into the caller's 8-byte buffer. Caller holds `mutex`.
    int GetReport(char* buffer, void* device);

    // Closes the device of `iface` (the current interface device or knob, or one already gone).
    int closeInterface(KvtHidInterface* iface);
    int setHandler(KvtHidInterface* iface, void* buffer, uint32_t size, KvtHidReportCallback cb, void* target,
                   void* refcon);

    // One turn of the run loop (ZQHRunLoopRunOnce): waits at most timeoutMs (negative: until
    // something happens) with the state lock released, then handles what is ready and calls the
    // report callbacks, again without the lock. `lock` holds g_stateMutex on entry and on return.
    int runOnce(std::unique_lock<std::mutex>& lock, int timeoutMs);
    bool isRunning() const { return m_running; }
    // True inside a turn of the run loop on the calling thread (in a report callback).
    bool runningOnThisThread() const { return m_running && m_runner == std::this_thread::get_id(); }
    // Makes a waiting runOnce return at once; any thread.
    void wakeUp();

    // Ends the object's use: wakes a waiting run loop and waits until it has left. Called under the
    // state lock (`lock` holds it); false when called from a report callback of this object, or
    // when another thread deleted the object meanwhile (then `this` is gone: check the global).
    bool beginDelete(std::unique_lock<std::mutex>& lock);

private:
    struct Delivery {
        KvtHidInterface* sender;
        OpenDevice::Handler handler;
        uint32_t size;
        uint8_t bytes[KVT_HID_MAX_INPUT_REPORT_SIZE];
    };

    OpenDevice* findDevice(KvtHidInterface* iface) const;
    OpenDevice* openFirst(const std::vector<HidDeviceRecord>& devices, DeviceRole role);
    OpenDevice* openInterfaceDevice(const HidDeviceRecord& record, DeviceRole role);
    OpenDevice* openKnob(const HidDeviceRecord& record);
    void closeDevice(OpenDevice* dev);
    void rescan(bool interfaceDevice);
    bool interfaceRoleAccepted(DeviceRole role) const;

    int handleMonitor();
    int handleInterfaceReadable(OpenDevice* dev, short revents, std::vector<Delivery>& out);
    int handleKnobReadable(OpenDevice* dev, short revents, std::vector<Delivery>& out);
    void nodeGone(OpenDevice* dev, const std::string& why);
    void queueReport(OpenDevice* dev, const uint8_t* bytes, size_t size, std::vector<Delivery>& out);

    std::shared_ptr<HidDeviceSource> m_source;
    int m_wakeFd = -1;
    // Devices of the second identity are taken only when none of the first opened at start.
    bool m_secondIdentityArmed = true;
    OpenDevice* m_interface = nullptr;
    OpenDevice* m_knob = nullptr;
    std::vector<std::unique_ptr<OpenDevice>> m_devices; // every device opened, open or closed
    bool m_closing = false;
    bool m_running = false;
    std::thread::id m_runner;
};

// The plug-in's globals (one set per process).
extern CQuECTRLDeviceInterface* g_pDeviceInterface; // the bundle object (state lock)
extern std::atomic<KvtHidInterface*> g_pDevice; // the open interface device
extern std::atomic<KvtHidInterface*> g_pKnopInterface;
extern std::atomic<bool> g_ISDeviceAdded;
extern std::atomic<bool> g_bisKnopAdded;
extern std::atomic<int32_t> g_iOutputReportCpabilites;
extern std::atomic<int32_t> g_iInputReportCapabilities;
extern const int32_t kReportID;
// The write lock: held for every write to the interface device's node and whenever that node is
// opened, closed or forgotten, so a write never reaches a descriptor number already reused.
extern std::mutex mutex;
// The state lock: the bundle object's life and its devices. Never held while an engine callback runs.
extern std::mutex g_stateMutex;
extern std::condition_variable g_stateChanged;

// Makes the source the next ZQHOpenInterface uses (the factory's or the libudev one).
std::shared_ptr<HidDeviceSource> MakeDeviceSource(std::string& error);

} // namespace kvthid
