// The application tests' fixture.
//
// A window test program has its own main (kvt_add_test ... OWN_MAIN):
//
//   int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
//
// RunAppTests prepares the process before anything of Qt runs: HOME and XDG_* in a temporary
// folder, a private dbus-daemon as both the session and the system bus, KVT_HID_PLUGIN at the
// simulated network, the time scale shortened and the real engine bundle bound in this process
// through LoadEngine; then it makes the QApplication and the GUI inbox's notifier and runs the
// tests.
//
// Each AppTest starts on the real engine with a fresh simulated network (sim) and an empty home
// folder; useStandIn() puts the recording stand-in engine in its place for one test.
#pragma once

#include "CEngineAPI.h"
#include "SimNetHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace kvt_testing {

// Window tests run their timers at this fraction of the system's times.
constexpr double kAppTestTimeScale = 0.1;

// Prepares the process as above (once; later calls only report). False, with a line on standard
// error, when something is missing (no dbus-daemon, no engine bundle).
bool PrepareAppTestProcess();
// PrepareAppTestProcess, QApplication, RUN_ALL_TESTS, then the private bus and folder go away.
int RunAppTests(int argc, char** argv);
// Ends the private bus and removes the temporary folder (RunAppTests does it).
void EndAppTestProcess();

std::filesystem::path AppTestRoot(); // the temporary folder
std::filesystem::path AppTestHome(); // HOME, below it
// Empties HOME (its Documents and XDG folders made again); AppTest does it before each test.
void ResetAppTestHome();
std::string PrivateBusAddress();
std::string EngineBundlePath(); // the engine file bound
// The engine's table as LoadEngine bound it.
const EngineTable& RealEngineTable();
// The launch's engine steps, as the start sequence makes them (without its pauses), under
// EngineLock: the link started, the start values, the support folder below HOME as the system
// folder, the loudspeakers found and given their group mode, the start cleared, demo mode off.
void StartEngineAsTheLaunchDoes();
// Runs the GUI thread's events (the inbox's among them) until `done` holds or `timeoutMs` passes.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Folder of the window grabs: <build>/screens.
std::filesystem::path ScreensFolder();

} // namespace kvt_testing

class AppTest : public ::testing::Test {
protected:
    void SetUp() override; // real engine, call log off and empty, home folder emptied
    void TearDown() override; // EngineWorker stopped (bounded), the inbox run dry

    // The recording stand-in engine for this test (its call log on).
    void useStandIn();

    simnet::SimNetHarness sim; // resets the network
};
