// What the application's benchmarks share: the GUI thread's stall watch and the mixed network.
#pragma once

#include "AppFixture.h"
#include "CEngineAPI.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"

#include "GuiInboxNotifier.h"
#include "Translations.h"

#include <QApplication>
#include <QObject>
#include <QSignalSpy>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvt_testing {

// Watches the GUI thread: a zero-interval timer runs whenever the event loop is free, so the
// longest gap between its runs is the longest stall.
class StallWatch {
public:
    StallWatch()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        longest_ = {};
        last_ = std::chrono::steady_clock::now();
        timer_.start(0);
    }
    double stopMs()
    {
        timer_.stop();
        return std::chrono::duration<double, std::milli>(longest_).count();
    }

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration longest_{};
};

// Four two-ways, a three-way and a subwoofer in every six, from unique ID `firstUid` on.
inline void AddMixedNetwork(simnet::SimNetHarness& sim, int count, uint32_t firstUid)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t uid = firstUid + static_cast<uint32_t>(i);
        if (i % 6 == 5)
            sim.addSubwoofer(uid);
        else if (i % 6 == 4)
            sim.addThreeWay(uid, "D612X");
        else
            sim.addTwoWay(uid);
    }
}

// The large studio of the setup benchmarks: `loudspeakers` in the mixed network's pattern (unique
// IDs from 30000, `added` told each simnet handle with its position), the engine started as the
// launch does, the monitors on the `cables` cables' channels in turn, each subwoofer on one cable
// with both sides, and `groups`. Returns the simnet handles by position.
inline std::vector<int> BuildBenchStudio(simnet::SimNetHarness& sim, int loudspeakers, int cables,
                                         const std::vector<StudioGroup>& groups,
                                         const std::function<void(int handle, int position)>& added = {})
{
    std::vector<int> handles;
    for (int i = 0; i < loudspeakers; ++i) {
        const uint32_t uid = 30000 + static_cast<uint32_t>(i);
        const int h =
            i % 6 == 5 ? sim.addSubwoofer(uid) : (i % 6 == 4 ? sim.addThreeWay(uid, "D612X") : sim.addTwoWay(uid));
        if (added)
            added(h, i);
        handles.push_back(h);
    }
    StartEngineAsTheLaunchDoes();
    const int channels = 2 * cables;
    std::vector<StudioMonitor> monitors;
    std::vector<StudioSubInput> subs;
    for (int i = 0, m = 0, s = 0; i < loudspeakers; ++i) {
        if (i % 6 == 5) {
            subs.push_back({i, 0, s % cables + 1, true, true});
            ++s;
        } else {
            monitors.push_back({i, (m % channels) / 2 + 1, m % 2 == 1});
            ++m;
        }
    }
    BuildStudio(
        cables, [&](int who) { return sim->GetRid(handles[static_cast<size_t>(who)]); }, monitors, subs, groups);
    return handles;
}

// The engine's setup saved as `file` (the engine's "set.tmp" copied there), as Save does. The caller
// holds EngineLock.
inline bool SaveEngineSetupAs(const std::filesystem::path& file)
{
    std::string path = file.string();
    CEngineAPI::SetFileOpen(path.data(), path.data());
    char user[304] = "", written[304] = "";
    if (!CEngineAPI::NewSetupSave(user, written))
        return false;
    std::filesystem::copy_file(written, file, std::filesystem::copy_options::overwrite_existing);
    return true;
}

// The setup the engine holds saved as `file` and read back as a load leaves it, then put on screen
// by the system controller, as the File menu does; waits until `settled` answers true for the
// controller. Null when the setup could not be saved.
inline CQuKSystemController* ShowEngineSetup(const std::filesystem::path& file,
                                             const std::function<bool(CQuKSystemController*)>& settled)
{
    {
        EngineLock lock;
        if (!SaveEngineSetupAs(file))
            return nullptr;
        CEngineAPI::ReadBinaryFile(true);
        CEngineAPI::History();
        CEngineAPI::DefineNodes();
        CEngineAPI::Change_Volume(-140);
    }
    CQuKSystemController* c = EnsureSystemController();
    QSignalSpy shown(c, &CQuKSystemController::setupShown);
    c->resetFlags();
    c->showMainWindow();
    c->updateWindow(QString::fromStdString(file.string()));
    WaitUntil([&] { return shown.count() > 0 && settled(c); }, 120000);
    return c;
}

// The main of an application benchmark: the test process (its own home, the simulated network's
// plug-in, the offscreen platform), the application object with the GUI inbox and the texts, then
// the benchmarks asked for on the command line. `inApp` runs once the application object exists;
// what it returns (a stand-in logind, say) is kept until the benchmarks have ended.
inline int RunAppBenchmarks(int argc, char** argv, const std::function<std::shared_ptr<void>()>& inApp = {})
{
    if (!PrepareAppTestProcess())
        return 1;
    QApplication app(argc, argv);
    GuiInboxNotifier inbox;
    std::shared_ptr<void> kept = inApp ? inApp() : nullptr;
    InstallTranslations();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kept.reset();
    EndAppTestProcess();
    return 0;
}

} // namespace kvt_testing
