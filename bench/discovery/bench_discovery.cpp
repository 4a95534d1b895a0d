// Discovery and polling of a simulated network of 10 and 123 loudspeakers of mixed models.
//
// BM_Discovery/n: CheckNewNodes on a network of n loudspeakers none of which holds a running ID
// yet (the race, address assignment, classification and new records of a setup being created).
// BM_Poll/n: one CheckOldNodes on that network once discovered (every node polled, none lost).
//
// The bus is modelled by the simulated network answering each frame `answer_delay_us` after it
// arrived (the argument's second value): 2000 us stands for a USB full-speed HID interface whose
// output and input reports each wait for a 1 ms frame; 0 answers at once and shows what the
// engine costs when nothing waits. Reported: wall time per pass ("Time", manual), the CPU time of
// the calling thread, on which every engine operation runs (the engine's own CPU time; the
// simulated network's decoding of each output report also runs there, so the figure is an upper
// bound), cpu_share = that CPU time / wall time, and the exchanges and wall time per loudspeaker.
#include "SimEngine.h"

#include "Link.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

simnet::SimNetHarness& Sim()
{
    static simnet::SimNetHarness* sim = [] {
        auto* s = new simnet::SimNetHarness; // points the engine at the simulated network
        discovery_test::ResetEngineState();
        KVT->Start_KVT();
        return s;
    }();
    return *sim;
}

// n loudspeakers: two-ways, three-ways and subwoofers of supported models and one unsupported
// device in ten, every one without a running ID.
void BuildNetwork(int n, int answerDelayUs)
{
    simnet::SimNetHarness& sim = Sim();
    sim->Reset();
    sim->SetOption(SIMNET_OPT_LOG_FRAMES, 0);
    sim->SetOption(SIMNET_OPT_ANSWER_DELAY_US, answerDelayUs);
    static const struct {
        int kind;
        const char* model;
    } mix[] = {{SIMNET_TWO_WAY, "D412X"}, {SIMNET_THREE_WAY, "T103X"}, {SIMNET_SUBWOOFER, "S931X"},
               {SIMNET_TWO_WAY, "D512X"}, {SIMNET_THREE_WAY, "D612X"}, {SIMNET_SUBWOOFER, "S921X"},
               {SIMNET_OTHER, "X100Z"},   {SIMNET_TWO_WAY, "D412X"},   {SIMNET_THREE_WAY, "H31X"},
               {SIMNET_TWO_WAY, "D512X"}};
    for (int i = 0; i < n; ++i)
        sim.add(mix[i % 10].kind, 0x200000 + static_cast<uint32_t>(i * 4099), mix[i % 10].model);
    discovery_test::ResetEngineState();
    START = true;
}

// The totals of the timed passes of one benchmark.
struct Passes {
    double wall = 0, cpu = 0;
    int count = 0, exchanges = 0;

    // Runs one pass, `call`, adding its wall and CPU time and the frames it sent to the totals and
    // giving its wall time to the benchmark; returns what the pass returned.
    template <typename Call>
    bool Time(benchmark::State& state, Call call)
    {
        const int32_t sentBefore = Sent_Messages.load();
        const double c0 = ThreadCpuSeconds();
        const Clock::time_point t0 = Clock::now();
        const bool result = call();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        cpu += ThreadCpuSeconds() - c0;
        exchanges += Sent_Messages.load() - sentBefore;
        wall += seconds;
        ++count;
        state.SetIterationTime(seconds);
        return result;
    }

    void Report(benchmark::State& state) const
    {
        const int n = static_cast<int>(state.range(0));
        state.counters["cpu_ms"] = cpu / count * 1e3;
        state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0;
        state.counters["wall_ms_per_node"] = wall / count * 1e3 / n;
        state.counters["exchanges"] = static_cast<double>(exchanges) / count;
    }
};

void BM_Discovery(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int delay = static_cast<int>(state.range(1));
    Passes passes;
    for (auto _ : state) {
        BuildNetwork(n, delay);
        const bool found = passes.Time(state, [] { return KVT->CheckNewNodes(); });
        if (!found || Nodes_Online != n) {
            state.SkipWithError("not every loudspeaker was found");
            break;
        }
    }
    passes.Report(state);
}

void BM_Poll(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int delay = static_cast<int>(state.range(1));
    BuildNetwork(n, 0);
    if (!KVT->CheckNewNodes() || Nodes_Online != n) {
        state.SkipWithError("not every loudspeaker was found");
        return;
    }
    Sim()->SetOption(SIMNET_OPT_ANSWER_DELAY_US, delay);
    Passes passes;
    for (auto _ : state) {
        int current = 0;
        const bool lost = passes.Time(state, [&] { return KVT->CheckOldNodes(current); });
        if (lost || Nodes_Online != n) {
            state.SkipWithError("a loudspeaker was lost");
            break;
        }
    }
    passes.Report(state);
}

} // namespace

BENCHMARK(BM_Discovery)
    ->Args({10, 2000})
    ->Args({123, 2000})
    ->Args({10, 0})
    ->Args({123, 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Poll)
    ->Args({10, 2000})
    ->Args({123, 2000})
    ->Args({10, 0})
    ->Args({123, 0})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
