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
#include "LoadedSetupBench.h"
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

using namespace kvt_bench;

constexpr const char* kSecret = "Rosewood 7";

// The room profiles' file the session's profile step reads.
void WriteProfiles()
{
    const fs::path support = CalibrationSupportFolder();
    fs::create_directories(support);
    std::ofstream(support / "Profile.plist")
        << R"(<plist version="1.0"><dict><key>PROFILE2</key><dict><key>Name</key><string>Studio</string>
<key>F1</key><integer>1500</integer><key>G1</key><integer>-25</integer><key>F2</key><integer>9000</integer>
<key>G2</key><integer>30</integer></dict></dict></plist>)";
}

void PasswordCheck(benchmark::State& state)
{
    SetTimeScale(1.0);
    Session s;
    std::string error;
    if (!OpenSession(s, error, WriteProfiles)) {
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
    if (!OpenSession(s, error, WriteProfiles)) {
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
    if (!OpenSession(s, error, WriteProfiles)) {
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
