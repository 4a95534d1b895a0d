// The per-user support folder's refresh: what is copied, when the version marker is written, and
// that a failure is reported and leaves the marker out so the next start tries again.
#include "SupportFolderRefresh.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

std::string Read(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SupportFolderRefresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kvt-refresh-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        system_ = root_ / "share" / "VAZo";
        user_ = root_ / "home" / ".local" / "share" / "Vartelo" / "KVT" / "VAZo";
        Write(system_ / "Profile.plist", "profiles v1.5");
        Write(system_ / "Microphones" / "mic1.txt", "mic 1");
        Write(system_ / "Ringtest" / "component.txt", "ring");
        Write(system_ / "run_ringtest.sh", "#!/bin/sh\n");
        fs::permissions(system_ / "run_ringtest.sh", fs::perms::owner_all | fs::perms::group_read);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    SupportFolderRefreshResult Run()
    {
        ::testing::internal::CaptureStderr();
        SupportFolderRefreshResult r = RefreshSupportFolder(user_, system_);
        stderr_ = ::testing::internal::GetCapturedStderr();
        return r;
    }

    fs::path root_, system_, user_;
    std::string stderr_;
};

TEST_F(SupportFolderRefresh, MissingFolderIsCreatedFilledAndMarkedLast)
{
    const SupportFolderRefreshResult r = Run();
    EXPECT_TRUE(r.refreshed);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.problems.empty()) << stderr_;
    EXPECT_EQ(Read(user_ / "Profile.plist"), "profiles v1.5");
    EXPECT_EQ(Read(user_ / "Microphones" / "mic1.txt"), "mic 1");
    EXPECT_EQ(Read(user_ / "Ringtest" / "component.txt"), "ring");
    EXPECT_TRUE(fs::exists(user_ / kVersionMarker));
    // The scripts keep their execute bits.
    EXPECT_NE(fs::status(user_ / "run_ringtest.sh").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(r.wizardDone);
}

TEST_F(SupportFolderRefresh, RefreshedFolderIsLeftAloneUntilTheMarkerGoes)
{
    ASSERT_TRUE(Run().complete);
    Write(user_ / "Profile.plist", "edited by the user");
    Write(user_ / "Microphones" / "own.txt", "own microphone");
    SupportFolderRefreshResult again = Run();
    EXPECT_FALSE(again.refreshed);
    EXPECT_EQ(Read(user_ / "Profile.plist"), "edited by the user");

    // Without the marker the release's files are put in place again, the old markers go, and the
    // Microphones folder is the system-wide one.
    fs::remove(user_ / kVersionMarker);
    Write(user_ / "v1_4_3.txt", "");
    again = Run();
    EXPECT_TRUE(again.refreshed);
    EXPECT_TRUE(again.complete) << stderr_;
    EXPECT_EQ(Read(user_ / "Profile.plist"), "profiles v1.5");
    EXPECT_FALSE(fs::exists(user_ / "Microphones" / "own.txt"));
    EXPECT_TRUE(fs::exists(user_ / "Microphones" / "mic1.txt"));
    EXPECT_FALSE(fs::exists(user_ / "v1_4_3.txt"));
    EXPECT_TRUE(fs::exists(user_ / kVersionMarker));
}

TEST_F(SupportFolderRefresh, LowerCaseProfileIsTakenWhenOnlyItExistsAndWrittenAsProfilePlist)
{
    fs::rename(system_ / "Profile.plist", system_ / "profile.plist");
    ASSERT_TRUE(Run().complete) << stderr_;
    EXPECT_EQ(Read(user_ / "Profile.plist"), "profiles v1.5");
    EXPECT_FALSE(fs::exists(user_ / "profile.plist"));
}

// Each case breaks the refresh in another way: a line on standard error, no marker, and the
// start goes on (the function returns).
struct BrokenCase {
    const char* name;
    void (*breakIt)(const fs::path& user, const fs::path& system);
    const char* expectedInStderr;
};

class SupportFolderRefreshFailure : public SupportFolderRefresh, public ::testing::WithParamInterface<BrokenCase> { };

TEST_P(SupportFolderRefreshFailure, ReportsLeavesTheMarkerOutAndTriesAgain)
{
    GetParam().breakIt(user_, system_);
    const SupportFolderRefreshResult r = Run();
    EXPECT_TRUE(r.refreshed);
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(r.problems.empty());
    EXPECT_NE(stderr_.find(GetParam().expectedInStderr), std::string::npos) << stderr_;
    EXPECT_NE(stderr_.find("KVT support folder:"), std::string::npos) << stderr_;
    EXPECT_FALSE(fs::exists(user_ / kVersionMarker));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SupportFolderRefreshFailure,
    ::testing::Values(
        // The folder cannot be made: a file stands where "Vartelo" should be.
        BrokenCase{"FolderCannotBeCreated",
                   [](const fs::path& user, const fs::path&) { Write(user.parent_path().parent_path(), "a file"); },
                   "cannot create"},
        // A copy fails: a folder stands where the room profiles go.
        BrokenCase{"CopyFails",
                   [](const fs::path& user, const fs::path&) { Write(user / "Profile.plist" / "inside", "x"); },
                   "cannot copy"},
        // The marker is missing and the folder cannot be written (skipped as root, who may write).
        BrokenCase{"ReadOnlyFolder",
                   [](const fs::path& user, const fs::path&) {
                       fs::create_directories(user);
                       fs::permissions(user, fs::perms::owner_read | fs::perms::owner_exec);
                       if (::geteuid() == 0) // root writes anyway: make the copy itself fail instead
                           Write(user / "Profile.plist" / "inside", "x");
                   },
                   "cannot"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(SupportFolderRefresh, ACutShortRefreshIsDoneAgainAtTheNextStart)
{
    Write(user_ / "Profile.plist" / "inside", "x");
    ASSERT_FALSE(Run().complete);
    fs::remove_all(user_ / "Profile.plist");
    const SupportFolderRefreshResult r = Run();
    EXPECT_TRUE(r.refreshed);
    EXPECT_TRUE(r.complete) << stderr_;
    EXPECT_EQ(Read(user_ / "Profile.plist"), "profiles v1.5");
}

TEST_F(SupportFolderRefresh, WizardMarkCountsOnlyAsARegularFile)
{
    Write(user_ / kWizardDoneFile, "\x01");
    EXPECT_TRUE(Run().wizardDone);
    fs::remove(user_ / kWizardDoneFile);
    fs::create_directories(user_ / kWizardDoneFile);
    const SupportFolderRefreshResult r = Run();
    EXPECT_FALSE(r.wizardDone);
    EXPECT_NE(stderr_.find("w.bin"), std::string::npos) << stderr_;
}

TEST_F(SupportFolderRefresh, MissingSystemFolderIsReportedAndNotMarked)
{
    system_ = root_ / "no-such-share";
    const SupportFolderRefreshResult r = Run();
    EXPECT_NE(stderr_.find("no system-wide support folder"), std::string::npos) << stderr_;
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(fs::exists(user_ / kVersionMarker));
}

} // namespace
