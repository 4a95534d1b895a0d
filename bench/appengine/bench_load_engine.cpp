// LoadEngine: dlopen of the engine bundle and every slot looked up by name, as at start-up
// (target: at most 5 ms). Binding happens once per process, so each iteration binds in a fresh
// child process and reports its own time.
#include "CEngineAPI.h"
#include "LoadEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string EnginePath() { return KVT_ENGINE_FILE; }

void BM_LoadEngineInFreshProcess(benchmark::State& state)
{
    for (auto _ : state) {
        int p[2];
        if (pipe(p) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(p[0]);
            const auto t0 = std::chrono::steady_clock::now();
            const EngineLoad r = LoadEngine(EnginePath());
            const auto t1 = std::chrono::steady_clock::now();
            double seconds = r == EngineLoad::Loaded ? std::chrono::duration<double>(t1 - t0).count() : -1.0;
            [[maybe_unused]] ssize_t n = write(p[1], &seconds, sizeof seconds);
            _exit(0);
        }
        close(p[1]);
        double seconds = -1.0;
        const ssize_t n = read(p[0], &seconds, sizeof seconds);
        close(p[0]);
        waitpid(pid, nullptr, 0);
        if (n != sizeof seconds || seconds < 0) {
            state.SkipWithError("the engine did not bind");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_LoadEngineInFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// A call through the facade with the call log off (the cost every engine call pays).
void BM_FacadeCall(benchmark::State& state)
{
    static const bool bound = LoadEngine(EnginePath()) == EngineLoad::Loaded;
    if (!bound) {
        state.SkipWithError("the engine did not bind");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CEngineAPI::GetPresetLevel(1));
}
BENCHMARK(BM_FacadeCall);

} // namespace

BENCHMARK_MAIN();
