// The built plug-in, loaded as the engine loads it, on this machine's real udev: it exports the
// ZQH functions and nothing else, and with none of our devices plugged in it reports them absent,
// runs its loop and goes away cleanly.
#include "ElfSymbols.h"
#include "KVTHidLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace {

std::string PluginPath()
{
    const char* p = std::getenv("KVT_HID_REAL_PLUGIN");
    return p ? p : "";
}

std::string ReadAttr(const std::string& path)
{
    std::ifstream in(path);
    std::string s;
    std::getline(in, s);
    return s;
}

// Whether sysfs shows a USB device of one of our identities (read straight from sysfs, not udev).
bool OurDevicePluggedIn()
{
    DIR* d = opendir("/sys/bus/usb/devices");
    if (!d)
        return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        const std::string base = std::string("/sys/bus/usb/devices/") + e->d_name + "/";
        const std::string id = ReadAttr(base + "idVendor") + ":" + ReadAttr(base + "idProduct");
        found = found || id == "0925:1234" || id == "1781:0e38" || id == "077d:0410";
    }
    closedir(d);
    return found;
}

template <typename F>
F Bind(void* h, const char* name)
{
    return reinterpret_cast<F>(dlsym(h, name));
}

} // namespace

TEST(RealPlugin, ExportsOnlyTheZqhFunctions)
{
    std::set<std::string> names;
    std::string error;
    ASSERT_TRUE(ReadDefinedDynamicSymbols(PluginPath(), names, error)) << error;
    const std::set<std::string> expected = {
        "ZQHOpenInterface",    "ZQHCloseInterface",         "ZQHDeleteInterface",       "ZQHSetReport",
        "ZQHGetReport",        "ZQHGetMaxOutputReportSize", "ZQHGetMaxInputReportSize", "ZQHGetDeviceInterface",
        "ZQHGetKnopInterface", "ZQHISDeviceConnected",      "ZQHISKnopConnected",       "ZQHRunLoopRunOnce",
        "ZQHRunLoopWakeUp",
    };
    EXPECT_EQ(names, expected);
}

TEST(RealPlugin, ReportsAbsentDevicesOnTheRealUdev)
{
    void* h = dlopen(PluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto open = Bind<ZQHOpenInterfaceFn>(h, "ZQHOpenInterface");
    auto del = Bind<ZQHDeleteInterfaceFn>(h, "ZQHDeleteInterface");
    auto setReport = Bind<ZQHSetReportFn>(h, "ZQHSetReport");
    auto outSize = Bind<ZQHGetMaxOutputReportSizeFn>(h, "ZQHGetMaxOutputReportSize");
    auto device = Bind<ZQHGetDeviceInterfaceFn>(h, "ZQHGetDeviceInterface");
    auto knob = Bind<ZQHGetKnopInterfaceFn>(h, "ZQHGetKnopInterface");
    auto connected = Bind<ZQHISDeviceConnectedFn>(h, "ZQHISDeviceConnected");
    auto knobConnected = Bind<ZQHISKnopConnectedFn>(h, "ZQHISKnopConnected");
    auto runOnce = Bind<ZQHRunLoopRunOnceFn>(h, "ZQHRunLoopRunOnce");
    auto wakeUp = Bind<ZQHRunLoopWakeUpFn>(h, "ZQHRunLoopWakeUp");
    for (void* f : {(void*)open, (void*)del, (void*)setReport, (void*)outSize, (void*)device, (void*)knob,
                    (void*)connected, (void*)knobConnected, (void*)runOnce, (void*)wakeUp})
        ASSERT_NE(f, nullptr);

    testing::internal::CaptureStderr();
    KvtHidInterface* iface = open();
    const std::string err = testing::internal::GetCapturedStderr();
    std::fprintf(stderr, "%s", err.c_str()); // what the plug-in said, for the log

    EXPECT_EQ(connected(), device() != nullptr);
    EXPECT_EQ(knobConnected(), knob() != nullptr);
    if (!OurDevicePluggedIn()) {
        EXPECT_EQ(iface, nullptr);
        EXPECT_FALSE(connected());
        EXPECT_FALSE(knobConnected());
        EXPECT_EQ(outSize(), 0);
        EXPECT_THAT(err, testing::HasSubstr("KVTHid: no interface device present"));
        char report[129] = {};
        EXPECT_EQ(setReport(report, nullptr), KVT_HID_RESULT_OFFLINE);
    }
    // The loop runs on the real udev monitor (or without one, where netlink is closed to us).
    EXPECT_GE(runOnce(20), 0);
    wakeUp();
    EXPECT_GE(runOnce(5000), 0);
    EXPECT_EQ(del(), 0);
    EXPECT_EQ(runOnce(0), -1);
    EXPECT_EQ(dlclose(h), 0);
}
