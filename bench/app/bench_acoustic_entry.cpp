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

using kvt_testing::StallWatch;

struct Session {
    std::unique_ptr<simnet::SimNetHarness> sim;
    std::unique_ptr<CQuKMainController> main;
    CQuKSystemController* system = nullptr;
    fs::path file;
};

// 123 loudspeakers (every sixth a subwoofer, every sixth a three-way), saved as
// "Bench Studio.kvt" and loaded through the File menu's load.
bool OpenSession(Session& s, std::string& error)
{
    kvt_testing::ResetAppTestHome();
    BindEngineTable(kvt_testing::RealEngineTable());
    s.sim = std::make_unique<simnet::SimNetHarness>();
    if (!s.sim->loaded()) {
        error = s.sim->error();
        return false;
    }
    for (int i = 0; i < 123; ++i) {
        const uint32_t uid = 30000 + static_cast<uint32_t>(i);
        if (i % 6 == 5)
            s.sim->addSubwoofer(uid);
        else if (i % 6 == 4)
            s.sim->addThreeWay(uid, "T103X");
        else
            s.sim->addTwoWay(uid);
    }
    s.main = std::make_unique<CQuKMainController>();
    kvt_testing::StartEngineAsTheLaunchDoes();
    {
        EngineLock lock;
        CEngineAPI::ClearPassWord(); // an earlier session's password stays in the engine
        char folder[304] = "";
        CEngineAPI::GetSetupDir(folder);
        fs::create_directories(folder);
        s.file = fs::path(folder) / "Bench Studio.kvt";
        if (!kvt_testing::SaveEngineSetupAs(s.file)) {
            error = "the setup could not be saved";
            return false;
        }
    }
    QSignalSpy shown(s.main.get(), &CQuKMainController::setupSettingsShown);
    s.main->loadSetup(QString::fromStdString(s.file.string()));
    if (!kvt_testing::WaitUntil([&] { return shown.count() > 0; }, 120000)) {
        error = "the setup did not come on screen";
        return false;
    }
    s.system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    return s.system != nullptr;
}

void CloseSession(Session& s)
{
    s.system->stopStatusThread();
    s.system->closeMainWindow();
    EngineWorker::instance().stop(seconds(5));
    s.main.reset();
    s.sim.reset();
}

// The visible alert `key` (any: null) answered with its default button; false when none comes.
bool Answer(const char* key, int timeoutMs = 120000)
{
    QMessageBox* box = nullptr;
    kvt_testing::WaitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w);
                    b && b->isVisible() && (key == nullptr || b->objectName() == key))
                    box = b;
            return box != nullptr;
        },
        timeoutMs);
    if (box == nullptr)
        return false;
    for (QAbstractButton* b : box->buttons())
        if (b->objectName() == QLatin1String("defaultButton"))
            b->click();
    return true;
}

// Runs `step` (which starts with the user's click) once per iteration: stall and time to `done`.
template <typename Start, typename Done>
void Measure(benchmark::State& state, const char* counter, Start start, Done done)
{
    StallWatch watch;
    double worstStall = 0, sum = 0;
    int runs = 0;
    for (auto _ : state) {
        watch.start();
        const auto clicked = steady_clock::now();
        if (!start()) {
            state.SkipWithError("the step did not start");
            break;
        }
        const bool ended = kvt_testing::WaitUntil(done, 120000);
        sum += duration<double, std::milli>(steady_clock::now() - clicked).count();
        worstStall = std::max(worstStall, watch.stopMs());
        if (!ended) {
            state.SkipWithError("the step did not end");
            break;
        }
        ++runs;
    }
    state.counters["stall_ms"] = worstStall;
    state.counters[counter] = runs > 0 ? sum / runs : 0;
}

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
