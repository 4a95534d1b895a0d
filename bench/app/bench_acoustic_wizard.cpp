// The acoustic settings wizard on a 123-loudspeaker setup (bench_acoustic_wizard): the wizard
// opened as the acoustic-setup choice opens it, then
// - one poll tick after discovery: the GUI thread's share (gui_tick_ms: the tick's start; target
//   at most 5 ms), the GUI thread's longest stall from the start until the tick's result has come
//   back through the inbox (stall_ms), and the tick's engine calls alone on the calling thread
//   under EngineLock as the worker runs them (engine_tick_ms);
// - Next on page 1 (the distance committed, the next monitor shown and identified): the GUI
//   thread's time of the step (next_ms), which runs under EngineLock on it.
#include "AcousticWizardPoll.h"
#include "CQuKAcousticController.h"
#include "LoadedSetupBench.h"

#include <QPushButton>

using namespace std::chrono;

namespace {

CQuKAcousticController* Wizard() { return qobject_cast<CQuKAcousticController*>(GetSharedAcousticController()); }

bool OpenWizard(kvt_bench::Session& s, std::string& error)
{
    if (!kvt_bench::OpenSession(s, error))
        return false;
    QSignalSpy opened(s.system, &CQuKSystemController::acousticSettingsOpened);
    s.system->acousticSettings();
    if (!kvt_testing::WaitUntil([&] { return opened.count() == 1; }, 20000) || Wizard() == nullptr) {
        error = "the wizard did not open";
        return false;
    }
    return true;
}

void CloseWizard(kvt_bench::Session& s)
{
    if (CQuKAcousticController* w = Wizard()) {
        w->poll()->stop();
        w->currentWindow()->closeNow();
    }
    EngineWorker::instance().waitIdle(seconds(5));
    kvt_bench::CloseSession(s);
}

bool ToneEnded()
{
    return kvt_testing::WaitUntil(
        [] {
            EngineLock lock;
            return !CEngineAPI::IdToneON();
        },
        20000);
}

void BM_AcousticWizardPollTick(benchmark::State& state)
{
    kvt_bench::Session s;
    std::string error;
    if (!OpenWizard(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    AcousticWizardPoll* poll = Wizard()->poll();
    poll->stop();
    EngineWorker::instance().waitIdle(seconds(5));
    double guiSum = 0, engineSum = 0, worstStall = 0;
    int ticks = 0;
    kvt_testing::StallWatch watch;
    for (auto _ : state) {
        QSignalSpy done(poll, &AcousticWizardPoll::tickDone);
        watch.start();
        const auto t0 = steady_clock::now();
        poll->handleTimer();
        const double gui = duration<double, std::milli>(steady_clock::now() - t0).count();
        // The result comes back through the inbox; the stall watch sees its delivery.
        const bool ended = kvt_testing::WaitUntil([&] { return done.count() > 0; }, 20000);
        worstStall = std::max(worstStall, watch.stopMs());
        if (!ended) {
            state.SkipWithError("the tick did not end");
            break;
        }
        guiSum += gui;
        state.PauseTiming();
        {
            EngineLock lock;
            const auto t2 = steady_clock::now();
            AcousticWizardPoll::TickCalls();
            engineSum += duration<double, std::milli>(steady_clock::now() - t2).count();
        }
        state.ResumeTiming();
        ++ticks;
    }
    state.counters["gui_tick_ms"] = ticks > 0 ? guiSum / ticks : 0;
    state.counters["engine_tick_ms"] = ticks > 0 ? engineSum / ticks : 0;
    state.counters["stall_ms"] = worstStall;
    CloseWizard(s);
}
BENCHMARK(BM_AcousticWizardPollTick)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AcousticWizardPlacementNext(benchmark::State& state)
{
    kvt_bench::Session s;
    std::string error;
    if (!OpenWizard(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double sum = 0;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool quiet = ToneEnded();
        auto* next = Wizard()->currentWindow()->findChild<QPushButton*>(QStringLiteral("m_pNextButton"));
        state.ResumeTiming();
        if (!quiet || next == nullptr || Wizard()->page() != CQuKAcousticController::Page::Placement) {
            state.SkipWithError("page 1 is not ready");
            break;
        }
        const auto t0 = steady_clock::now();
        next->click();
        sum += duration<double, std::milli>(steady_clock::now() - t0).count();
        ++steps;
    }
    state.counters["next_ms"] = steps > 0 ? sum / steps : 0;
    CloseWizard(s);
}
BENCHMARK(BM_AcousticWizardPlacementNext)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
