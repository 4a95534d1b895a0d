// bin/KVT as a whole program, offscreen, in a child process: on a simulated network given by a
// network file it finds the loudspeakers, and SIGTERM takes the Quit way (the closing broadcast,
// status 0); bad surroundings give a clear line on standard error and an orderly end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Each test starts a child program with posix_spawn and judges it only from outside: by its
// standard error, the frame log and its exit status. SetUp makes a temporary folder that holds all
// of these, so no two tests share files. Changes to env_, such as those NetworkFile makes, must
// come before Launch, which hands the list over at the spawn. pid_ is positive while a child still
// has to be waited for; Terminate clears it, and TearDown kills a child that is left.
extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

std::string Build() { return std::getenv("KVT_BUILD_DIR") != nullptr ? std::getenv("KVT_BUILD_DIR") : "."; }

// A file that does not exist yet reads as an empty string, so the waiting loops can ask before the
// child has written anything.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class KvtProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/kvt-process-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "data");
        // This list is the child's whole environment; only PATH is taken over from the test's own.
        // The bus addresses name a socket that is never made here, which keeps the child off the
        // desktop's real buses.
        env_ = {"QT_QPA_PLATFORM=offscreen",
                "HOME=" + (root_ / "home").string(),
                "XDG_DATA_HOME=" + (root_ / "data").string(),
                "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                "XDG_CACHE_HOME=" + (root_ / "cache").string(),
                "XDG_RUNTIME_DIR=" + root_.string(),
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_ / "no-bus").string(),
                "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (root_ / "no-bus").string()};
        if (const char* path = std::getenv("PATH"))
            env_.push_back(std::string("PATH=") + path);
    }
    void TearDown() override
    {
        // Reached with a live child when an assertion ended the test before Terminate. Waiting
        // after the kill leaves no zombie and makes sure nothing writes to the folder while it is
        // removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // The program must be given as a path, since posix_spawn does not search PATH. A failed
    // assertion in here returns from Launch only, not from the calling test.
    void Launch(const std::string& program, const std::vector<std::string>& args = {})
    {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        // These arrays point into the strings of argv and env_, so neither may change until
        // posix_spawn has returned. Both must end with a null pointer.
        std::vector<char*> a, e;
        for (auto& s : argv)
            a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : env_)
            e.push_back(s.data());
        e.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (root_ / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, (root_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, a.data(), e.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    std::string Stderr() const { return ReadAll(root_ / "stderr.txt"); }
    // The condition is tested before the clock, so it is tried at least once, and once more after
    // the last sleep.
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
    // SIGTERM, then the exit status (-1: killed after 10 s, or ended by a signal).
    int Terminate()
    {
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto end = steady_clock::now() + seconds(10);
        // WNOHANG gives 0 while the child still runs. A child that ended before the signal stays a
        // zombie until this call, so its own exit status is still what comes back.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (steady_clock::now() > end) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        // The child is reaped, so its number may be given to another process; clearing it keeps
        // TearDown from killing that one.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The text in lines must end with a newline, because the log entry is appended straight after
    // it.
    void NetworkFile(const std::string& lines)
    {
        std::ofstream(root_ / "network.txt") << lines << "log " << (root_ / "frames.log").string() << "\n";
        env_.push_back("KVT_HID_PLUGIN=" + Build() + "/lib/test/KVTSimNet.so");
        env_.push_back("KVT_SIMNET_NETWORK=" + (root_ / "network.txt").string());
    }
    // While the child runs, the last line may be only partly written; after Terminate the log is
    // final.
    std::vector<std::string> Frames() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadAll(root_ / "frames.log"));
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }
    std::string Kvt() const { return Build() + "/bin/KVT"; }

    fs::path root_;
    std::vector<std::string> env_;
    pid_t pid_ = -1;
};

TEST_F(KvtProcess, FindsTheNetworkAndSigtermSendsTheClosingBroadcast)
{
    NetworkFile("twoway 2002\ntwoway 2003\nthreeway 3003 D612X\nsubwoofer 1001\n");
    Launch(Kvt());
    // Discovery: every loudspeaker gets a running ID and is polled at it.
    auto addressed = [&] {
        // A set counts each destination once however often it is polled: frames to 02, 03, 02 and
        // FF give 2. FF and 00 are left out, so reaching 4 takes four separate running IDs.
        std::set<std::string> dests;
        for (const std::string& f : Frames()) {
            const std::string dest = f.substr(0, 2);
            if (dest != "FF" && dest != "00")
                dests.insert(dest);
        }
        return dests.size();
    };
    ASSERT_TRUE(WaitFor([&] { return addressed() >= 4; })) << ReadAll(root_ / "frames.log") << Stderr();
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_EQ(Terminate(), 0) << Stderr();
    const std::vector<std::string> frames = Frames();
    ASSERT_FALSE(frames.empty());
    // Eight characters cover the first three bytes, as in "FF 17 00"; whatever follows them is not
    // compared.
    EXPECT_EQ(frames.back().substr(0, 8), "FF 17 00") << "the closing broadcast comes last";
    EXPECT_TRUE(fs::exists(root_ / "data" / "Vartelo" / "KVT" / "VAZo" / "v1_5_0.txt"));
    EXPECT_TRUE(fs::exists(root_ / "data" / "Vartelo" / "KVT" / "VAZo" / "Profile.plist"));
}

TEST_F(KvtProcess, WithoutAHomeFolderVariableItStillStartsAndEnds)
{
    // The entry from SetUp goes first, or the child would get two HOME values. What it then
    // receives is a HOME that is a relative path.
    std::erase_if(env_, [](const std::string& v) { return v.rfind("HOME=", 0) == 0; });
    env_.push_back("HOME=relative/home");
    NetworkFile("twoway 2002\n");
    Launch(Kvt());
    ASSERT_TRUE(WaitFor([&] { return Frames().size() > 5; })) << Stderr();
    EXPECT_EQ(Terminate(), 0) << Stderr();
    EXPECT_EQ(Frames().back().substr(0, 8), "FF 17 00");
}

TEST_F(KvtProcess, RelativeHidPlugInIsRefusedAndLeadsToTheDemoQuestion)
{
    env_.push_back("KVT_HID_PLUGIN=lib/test/KVTSimNet.so");
    Launch(Kvt());
    ASSERT_TRUE(WaitFor([&] { return Stderr().find("absolute path") != std::string::npos; })) << Stderr();
    std::this_thread::sleep_for(milliseconds(800));
    EXPECT_EQ(Terminate(), 0) << Stderr();
}

TEST_F(KvtProcess, EngineFileThatIsNoPlugInStopsTheStartWithStatus1)
{
    // A program tree of its own whose engine file is text.
    const fs::path tree = root_ / "tree";
    fs::create_directories(tree / "bin");
    fs::create_directories(tree / "lib" / "kvt" / "PlugIns" / "KVTEnginePlugin.bundle");
    // The program is copied so that it finds its engine beside its own place in this tree, and the
    // real build stays untouched.
    fs::copy_file(Kvt(), tree / "bin" / "KVT");
    std::ofstream(tree / "lib" / "kvt" / "PlugIns" / "KVTEnginePlugin.bundle" / "KVTEnginePlugin.so")
        << "not a plug-in\n";
    Launch((tree / "bin" / "KVT").string());
    ASSERT_TRUE(WaitFor([&] { return Stderr().find("cannot start") != std::string::npos; })) << Stderr();
    EXPECT_NE(Stderr().find("is not a plug-in that loads"), std::string::npos) << Stderr();
    EXPECT_EQ(Terminate(), 1) << Stderr();
}

TEST_F(KvtProcess, DocumentArgumentThatIsNoRegularFileIsRefusedAndTheStartGoesOn)
{
    NetworkFile("subwoofer 1001\n");
    // The name has a setup file's ending but belongs to a folder, so only a check of what is on
    // the disk can refuse it.
    fs::create_directories(root_ / "a-folder.kvt");
    Launch(Kvt(), {(root_ / "a-folder.kvt").string()});
    ASSERT_TRUE(WaitFor([&] { return Stderr().find("not a setup file") != std::string::npos; })) << Stderr();
    ASSERT_TRUE(WaitFor([&] { return Frames().size() > 5; })) << Stderr();
    EXPECT_EQ(Terminate(), 0) << Stderr();
}

} // namespace
