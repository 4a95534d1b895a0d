// The device link's speed.
//
// BM_AnswerWakeUp: the stand-in plug-in answers each frame 300 us after its last output report;
// measured is the time from the answer report being handed to the engine's input-report callback
// (on the reader thread) to Wait_Answer returning on the sender's thread.
// BM_PlatformWakeFloor: the same hand-over with nothing but a mutex and a condition variable
// between two threads: the machine's own wake-up latency, the floor under the first figure.
// BM_ExchangeOwnCode: the engine's own work in one acknowledged exchange, on one thread with no
// waiting: the frame built and written through the link, the answer handed in through the link's
// callback, collected and judged.
// BM_RoundTripSimNet: one acknowledged exchange (CID_POLL to the interface) through the simulated
// network, which decodes the frame and builds its answer on its side, with the hand-over to the
// reader thread and back; share_own_code = the engine's own work over this round trip.
// BM_KnobReadDuringExchange: the knob thread's GetKnopData (the exported entry point) while another
// thread is inside an entry point whose exchange waits the whole 99 ms for a silent loudspeaker;
// knob_median_us is the figure to hold at most 50 us (the knob must never wait behind the bus).
// BM_StateUpdateUnplugged: UpdateLoudspeakerStates for 100 loudspeakers (mixed two-ways, three-ways
// and subwoofers, found on the simulated network) after the interface was unplugged: every exchange
// fails at once; update_ms is the figure to hold at most 100 ms, expired_waits must stay 0.
#include "Discovery.h"
#include "FakeHid.h"
#include "Frames.h"
#include "KVTExport.h"
#include "KVTLinkSeam.h"
#include "Link.h"
#include "Records.h"
#include "SimNetHarness.h"
#include "TKVT.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// The knob's entry point as the application binds it (the exported border is built into this
// benchmark).
extern "C" int GetKnopData();

namespace {

using Clock = std::chrono::steady_clock;

// CID_POLL to the interface (01 08, CRC 0x4DC6) and the interface's ACK: 01 09 08 01, CRC 0x8E52.
const uint8_t kAckFromInterface[] = {7, 0x01, 0x09, 0x08, 0x01, 0x8E, 0x52, 0x7E};

bool PollInterface()
{
    TRANSMIT_BUFFER[0] = MY_ADDR;
    TRANSMIT_BUFFER[1] = CID_POLL;
    Byte_Count = 5;
    Send_To_Slaves();
    return Wait_Answer() && Byte_Count == 7 && RECEIVE_BUFFER[2] == CID_POLL && RECEIVE_BUFFER[3] == 0x01;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

struct FakeDevice {
    void* handle = dlopen(KVT_FAKE_HID_PATH, RTLD_NOW | RTLD_LOCAL);
    FakeHid_ResetFn reset = handle ? reinterpret_cast<FakeHid_ResetFn>(dlsym(handle, "FakeHid_Reset")) : nullptr;
    FakeHid_AutoAnswerFn autoAnswer =
        handle ? reinterpret_cast<FakeHid_AutoAnswerFn>(dlsym(handle, "FakeHid_AutoAnswer")) : nullptr;
    FakeHid_LastCallbackNsFn lastCallbackNs =
        handle ? reinterpret_cast<FakeHid_LastCallbackNsFn>(dlsym(handle, "FakeHid_LastCallbackNs")) : nullptr;

    // Starts the engine on the stand-in with its interface device answering `delayUs` after each frame.
    bool start(int delayUs)
    {
        if (!reset || !autoAnswer || !lastCallbackNs)
            return false;
        KvtStopReader();
        FakeHidConfig c{32, 32, 1, 0, 0, 0};
        reset(&c);
        autoAnswer(kAckFromInterface, sizeof kAckFromInterface, delayUs);
        setenv("KVT_HID_PLUGIN", KVT_FAKE_HID_PATH, 1);
        KVT->Start_KVT();
        return g_kvtLinkOps.load() != nullptr;
    }
};

double g_ownRoundTripUs = 0;

void BM_AnswerWakeUp(benchmark::State& state)
{
    FakeDevice fake;
    if (!fake.start(300)) {
        state.SkipWithError("the stand-in plug-in cannot be started");
        return;
    }
    std::vector<double> wake;
    for (auto _ : state) {
        const bool ok = PollInterface();
        const int64_t resumed = Clock::now().time_since_epoch().count();
        if (!ok) {
            state.SkipWithError("the answer was not judged acknowledged");
            break;
        }
        const double us = static_cast<double>(resumed - fake.lastCallbackNs()) / 1000.0;
        wake.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    state.counters["wake_median_us"] = Median(wake);
    state.counters["wake_p90_us"] = Percentile(wake, 0.9);
    KvtStopReader();
}
BENCHMARK(BM_AnswerWakeUp)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_PlatformWakeFloor(benchmark::State& state)
{
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    bool stop = false;
    int64_t signalledNs = 0;
    std::atomic<int> waiting{0};
    std::thread signaller([&] {
        for (;;) {
            while (waiting.load() == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                std::lock_guard<std::mutex> lock(m);
                if (stop)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300)); // the waiter is asleep by now
            {
                std::lock_guard<std::mutex> lock(m);
                ready = true;
                signalledNs = Clock::now().time_since_epoch().count();
            }
            waiting.store(0);
            cv.notify_one();
        }
    });
    std::vector<double> wake;
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(m);
        waiting.store(1);
        cv.wait(lock, [&] { return ready; });
        ready = false;
        const double us = static_cast<double>(Clock::now().time_since_epoch().count() - signalledNs) / 1000.0;
        wake.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    {
        std::lock_guard<std::mutex> lock(m);
        stop = true;
    }
    signaller.join();
    state.counters["wake_median_us"] = Median(wake);
}
BENCHMARK(BM_PlatformWakeFloor)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_ExchangeOwnCode(benchmark::State& state)
{
    FakeDevice fake;
    if (!fake.start(0) || !fake.autoAnswer) {
        state.SkipWithError("the stand-in plug-in cannot be started");
        return;
    }
    fake.autoAnswer(nullptr, 0, 0); // the answer is handed over by this thread below
    std::vector<double> trip;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TRANSMIT_BUFFER[0] = MY_ADDR;
        TRANSMIT_BUFFER[1] = CID_POLL;
        Byte_Count = 5;
        Send_To_Slaves();
        std::memcpy(RECEIVE_BUFFERCallBack, kAckFromInterface, sizeof kAckFromInterface);
        CallBckFunction(nullptr, 0, nullptr, nullptr, sizeof kAckFromInterface);
        const bool ok = Wait_Answer() && RECEIVE_BUFFER[3] == 0x01;
        trip.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (!ok) {
            state.SkipWithError("the answer was not judged acknowledged");
            break;
        }
    }
    g_ownRoundTripUs = Median(trip);
    state.counters["exchange_median_us"] = g_ownRoundTripUs;
    KvtStopReader();
}
BENCHMARK(BM_ExchangeOwnCode)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_RoundTripSimNet(benchmark::State& state)
{
    KvtStopReader();
    simnet::SimNetHarness sim; // points KVT_HID_PLUGIN at the simulated network
    if (!sim.loaded()) {
        state.SkipWithError(sim.error().c_str());
        return;
    }
    sim->Reset();
    KVT->Start_KVT();
    if (g_kvtLinkOps.load() == nullptr) {
        state.SkipWithError("the simulated network did not open");
        return;
    }
    std::vector<double> trip;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!PollInterface()) {
            state.SkipWithError("the answer was not judged acknowledged");
            break;
        }
        trip.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (++n % 500 == 0)
            sim->ClearFrames(); // keep the network's log small
    }
    const double median = Median(trip);
    state.counters["trip_median_us"] = median;
    if (g_ownRoundTripUs > 0 && median > 0)
        state.counters["share_own_code"] = g_ownRoundTripUs / median;
    KvtStopReader();
}
BENCHMARK(BM_RoundTripSimNet)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_KnobReadDuringExchange(benchmark::State& state)
{
    KvtStopReader();
    simnet::SimNetHarness sim;
    if (!sim.loaded()) {
        state.SkipWithError(sim.error().c_str());
        return;
    }
    sim->Reset();
    sim->SetOption(SIMNET_OPT_NO_ANSWER_NOTICE, 0); // a silent loudspeaker: the whole window passes
    sim->SetOption(SIMNET_OPT_LOG_FRAMES, 0);
    sim->SetKnobPresent(1);
    {
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        KVT->Start_KVT();
    }
    if (g_kvtLinkOps.load() == nullptr || !KVT->TryToOpenKnop()) {
        state.SkipWithError("the simulated network or its knob did not open");
        return;
    }
    // Another application thread: entry point after entry point, each an exchange with RID 9,
    // where no loudspeaker answers.
    std::atomic<bool> run{true};
    std::atomic<int> inside{0};
    std::atomic<int> exchanges{0};
    std::thread bus([&] {
        while (run.load()) {
            std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
            inside.store(1);
            TRANSMIT_BUFFER[0] = 9;
            TRANSMIT_BUFFER[1] = CID_MINMAX_SPL;
            Byte_Count = 5;
            Send_To_Slaves();
            Wait_Answer();
            inside.store(0);
            ++exchanges;
        }
    });
    std::vector<double> read;
    int reports = 0;
    for (auto _ : state) {
        while (inside.load() == 0)
            std::this_thread::yield();
        const auto t0 = Clock::now();
        const int code = GetKnopData();
        read.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        reports += code != 0;
        if (read.size() % 64 == 0)
            sim->KnobReport(0, 0x01); // now and then a report to take
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    run.store(false);
    bus.join();
    state.counters["knob_median_us"] = Median(read);
    state.counters["knob_p99_us"] = Percentile(read, 0.99);
    state.counters["reports_taken"] = reports;
    state.counters["exchanges_meanwhile"] = exchanges.load();
    KvtStopReader();
}
BENCHMARK(BM_KnobReadDuringExchange)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_StateUpdateUnplugged(benchmark::State& state)
{
    KvtStopReader();
    simnet::SimNetHarness sim;
    if (!sim.loaded()) {
        state.SkipWithError(sim.error().c_str());
        return;
    }
    sim->Reset();
    sim->SetOption(SIMNET_OPT_LOG_FRAMES, 0);
    static const struct {
        int kind;
        const char* model;
    } mix[] = {{SIMNET_TWO_WAY, "D412X"},
               {SIMNET_THREE_WAY, "T103X"},
               {SIMNET_SUBWOOFER, "S931X"},
               {SIMNET_TWO_WAY, "D512X"},
               {SIMNET_THREE_WAY, "D612X"}};
    constexpr int kLoudspeakers = 100;
    for (int i = 0; i < kLoudspeakers; ++i)
        sim->AddLoudspeaker(mix[i % 5].kind, mix[i % 5].model, 0x300000 + static_cast<uint32_t>(i * 37));
    {
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        KVT->DeleteArrays(true);
        KVT->Start_KVT();
        START = true;
        KVT->CheckNewNodes();
    }
    if (TWOWAYS + THREEWAYS + SUBWOOFERS != kLoudspeakers) {
        state.SkipWithError("the network was not found whole");
        return;
    }
    sim->DetachInterface();
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (g_kvtLinkOps.load() != nullptr && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (g_kvtLinkOps.load() != nullptr) {
        state.SkipWithError("the link did not close");
        return;
    }
    const int32_t expired = Expired_Answer_Waits.load();
    const int32_t sent = Sent_Messages.load();
    std::vector<double> update;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
            KVT->UpdateLoudspeakerStates();
        }
        update.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["update_ms"] = Median(update);
    state.counters["exchanges_per_update"] =
        static_cast<double>(Sent_Messages.load() - sent) / static_cast<double>(update.size());
    state.counters["expired_waits"] = Expired_Answer_Waits.load() - expired;
    {
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        KVT->DeleteArrays(true);
    }
    KvtStopReader();
}
BENCHMARK(BM_StateUpdateUnplugged)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
