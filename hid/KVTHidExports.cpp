// The plug-in's exports: the functions the engine binds by name, and the run loop it runs on its
// reader thread. Nothing else leaves the plug-in.
#include "CQuECTRLDeviceInterface.h"

#include <cstdio>

#define KVT_HID_EXPORT extern "C" __attribute__((visibility("default")))

using namespace kvthid;

KVT_HID_EXPORT KvtHidInterface* ZQHOpenInterface(void)
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    if (g_pDeviceInterface)
        return g_pDevice.load(); // already open: the devices it has
    std::string error;
    std::shared_ptr<HidDeviceSource> source = MakeDeviceSource(error);
    if (!source)
        std::fprintf(stderr, "KVTHid: %s; no device will be found\n", error.c_str());
    auto* object = new CQuECTRLDeviceInterface(std::move(source));
    {
        std::lock_guard<std::mutex> write(kvthid::mutex);
        g_pDeviceInterface = object;
    }
    return object->IdentifyDevices();
}

KVT_HID_EXPORT int ZQHCloseInterface(KvtHidInterface* iface)
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    if (!g_pDeviceInterface)
        return KVT_HID_RESULT_NO_OBJECT;
    return g_pDeviceInterface->closeInterface(iface);
}

KVT_HID_EXPORT int ZQHDeleteInterface(void)
{
    std::unique_lock<std::mutex> lock(g_stateMutex);
    CQuECTRLDeviceInterface* object = g_pDeviceInterface;
    if (!object)
        return KVT_HID_RESULT_NO_OBJECT;
    if (!object->beginDelete(lock)) {
        if (g_pDeviceInterface != object)
            return 0; // another thread deleted it meanwhile
        std::fprintf(stderr, "KVTHid: the plug-in cannot be deleted from inside a report callback\n");
        return -1;
    }
    {
        std::lock_guard<std::mutex> write(kvthid::mutex);
        g_pDeviceInterface = nullptr;
    }
    delete object; // closes the devices and the udev monitor
    g_stateChanged.notify_all();
    return 0;
}

KVT_HID_EXPORT int ZQHSetReport(char* report, void* device)
{
    std::lock_guard<std::mutex> write(kvthid::mutex);
    if (!g_pDeviceInterface)
        return KVT_HID_RESULT_NO_OBJECT;
    return g_pDeviceInterface->SetReport(report, device);
}

KVT_HID_EXPORT int ZQHGetReport(char* buffer, void* device)
{
    std::lock_guard<std::mutex> write(kvthid::mutex);
    if (!g_pDeviceInterface)
        return KVT_HID_RESULT_NO_OBJECT;
    return g_pDeviceInterface->GetReport(buffer, device);
}

KVT_HID_EXPORT int ZQHGetMaxOutputReportSize(void) { return g_iOutputReportCpabilites.load(); }

KVT_HID_EXPORT int ZQHGetMaxInputReportSize(void) { return g_iInputReportCapabilities.load(); }

KVT_HID_EXPORT KvtHidInterface* ZQHGetDeviceInterface(void) { return g_pDevice.load(); }

KVT_HID_EXPORT KvtHidInterface* ZQHGetKnopInterface(void) { return g_pKnopInterface.load(); }

KVT_HID_EXPORT bool ZQHISDeviceConnected(void) { return g_ISDeviceAdded.load() || g_pDevice.load() != nullptr; }

KVT_HID_EXPORT bool ZQHISKnopConnected(void) { return g_bisKnopAdded.load() || g_pKnopInterface.load() != nullptr; }

KVT_HID_EXPORT int ZQHRunLoopRunOnce(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(g_stateMutex);
    if (g_pDeviceInterface && g_pDeviceInterface->runningOnThisThread()) {
        std::fprintf(stderr, "KVTHid: the run loop cannot be run from inside a report callback\n");
        return -1;
    }
    // One turn at a time: a second caller waits for the first to finish its turn.
    g_stateChanged.wait(lock, [] { return !g_pDeviceInterface || !g_pDeviceInterface->isRunning(); });
    if (!g_pDeviceInterface)
        return -1;
    return g_pDeviceInterface->runOnce(lock, timeoutMs);
}

KVT_HID_EXPORT void ZQHRunLoopWakeUp(void)
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    if (g_pDeviceInterface)
        g_pDeviceInterface->wakeUp();
}
