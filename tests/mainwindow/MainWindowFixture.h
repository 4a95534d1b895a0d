// The main level window's tests: the app fixture with the engine started on the simulated network
// and a setup put on screen as the File menu's load does it (through the engine, then resetFlags,
// showMainWindow and updateWindow to the system controller).
//
//   class StatusTexts : public MainWindowTest { };
//   TEST_F(StatusTexts, ...) {
//       addStudio();                       // two two-ways, a three-way, a subwoofer
//       startEngine();
//       CQuKSystemController* c = loadSetup(saveSetup("Studio A"));
//   }
//
// The process keeps one system controller; TearDown stops its status thread and closes its window.
#pragma once

#include "AppFixture.h"
#include "CEngineAPI.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "KVTTypes.h"
#include "Registry.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class MainWindowTest : public AppTest {
protected:
    static constexpr size_t kPathSlot = 304; // the engine's path slots

    void TearDown() override
    {
        if (auto* controller = qobject_cast<CQuKSystemController*>(GetSharedSystemController())) {
            EXPECT_TRUE(controller->stopStatusThread());
            controller->closeMainWindow();
        }
        {
            EngineLock lock;
            CEngineAPI::SetDemoMode(false);
        }
        AppTest::TearDown();
    }

    // Two two-ways, a three-way and a subwoofer; their handles in `studio`.
    void addStudio()
    {
        studio = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002), sim.addThreeWay(0x3001), sim.addSubwoofer(0x1001)};
    }

    // The launch's engine steps: the link started, the loudspeakers found and given their group
    // mode, demo off.
    void startEngine() { kvt_testing::StartEngineAsTheLaunchDoes(); }

    // The network found now, saved as a setup "<name>.kvt" in the engine's setup folder.
    std::filesystem::path saveSetup(const std::string& name)
    {
        EngineLock lock;
        char folder[kPathSlot] = "";
        CEngineAPI::GetSetupDir(folder);
        std::filesystem::path dir = folder[0] != '\0' ? std::filesystem::path(folder) : kvt_testing::AppTestHome();
        std::filesystem::create_directories(dir);
        const std::filesystem::path file = dir / (name + ".kvt");
        std::string path = file.string();
        CEngineAPI::ClearPassWord();
        CEngineAPI::SetFileOpen(path.data(), path.data());
        char user[kPathSlot] = "", written[kPathSlot] = "";
        EXPECT_TRUE(CEngineAPI::NewSetupSave(user, written));
        std::filesystem::copy_file(written, file, std::filesystem::copy_options::overwrite_existing);
        return file;
    }

    // The load: the engine reads the setup, then the system controller (made once, reused)
    // gets resetFlags, showMainWindow and updateWindow. Returns once the setup is on screen.
    CQuKSystemController* loadSetup(const std::filesystem::path& file)
    {
        CQuKSystemController* controller = EnsureSystemController();
        if (!controller->stopStatusThread())
            ADD_FAILURE() << "the status thread of the setup before did not end";
        {
            EngineLock lock;
            std::string path = file.string();
            CEngineAPI::SetFileOpen(path.data(), path.data());
            EXPECT_TRUE(CEngineAPI::ReadBinaryFile(true)) << path;
            CEngineAPI::History();
            CEngineAPI::DefineNodes();
            CEngineAPI::Change_Volume(-140);
        }
        QSignalSpy shown(controller, &CQuKSystemController::setupShown);
        controller->resetFlags();
        controller->showMainWindow();
        controller->updateWindow(QString::fromStdString(file.string()));
        EXPECT_TRUE(kvt_testing::WaitUntil([&] { return shown.count() > 0; }, 10000)) << "the setup came on screen";
        return controller;
    }

    // Runs the GUI thread until `n` more status cycles are on screen.
    bool waitCycles(CQuKSystemController* controller, int n, int timeoutMs = 10000)
    {
        QSignalSpy cycles(controller, &CQuKSystemController::statusCycleShown);
        return kvt_testing::WaitUntil([&] { return cycles.count() >= n; }, timeoutMs);
    }

    std::vector<int> studio;
};
