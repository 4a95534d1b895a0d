// A level change from Update_Volume_Text to the last output report handed to the plug-in: the
// position and dim turned into the gain, the 24-bit fraction, the broadcast frame closed (CRC,
// stuffing) and cut into reports, and the two texts. The target is 2 us of CPU, so that a moving
// slider is bound by the 1 ms USB frame and never by the engine.
//
// The frame-pacing wait after each frame (at most 1 ms for an answer that a broadcast never gets)
// is the link's timing, not work: in the first benchmarks the pacing semaphore is signalled before
// each call so that it returns at once (that signal is in the figures); BM_LevelChangePaced runs
// the real wait and shows the CPU time it costs the calling thread.
//
// The read-back benchmarks read every parameter of one loudspeaker through the simulated network
// and report the time and the frames of one full read-back.
#include "Commands.h"
#include "Discovery.h"
#include "Dsp.h"
#include "Frames.h"
#include "Level.h"
#include "Records.h"
#include "SimNetEngine.h"
#include "TKVT.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

int g_reports = 0;
uint8_t g_lastReport[KVT_HID_MAX_OUTPUT_REPORT_SIZE];
int SinkReport(const uint8_t* report, size_t size)
{
    ++g_reports;
    std::memcpy(g_lastReport, report, size);
    return 0;
}
int ReportSize() { return 32; }
constexpr KvtLinkOps kSink{&SinkReport, &ReportSize};

struct LinkToSink {
    LinkToSink()
    {
        DEMO_MODE = false;
        Standby = false;
        MUTED = false;
        g_kvtLinkOps.store(&kSink);
    }
    ~LinkToSink() { g_kvtLinkOps.store(nullptr); }
};

// A slider moving over its whole range, dimmed and not.
void BM_LevelChange(benchmark::State& state)
{
    LinkToSink link;
    volume.spl_display_off = false;
    volume.spl_calibration_level = 85.0f;
    char text[KVT_LEVEL_TEXT_SIZE], spl[KVT_LEVEL_TEXT_SIZE];
    int position = 0;
    DIM = state.range(0) ? static_cast<float>(DIM_STEPS) : 0.0f;
    for (auto _ : state) {
        g_Semaphore.signal();
        KVT->Update_Volume_Text(position, text, spl);
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(g_lastReport);
        position = position <= LEVEL_STEP_MUTE ? 0 : position - 1;
    }
    DIM = 0.0f;
    state.counters["reports/change"] = benchmark::Counter(g_reports, benchmark::Counter::kAvgIterations);
    g_reports = 0;
}
BENCHMARK(BM_LevelChange)->Arg(0)->Arg(1);

// The engine's share alone: gain and fraction, without the frame.
void BM_LevelGainAndFraction(benchmark::State& state)
{
    int position = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KvtVolumeFraction(KvtLevelGain(position, 0.0f, false)));
        position = position <= LEVEL_STEP_MUTE ? 0 : position - 1;
    }
}
BENCHMARK(BM_LevelGainAndFraction);

// The two texts alone.
void BM_LevelTexts(benchmark::State& state)
{
    volume.spl_display_off = false;
    volume.spl_calibration_level = 85.0f;
    char text[KVT_LEVEL_TEXT_SIZE], spl[KVT_LEVEL_TEXT_SIZE];
    int position = 0;
    for (auto _ : state) {
        KVT->Update_Slider_Text(position, text, spl);
        benchmark::DoNotOptimize(text);
        position = position <= LEVEL_STEP_MUTE ? 0 : position - 1;
    }
}
BENCHMARK(BM_LevelTexts);

// With the real pacing wait after the frame: the CPU time includes the timed wait's system calls,
// the wall time the 1 ms pacing.
void BM_LevelChangePaced(benchmark::State& state)
{
    LinkToSink link;
    g_Semaphore.reset();
    char text[KVT_LEVEL_TEXT_SIZE], spl[KVT_LEVEL_TEXT_SIZE];
    int position = 0;
    for (auto _ : state) {
        KVT->Update_Volume_Text(position, text, spl);
        benchmark::DoNotOptimize(text);
        position = position <= LEVEL_STEP_MUTE ? 0 : position - 1;
    }
}
BENCHMARK(BM_LevelChangePaced)->Iterations(2000);

// ---- Read-back through the simulated network ---------------------------------------------------

struct Network {
    simnet::SimNetHarness sim;
    simnet::SimNetEngine engine{sim};
    bool ready = false;

    Network()
    {
        if (!sim.loaded())
            return;
        sim->SetOption(SIMNET_OPT_LOG_FRAMES, 0);
        sim.addTwoWay(2002);
        sim.addThreeWay(3003, "T103X");
        sim.addSubwoofer(1001);
        if (!engine.start())
            return;
        engine.call([&] {
            DEMO_MODE = false;
            two_way.assign(1, ClearedRecord<two>());
            std::strcpy(two_way[0].model, "D412X");
            three_way.assign(1, ClearedRecord<three>());
            std::strcpy(three_way[0].model, "T103X");
            subi.assign(1, ClearedRecord<sub>());
            std::strcpy(subi[0].model, "S931X");
            SyncRecordCounts();
            const uint32_t uids[] = {2002, 3003, 1001};
            const int32_t refs[] = {MakeRecordRef(REF_TWO_WAY, 0), MakeRecordRef(REF_THREE_WAY, 0),
                                    MakeRecordRef(REF_SUBWOOFER, 0)};
            ready = true;
            for (int i = 0; i < 3; ++i) {
                Send_Set_RID(MULTICAST_ADDR, uids[i], static_cast<uint8_t>(2 + i));
                ready = Wait_Answer() && ready;
                Node_Array[2 + i] = static_cast<int32_t>(uids[i]);
                UID[2 + i] = refs[i];
            }
        });
    }
};

Network& Net()
{
    static Network* net = new Network; // kept for the process: the engine stays on the network
    return *net;
}

// Every parameter of a monitor: level, delay, tweeter delay, distance, placement word, two LF and
// two HF shelves and its notches (four on a two-way, six on a three-way, plus the extra gain).
int ReadMonitor(int rid, int notches, bool extraGain)
{
    int good = 0;
    int hz = 0, rate = 0;
    float dB = 0, q = 0;
    good += KVT->ReadSensitivity(rid) <= 0.0f && Acknowledged;
    good += KVT->ReadTimeOfFlightDelay(rid, false) >= 0.0f && Acknowledged;
    good += (KVT->ReadTweeterDelay(rid), Acknowledged);
    good += KvtReadWriteDistance(rid, true, 0) >= 0.0f;
    good += (KVT->ReadLocation(rid), Acknowledged);
    for (int sel : {LF_SHELVE1, LF_SHELVE2, HF_SHELVE1, HF_SHELVE2})
        good += (KVT->ReadShelvingFilter(rid, sel, hz, dB, rate), Acknowledged);
    for (int n = 0; n < notches; ++n)
        good += KVT->ReadNotchFilter(rid, NOTCH1 + n, hz, dB, q, rate);
    if (extraGain) {
        int gain = 0;
        good += KvtReadExtraGain(rid, gain) == 0;
    }
    return good;
}

// A subwoofer: level, delay, distance, phase, crossover, LFE band, roll-off, LFE parameters.
int ReadSubwoofer(int rid)
{
    int good = 0;
    int degrees = 0;
    unsigned lfe[4];
    good += KVT->ReadSensitivity(rid) <= 0.0f && Acknowledged;
    good += KVT->ReadTimeOfFlightDelay(rid, false) >= 0.0f && Acknowledged;
    good += KvtReadWriteDistance(rid, true, 0) >= 0.0f;
    good += KVT->ReadPhase(rid, degrees);
    good += (KVT->ReadSubwooferBand(rid), Acknowledged);
    good += (KVT->ReadSubwooferLFEBand(rid), Acknowledged);
    good += (KVT->ReadSubwooferRollOff(rid), Acknowledged);
    good += KVT->ReadSubwooferLFEParameters(rid, lfe);
    return good;
}

void ReadBack(benchmark::State& state, int expected, int (*read)())
{
    Network& net = Net();
    if (!net.ready) {
        state.SkipWithError("the simulated network did not start");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        const int sentBefore = Sent_Messages.load();
        int good = 0;
        net.engine.call([&] { good = read(); });
        frames += Sent_Messages.load() - sentBefore;
        if (good != expected) {
            state.SkipWithError("a parameter was not read back");
            return;
        }
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

void BM_ReadBackTwoWay(benchmark::State& state)
{
    ReadBack(state, 13, [] { return ReadMonitor(2, 4, false); });
}
BENCHMARK(BM_ReadBackTwoWay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_ReadBackThreeWay(benchmark::State& state)
{
    ReadBack(state, 16, [] { return ReadMonitor(3, 6, true); });
}
BENCHMARK(BM_ReadBackThreeWay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_ReadBackSubwoofer(benchmark::State& state)
{
    ReadBack(state, 8, [] { return ReadSubwoofer(4); });
}
BENCHMARK(BM_ReadBackSubwoofer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
