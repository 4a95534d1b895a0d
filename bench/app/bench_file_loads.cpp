// The File menu's loads of a setup of 123 loudspeakers on the simulated network with the real
// engine: the load list's Load, the system window's reload (with its pause and check passes) and
// a quick compare from Open Recent to a second setup. Reported: the GUI thread's longest stall
// while loading (stall_ms, target at most 16 ms) and the time from the action to the main level
// window with the setup on screen (load_ms).
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKLoadListWindow.h"
#include "CQuKMainController.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "FakeLogind.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "Registry.h"
#include "SimNetHarness.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

using kvt_testing::AddMixedNetwork;
using kvt_testing::StallWatch;

// The network found now, saved as `name`.kvt in the setup folder (first in the recent list).
bool SaveSetup(const std::string& name, fs::path& file)
{
    EngineLock lock;
    char folder[304] = "";
    CEngineAPI::GetSetupDir(folder);
    fs::create_directories(folder);
    file = fs::path(folder) / (name + ".kvt");
    std::string path = file.string();
    CEngineAPI::SetFileOpen(path.data(), path.data());
    char user[304] = "", written[304] = "";
    if (!CEngineAPI::NewSetupSave(user, written))
        return false;
    fs::copy_file(written, file, fs::copy_options::overwrite_existing);
    return true;
}

// Runs `start` and the GUI thread until the setup `file` is on screen; false on a refusal.
bool LoadAndWait(CQuKMainController& main, const std::function<void()>& start, const fs::path& file)
{
    QSignalSpy loaded(&main, &CQuKMainController::setupLoaded);
    QSignalSpy refused(&main, &CQuKMainController::loadRefused);
    start();
    kvt_testing::WaitUntil([&] { return loaded.count() + refused.count() > 0; }, 120000);
    return loaded.count() > 0 && loaded.at(0).at(0).toString() == QString::fromStdString(file.string());
}

enum Way { ListLoad = 0, Reload = 1, QuickCompare = 2 };

void FileLoad(benchmark::State& state)
{
    const Way way = static_cast<Way>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    SetTimeScale(1.0);
    CQuKMainController::SetExitHandler([](int) {});
    StallWatch watch;
    double worstStall = 0, loadSum = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        AddMixedNetwork(sim, count, 30000);
        kvt_testing::StartEngineAsTheLaunchDoes();
        fs::path studio, compare;
        if (!SaveSetup("Bench Compare", compare) || !SaveSetup("Bench Studio", studio)) {
            state.SkipWithError("the setups could not be saved");
            return;
        }
        auto main = std::make_unique<CQuKMainController>();
        const QString studioPath = QString::fromStdString(studio.string());
        const QString comparePath = QString::fromStdString(compare.string());
        if (way == QuickCompare &&
            !LoadAndWait(
                *main, [&] { main->loadSetup(studioPath); }, studio)) {
            state.SkipWithError("the first setup did not load");
            return;
        }
        if (way == ListLoad) {
            QSignalSpy rebuilt(main.get(), &CQuKMainController::listRebuilt);
            main->showLoadWindow();
            kvt_testing::WaitUntil([&] { return rebuilt.count() > 0; }, 10000);
            main->loadListWindow()->findChild<QListWidget*>("m_pLoadListTable")->setCurrentRow(0);
        }
        state.ResumeTiming();

        watch.start();
        const auto started = steady_clock::now();
        bool ok = false;
        switch (way) {
        case ListLoad:
            ok = LoadAndWait(
                *main, [&] { main->loadListWindow()->findChild<QPushButton*>("m_pLoadButton")->click(); }, studio);
            break;
        case Reload:
            ok = LoadAndWait(
                *main, [&] { main->loadSetup(studioPath); }, studio);
            break;
        case QuickCompare:
            ok = LoadAndWait(
                *main, [&] { main->openRecentFile(comparePath, true); }, compare);
            break;
        }
        const double ms = duration<double, std::milli>(steady_clock::now() - started).count();
        worstStall = std::max(worstStall, watch.stopMs());
        if (!ok) {
            state.SkipWithError("the setup did not load");
            return;
        }
        loadSum += ms;
        ++runs;

        state.PauseTiming();
        if (auto* c = qobject_cast<CQuKSystemController*>(GetSharedSystemController())) {
            c->stopStatusThread();
            c->closeMainWindow();
        }
        EngineWorker::instance().stop(seconds(5));
        main.reset();
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = worstStall;
    state.counters["load_ms"] = runs > 0 ? loadSum / runs : 0;
    CQuKMainController::SetExitHandler({});
}

BENCHMARK(FileLoad)
    ->ArgNames({"way", "loudspeakers"})
    ->Args({ListLoad, 123})
    ->Args({Reload, 123})
    ->Args({QuickCompare, 123})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return kvt_testing::RunAppBenchmarks(argc, argv,
                                         [] { return std::shared_ptr<void>(std::make_shared<FakeLogind>()); });
}
