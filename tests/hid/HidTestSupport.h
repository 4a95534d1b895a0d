// What the plug-in's tests share: the plug-in's exports, a stand-in for the engine's report
// callback, and the test's side of a device node.
#pragma once

#include "FakeDeviceSource.h"
#include "KVTHidLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <linux/input.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
KvtHidInterface* ZQHOpenInterface(void);
int ZQHCloseInterface(KvtHidInterface* iface);
int ZQHDeleteInterface(void);
int ZQHSetReport(char* report, void* device);
int ZQHGetReport(char* buffer, void* device);
int ZQHGetMaxOutputReportSize(void);
int ZQHGetMaxInputReportSize(void);
KvtHidInterface* ZQHGetDeviceInterface(void);
KvtHidInterface* ZQHGetKnopInterface(void);
bool ZQHISDeviceConnected(void);
bool ZQHISKnopConnected(void);
int ZQHRunLoopRunOnce(int timeoutMs);
void ZQHRunLoopWakeUp(void);
}

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Stands for the engine: a report buffer of the engine's size and a callback that keeps what arrives.
struct ReportSink {
    uint8_t buffer[KVT_HID_MAX_INPUT_REPORT_SIZE] = {};
    std::mutex m;
    std::vector<Bytes> reports;
    std::vector<void*> senders;

    static inline int kRefcon = 0;

    static void Callback(void* target, int result, void* refcon, void* sender, uint32_t size)
    {
        auto* self = static_cast<ReportSink*>(target);
        std::lock_guard<std::mutex> lock(self->m);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(refcon, &kRefcon);
        self->reports.emplace_back(self->buffer, self->buffer + size);
        self->senders.push_back(sender);
    }
    int install(KvtHidInterface* iface, uint32_t size = KVT_HID_MAX_INPUT_REPORT_SIZE)
    {
        return iface->setInterruptReportHandler(iface, buffer, size, Callback, this, &kRefcon);
    }
    std::vector<Bytes> taken()
    {
        std::lock_guard<std::mutex> lock(m);
        std::vector<Bytes> r;
        r.swap(reports);
        return r;
    }
};

inline void Send(int fd, const Bytes& b)
{
    ASSERT_EQ(::send(fd, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size()));
}

inline void SendEvents(int fd, const std::vector<input_event>& events)
{
    const ssize_t size = static_cast<ssize_t>(events.size() * sizeof(input_event));
    ASSERT_EQ(::send(fd, events.data(), static_cast<size_t>(size), MSG_NOSIGNAL), size);
}

inline input_event Event(uint16_t type, uint16_t code, int32_t value)
{
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

// The next packet the plug-in wrote to the node (empty after a second without one).
inline Bytes Receive(int fd, int timeoutMs = 1000)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return {};
    uint8_t buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    return n > 0 ? Bytes(buf, buf + n) : Bytes{};
}

inline bool NothingWritten(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}

// Runs the plug-in's run loop until a turn finds nothing to do; the number of events handled.
inline int Pump(int turnMs = 20)
{
    int total = 0;
    for (int i = 0; i < 100; ++i) {
        const int n = ZQHRunLoopRunOnce(turnMs);
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

// Installs a fake device source for the plug-in's next ZQHOpenInterface and deletes the plug-in's
// object after each test.
class HidPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = std::make_shared<FakeDeviceSource>();
        kvthid::SetDeviceSourceFactory(
            [f = fake](std::string&) { return std::static_pointer_cast<kvthid::HidDeviceSource>(f); });
    }
    void TearDown() override
    {
        ZQHDeleteInterface();
        kvthid::SetDeviceSourceFactory(nullptr);
        for (int fd : ends)
            ::close(fd);
    }
    // Keeps a node's test end to close after the test.
    int keep(int fd)
    {
        ends.push_back(fd);
        return fd;
    }

    std::shared_ptr<FakeDeviceSource> fake;
    std::vector<int> ends;
};
