// The shared pieces of the application benchmarks: a fresh simulated network, a launched KVT with
// a 123-loudspeaker setup loaded through the File menu (the session, the answer to an alert and the
// measure of one step: its time and the GUI thread's longest stall), and the bench studio on
// screen with its setup window open for the acoustic windows.
#pragma once

#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "Registry.h"
#include "SetupTables.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "SystemLevel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvt_bench {

using kvt_testing::StallWatch;

// Milliseconds from `from` to `to`.
inline double Ms(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A fresh test home with the real engine bound and the simulated network loaded in it; null (the
// benchmark skipped with the harness's error) when the network does not load.
inline std::unique_ptr<simnet::SimNetHarness> FreshNetwork(benchmark::State& state)
{
    kvt_testing::ResetAppTestHome();
    BindEngineTable(kvt_testing::RealEngineTable());
    auto sim = std::make_unique<simnet::SimNetHarness>();
    if (!sim->loaded()) {
        state.SkipWithError(sim->error().c_str());
        return nullptr;
    }
    return sim;
}

struct Session {
    std::unique_ptr<simnet::SimNetHarness> sim;
    std::unique_ptr<CQuKMainController> main;
    CQuKSystemController* system = nullptr;
    std::filesystem::path file;
};

// 123 loudspeakers (every sixth a subwoofer, every sixth a three-way), saved as
// "Bench Studio.kvt" and loaded through the File menu's load; `prepare` runs before the launch
// (files the session needs in its fresh home).
inline bool OpenSession(Session& s, std::string& error, const std::function<void()>& prepare = {})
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
    if (prepare)
        prepare();
    s.main = std::make_unique<CQuKMainController>();
    kvt_testing::StartEngineAsTheLaunchDoes();
    {
        EngineLock lock;
        CEngineAPI::ClearPassWord(); // an earlier session's password stays in the engine
        char folder[304] = "";
        CEngineAPI::GetSetupDir(folder);
        std::filesystem::create_directories(folder);
        s.file = std::filesystem::path(folder) / "Bench Studio.kvt";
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

inline void CloseSession(Session& s)
{
    s.system->stopStatusThread();
    s.system->closeMainWindow();
    EngineWorker::instance().stop(std::chrono::seconds(5));
    s.main.reset();
    s.sim.reset();
}

// The visible alert `key` (any: null) answered with its default button; false when none comes.
inline bool Answer(const char* key, int timeoutMs = 120000)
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
        const auto clicked = std::chrono::steady_clock::now();
        if (!start()) {
            state.SkipWithError("the step did not start");
            break;
        }
        const bool ended = kvt_testing::WaitUntil(done, 120000);
        sum += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count();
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

// A fresh network of `count` loudspeakers of mixed kinds, found as the launch finds them, and a new
// wizard begun in the engine; null (the benchmark skipped) when the network does not load.
inline std::unique_ptr<simnet::SimNetHarness> FreshWizardNetwork(benchmark::State& state, int count)
{
    auto sim = FreshNetwork(state);
    if (sim == nullptr)
        return nullptr;
    kvt_testing::AddMixedNetwork(*sim, count, 30000);
    kvt_testing::StartEngineAsTheLaunchDoes();
    {
        EngineLock lock;
        CEngineAPI::StartNewWizard();
    }
    return sim;
}

// The saved setup `file` read back as the engine's open setup, its history and nodes defined. The
// caller holds EngineLock.
inline void ReadSetupIntoEngine(const std::filesystem::path& file)
{
    std::string path = file.string();
    CEngineAPI::SetFileOpen(path.data(), path.data());
    CEngineAPI::ReadBinaryFile(true);
    CEngineAPI::History();
    CEngineAPI::DefineNodes();
}

// The setup `file` the engine holds put on screen by the system controller, its status thread
// stopped first (the shown setup starts it again); returns once it is shown (or after 60 s).
inline CQuKSystemController* ShowSetupOnScreen(const std::filesystem::path& file)
{
    CQuKSystemController* system = EnsureSystemController();
    system->stopStatusThread();
    QSignalSpy shown(system, &CQuKSystemController::setupShown);
    system->resetFlags();
    system->showMainWindow();
    system->updateWindow(QString::fromStdString(file.string()));
    kvt_testing::WaitUntil([&] { return shown.count() > 0; }, 60000);
    return system;
}

// The bench studio on screen for an acoustic window's benchmark: its controller, its setup window
// and the window's editor.
template <typename Editor>
struct AcousticSetup {
    CQuKSystemController* c = nullptr;
    CQuKSystemSetupWindow* w = nullptr;
    Editor* editor = nullptr;
};

// 123 loudspeakers on 12 cables in four one-channel groups, saved as `name` in the test home and
// shown, the setup window opened and the first loudspeaker whose row shows `icon` selected, until
// `settled(c, editor)` holds (a null editor: the controller alone). False, the benchmark skipped
// (`none` when no such loudspeaker or editor is there), when a step fails.
template <typename Editor, typename Settled>
bool OpenAcousticSetup(benchmark::State& state, simnet::SimNetHarness& sim, const char* name, const char* icon,
                       const char* none, Settled settled, AcousticSetup<Editor>& s)
{
    constexpr int kLoudspeakers = 123;
    constexpr int kCables = 12;
    constexpr int kChannels = 2 * kCables;
    std::vector<kvt_testing::StudioGroup> groups;
    for (int g = 1; g <= 4; ++g)
        groups.push_back({"Group " + std::to_string(g), {(g - 1) % kChannels + 1}});
    kvt_testing::BuildBenchStudio(sim, kLoudspeakers, kCables, groups);
    const std::filesystem::path file = kvt_testing::AppTestHome() / name;
    CQuKSystemController* c =
        kvt_testing::ShowEngineSetup(file, [&](CQuKSystemController* shown) { return settled(shown, nullptr); });
    if (c == nullptr) {
        state.SkipWithError("the setup could not be saved");
        return false;
    }
    c->startSystemSetup();
    CQuKSystemSetupWindow* w = c->setupWindow();
    kvt_testing::WaitUntil([&] { return w->loudspeakerModel()->rowCount() > 0 && settled(c, nullptr); }, 120000);
    Editor* editor = Editor::of(c);
    int row = -1;
    const auto& rows = w->loudspeakerModel()->rows();
    for (size_t r = 0; r < rows.size() && row < 0; ++r)
        if (rows[r].image == QLatin1String(icon))
            row = int(r);
    auto* table = w->findChild<QTableView*>("m_pLoudspeakerTableView");
    if (editor == nullptr || row < 0 || table == nullptr) {
        state.SkipWithError(none);
        return false;
    }
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    kvt_testing::WaitUntil([&] { return settled(c, editor); }, 120000);
    s.c = c;
    s.w = w;
    s.editor = editor;
    return true;
}

// The setup window left for the main window, then the main window closed and the worker stopped;
// `settled()` is the benchmark's wait in between.
template <typename Settled>
void CloseSetup(CQuKSystemController* c, Settled settled)
{
    c->backToMainFromSetup();
    kvt_testing::WaitUntil(settled, 120000);
    c->stopStatusThread();
    c->closeMainWindow();
    EngineWorker::instance().stop(std::chrono::seconds(5));
}

} // namespace kvt_bench
