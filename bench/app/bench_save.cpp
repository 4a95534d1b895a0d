// Saving a setup of 123 loudspeakers on the simulated network with the real engine, as the File
// menu does it: Save (the engine's copy put in place over the setup's file) and Save As to a new
// name with a calibration folder to carry along. Reported: the GUI thread's longest stall while
// the save runs (stall_ms, target at most 16 ms: the copies run on the EngineWorker) and the time
// from the request to its result on the GUI thread (save_ms).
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
#include "TimeScale.h"
#include "Translations.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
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
    fs::path folder; // the setup folder
    fs::path file;
};

// 123 loudspeakers found, saved as "Bench Studio.kvt" with a calibration folder, and on screen.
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
            s.sim->addThreeWay(uid, "D612X");
        else
            s.sim->addTwoWay(uid);
    }
    s.main = std::make_unique<CQuKMainController>();
    kvt_testing::StartEngineAsTheLaunchDoes();
    {
        EngineLock lock;
        char folder[304] = "";
        CEngineAPI::GetSetupDir(folder);
        s.folder = folder;
        fs::create_directories(s.folder);
        s.file = s.folder / "Bench Studio.kvt";
        std::string path = s.file.string();
        CEngineAPI::SetFileOpen(path.data(), path.data());
        char user[304] = "", written[304] = "";
        if (!CEngineAPI::NewSetupSave(user, written)) {
            error = "the setup could not be saved";
            return false;
        }
        fs::copy_file(written, s.file, fs::copy_options::overwrite_existing);
        CEngineAPI::ReadBinaryFile(true);
        CEngineAPI::DefineNodes();
    }
    // A calibration of a few files, as a room measurement leaves it.
    const fs::path calibration = s.folder / "Bench Studio_Tunevo";
    fs::create_directories(calibration / "Measurements");
    for (const char* name : {"Bench Studio.bak", "Bench Studio.kvt", "Bench Studio_tunevo_levels.txt"})
        std::ofstream(calibration / name) << std::string(4096, 'c');
    for (int i = 0; i < 8; ++i)
        std::ofstream(calibration / "Measurements" / ("sweep" + std::to_string(i) + ".wav"))
            << std::string(256 * 1024, 'w');
    s.system = EnsureSystemController();
    QSignalSpy shown(s.system, &CQuKSystemController::setupShown);
    s.system->resetFlags();
    s.system->showMainWindow();
    s.system->updateWindow(QString::fromStdString(s.file.string()));
    s.main->SetSetupName(QString::fromStdString(s.file.string()));
    if (!kvt_testing::WaitUntil([&] { return shown.count() > 0; }, 120000)) {
        error = "the setup did not come on screen";
        return false;
    }
    return true;
}

void CloseSession(Session& s)
{
    s.system->stopStatusThread();
    s.system->closeMainWindow();
    EngineWorker::instance().stop(seconds(5));
    s.main.reset();
    s.sim.reset();
}

void Save(benchmark::State& state)
{
    SetTimeScale(1.0);
    Session s;
    std::string error;
    if (!OpenSession(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    StallWatch watch;
    double worstStall = 0, sum = 0;
    int runs = 0;
    QSignalSpy saved(s.system, &CQuKSystemController::saveFinished);
    for (auto _ : state) {
        watch.start();
        const auto asked = steady_clock::now();
        s.system->setNeedsDialog();
        s.system->saveFile();
        kvt_testing::WaitUntil([&] { return saved.count() > runs; }, 60000);
        sum += duration<double, std::milli>(steady_clock::now() - asked).count();
        worstStall = std::max(worstStall, watch.stopMs());
        if (saved.count() <= runs || !saved.last().at(0).toBool()) {
            state.SkipWithError("the save failed");
            break;
        }
        ++runs;
    }
    state.counters["stall_ms"] = worstStall;
    state.counters["save_ms"] = runs > 0 ? sum / runs : 0;
    CloseSession(s);
}

void SaveAs(benchmark::State& state)
{
    SetTimeScale(1.0);
    Session s;
    std::string error;
    if (!OpenSession(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    StallWatch watch;
    double worstStall = 0, sum = 0;
    int runs = 0;
    QSignalSpy finished(s.main.get(), &CQuKMainController::saveAsFinished);
    // Each run saves to a new name, so the calibration folder is carried along every time.
    for (auto _ : state) {
        const fs::path target = s.folder / ("Bench Studio " + std::to_string(runs + 2) + ".kvt");
        watch.start();
        const auto asked = steady_clock::now();
        s.main->savePanelDidEnd(QString::fromStdString(target.string()));
        kvt_testing::WaitUntil([&] { return finished.count() > runs; }, 60000);
        sum += duration<double, std::milli>(steady_clock::now() - asked).count();
        worstStall = std::max(worstStall, watch.stopMs());
        if (finished.count() <= runs || !finished.last().at(0).toBool()) {
            state.SkipWithError("the Save As failed");
            break;
        }
        ++runs;
    }
    state.counters["stall_ms"] = worstStall;
    state.counters["save_as_ms"] = runs > 0 ? sum / runs : 0;
    CloseSession(s);
}

BENCHMARK(Save)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(SaveAs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
