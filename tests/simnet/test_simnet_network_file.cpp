// The network file that KVT_SIMNET_NETWORK names: the loudspeakers it lists join the network when
// the plug-in loads, a line that does not parse leaves the network empty with a line naming it on
// standard error, and "log <path>" writes a line of hex per frame received.
//
// Each case loads the plug-in in a child process of its own, since the file is read once, when the
// plug-in is first used.
#include "SimNetHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ChildRun {
    std::string out; // what the child reported
    std::string err; // its standard error
    int status = -1;
};

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class NetworkFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kvt-simnet-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& text)
    {
        const fs::path p = dir_ / "network.txt";
        std::ofstream(p) << text;
        return p;
    }

    // Runs `body` in a child with KVT_SIMNET_NETWORK set to `network`; what it writes to `out`
    // comes back, with its standard error.
    template <class Body>
    ChildRun run(const fs::path& network, Body body)
    {
        ChildRun r;
        const fs::path outFile = dir_ / "out.txt";
        const fs::path errFile = dir_ / "err.txt";
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            std::freopen(errFile.c_str(), "w", stderr);
            setenv("KVT_SIMNET_NETWORK", network.c_str(), 1);
            std::ofstream out(outFile);
            body(out);
            out.close();
            std::fflush(nullptr);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(outFile);
        r.err = ReadFile(errFile);
        return r;
    }

    // The network the plug-in built, as "kind:uid" words, read through its control API alone.
    ChildRun networkOf(const std::string& text)
    {
        return run(write(text), [](std::ofstream& out) {
            void* h = dlopen(simnet::SimNetHarness::PluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!h) {
                out << "no plug-in";
                return;
            }
            auto count = reinterpret_cast<int (*)()>(dlsym(h, "SimNet_LoudspeakerCount"));
            auto kind = reinterpret_cast<int (*)(int)>(dlsym(h, "SimNet_GetKind"));
            auto uid = reinterpret_cast<uint32_t (*)(int)>(dlsym(h, "SimNet_GetUid"));
            for (int i = 0, n = count(); i < n; ++i)
                out << (i ? " " : "") << kind(i) << ":" << uid(i);
        });
    }

    fs::path dir_;
};

TEST_F(NetworkFileTest, ListedLoudspeakersJoinInOrder)
{
    const auto r = networkOf("twoway 2002\n"
                             "# a comment, then a blank line\n"
                             "\n"
                             "  twoway 2004  \n"
                             "threeway 3003 D612X\n"
                             "subwoofer 1001\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2:2002 2:2004 3:3003 1:1001");
    EXPECT_EQ(r.err, "");
}

TEST_F(NetworkFileTest, LineThatDoesNotParseLeavesNetworkEmptyAndIsNamed)
{
    const struct {
        const char* bad;
    } cases[] = {
        {"twoway"}, // no unique ID
        {"twoway 0"}, // 0 is no unique ID
        {"twoway 16777216"}, // more than 24 bits
        {"twoway 12x"},
        {"twoway -5"},
        {"woofer 1001"},
        {"twoway 2002 D612X spare"},
        {"log"},
        {"subwoofer 1001 ABCDEFGHIJKLMNOPQRS"}, // model longer than the answer holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        const auto r = networkOf(std::string("subwoofer 1001\n") + c.bad + "\ntwoway 2002\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.bad), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(NetworkFileTest, DuplicateIdAndMissingFileLeaveNetworkEmpty)
{
    auto r = networkOf("twoway 2002\nsubwoofer 2002\n");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("2002"), std::string::npos) << r.err;

    r = run(dir_ / "absent.txt", [](std::ofstream& out) {
        simnet::SimNetHarness sim;
        out << sim->LoudspeakerCount();
    });
    EXPECT_EQ(r.out, "0");
    EXPECT_NE(r.err.find("absent.txt"), std::string::npos) << r.err;
}

TEST_F(NetworkFileTest, LogHasALineOfHexPerFrameReceived)
{
    const fs::path log = dir_ / "frames.log";
    const auto r = run(write("twoway 2002\nlog " + log.string() + "\n"), [](std::ofstream& out) {
        simnet::SimNetHarness sim;
        simnet::ZqhDriver driver(sim);
        if (!sim.loaded() || !driver.open()) {
            out << "no device";
            return;
        }
        driver.send(simnet::bus::kBroadcastAddr, simnet::bus::kStayOnline);
        driver.send(0x05, simnet::bus::kPoll);
        sim->WaitIdle(500);
        out << sim->FrameCount();
    });
    ASSERT_EQ(r.out, "2") << r.err;
    const std::string expected =
        simnet::Hex(simnet::CloseFrame(simnet::bus::kBroadcastAddr, simnet::bus::kStayOnline, {})) + "\n" +
        simnet::Hex(simnet::CloseFrame(0x05, simnet::bus::kPoll, {})) + "\n";
    EXPECT_EQ(ReadFile(log), expected);
}

} // namespace
