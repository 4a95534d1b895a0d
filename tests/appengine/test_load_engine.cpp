// LoadEngine on each kind of file: the engine, the default path, no file, a file that is no
// plug-in, a folder, a plug-in that is not the engine. Binding is tried once per process, so each
// case runs in a child of its own; this process never binds.
#include "CEngineAPI.h"
#include "LoadEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string BuildDir()
{
    const char* b = std::getenv("KVT_BUILD_DIR");
    return b != nullptr ? b : ".";
}

std::string EnginePath() { return BuildDir() + "/lib/kvt/PlugIns/KVTEnginePlugin.bundle/KVTEnginePlugin.so"; }

struct LoadOutcome {
    EngineLoad result;
    std::string error;
    bool bound; // Start_KVT bound afterwards
};

LoadOutcome LoadInChild(const std::string& path)
{
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        const EngineLoad r = LoadEngine(path);
        std::string out =
            std::to_string(static_cast<int>(r)) + (CEngineAPI::IsBound("Start_KVT") ? "1" : "0") + LoadEngineError();
        [[maybe_unused]] ssize_t n = write(p[1], out.data(), out.size());
        close(p[1]);
        _exit(0);
    }
    close(p[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    close(p[0]);
    waitpid(pid, nullptr, 0);
    if (out.size() < 2)
        return {EngineLoad::AlreadyTried, "child reported nothing", false};
    return {static_cast<EngineLoad>(out[0] - '0'), out.substr(2), out[1] == '1'};
}

TEST(LoadEngineFile, EachKindOfFileGivesItsResult)
{
    char pattern[] = "/tmp/kvt-load-engine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "text.so") << "not an ELF file\n";
    fs::create_directory(dir / "folder.so");
    const std::string simnet = BuildDir() + "/lib/test/KVTSimNet.so"; // a plug-in, but not the engine

    const struct {
        std::string path;
        EngineLoad result;
        const char* reason; // in the error text
    } cases[] = {
        {EnginePath(), EngineLoad::Loaded, ""},
        {"", EngineLoad::Loaded, ""}, // the default: ../lib/kvt/PlugIns/... beside this program
        {(dir / "absent.so").string(), EngineLoad::NoFile, "absent.so"},
        {(dir / "text.so").string(), EngineLoad::NotAPlugIn, "text.so"},
        {(dir / "folder.so").string(), EngineLoad::NotAPlugIn, "not a regular file"},
        {simnet, EngineLoad::NotAPlugIn, "none of the engine's entry points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const LoadOutcome o = LoadInChild(c.path);
        EXPECT_EQ(static_cast<int>(o.result), static_cast<int>(c.result)) << o.error;
        EXPECT_EQ(o.bound, c.result == EngineLoad::Loaded);
        if (c.result == EngineLoad::Loaded)
            EXPECT_EQ(o.error, "");
        else
            EXPECT_NE(o.error.find(c.reason), std::string::npos) << o.error;
    }
    fs::remove_all(dir);
}

} // namespace
