/*
 * Sets up and takes down the surroundings that application tests run in, once for the process and
 * again in part around each test. The process-wide part lives in one static state: the temporary
 * folder, the dbus-daemon's process ID and a copy of the real engine's table. Preparation fills it
 * in a fixed order, the folder and environment first, then the bus, then the engine, and a failure
 * on the way leaves what was made for EndAppTestProcess to remove. Around each test the fixture
 * uses that state to bind the real engine again and empty the home folder.
 */
#include "AppFixture.h"

#include "CEngineAPI.h"
#include "EngineCallLog.h"
#include "EngineMutex.h"
#include "EngineStandIn.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "GuiInboxNotifier.h"
#include "LoadEngine.h"
#include "TimeScale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is handed to dbus-daemon, which therefore sees
// the HOME and XDG folders set before it starts.
extern char** environ;

namespace fs = std::filesystem;

namespace kvt_testing {
namespace {

// Has no destructor of its own: the daemon and the folder go away only through EndAppTestProcess.
struct ProcessState {
    // Tells that preparation was tried, ok that it succeeded; a failed attempt has the first
    // without the second.
    bool prepared = false;
    bool ok = false;
    fs::path root;
    std::string busAddress;
    // -1 while no daemon is running.
    pid_t bus = -1;
    std::string engine;
    EngineTable table;
};

ProcessState& P()
{
    static ProcessState state;
    return state;
}

// Returns false so that a caller can report and leave in one statement.
bool Fail(const std::string& why)
{
    std::fprintf(stderr, "app tests: %s\n", why.c_str());
    return false;
}

// A session-type bus anyone may own names on: the private bus stands for both buses.
bool StartPrivateBus(ProcessState& p)
{
    const fs::path config = p.root / "bus.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:path="
                          << (p.root / "bus").string()
                          << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    int out[2];
    // Close-on-exec keeps both pipe ends out of the daemon; the copy that dup2 makes as its
    // standard output does not carry the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0)
        return Fail("no pipe for dbus-daemon");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Its own complaints (such as a file-descriptor limit it may not raise) go to a log of its own.
    const std::string busLog = (p.root / "bus.log").string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, busLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string configArg = "--config-file=" + config.string();
    // With --nofork the daemon remains our direct child, so the process ID from the spawn is the
    // one to signal and wait for later.
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArg.c_str()),
                    const_cast<char*>("--print-address"), const_cast<char*>("--nofork"), nullptr};
    const int rc = posix_spawnp(&p.bus, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end must go, or a daemon that exits without printing would give no end
    // of file and the read below would sit out its timeout.
    close(out[1]);
    // posix_spawnp returns the error number itself, hence strerror(rc) and not errno.
    if (rc != 0) {
        close(out[0]);
        p.bus = -1;
        return Fail(std::string("cannot start dbus-daemon (") + std::strerror(rc) + "); install dbus-daemon");
    }
    std::string address;
    char c = 0;
    pollfd pfd{out[0], POLLIN, 0};
    // Reads one byte at a time up to the newline. The 10 seconds apply to each wait, not to the
    // whole address; end of file or an error ends the loop too.
    while (poll(&pfd, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(out[0]);
    if (address.empty())
        return Fail("dbus-daemon gave no address");
    p.busAddress = address;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    return true;
}

void MakeHome(const fs::path& home)
{
    std::error_code ec;
    // Errors of the removal are dropped, while create_directories below throws when it fails.
    fs::remove_all(home, ec);
    for (const char* sub : {"Documents", ".local/share", ".local/state", ".config", ".cache"})
        fs::create_directories(home / sub);
}

} // namespace

bool PrepareAppTestProcess()
{
    ProcessState& p = P();
    if (p.prepared)
        return p.ok;
    // Set before the work starts, so a failed attempt is not repeated: later calls return the
    // stored false.
    p.prepared = true;

    // mkdtemp writes the final name into this array, so it cannot be a constant string.
    char pattern[] = "/tmp/kvt-app-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return Fail("no temporary folder");
    p.root = pattern;
    const fs::path home = p.root / "home";
    MakeHome(home);
    const fs::path runtime = p.root / "run";
    fs::create_directories(runtime);
    // The XDG rules want the runtime folder open to its owner alone, and create_directories
    // follows the umask.
    chmod(runtime.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The final 0 keeps a platform already chosen in the environment; the settings above overwrite
    // theirs.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("KVT_SIMNET_NETWORK");
    setenv("KVT_HID_PLUGIN", simnet::SimNetHarness::PluginPath().c_str(), 1);

    if (!StartPrivateBus(p))
        return false;

    SetTimeScale(kAppTestTimeScale);

    const char* build = std::getenv("KVT_BUILD_DIR");
    // An empty KVT_BUILD_DIR counts as unset.
    p.engine = build != nullptr && *build != '\0'
        ? std::string(build) + "/lib/kvt/PlugIns/KVTEnginePlugin.bundle/KVTEnginePlugin.so"
        : DefaultEnginePath();
    if (LoadEngine(p.engine) != EngineLoad::Loaded)
        return Fail("the engine bundle does not bind: " + LoadEngineError());
    p.table = BoundEngineTable();
    p.ok = true;
    return true;
}

void EndAppTestProcess()
{
    ProcessState& p = P();
    // kill with 0 or -1 would signal a whole group of processes, or all it may reach. Resetting
    // the ID makes a second call harmless.
    if (p.bus > 0) {
        kill(p.bus, SIGTERM);
        // Waits for the daemon's end before its socket and log are removed with the folder.
        waitpid(p.bus, nullptr, 0);
        p.bus = -1;
    }
    if (!p.root.empty()) {
        std::error_code ec;
        fs::remove_all(p.root, ec);
        p.root.clear();
    }
}

int RunAppTests(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!PrepareAppTestProcess()) {
        // Needed after a failure as well, since the folder and the daemon may already exist.
        EndAppTestProcess();
        return 1;
    }
    int rc = 0;
    {
        // The inner scope destroys the notifier and the application object before the bus and
        // folder they may use are gone.
        QApplication app(argc, argv);
        GuiInboxNotifier inbox; // as the application's main makes it
        rc = RUN_ALL_TESTS();
        EngineWorker::instance().stop(std::chrono::milliseconds(5000));
    }
    EndAppTestProcess();
    return rc;
}

void ResetAppTestHome() { MakeHome(AppTestHome()); }

fs::path AppTestRoot() { return P().root; }
fs::path AppTestHome() { return P().root / "home"; }
std::string PrivateBusAddress() { return P().busAddress; }
std::string EngineBundlePath() { return P().engine; }
const EngineTable& RealEngineTable() { return P().table; }

void StartEngineAsTheLaunchDoes()
{
    // Held until the function returns, across all the steps.
    EngineLock lock;
    CEngineAPI::Start_KVT();
    CEngineAPI::LoadStartValues();
    const fs::path support = AppTestHome() / "support";
    fs::create_directories(support);
    std::string system = support.string() + "/";
    CEngineAPI::SetSystemDir(system.data());
    // Loudspeakers are looked for here, so the simulated ones have to be added before this call,
    // as BuildBenchStudio does. Without an interface CheckNewNodes is not called.
    if (CEngineAPI::Check_Interface() != 0 && CEngineAPI::CheckNewNodes())
        CEngineAPI::GroupMode(255, false, false, false);
    CEngineAPI::ClearStart();
    CEngineAPI::SetDemoMode(false);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Events run before the first check, and the check comes before the time limit, so even a
        // timeout of 0 gives the condition one chance. The limit is real time, not shortened by
        // the test time scale.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
}

fs::path ScreensFolder()
{
    const char* build = std::getenv("KVT_BUILD_DIR");
    return fs::path(build != nullptr && *build != '\0' ? build : ".") / "screens";
}

} // namespace kvt_testing

void AppTest::SetUp()
{
    ASSERT_TRUE(kvt_testing::PrepareAppTestProcess()) << "the process is not prepared for app tests";
    ASSERT_TRUE(sim.loaded()) << sim.error();
    BindEngineTable(kvt_testing::RealEngineTable());
    SetEngineCallLog(false);
    // The returned calls are dropped to empty the log, after logging was switched off so that
    // nothing is added again.
    TakeEngineCalls();
    ClearStandInResults();
    SetTimeScale(kvt_testing::kAppTestTimeScale);
    kvt_testing::ResetAppTestHome();
}

void AppTest::TearDown()
{
    // The worker stops first, so that no job of it runs while the inbox is emptied and the engine
    // table exchanged. EXPECT lets the rest of the cleanup run even if the stop times out.
    EXPECT_TRUE(EngineWorker::instance().stop(std::chrono::milliseconds(5000)));
    GuiInboxQueue::instance().runPending();
    QCoreApplication::processEvents();
    SetEngineCallLog(false);
    BindEngineTable(kvt_testing::RealEngineTable());
}

void AppTest::useStandIn() { InstallEngineStandIn(); }
