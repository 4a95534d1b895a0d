// Putting a file in place: a sibling temporary file, flushed, renamed over the destination.
#include "FilesFixture.h"
#include "SafeFile.h"
#include "TKVT.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The temporary files of saves in `folder` (SafeFile.h names them).
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : FolderNames(folder))
        if (name.rfind(".kvtsave-", 0) == 0)
            found.push_back(name);
    return found;
}

// A child process that saves 100000 bytes to `path` and meets a file size limit of 1000 bytes
// halfway, so that its temporary file is made, locked and partly written. With `stop` it stops
// itself there (the save is still running, only halted); without, the limit's signal kills it.
pid_t SaveCutShort(const std::string& path, bool stop)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    struct rlimit none { };
    ::setrlimit(RLIMIT_CORE, &none);
    struct rlimit small { };
    small.rlim_cur = small.rlim_max = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::signal(SIGXFSZ, stop ? [](int) { ::raise(SIGSTOP); } : SIG_DFL);
    const std::vector<uint8_t> big(100000, 0x5A);
    ::_exit(KvtSafeWriteFile(path, big.data(), big.size()) ? 0 : 1);
}

} // namespace

// The faults a save must survive. Each row prepares its fault and gives the path the user saves
// to; the setup is saved through "set.tmp" as the application does, and read back.
TEST_F(FilesTest, SetupsAreSavedAndReadBackDespiteFaultsOfTheFolder)
{
    pid_t halted = -1;
    struct Reap {
        pid_t& pid;
        ~Reap()
        {
            if (pid > 0) { // a failed row must not leave a stopped process behind
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reap{halted};
    struct Case {
        const char* what;
        std::function<std::string()> arrange; // makes the fault; the path saved to
        std::string readingSystemDir; // the system folder while reading back; "" the test's own
        std::size_t temporariesLeft; // in the saved-to folder after the save
        std::function<void()> after;
    };
    const std::vector<Case> cases = {
        {"a file name of 254 bytes", [&] { return Path(std::string(250, 'n') + ".kvt"); }, "", 0, nullptr},
        {"a dangling symbolic link",
         [&] {
             std::filesystem::create_directory(Path("elsewhere"));
             std::filesystem::create_symlink("elsewhere/target.kvt", Path("link.kvt"));
             return Path("link.kvt");
         },
         "", 0,
         [&] {
             EXPECT_TRUE(std::filesystem::is_symlink(Path("link.kvt")));
             EXPECT_EQ(std::filesystem::read_symlink(Path("link.kvt")), "elsewhere/target.kvt");
             EXPECT_TRUE(std::filesystem::is_regular_file(Path("elsewhere/target.kvt")));
             EXPECT_TRUE(Temporaries(Path("elsewhere")).empty());
         }},
        {"twenty saves killed midway before",
         [&] {
             for (int i = 0; i < 20; ++i) {
                 int status = 0;
                 ::waitpid(SaveCutShort(Path("killed.kvt"), false), &status, 0);
                 EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
             }
             EXPECT_EQ(Temporaries(Root()).size(), 20u);
             return Path("killed.kvt");
         },
         "", 0, nullptr},
        {"a save of another process halted midway",
         [&] {
             halted = SaveCutShort(Path("other.kvt"), true);
             int status = 0;
             ::waitpid(halted, &status, WUNTRACED);
             EXPECT_TRUE(WIFSTOPPED(status)) << status;
             EXPECT_EQ(Temporaries(Root()).size(), 1u);
             return Path("mine.kvt");
         },
         "", 1,
         [&] {
             // Its temporary file kept all it had written; resumed, it ends (by the size limit) and
             // cleans up after itself.
             const std::vector<std::string> left = Temporaries(Root());
             EXPECT_EQ(left.size(), 1u);
             if (!left.empty())
                 EXPECT_EQ(ReadBytes(Path(left[0])), std::vector<uint8_t>(1000, 0x5A));
             ::kill(halted, SIGCONT);
             int status = 0;
             ::waitpid(halted, &status, 0);
             halted = -1;
             EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
             EXPECT_TRUE(Temporaries(Root()).empty());
         }},
        {"a read-only system folder while reading",
         [&] {
             EXPECT_EQ(TBigSmallEndian().CheckCurrentPlatform("/proc/"), -1); // nothing can be made there
             return Path("read-only.kvt");
         },
         "/proc/", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRecordsAndFiles();
        std::string sys = SysDir();
        KVT->SetSystemDir(sys.data());
        LoadSampleSetup();
        char user[256], written[256];
        ASSERT_TRUE(KVT->NewSetupSave(user, written));
        const std::vector<uint8_t> saved = LoadedSetupBytes();
        const std::string path = c.arrange();
        if (!KvtSafePutFileInPlace(written, path)) {
            ADD_FAILURE() << "not saved: " << std::strerror(errno);
            if (c.after)
                c.after();
            continue;
        }
        EXPECT_EQ(Temporaries(Root()).size(), c.temporariesLeft);
        EXPECT_TRUE(Temporaries(SysDir()).empty());
        if (c.after)
            c.after();

        ResetRecordsAndFiles();
        std::string reading = c.readingSystemDir.empty() ? SysDir() : c.readingSystemDir;
        KVT->SetSystemDir(reading.data());
        std::string p = path;
        KVT->SetFileOpen(p.data(), p.data());
        EXPECT_TRUE(KVT->ReadBinaryFile(false)) << SetupFileResultText(LastSetupFileResult());
        EXPECT_EQ(LoadedSetupBytes(), saved);
    }
}

// Saves running at the same time in one folder, from threads of one process: every save sweeps
// the folder when it is done, and none may take a temporary file another thread is still writing.
TEST_F(FilesTest, SavesAtTheSameTimeInOneFolderAllSucceed)
{
    constexpr int kThreads = 8, kSaves = 30;
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const std::vector<uint8_t> content(64 * 1024, static_cast<uint8_t>(t));
            for (int i = 0; i < kSaves; ++i)
                if (!KvtSafeWriteFile(Path("setup" + std::to_string(t) + ".kvt"), content.data(), content.size()))
                    ++failed;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_TRUE(Temporaries(Root()).empty());
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(ReadBytes(Path("setup" + std::to_string(t) + ".kvt")),
                  std::vector<uint8_t>(64 * 1024, static_cast<uint8_t>(t)));
}

TEST_F(FilesTest, SafeWriteReplacesWholeAndKeepsPermissions)
{
    const std::string dest = Path("setup.kvt");
    WriteBytes(dest, {1, 2, 3});
    ASSERT_EQ(::chmod(dest.c_str(), 0640), 0);
    const std::vector<uint8_t> content(10000, 0x42);
    ASSERT_TRUE(KvtSafeWriteFile(dest, content.data(), content.size()));
    EXPECT_EQ(ReadBytes(dest), content);
    struct stat st { };
    ASSERT_EQ(::stat(dest.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderNames(Root()), (std::vector<std::string>{"setup.kvt", "sys"}));

    WriteBytes(Path("new-content"), {7, 7});
    ASSERT_TRUE(KvtSafePutFileInPlace(Path("new-content"), dest));
    EXPECT_EQ(ReadBytes(dest), (std::vector<uint8_t>{7, 7}));
    ASSERT_TRUE(KvtSafePutFileInPlace(Path("new-content"), Path("fresh.kvt")));
    EXPECT_EQ(ReadBytes(Path("fresh.kvt")), (std::vector<uint8_t>{7, 7}));

    // Through a symbolic link: the file it points at is replaced, the link stays a link.
    std::filesystem::create_symlink(dest, Path("link.kvt"));
    const std::vector<uint8_t> viaLink = {5};
    ASSERT_TRUE(KvtSafeWriteFile(Path("link.kvt"), viaLink.data(), viaLink.size()));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.kvt")));
    EXPECT_EQ(ReadBytes(dest), viaLink);
}

TEST_F(FilesTest, AFailedSafeWriteLeavesTheOldFileAsItWas)
{
    const std::string dest = Path("setup.kvt");
    const std::vector<uint8_t> old = {9, 8, 7, 6};
    WriteBytes(dest, old);

    // Missing source, a folder as source, a folder as destination, a missing folder.
    EXPECT_FALSE(KvtSafePutFileInPlace(Path("no-such-file"), dest));
    EXPECT_FALSE(KvtSafePutFileInPlace(Root(), dest));
    std::filesystem::create_directory(Path("a-folder"));
    WriteBytes(Path("src"), {1});
    EXPECT_FALSE(KvtSafePutFileInPlace(Path("src"), Path("a-folder")));
    EXPECT_FALSE(KvtSafeWriteFile(Path("missing/x.kvt"), old.data(), old.size()));
    EXPECT_FALSE(KvtSafeWriteFile("", old.data(), old.size()));
    EXPECT_EQ(ReadBytes(dest), old);

    // A write that fails half-way (file size limit): the old file stays, no temporary file stays.
    const std::vector<uint8_t> big(100000, 0x11);
    struct rlimit saved { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = saved;
    lim.rlim_cur = 50000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    const bool ok = KvtSafeWriteFile(dest, big.data(), big.size());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadBytes(dest), old);
    EXPECT_EQ(FolderNames(Root()), (std::vector<std::string>{"a-folder", "setup.kvt", "src", "sys"}));
}

TEST_F(FilesTest, AFifoAsSourceIsRefusedAtOnce)
{
    const std::string dest = Path("setup.kvt");
    const std::vector<uint8_t> old = {4, 3, 2, 1};
    WriteBytes(dest, old);
    const std::string fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // An open that waited for a writer would be broken off by the alarm after 2 s.
    struct sigaction quiet {
    }, saved{};
    quiet.sa_handler = [](int) {};
    sigemptyset(&quiet.sa_mask);
    ASSERT_EQ(::sigaction(SIGALRM, &quiet, &saved), 0);
    ::alarm(2);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = KvtSafePutFileInPlace(fifo, dest);
    const auto waited = std::chrono::steady_clock::now() - start;
    ::alarm(0);
    ::sigaction(SIGALRM, &saved, nullptr);

    EXPECT_FALSE(ok);
    EXPECT_LT(waited, std::chrono::seconds(1));
    EXPECT_EQ(ReadBytes(dest), old);
}
