// The setup password and the system-wide settings on 123 loudspeakers of the simulated network,
// with the real engine, as the Setup menu runs them: the password check behind a gate (the
// engine's key derivation on the EngineWorker), a room profile sent to every monitor, the standby
// timer and the extra gain. Reported for each: the GUI thread's longest stall while it runs
// (stall_ms, target at most 16 ms) and the time from the click to its result on the GUI thread.
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKPasswordWindowOld.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "PasswordGate.h"
#include "Registry.h"
#include "SimNetHarness.h"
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

constexpr const char* kSecret = "Rosewood 7";

struct Session {
    std::unique_ptr<simnet::SimNetHarness> sim;
    std::unique_ptr<CQuKMainController> main;
    CQuKSystemController* system = nullptr;
    fs::path file;
};

// 123 loudspeakers (every sixth a subwoofer, every sixth a three-way with the standby timer and
// extra gain), saved as "Bench Studio.kvt" and loaded through the File menu's load.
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
    const fs::path support = CalibrationSupportFolder();
    fs::create_directories(support);
    std::ofstream(support / "Profile.plist")
        << R"(<plist version="1.0"><dict><key>PROFILE2</key><dict><key>Name</key><string>Studio</string>
<key>F1</key><integer>1500</integer><key>G1</key><integer>-25</integer><key>F2</key><integer>9000</integer>
<key>G2</key><integer>30</integer></dict></dict></plist>)";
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

void PasswordCheck(benchmark::State& state)
{
    SetTimeScale(1.0);
    Session s;
    std::string error;
    if (!OpenSession(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        EngineLock lock;
        std::string secret = kSecret;
        CEngineAPI::SetPassWord(secret.data());
    }
    int right = 0, runs = 0;
    CQuKPasswordWindowOld* window = s.main->oldPasswordWindow();
    Measure(
        state, "check_ms",
        [&] {
            ++runs;
            if (!s.main->askPassword(GateAction::KnobSettings, [&] { ++right; }))
                return false;
            window->passwordField()->setText(QString::fromUtf8(kSecret));
            window->okButton()->click();
            return true;
        },
        [&] { return right == runs; });
    CloseSession(s);
}

void RoomProfile(benchmark::State& state)
{
    SetTimeScale(1.0);
    Session s;
    std::string error;
    if (!OpenSession(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    QSignalSpy done(s.main.get(), &CQuKMainController::roomProfileDone);
    int runs = 0;
    Measure(
        state, "profile_ms",
        [&] {
            ++runs;
            s.main->setRoomProfile1(2);
            return Answer("SetTilt");
        },
        [&] { return done.count() == runs; });
    Answer("Set2Tilt", 1000);
    CloseSession(s);
}

void StandbyAndExtraGain(benchmark::State& state, bool standby)
{
    SetTimeScale(1.0);
    Session s;
    std::string error;
    if (!OpenSession(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    QSignalSpy shown(s.main.get(), &CQuKMainController::systemSettingShown);
    int runs = 0;
    Measure(
        state, standby ? "standby_ms" : "extra_gain_ms",
        [&] {
            // The result sheet of the run before (which one depends on the models found).
            if (runs > 0 && !Answer(nullptr, 1000))
                return false;
            ++runs;
            if (standby)
                s.main->setVyloTimer(60);
            else
                s.main->setExtraGain(6);
            return true;
        },
        [&] { return shown.count() == runs; });
    CloseSession(s);
}

void Standby(benchmark::State& state) { StandbyAndExtraGain(state, true); }
void ExtraGain(benchmark::State& state) { StandbyAndExtraGain(state, false); }

BENCHMARK(PasswordCheck)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(RoomProfile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Standby)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(ExtraGain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
