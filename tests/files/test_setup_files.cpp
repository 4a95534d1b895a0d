// Setup files: saving, reading back, a golden file assembled from the stored layout, damaged files,
// and failed saves.
#include "Cables.h"
#include "FilesFixture.h"
#include "Frames.h"
#include "Groups.h"
#include "Level.h"
#include "NodeRecords.h"
#include "SharedState.h"
#include "Solo.h"
#include "TKVT.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

std::string Str(const char* s) { return s; }

// Runs `fn` with files limited to `bytes` (a write past it fails with EFBIG instead of a signal).
void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& fn)
{
    struct rlimit old { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    lim.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    fn();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace

TEST_F(FilesTest, SaveAndReadBackByteForByte)
{
    LoadSampleSetup();
    SETUPS_CHANGEDED = true;
    std::string user = Path("Studio A.kvt");
    std::string none;
    KVT->SetFileOpen(user.data(), user.data());
    const std::vector<uint8_t> before = LoadedSetupBytes();

    char userOut[256], writtenOut[256];
    ASSERT_TRUE(KVT->NewSetupSave(userOut, writtenOut));
    EXPECT_EQ(Str(userOut), user);
    EXPECT_EQ(Str(writtenOut), SysDir() + "set.tmp");
    EXPECT_FALSE(KVT->GetSetupsChanged());
    EXPECT_TRUE(WIZARD_SAVED);
    char first[256];
    KVT->GetHistoryListItem(first, 0);
    EXPECT_EQ(Str(first), user);

    const std::vector<uint8_t> file = ReadBytes(writtenOut);
    ASSERT_EQ(file.size(), 4096u + 636u * 3 + 680u * 3);
    EXPECT_EQ(std::memcmp(file.data(), "KVT_1001\0", 9), 0);
    EXPECT_EQ(LoadLE32(&file[3892]), 0x04030201u);
    EXPECT_EQ(LoadLE32(&file[3864]), 3u); // subwoofers
    EXPECT_EQ(LoadLE32(&file[3868]), 2u); // two-ways
    EXPECT_EQ(LoadLE32(&file[3872]), 1u); // three-ways
    EXPECT_EQ(LoadLE32(&file[4096]), 100u);
    EXPECT_EQ(LoadLE32(&file[4096 + 636 * 2]), 200u);
    EXPECT_EQ(LoadLE32(&file[4096 + 636 * 3 + 680 * 2]), 302u);
    EXPECT_EQ(file, before);

    // The application puts the file in place; the engine reads it from there.
    ASSERT_TRUE(KvtSafePutFileInPlace(writtenOut, user));
    ResetRecordsAndFiles();
    std::string sys = SysDir();
    KVT->SetSystemDir(sys.data());
    KVT->SetFileOpen(user.data(), user.data());
    ASSERT_TRUE(KVT->ReadBinaryFile(false)) << SetupFileResultText(LastSetupFileResult());
    EXPECT_EQ(LoadedSetupBytes(), before);
    EXPECT_EQ(two_way.size(), 2u);
    EXPECT_EQ(three_way[0].extra_gain, 12);
    EXPECT_EQ(volume.hf_tilt, 2);
}

TEST_F(FilesTest, AnEmptySetupIsA4096ByteFile)
{
    char a[256], b[256];
    ASSERT_TRUE(KVT->NewSetupSave(a, b));
    EXPECT_EQ(ReadBytes(b).size(), 4096u);
    EXPECT_EQ(Str(a), ""); // no setup open: nothing for the recent list
}

TEST_F(FilesTest, GoldenFileReadsIntoTheExpectedValues)
{
    // Assembled from the stored layout: system record, one two-way, one subwoofer.
    std::vector<uint8_t> g(4096 + 636 + 680, 0);
    PutText(g, 0, "KVT_1001");
    g[21] = 0x85; // video_delay: bit 7 set
    PutLE32(g, 24, uint32_t(-60)); // preset_level_1
    PutLE32(g, 36, uint32_t(-100)); // startup_level
    g[40] = 1; // distance_unit INCH
    g[41] = 1; // password_set
    PutLE32(g, 44, 1); // group_count
    PutText(g, 48, "Main"); // group_names[0]
    g[1360] = 1; // digital_signal
    PutLE32(g, 1364, 1); // cable_total
    PutText(g, 1368, "L"); // channel_names_a[0]
    PutText(g, 2360, "R"); // channel_names_b[0]
    g[3352] = 1; // bass_managed_a[0]
    g[3416] = 3; // channel_type_a[0]
    PutLE32(g, 3480, 2); // channel_order[0]
    PutText(g, 3608, "letmein"); // password (older plain form)
    PutLE32(g, 3864, 1); // subwoofer_count
    PutLE32(g, 3868, 1); // two_way_count
    PutLE32(g, 3872, 0); // three_way_count
    PutLE32(g, 3876, 0x00ABCDEF); // level_reference_serial
    PutFloat(g, 3880, 70.0f); // spl_calibration_level
    g[3884] = 1; // spl_display_off
    PutLE32(g, 3892, 0x04030201); // byte_order_mark
    PutLE32(g, 3896, uint32_t(-3)); // hf_tilt
    g[4000] = 0x5A; // a reserved byte
    const std::size_t t = 4096; // the two-way
    PutLE32(g, t + 0, 0x123456);
    PutText(g, t + 4, "8341");
    PutText(g, t + 24, "8341 [1193046]");
    PutText(g, t + 54, "1.2");
    PutLE32(g, t + 76, 0x3); // channel_mask
    PutLE32(g, t + 92, 1); // cable
    PutFloat(g, t + 96, -1.5f); // sensitivity
    PutFloat(g, t + 104, 2.0f); // distance
    PutLE32(g, t + 308, 1000); // notch_freq[0]
    PutFloat(g, t + 372, 1.0f); // notch_q[0]
    const std::size_t s = 4096 + 636; // the subwoofer
    PutLE32(g, s + 0, 0x00F00D);
    PutText(g, s + 4, "7370");
    PutLE32(g, s + 80, 0x5); // input_use
    PutLE32(g, s + 116, 1); // input_cable[0]
    g[s + 144] = 1; // lfe_redirect
    g[s + 145] = 10; // lfe_gain
    g[s + 146] = 7; // lfe_channel
    PutLE32(g, s + 148, 120); // lfe_band
    g[s + 152] = 1; // cancel_mode
    PutLE32(g, s + 156, 45); // phase
    PutLE32(g, s + 160, 85); // crossover
    PutLE32(g, s + 164, uint32_t(-4)); // roll_off
    PutFloat(g, s + 476, 1.25f); // cancel_distance
    const std::string path = Path("golden.set");
    WriteBytes(path, g);

    std::string p = path;
    KVT->SetFileOpen(p.data(), p.data());
    ASSERT_TRUE(KVT->ReadBinaryFile(false)) << SetupFileResultText(LastSetupFileResult());
    EXPECT_EQ(volume.video_delay, int8_t(0x85));
    EXPECT_EQ(volume.preset_level_1, -60);
    EXPECT_EQ(volume.startup_level, -100);
    EXPECT_EQ(volume.distance_unit, INCH);
    EXPECT_TRUE(volume.password_set);
    EXPECT_EQ(Str(volume.group_names[0]), "Main");
    EXPECT_TRUE(volume.digital_signal);
    EXPECT_FALSE(volume.dual_wire);
    EXPECT_EQ(Str(volume.channel_names_a[0]), "L");
    EXPECT_EQ(Str(volume.channel_names_b[0]), "R");
    EXPECT_TRUE(volume.bass_managed_a[0]);
    EXPECT_EQ(volume.channel_type_a[0], 3);
    EXPECT_EQ(volume.channel_order[0], 2);
    EXPECT_EQ(volume.level_reference_serial, 0xABCDEFu);
    EXPECT_FLOAT_EQ(volume.spl_calibration_level, 70.0f);
    EXPECT_TRUE(volume.spl_display_off);
    EXPECT_EQ(volume.hf_tilt, -3);
    ASSERT_EQ(two_way.size(), 1u);
    ASSERT_EQ(subi.size(), 1u);
    EXPECT_TRUE(three_way.empty());
    EXPECT_EQ(two_way[0].serial, 0x123456u);
    EXPECT_EQ(Str(two_way[0].model), "8341");
    EXPECT_EQ(Str(two_way[0].name), "8341 [1193046]");
    EXPECT_EQ(Str(two_way[0].versions[0]), "1.2");
    EXPECT_EQ(two_way[0].channel_mask, 3u);
    EXPECT_FLOAT_EQ(two_way[0].sensitivity, -1.5f);
    EXPECT_FLOAT_EQ(two_way[0].distance, 2.0f);
    EXPECT_EQ(two_way[0].notch_freq[0], 1000);
    EXPECT_EQ(subi[0].serial, 0xF00Du);
    EXPECT_EQ(subi[0].input_use, 5u);
    EXPECT_TRUE(subi[0].lfe_redirect);
    EXPECT_EQ(subi[0].lfe_gain, 10);
    EXPECT_EQ(subi[0].lfe_channel, 7);
    EXPECT_EQ(subi[0].lfe_band, 120);
    EXPECT_TRUE(subi[0].cancel_mode);
    EXPECT_FALSE(subi[0].daisy_chain);
    EXPECT_EQ(subi[0].phase, 45);
    EXPECT_EQ(subi[0].crossover, 85);
    EXPECT_EQ(subi[0].roll_off, -4);
    EXPECT_FLOAT_EQ(subi[0].cancel_distance, 1.25f);
    // The plain password of an older file is accepted until the setup is saved again.
    std::string pw = "letmein", wrong = "letmeout";
    EXPECT_TRUE(KVT->CheckPassWord(pw.data()));
    EXPECT_FALSE(KVT->CheckPassWord(wrong.data()));

    // Written back, the file is the same byte for byte (reserved bytes and later fields kept) but
    // for the password, which is now stored hashed and still accepted.
    char a[256], b[256];
    ASSERT_TRUE(KVT->NewSetupSave(a, b));
    std::vector<uint8_t> back = ReadBytes(b);
    ASSERT_EQ(back.size(), g.size());
    EXPECT_EQ(std::memcmp(&back[3608], "$pbkdf2-sha256$", 15), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&back[3608])).find("letmein"), std::string::npos);
    std::fill(back.begin() + 3608, back.begin() + 3608 + 256, 0);
    std::fill(g.begin() + 3608, g.begin() + 3608 + 256, 0);
    EXPECT_EQ(back, g);
    EXPECT_TRUE(KVT->CheckPassWord(pw.data()));
    EXPECT_FALSE(KVT->CheckPassWord(wrong.data()));

    // A read with reset: distance unit back to metres.
    ASSERT_TRUE(KVT->ReadBinaryFile(true));
    EXPECT_EQ(volume.distance_unit, METER);
}

TEST_F(FilesTest, ShortLastRecordIsTolerated)
{
    LoadSampleSetup();
    std::vector<uint8_t> bytes = LoadedSetupBytes();
    bytes.resize(bytes.size() - 500); // the last subwoofer keeps 180 bytes
    const std::string path = Path("short.kvt");
    WriteBytes(path, bytes);
    std::string p = path;
    KVT->SetFileOpen(p.data(), p.data());
    ASSERT_TRUE(KVT->ReadBinaryFile(false));
    ASSERT_EQ(subi.size(), 3u);
    EXPECT_EQ(subi[2].serial, 302u);
    EXPECT_EQ(subi[2].roll_off, -4); // at 164: present
    EXPECT_EQ(subi[2].notch_freq[0], 0); // beyond the bytes present: cleared
}

TEST_F(FilesTest, DamagedFilesLeaveTheLoadedSetupUnchanged)
{
    LoadSampleSetup();
    const std::vector<uint8_t> good = LoadedSetupBytes();
    struct Case {
        const char* what;
        std::function<std::string()> make; // returns the path to read
        SetupFileResult expected;
    };
    auto file = [&](const char* name, std::function<void(std::vector<uint8_t>&)> damage) {
        return [this, name, damage, &good]() {
            std::vector<uint8_t> b = good;
            damage(b);
            WriteBytes(Path(name), b);
            return Path(name);
        };
    };
    std::vector<Case> cases = {
        {"short", file("short", [](auto& b) { b.resize(100); }), SetupFileResult::TooShort},
        {"empty", file("empty", [](auto& b) { b.clear(); }), SetupFileResult::TooShort},
        {"one byte short of a system record", file("s4095", [](auto& b) { b.resize(4095); }),
         SetupFileResult::TooShort},
        {"wrong marker", file("marker", [](auto& b) { std::memcpy(b.data(), "KVT_0001", 8); }),
         SetupFileResult::WrongMarker},
        {"marker with more text", file("marker2", [](auto& b) { b[8] = 'X'; }), SetupFileResult::WrongMarker},
        {"foreign byte order mark", file("bom", [](auto& b) { PutLE32(b, 3892, 0x01020304); }),
         SetupFileResult::ForeignByteOrder},
        {"no byte order mark", file("bom0", [](auto& b) { PutLE32(b, 3892, 0); }), SetupFileResult::ForeignByteOrder},
        {"more records counted than present", file("count+", [](auto& b) { PutLE32(b, 3868, 9); }),
         SetupFileResult::Truncated},
        {"fewer records counted than present", file("count-", [](auto& b) { PutLE32(b, 3864, 1); }),
         SetupFileResult::TrailingData},
        {"negative count", file("neg", [](auto& b) { PutLE32(b, 3872, 0xFFFFFFFE); }), SetupFileResult::BadCounts},
        {"count past any setup", file("huge", [](auto& b) { PutLE32(b, 3868, 0x40000000); }),
         SetupFileResult::BadCounts},
        {"a whole record missing", file("cut", [](auto& b) { b.resize(b.size() - 680); }), SetupFileResult::Truncated},
        {"a directory",
         [this]() {
             std::filesystem::create_directory(Path("folder.kvt"));
             return Path("folder.kvt");
         },
         SetupFileResult::NotAFile},
        {"missing", [this]() { return Path("nothing-here.kvt"); }, SetupFileResult::CannotOpen},
        {"a link to itself (no user can open it, root too)",
         [this]() {
             std::filesystem::create_symlink("loop.kvt", Path("loop.kvt"));
             return Path("loop.kvt");
         },
         SetupFileResult::CannotOpen},
    };
    if (::geteuid() != 0) // permissions do not stop root
        cases.push_back({"no permission",
                         [this, &good]() {
                             WriteBytes(Path("locked.kvt"), good);
                             ::chmod(Path("locked.kvt").c_str(), 0);
                             return Path("locked.kvt");
                         },
                         SetupFileResult::CannotOpen});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadSampleSetup();
        SETUPS_CHANGEDED = true;
        const std::vector<uint8_t> before = LoadedSetupBytes();
        std::string path = c.make();
        KVT->SetFileOpen(path.data(), path.data());
        EXPECT_FALSE(KVT->ReadBinaryFile(true));
        EXPECT_EQ(LastSetupFileResult(), c.expected) << SetupFileResultText(LastSetupFileResult());
        EXPECT_EQ(LoadedSetupBytes(), before);
        EXPECT_EQ(two_way.size(), 2u);
        EXPECT_TRUE(KVT->GetSetupsChanged());
    }
}

TEST_F(FilesTest, ReadingNeedsAUsableSystemFolder)
{
    LoadSampleSetup();
    char a[256], b[256];
    ASSERT_TRUE(KVT->NewSetupSave(a, b));
    std::string setup = Path("saved.kvt");
    ASSERT_TRUE(KvtSafePutFileInPlace(b, setup));
    std::string notAFolder = Path("saved.kvt") + "/";
    KVT->SetSystemDir(notAFolder.data());
    KVT->SetFileOpen(setup.data(), setup.data());
    EXPECT_FALSE(KVT->ReadBinaryFile(false));
    EXPECT_EQ(LastSetupFileResult(), SetupFileResult::NoSystemFolder);
}

TEST_F(FilesTest, AFailedSaveReportsFailureAndKeepsTheChangedFlagAndRecentList)
{
    LoadSampleSetup();
    std::string user = Path("keep.kvt");
    KVT->SetFileOpen(user.data(), user.data());
    WriteBytes(user, {1, 2, 3}); // the user's setup as it was
    WriteBytes(SysDir() + "set.tmp", {9}); // an old temporary file of another setup
    SETUPS_CHANGEDED = true;
    WIZARD_SAVED = false;

    // Files limited to 4 KiB: the probe fits, the setup does not.
    bool saved = true;
    char a[256] = "x", b[256] = "y";
    WithFileSizeLimit(4096, [&] { saved = KVT->NewSetupSave(a, b); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(LastSetupFileResult(), SetupFileResult::WriteError);
    EXPECT_TRUE(KVT->GetSetupsChanged());
    EXPECT_FALSE(WIZARD_SAVED);
    EXPECT_EQ(Str(a), "");
    EXPECT_EQ(Str(b), "");
    char entry[256];
    KVT->GetHistoryListItem(entry, 0);
    EXPECT_EQ(Str(entry), "");
    EXPECT_FALSE(Exists(SysDir() + "res.bin"));
    // The old temporary file is gone (it can never be copied over the setup), the setup is as it was,
    // and no temporary file is left behind.
    EXPECT_FALSE(Exists(SysDir() + "set.tmp"));
    EXPECT_EQ(ReadBytes(user), (std::vector<uint8_t>{1, 2, 3}));
    for (const auto& e : std::filesystem::directory_iterator(SysDir()))
        EXPECT_EQ(e.path().filename().string().find("set.tmp."), std::string::npos) << e.path();

    // A folder standing where "set.tmp" should be, and no system folder at all.
    std::filesystem::create_directory(SysDir() + "set.tmp");
    EXPECT_FALSE(KVT->NewSetupSave(a, b));
    std::string empty;
    KVT->SetSystemDir(empty.data());
    EXPECT_FALSE(KVT->NewSetupSave(a, b));
    EXPECT_EQ(LastSetupFileResult(), SetupFileResult::NoSystemFolder);
    EXPECT_TRUE(KVT->GetSetupsChanged());
}

TEST_F(FilesTest, PathsThatDoNotFitAreRefused)
{
    std::string longPath(400, 'a');
    longPath = "/" + longPath + "/";
    KVT->SetSystemDir(longPath.data());
    char out[304];
    KVT->GetSystemDir(out);
    EXPECT_EQ(Str(out), "");
    char a[256], b[256];
    EXPECT_FALSE(KVT->NewSetupSave(a, b));

    // A system folder that fits its slot but whose "set.tmp" path would not fit the 256-byte
    // buffer the application hands in.
    std::string deep = Root() + "/" + std::string(250, 'd') + "/";
    std::filesystem::create_directories(deep);
    KVT->SetSystemDir(deep.data());
    EXPECT_FALSE(KVT->NewSetupSave(a, b));
    EXPECT_EQ(Str(b), "");

    std::string user(300, 'u'), read(299, 'r');
    KVT->SetFileOpen(user.data(), read.data());
    char opened[256];
    KVT->SetKVTOpenedFile(opened);
    EXPECT_EQ(Str(opened), ""); // 300 characters do not fit the application's buffer
    std::string tooLong(300, 'r');
    KVT->SetFileOpen(user.data(), tooLong.data());
    EXPECT_EQ(Str(FILE_OPEN2), "");
}

TEST_F(FilesTest, FoldersAndNames)
{
    std::string setups = Root() + "/setups/";
    std::string exchange = Root() + "/exchange/";
    KVT->SetSetupDir(setups.data());
    KVT->SetDir(exchange.data());
    char out[304];
    KVT->GetSetupDir(out);
    EXPECT_EQ(Str(out), setups);
    KVT->GetDir(out);
    EXPECT_EQ(Str(out), exchange);
    KVT->GetSystemDir(out);
    EXPECT_EQ(Str(out), SysDir());

    struct NameCase {
        std::string read;
        std::string name;
    };
    std::vector<NameCase> names = {
        {"/home/u/Documents/Vartelo/KVT/Studio A.kvt", "Studio A"},
        {"/x/setup.v2.set", "setup.v2"},
        {"/x/noext", "noext"},
        {"/x/.hidden", ".hidden"},
        {"plain.kvt", "plain"},
        {"/x/" + std::string(80, 'n') + ".kvt", std::string(59, 'n')},
    };
    // Cut at 59 bytes, never inside a character: "ab" and 40 two-byte characters keep "ab" and 28.
    std::string utf8 = "/x/ab", cut = "ab";
    for (int i = 0; i < 40; ++i)
        utf8 += "\xC3\xA9";
    for (int i = 0; i < 28; ++i)
        cut += "\xC3\xA9";
    names.push_back({utf8 + ".kvt", cut});
    for (NameCase c : names) {
        KVT->SetFileOpen(c.read.data(), c.read.data());
        char name[64];
        KVT->GetFileName(name);
        EXPECT_EQ(Str(name), c.name) << c.read;
    }
}

TEST_F(FilesTest, DefaultSetupFolderIsBelowTheDocumentsFolder)
{
    EXPECT_EQ(DefaultSetupFolder(), Root() + "/Documents/Vartelo/KVT/");
    std::filesystem::create_directories(Root() + "/.config");
    const std::string dirs = "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    WriteBytes(Root() + "/.config/user-dirs.dirs", std::vector<uint8_t>(dirs.begin(), dirs.end()));
    EXPECT_EQ(DefaultSetupFolder(), Root() + "/Dokumente/Vartelo/KVT/");
    ::unsetenv("HOME");
    EXPECT_EQ(DefaultSetupFolder(), "");
}

TEST_F(FilesTest, CheckSetupFormatKnowsTheOlderMarkers)
{
    struct Case {
        const char* marker;
        bool older;
    };
    for (Case c :
         {Case{"KVT_0001", true}, Case{"KVT_0001_2", true}, Case{"KVT_1001", false}, Case{"KVT_0002", false}}) {
        std::vector<uint8_t> b(4096, 0);
        PutText(b, 0, c.marker);
        WriteBytes(Path("m"), b);
        std::string p = Path("m");
        EXPECT_EQ(KVT->CheckSetupFormat(p.data()), c.older) << c.marker;
    }
    std::string missing = Path("none");
    EXPECT_FALSE(KVT->CheckSetupFormat(missing.data()));
    WriteBytes(Path("tiny"), {'K', 'V', 'T'});
    std::string tiny = Path("tiny");
    EXPECT_FALSE(KVT->CheckSetupFormat(tiny.data()));
}

TEST_F(FilesTest, ResetsClearTheLoadedNetworkState)
{
    LoadSampleSetup();
    volume.distance_unit = INCH;
    for (int rid = 0; rid < NODE_TABLE_SIZE; ++rid) {
        UID[rid] = REF_TWO_WAY | 1;
        Node_Array[rid] = 1000 + rid;
    }
    SAVE_COPY = true;
    // What the other areas keep for the loaded setup: dim, tone, wizard step, active group, system
    // setup, the largest delay and the demo count.
    DIM = DIM_STEPS;
    ID_TONE_ON = true;
    ID_TONE_COUNT = 1;
    NODE_UNDER_ATTENTION = 5;
    TERMINATED = true;
    ACTIVE_GROUP = 2;
    IN_SYSTEM_SETUP = true;
    Max_Tof = 3.0f;
    DEMO_NODES = 4;
    TWOWAYS = THREEWAYS = SUBWOOFERS = 1;
    LOUDSPEAKERS_ONLINE = 3;
    KVT->LoadStartValues();
    EXPECT_EQ(volume.distance_unit, METER);
    EXPECT_FALSE(SAVE_COPY);
    EXPECT_EQ(DIM, 0.0f);
    EXPECT_FALSE(ID_TONE_ON);
    EXPECT_EQ(ID_TONE_COUNT, 0);
    EXPECT_EQ(NODE_UNDER_ATTENTION, 0);
    EXPECT_FALSE(TERMINATED);
    EXPECT_EQ(ACTIVE_GROUP, 0);
    EXPECT_FALSE(IN_SYSTEM_SETUP);
    EXPECT_EQ(Max_Tof, 0.0f);
    EXPECT_EQ(DEMO_NODES, 0);
    EXPECT_EQ(TWOWAYS + THREEWAYS + SUBWOOFERS, 0);
    EXPECT_EQ(LOUDSPEAKERS_ONLINE, 0);
    EXPECT_EQ(UID[1], REF_TWO_WAY | 1);
    EXPECT_EQ(UID[125], REF_TWO_WAY | 1);
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid)
        EXPECT_EQ(UID[rid], 0) << rid;
    EXPECT_EQ(Node_Array[2], 1002); // the bus still holds its nodes
    EXPECT_EQ(two_way.size(), 2u);

    // No link is open here: a frame handed to it is counted, then dropped.
    Nodes_Online = 0;
    const int32_t sent = Sent_Messages.load();
    KVT->DeleteArrays(true);
    EXPECT_TRUE(two_way.empty() && three_way.empty() && subi.empty());
    EXPECT_EQ(volume.two_way_count, 0);
    EXPECT_EQ(volume.subwoofer_count, 0);
    for (int rid = 0; rid <= LAST_NODE_RID; ++rid) {
        EXPECT_EQ(UID[rid], 0);
        EXPECT_EQ(Node_Array[rid], 0);
    }
    EXPECT_EQ(Sent_Messages.load(), sent); // keep: the network is not reset
    EXPECT_EQ(Nodes_Online, 0);
    // Otherwise the network is found again: the reset goes out, the interface is the one node online.
    KVT->DeleteArrays(false);
    EXPECT_GT(Sent_Messages.load(), sent);
    EXPECT_EQ(Nodes_Online, 1);
    // Demo mode never finds a network.
    Nodes_Online = 0;
    DEMO_MODE = true;
    const int32_t demoSent = Sent_Messages.load();
    KVT->DeleteArrays(false);
    DEMO_MODE = false;
    EXPECT_EQ(Sent_Messages.load(), demoSent);
    EXPECT_EQ(Nodes_Online, 0);
}
