// The recent-setups list "res.bin" and the first-run marker "w.bin".
#include "FilesFixture.h"
#include "Link.h"
#include "TKVT.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// The buffer starts as "unchanged" so that a call which writes nothing can be told from one which
// returns an empty entry. The bad-index checks rely on this.
std::string Entry(int i)
{
    char buf[256] = "unchanged";
    KVT->GetHistoryListItem(buf, i);
    return buf;
}

// Makes `path` the open setup and has History() put it in the list. The local copy is needed
// because SetFileOpen takes writable char pointers, which a const string cannot give.
void Open(const std::string& path)
{
    std::string p = path;
    KVT->SetFileOpen(p.data(), p.data());
    KVT->History();
}

} // namespace

TEST_F(FilesTest, RecentListKeepsOrderAndLimit)
{
    // Opened in reverse, since each new path goes in at entry 0: E, opened first, is pushed down
    // to entry 4.
    for (const char* p : {"/s/E.kvt", "/s/D.kvt", "/s/C.kvt", "/s/B.kvt", "/s/A.kvt"})
        Open(p);
    EXPECT_EQ(Entry(0), "/s/A.kvt");
    EXPECT_EQ(Entry(4), "/s/E.kvt");

    // Already in entry 2: it comes first, entries 0 and 1 move down, 3 and 4 stay.
    Open("/s/C.kvt");
    const std::vector<std::string> afterC = {"/s/C.kvt", "/s/A.kvt", "/s/B.kvt", "/s/D.kvt", "/s/E.kvt"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Entry(i), afterC[std::size_t(i)]) << i;

    // A new one: the last entry is dropped.
    Open("/s/N.kvt");
    const std::vector<std::string> afterN = {"/s/N.kvt", "/s/C.kvt", "/s/A.kvt", "/s/B.kvt", "/s/D.kvt"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Entry(i), afterN[std::size_t(i)]) << i;

    // "res.bin" is the 1280-byte block: entry i at i x 255.
    const std::vector<uint8_t> file = ReadBytes(SysDir() + "res.bin");
    // Five entries of 255 bytes take 1275 of the 1280 bytes. This must be an ASSERT: the lines
    // below index up to byte 1020 and would run past the end of a shorter file.
    ASSERT_EQ(file.size(), 1280u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[255])), "/s/C.kvt");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[4 * 255])), "/s/D.kvt");

    // Already first: nothing moves.
    Open("/s/N.kvt");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Entry(i), afterN[std::size_t(i)]) << i;
}

TEST_F(FilesTest, RecentListRemovalAndBadIndexes)
{
    for (const char* p : {"/s/5", "/s/4", "/s/3", "/s/2", "/s/1"})
        Open(p);
    KVT->RemoveHistoryListItem(4); // only empties the last entry
    EXPECT_EQ(Entry(3), "/s/4");
    EXPECT_EQ(Entry(4), "");
    // The list is now 1, 2, 3, 4 and an empty entry. Taking out entry 0 gives 2, 3, 4 and two
    // empty ones, so "/s/4" goes from entry 3 to entry 2.
    KVT->RemoveHistoryListItem(0); // the others move up
    EXPECT_EQ(Entry(0), "/s/2");
    EXPECT_EQ(Entry(2), "/s/4");
    EXPECT_EQ(Entry(3), "");
    // Copied with an explicit size, so the comparison also covers the bytes after each NUL.
    const std::string before(Recent_Files, sizeof Recent_Files);
    for (int i : {-1, 5, 1000, -1000}) {
        KVT->RemoveHistoryListItem(i);
        EXPECT_EQ(Entry(i), "unchanged") << i;
    }
    EXPECT_EQ(std::string(Recent_Files, sizeof Recent_Files), before);
    // The file is not written by a removal.
    KVT->RW_History_List(true);
    // The read brings back the list as the last Open() stored it, so both removed paths return.
    EXPECT_EQ(Entry(0), "/s/1");
}

TEST_F(FilesTest, RecentListRefusesPathsThatDoNotFitAnEntry)
{
    Open("/s/kept.kvt");
    Open("/" + std::string(254, 'p')); // 255 bytes: no room for its NUL
    EXPECT_EQ(Entry(0), "/s/kept.kvt");
    EXPECT_EQ(Entry(1), "");
    // With its NUL this takes 255 bytes, exactly one entry.
    const std::string longest = "/" + std::string(253, 'p'); // 254 bytes
    Open(longest);
    EXPECT_EQ(Entry(0), longest);
    EXPECT_EQ(Entry(1), "/s/kept.kvt");
    // Nothing open: nothing changes.
    Open("");
    EXPECT_EQ(Entry(0), longest);
}

TEST_F(FilesTest, RecentListSurvivesAMissingOrDamagedFile)
{
    Open("/s/one.kvt");
    std::filesystem::remove(SysDir() + "res.bin");
    EXPECT_FALSE(KVT->RW_History_List(true));
    EXPECT_EQ(Entry(0), "/s/one.kvt");

    // Only the exact size of 1280 bytes is accepted. A refused read returns false and leaves the
    // list in memory as it was.
    WriteBytes(SysDir() + "res.bin", std::vector<uint8_t>(100, 'x')); // short
    EXPECT_FALSE(KVT->RW_History_List(true));
    EXPECT_EQ(Entry(0), "/s/one.kvt");
    WriteBytes(SysDir() + "res.bin", std::vector<uint8_t>(1281, 'x')); // long
    EXPECT_FALSE(KVT->RW_History_List(true));
    EXPECT_EQ(Entry(0), "/s/one.kvt");
    std::filesystem::remove(SysDir() + "res.bin");
    std::filesystem::create_directory(SysDir() + "res.bin");
    EXPECT_FALSE(KVT->RW_History_List(true));
    EXPECT_EQ(Entry(0), "/s/one.kvt");
    // The folder has to go before a regular file can be written under the same name.
    std::filesystem::remove(SysDir() + "res.bin");

    // Unterminated entries are cut at the entry's last byte.
    WriteBytes(SysDir() + "res.bin", std::vector<uint8_t>(1280, 'y'));
    EXPECT_TRUE(KVT->RW_History_List(true));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Entry(i), std::string(254, 'y')) << i;
}

TEST_F(FilesTest, RecentListKeepsTheSplReferenceSane)
{
    struct Case {
        float in, out;
    };
    // Levels above 0 and up to 130 are kept, and the others become 70. NaN needs its own case
    // because every ordered comparison with it is false, so a plain range test could let it
    // through.
    for (Case c : {Case{0.0f, 70.0f}, Case{-5.0f, 70.0f}, Case{131.0f, 70.0f}, Case{130.0f, 130.0f}, Case{85.5f, 85.5f},
                   Case{std::nanf(""), 70.0f}}) {
        volume.spl_calibration_level = c.in;
        KVT->RW_History_List(false);
        EXPECT_FLOAT_EQ(volume.spl_calibration_level, c.out) << c.in;
    }
}

TEST_F(FilesTest, WizardDoneMark)
{
    EXPECT_FALSE(KVT->CheckWizardDone());
    KVT->SetWizardDone();
    EXPECT_EQ(ReadBytes(SysDir() + "w.bin"), std::vector<uint8_t>{1});
    EXPECT_TRUE(KVT->CheckWizardDone());
    // The file's presence is not enough: a zero byte or an empty file counts as not done.
    WriteBytes(SysDir() + "w.bin", {0});
    EXPECT_FALSE(KVT->CheckWizardDone());
    WriteBytes(SysDir() + "w.bin", {});
    EXPECT_FALSE(KVT->CheckWizardDone());
    std::string none;
    KVT->SetSystemDir(none.data());
    EXPECT_FALSE(KVT->CheckWizardDone());
}

TEST_F(FilesTest, FlagsAndStart)
{
    EXPECT_FALSE(KVT->GetSetupsChanged());
    KVT->SetSaveCopy();
    EXPECT_TRUE(SAVE_COPY);
    // Set first, so that the check proves ClearStart() did the clearing.
    START = true;
    KVT->ClearStart();
    EXPECT_FALSE(START);
}
