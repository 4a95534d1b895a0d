// A launched KVT with a 123-loudspeaker setup loaded through the File menu, for the benchmarks of
// the main controller's actions: the session, the answer to an alert and the measure of one step
// (its time and the GUI thread's longest stall).
#pragma once

#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "Registry.h"
#include "SimNetHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kvt_bench {

using kvt_testing::StallWatch;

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

} // namespace kvt_bench
