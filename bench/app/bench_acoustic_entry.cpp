// The acoustic set-up's steps on 123 loudspeakers of the simulated network, with the real engine:
// the choice window's entry and its decline, the SPL reference window opened and cancelled, the
// recall of every online loudspeaker's stored settings, and the sound-input check (ALSA opens
// every card) on its own. Reported for each: the GUI thread's longest stall while it runs
// (stall_ms, target at most 16 ms) and the time from the click to its result on the GUI thread.
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "Registry.h"
#include "SimNetHarness.h"
#include "SoundInputCheck.h"
#include "SupportFolder.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

using namespace kvt_bench;

void Entry(benchmark::State& state)
{
    SetTimeScale(1.0);
    Session s;
    std::string error;
    if (!OpenSession(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    QSignalSpy shown(s.main.get(), &CQuKMainController::acousticChoiceShown);
    QSignalSpy declined(s.main.get(), &CQuKMainController::acousticDeclined);
    int runs = 0;
    // From the menu's click through the entry's pause, the mute and the window, then its decline.
    Measure(
        state, "entry_ms",
        [&] {
            ++runs;
            s.main->acousticSetup();
            return true;
        },
        [&] {
            if (shown.count() == runs && declined.count() < runs && s.main->isAcousticWindow())
                s.main->acousticNO();
            return declined.count() == runs;
        });
    CloseSession(s);
}

void SPLWindow(benchmark::State& state)
{
    SetTimeScale(1.0);
    Session s;
    std::string error;
    if (!OpenSession(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    QSignalSpy shown(s.main.get(), &CQuKMainController::splReferenceShown);
    QSignalSpy closed(s.main.get(), &CQuKMainController::splReferenceClosed);
    int runs = 0;
    Measure(
        state, "spl_ms",
        [&] {
            ++runs;
            s.main->calibratedBSPL();
            return true;
        },
        [&] {
            if (shown.count() == runs && closed.count() < runs)
                s.main->cancelCalibration();
            return closed.count() == runs;
        });
    CloseSession(s);
}

void Recall(benchmark::State& state)
{
    SetTimeScale(1.0);
    Session s;
    std::string error;
    if (!OpenSession(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    QSignalSpy shown(s.main.get(), &CQuKMainController::recallShown);
    int runs = 0;
    Measure(
        state, "recall_ms",
        [&] {
            if (runs > 0 && !Answer("RecallAcousticSettingsDone", 1000))
                return false;
            ++runs;
            s.main->RecallAcousticSettingsfromAllOnlineLoudspeakers();
            return Answer(nullptr);
        },
        [&] { return shown.count() == runs; });
    Answer("RecallAcousticSettingsDone", 1000);
    CloseSession(s);
}

// The check alone, on the benchmark's thread: where it runs longer than 16 ms it must stay off
// the GUI thread (it runs on the EngineWorker).
void SoundInputCheck(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(KvtSoundInputPresent());
}

BENCHMARK(Entry)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SPLWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Recall)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SoundInputCheck)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
