// The plug-in used from several threads at once, as the engine uses it: a reader thread in the
// run loop, senders writing reports, devices going away meanwhile, the object deleted under it.
#include "Descriptors.h"
#include "HidTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {
const auto kIf1 = FakeDeviceSource::Hidraw(0, "0925", "1234");
}

TEST_F(HidPluginTest, WakeUpEndsAWaitAtOnce)
{
    CaptureStderr();
    ZQHOpenInterface();
    GetCapturedStderr();
    auto waiting = std::async(std::launch::async, [] { return ZQHRunLoopRunOnce(-1); });
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout); // it does wait
    const auto t0 = std::chrono::steady_clock::now();
    ZQHRunLoopWakeUp();
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_EQ(waiting.get(), 0);
    // A wake-up given before the wait is not lost.
    ZQHRunLoopWakeUp();
    EXPECT_EQ(std::async(std::launch::async, [] { return ZQHRunLoopRunOnce(10000); }).wait_for(5s),
              std::future_status::ready);
}

TEST_F(HidPluginTest, DeleteWhileTheRunLoopWaits)
{
    const int node = keep(fake->plug(kIf1, InterfaceDescriptor(8, 8)));
    ASSERT_NE(ZQHOpenInterface(), nullptr);
    ReportSink sink;
    ASSERT_EQ(sink.install(ZQHGetDeviceInterface()), 0);
    std::atomic<int> turns{0};
    std::thread reader([&] {
        while (ZQHRunLoopRunOnce(-1) >= 0)
            ++turns;
    });
    Send(node, {0x01, 0x42});
    for (int i = 0; i < 500 && sink.taken().empty(); ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(ZQHDeleteInterface(), 0);
    reader.join(); // the loop ends: the next turn finds no object
    EXPECT_GE(turns.load(), 1);
    EXPECT_FALSE(ZQHISDeviceConnected());
    char report[8] = {};
    EXPECT_EQ(ZQHSetReport(report, nullptr), KVT_HID_RESULT_NO_OBJECT);
}

TEST_F(HidPluginTest, ReportsArriveInOrderWhileTheCallbackIsReinstalled)
{
    const int node = keep(fake->plug(kIf1, InterfaceDescriptor(8, 8)));
    KvtHidInterface* dev = ZQHOpenInterface();
    ASSERT_NE(dev, nullptr);
    ReportSink sink;
    ASSERT_EQ(sink.install(dev), 0);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop)
            ZQHRunLoopRunOnce(5);
    });
    std::thread installer([&] {
        while (!stop)
            EXPECT_EQ(sink.install(dev), 0);
    });
    constexpr int kReports = 300;
    for (int i = 0; i < kReports; ++i)
        Send(node, {0x01, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
    std::vector<Bytes> got;
    for (int i = 0; i < 2000 && got.size() < kReports; ++i) {
        for (Bytes& b : sink.taken())
            got.push_back(b);
        std::this_thread::sleep_for(1ms);
    }
    stop = true;
    reader.join();
    installer.join();
    ASSERT_EQ(got.size(), static_cast<size_t>(kReports));
    for (int i = 0; i < kReports; ++i)
        EXPECT_EQ(got[static_cast<size_t>(i)], (Bytes{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)}));
}

// The device goes away while senders keep writing. Its descriptor is closed under the write lock,
// so no write lands on whatever reuses the descriptor number a moment later.
TEST_F(HidPluginTest, WritesNeverReachADescriptorReusedAfterRemoval)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        fake = std::make_shared<FakeDeviceSource>();
        kvthid::SetDeviceSourceFactory(
            [f = fake](std::string&) { return std::static_pointer_cast<kvthid::HidDeviceSource>(f); });
        const int node = fake->plug(kIf1, InterfaceDescriptor(8, 8));
        CaptureStderr();
        ASSERT_NE(ZQHOpenInterface(), nullptr);

        std::atomic<bool> stop{false};
        std::atomic<int> strayBytes{0};
        std::thread reader([&] {
            while (!stop)
                ZQHRunLoopRunOnce(2);
        });
        std::thread writers[2];
        for (std::thread& w : writers)
            w = std::thread([&] {
                char report[8] = {0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E};
                while (!stop)
                    ZQHSetReport(report, nullptr);
            });
        // Takes descriptor numbers as they are freed (sockets, as the node is one) and looks for
        // reports written into them.
        std::thread grabber([&] {
            while (!stop) {
                int p[2];
                if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, p) != 0)
                    continue;
                std::this_thread::sleep_for(50us);
                char buf[64];
                for (int end : p) {
                    const ssize_t n = ::read(end, buf, sizeof buf);
                    if (n > 0)
                        strayBytes += static_cast<int>(n);
                }
                ::close(p[0]);
                ::close(p[1]);
            }
        });
        // Drain for a moment, then the node goes away.
        const auto until = std::chrono::steady_clock::now() + 5ms;
        while (std::chrono::steady_clock::now() < until)
            Receive(node, 1);
        fake->unplug(kIf1.syspath);
        ::close(node);
        for (int i = 0; i < 1000 && ZQHISDeviceConnected(); ++i)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(5ms);
        stop = true;
        reader.join();
        for (std::thread& w : writers)
            w.join();
        grabber.join();
        GetCapturedStderr();
        EXPECT_FALSE(ZQHISDeviceConnected());
        EXPECT_EQ(strayBytes.load(), 0);
        char report[8] = {};
        EXPECT_EQ(ZQHSetReport(report, nullptr), KVT_HID_RESULT_OFFLINE);
        ZQHDeleteInterface();
    }
}
