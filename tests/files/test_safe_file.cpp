// Putting a file in place: a sibling temporary file, flushed, renamed over the destination.
#include "FilesFixture.h"
#include "SafeFile.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>

namespace {

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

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
