// bin/KVT in a child process, offscreen on a simulated network, with a session bus of its own
// (dbus-daemon --session): the companion's signals come from dbus-send outside the program and
// dbus-monitor watches for KVT's answer; refused signals say one line on standard error and send
// the loudspeakers nothing. The setups KVT opens are written beforehand by the engine in another
// child process, on a network of the same loudspeakers.
#include "KVTTypes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

std::string Build() { return std::getenv("KVT_BUILD_DIR") != nullptr ? std::getenv("KVT_BUILD_DIR") : "."; }

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The start-up level of the setups written here (-30 dB), and its fraction as a level frame
// carries it: the gain in single precision times the largest 24-bit fraction, truncated.
constexpr int kStartUpPosition = -60;
std::string LevelFrameData(float dB)
{
    const auto fraction = static_cast<uint32_t>(static_cast<float>(std::pow(10.0, dB / 20.0)) * 8388607.0f);
    char text[16];
    std::snprintf(text, sizeof text, "1F %02X %02X %02X", (fraction >> 16) & 0xFF, (fraction >> 8) & 0xFF,
                  fraction & 0xFF);
    return text;
}

// The engine's entry points, bound by name in the child that writes the setups.
struct EngineApi {
#define KVT_PLANNED(area, name)
#define KVT_ENTRY(area, ret, name, method, params, args, fail) ret(*name) params = nullptr;
#include "KVTEntryPoints.def"
#undef KVT_ENTRY
#undef KVT_PLANNED
};

// In a child process: the engine on the network of `network` (a file without a frame log) writes
// the setup it finds to each of `files`, as a wizard's save does. Exit status 0 when all are written.
[[noreturn]] void WriteSetupsAndExit(const fs::path& network, const fs::path& system,
                                     const std::vector<fs::path>& files)
{
    setenv("KVT_HID_PLUGIN", (Build() + "/lib/test/KVTSimNet.so").c_str(), 1);
    setenv("KVT_SIMNET_NETWORK", network.c_str(), 1);
    const char* plugin = std::getenv("KVT_ENGINE_PLUGIN");
    void* engine = plugin != nullptr ? dlopen(plugin, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (engine == nullptr) {
        std::fprintf(stderr, "no engine: %s\n", plugin != nullptr ? dlerror() : "KVT_ENGINE_PLUGIN unset");
        _exit(2);
    }
    EngineApi kvt;
#define KVT_PLANNED(area, name)
#define KVT_ENTRY(area, ret, name, method, params, args, fail)                                                         \
    kvt.name = reinterpret_cast<decltype(kvt.name)>(dlsym(engine, #name));
#include "KVTEntryPoints.def"
#undef KVT_ENTRY
#undef KVT_PLANNED
    kvt.Start_KVT();
    kvt.LoadStartValues();
    std::string folder = system.string() + "/";
    kvt.SetSystemDir(folder.data());
    if (kvt.Check_Interface() != 0 && kvt.CheckNewNodes())
        kvt.GroupMode(255, false, false, false);
    kvt.ClearStart();
    kvt.SetDemoMode(false);
    kvt.SetKVTStartUpVolume(kStartUpPosition);
    int status = 0;
    for (const fs::path& file : files) {
        std::string path = file.string();
        kvt.ClearPassWord();
        kvt.SetFileOpen(path.data(), path.data());
        char user[512] = "", written[512] = "";
        std::error_code ec;
        if (!kvt.NewSetupSave(user, written) || !fs::copy_file(written, file, fs::copy_options::overwrite_existing, ec))
            status = 3;
    }
    kvt.Close_KVT();
    _exit(status);
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class RemoteProcess : public ::testing::Test {
protected:
    static constexpr char kNetwork[] = "twoway 2002\ntwoway 2003\nsubwoofer 1001\n";

    void SetUp() override
    {
        char tmpl[] = "/tmp/kvt-remote-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        for (const char* sub : {"home", "data", "config", "cache"})
            fs::create_directories(root_ / sub);
        env_ = {"QT_QPA_PLATFORM=offscreen",
                "HOME=" + (root_ / "home").string(),
                "XDG_DATA_HOME=" + (root_ / "data").string(),
                "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                "XDG_CACHE_HOME=" + (root_ / "cache").string(),
                "XDG_RUNTIME_DIR=" + root_.string(),
                "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (root_ / "no-bus").string(),
                "KVT_HID_PLUGIN=" + Build() + "/lib/test/KVTSimNet.so",
                "KVT_SIMNET_NETWORK=" + (root_ / "network.txt").string()};
        if (const char* path = std::getenv("PATH"))
            env_.push_back(std::string("PATH=") + path);
        std::ofstream(root_ / "network.txt") << kNetwork << "log " << (root_ / "frames.log").string() << "\n";
        StartBus();
    }
    void TearDown() override
    {
        for (pid_t pid : {kvt_, monitor_, bus_}) {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // The session bus of this test; its address goes into the environment of every child.
    void StartBus()
    {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"), const_cast<char*>("--nofork"),
                        const_cast<char*>("--print-address"), nullptr};
        ASSERT_EQ(posix_spawnp(&bus_, "dbus-daemon", &actions, nullptr, argv, environ), 0) << "install dbus-daemon";
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string address;
        pollfd pfd{out[0], POLLIN, 0};
        char c = 0;
        while (::poll(&pfd, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            address += c;
        ::close(out[0]);
        ASSERT_FALSE(address.empty()) << "dbus-daemon gave no address";
        env_.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
    }

    pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err)
    {
        std::vector<std::string> argv = args;
        std::vector<char*> a, e;
        for (auto& s : argv)
            a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : env_)
            e.push_back(s.data());
        e.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, argv.front().c_str(), &actions, nullptr, a.data(), e.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << argv.front();
        return rc == 0 ? pid : -1;
    }

    // dbus-send of the companion's signal `member` with `args` ("string:Mute" ...), from outside.
    void Send(const std::string& member, const std::vector<std::string>& args = {})
    {
        std::vector<std::string> argv = {"dbus-send", "--session", "--type=signal", "/com/example/Companion",
                                         "org.vartelo.KVT.Remote." + member};
        argv.insert(argv.end(), args.begin(), args.end());
        const pid_t pid = Spawn(argv, root_ / "send.txt", root_ / "send.txt");
        int status = 0;
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(root_ / "send.txt");
    }

    void LaunchKvt(const std::vector<std::string>& args = {})
    {
        std::vector<std::string> argv = {Build() + "/bin/KVT"};
        argv.insert(argv.end(), args.begin(), args.end());
        kvt_ = Spawn(argv, root_ / "stdout.txt", root_ / "stderr.txt");
    }
    void WatchAnswers()
    {
        monitor_ =
            Spawn({"dbus-monitor", "--session",
                   "type='signal',interface='org.vartelo.KVT.Remote',member='NotificationForLaunchQueryFromKVT'"},
                  root_ / "monitor.txt", root_ / "monitor-err.txt");
    }
    // The setups `names` ("<name>.kvt" in the setup folder) of the network now in the network
    // file, written by the engine in a child process.
    std::vector<fs::path> MakeSetups(const std::vector<std::string>& names)
    {
        const fs::path folder = root_ / "home" / "Documents" / "Vartelo" / "KVT";
        fs::create_directories(folder);
        fs::create_directories(root_ / "writer");
        std::vector<fs::path> files;
        for (const std::string& name : names)
            files.push_back(folder / (name + ".kvt"));
        // The same loudspeakers without the frame log.
        std::ofstream(root_ / "writer" / "network.txt") << kNetwork;
        const pid_t pid = ::fork();
        if (pid == 0)
            WriteSetupsAndExit(root_ / "writer" / "network.txt", root_ / "writer", files);
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the setups were written";
        return files;
    }
    // Entry 0 of the engine's recent list "res.bin" in KVT's support folder.
    std::string RecentHead() const
    {
        const std::string block = ReadAll(root_ / "data" / "Vartelo" / "KVT" / "VAZo" / "res.bin");
        return block.substr(0, std::min(block.find('\0'), block.size()));
    }
    std::string Stderr() const { return ReadAll(root_ / "stderr.txt"); }
    std::string Monitor() const { return ReadAll(root_ / "monitor.txt"); }
    std::vector<std::string> Frames() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadAll(root_ / "frames.log"));
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }
    // The level frames (command 1F) among the frames from `from` on.
    std::vector<std::string> LevelFrames(size_t from) const
    {
        const std::vector<std::string> frames = Frames();
        std::vector<std::string> level;
        for (size_t i = from; i < frames.size(); ++i)
            if (frames[i].size() >= 5 && frames[i].substr(3, 2) == "1F")
                level.push_back(frames[i]);
        return level;
    }
    bool WaitFor(const std::function<bool()>& done, milliseconds bound = milliseconds(15000))
    {
        const auto end = steady_clock::now() + bound;
        while (!done()) {
            if (steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(milliseconds(20));
        }
        return true;
    }
    int Terminate()
    {
        ::kill(kvt_, SIGTERM);
        int status = 0;
        const auto end = steady_clock::now() + seconds(10);
        while (::waitpid(kvt_, &status, WNOHANG) == 0) {
            if (steady_clock::now() > end) {
                ::kill(kvt_, SIGKILL);
                ::waitpid(kvt_, &status, 0);
                kvt_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        kvt_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root_;
    std::vector<std::string> env_;
    pid_t bus_ = -1, kvt_ = -1, monitor_ = -1;
};

TEST_F(RemoteProcess, QueryIsAnsweredAndRefusedSignalsSayOneLineAndSendNothing)
{
    WatchAnswers();
    LaunchKvt();
    // KVT runs once it talks to the network; the query is asked until the answer is seen.
    ASSERT_TRUE(WaitFor([&] { return Frames().size() > 5; })) << Stderr();
    ASSERT_TRUE(WaitFor([&] {
        Send("NotificationToQueryLaunch");
        return WaitFor([&] { return Monitor().find("NotificationForLaunchQueryFromKVT") != std::string::npos; },
                       milliseconds(500));
    })) << Monitor()
        << Stderr();
    const std::string monitor = Monitor();
    EXPECT_NE(monitor.find("path=/org/vartelo/KVT; interface=org.vartelo.KVT.Remote"), std::string::npos) << monitor;
    EXPECT_NE(monitor.find("string \"VolumeUp\""), std::string::npos) << monitor;

    // Refused: a file that is not there, arguments of another type, a level with no setup on
    // screen. Each says one line; no level goes out.
    const size_t from = Frames().size();
    const struct {
        const char* member;
        std::vector<std::string> args;
        const char* line;
    } refused[] = {
        {"NotificationForKVTApplicationOpenFileWithName",
         {"string:" + (root_ / "Missing.kvt").string()},
         "Missing.kvt\" is not opened"},
        {"NotificationForKVTApplication", {"int32:5"}, "NotificationForKVTApplication with arguments 'i'"},
        {"NotificationForKVTApplication", {"string:VolumeUp"}, "\"VolumeUp\" is ignored"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.line);
        Send(r.member, r.args);
        EXPECT_TRUE(WaitFor([&] { return Stderr().find(r.line) != std::string::npos; })) << Stderr();
    }
    std::this_thread::sleep_for(milliseconds(300));
    const std::string err = Stderr();
    EXPECT_EQ(Count(err, "remote control"), 3) << err;
    EXPECT_TRUE(LevelFrames(from).empty());
    EXPECT_EQ(Terminate(), 0) << Stderr();
}

TEST_F(RemoteProcess, VolumeUpSendsALevelAndAFileNameOpensThatSetup)
{
    const std::vector<fs::path> setups = MakeSetups({"Studio A", "Studio B"});
    ASSERT_TRUE(fs::is_regular_file(setups[1]));
    LaunchKvt({setups[0].string()});
    ASSERT_TRUE(WaitFor([&] { return RecentHead() == setups[0].string(); })) << RecentHead() << Stderr();

    // The setup comes on screen at its start-up level, -30 dB.
    auto levelSent = [&](const std::string& data, size_t from) {
        for (const std::string& frame : LevelFrames(from))
            if (frame.find(data) == 3)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return levelSent(LevelFrameData(-30.0f), 0); })) << Stderr();
    // "VolumeUp" moves it one step, to -29.5 dB (asked again while the setup is still coming on
    // screen, when it is refused).
    const std::string up = LevelFrameData(-29.5f);
    ASSERT_FALSE(levelSent(up, 0));
    ASSERT_TRUE(WaitFor([&] {
        Send("NotificationForKVTApplication", {"string:VolumeUp"});
        return WaitFor([&] { return levelSent(up, 0); }, milliseconds(500));
    })) << Stderr();

    Send("NotificationForKVTApplicationOpenFileWithName", {"string:" + setups[1].string()});
    EXPECT_TRUE(WaitFor([&] { return RecentHead() == setups[1].string(); })) << RecentHead() << Stderr();

    // A name that is no setup file changes nothing and says one line.
    const std::string recent = ReadAll(root_ / "data" / "Vartelo" / "KVT" / "VAZo" / "res.bin");
    Send("NotificationForKVTApplicationOpenFileWithName", {"string:" + (root_ / "Notes.txt").string()});
    EXPECT_TRUE(WaitFor([&] { return Stderr().find("Notes.txt") != std::string::npos; })) << Stderr();
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(Count(Stderr(), "Notes.txt"), 1) << Stderr();
    EXPECT_EQ(ReadAll(root_ / "data" / "Vartelo" / "KVT" / "VAZo" / "res.bin"), recent);
    EXPECT_EQ(Terminate(), 0) << Stderr();
}

TEST_F(RemoteProcess, WithoutASessionBusKvtSaysSoOnceAndRuns)
{
    std::erase_if(env_, [](const std::string& v) { return v.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0; });
    env_.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_ / "no-session-bus").string());
    LaunchKvt();
    ASSERT_TRUE(WaitFor([&] { return Frames().size() > 5; })) << Stderr();
    EXPECT_EQ(Count(Stderr(), "no session bus"), 1) << Stderr();
    EXPECT_EQ(Terminate(), 0) << Stderr();
    EXPECT_EQ(Frames().back().substr(0, 8), "FF 17 00");
}

} // namespace
