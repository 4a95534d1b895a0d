/*
 * Gives a test its own place on disk and known engine globals. Setup creates a unique folder,
 * points HOME at it, clears the global records and paths, then hands the engine a system folder;
 * teardown clears the globals before the tree is deleted and HOME is put back. The sample loader
 * fills the same volume, two_way, three_way and subi that the encoder turns into bytes, while the
 * Put helpers patch such byte images in place.
 */
#include "FilesFixture.h"

#include "TKVT.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

void ResetRecordsAndFiles()
{
    volume = ClearedRecord<vol>();
    two_way.clear();
    three_way.clear();
    subi.clear();
    acu = ClearedRecord<acoustic>();
    acu_3 = ClearedRecord<acoustic>();
    s_acu = ClearedRecord<sub_acoustic>();
    std::memset(Node_Array, 0, sizeof Node_Array);
    std::memset(UID, 0, sizeof UID);
    std::memset(System_Dir, 0, sizeof System_Dir);
    std::memset(Setup_Dir, 0, sizeof Setup_Dir);
    std::memset(dir, 0, sizeof dir);
    std::memset(FILE_OPEN, 0, sizeof FILE_OPEN);
    std::memset(FILE_OPEN2, 0, sizeof FILE_OPEN2);
    std::memset(Recent_Files, 0, sizeof Recent_Files);
    SETUPS_CHANGEDED = false;
    SAVE_COPY = false;
    WIZARD_SAVED = false;
}

void FilesTest::SetUp()
{
    char tmpl[] = "/tmp/kvt-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // The value is copied before setenv replaces it, since getenv's pointer may not survive that;
    // hadHome_ keeps an unset HOME apart from an empty one.
    const char* home = std::getenv("HOME");
    hadHome_ = home != nullptr;
    if (home)
        oldHome_ = home;
    ::setenv("HOME", root_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(SysDir());
    // Zeroes System_Dir among others, so it has to run before SetSystemDir.
    ResetRecordsAndFiles();
    std::string sys = SysDir();
    KVT->SetSystemDir(sys.data());
}

void FilesTest::TearDown()
{
    ResetRecordsAndFiles();
    // An entry gets mode 0700 before the iterator advances into it, so a locked folder can be
    // entered on the next step.
    std::error_code ec;
    // Folders a test made unreadable are opened again before removal.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ::chmod(it->path().c_str(), 0700);
    std::filesystem::remove_all(root_, ec);
    if (hadHome_)
        ::setenv("HOME", oldHome_.c_str(), 1);
    else
        ::unsetenv("HOME");
}

void FilesTest::LoadSampleSetup()
{
    volume = ClearedRecord<vol>();
    std::strcpy(volume.file_marker, SETUP_FILE_MARKER);
    volume.byte_order_mark = BYTE_ORDER_MARK;
    volume.preset_level_1 = -60;
    volume.preset_level_2 = -80;
    volume.preset_level_3 = -100;
    volume.startup_level = -100;
    volume.group_count = 2;
    std::strcpy(volume.group_names[0], "Stereo");
    std::strcpy(volume.group_names[1], "Surround");
    volume.digital_signal = true;
    volume.cable_total = 3;
    std::strcpy(volume.channel_names_a[0], "Left");
    std::strcpy(volume.channel_names_b[0], "Right");
    volume.spl_calibration_level = 75.0f;
    volume.hf_tilt = 2;
    two_way.clear();
    three_way.clear();
    subi.clear();
    for (int i = 0; i < 2; ++i) {
        two t = ClearedRecord<two>();
        t.serial = uint32_t(100 + i);
        std::strcpy(t.model, "8340");
        std::snprintf(t.name, sizeof t.name, "8340 [%d]", 100 + i);
        t.sensitivity = -1.5f * float(i + 1);
        t.distance = 2.0f;
        for (float& q : t.notch_q)
            q = 1.0f;
        two_way.push_back(t);
    }
    three h = ClearedRecord<three>();
    h.serial = 200;
    std::strcpy(h.model, "8351");
    h.extra_gain = 12;
    three_way.push_back(h);
    // Roll-off runs 0, -2, -4, and only serial 301 has cancel_mode set, so the three records
    // differ.
    for (int i = 0; i < 3; ++i) {
        sub s = ClearedRecord<sub>();
        s.serial = uint32_t(300 + i);
        std::strcpy(s.model, "7360");
        s.lfe_band = 120;
        s.crossover = 85;
        s.roll_off = -2 * i;
        s.cancel_mode = i == 1;
        subi.push_back(s);
    }
    SyncRecordCounts();
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> FilesTest::ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FilesTest::WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// lstat looks at the link itself, so a dangling symbolic link counts as existing.
bool FilesTest::Exists(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<uint8_t> LoadedSetupBytes() { return EncodeSetup(volume, two_way, three_way, subi, ByteOrder::Little); }

// Low byte first on any host: 0x4321 becomes 21 43 00 00. The vector must already reach at + 4.
void PutLE32(std::vector<uint8_t>& b, std::size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
    b[at + 2] = uint8_t(v >> 16);
    b[at + 3] = uint8_t(v >> 24);
}

// Copies the bits unchanged, so NaN and infinity can be planted too; 1.0f is stored as 00 00 80
// 3F.
void PutFloat(std::vector<uint8_t>& b, std::size_t at, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutLE32(b, at, u);
}

// Adds no NUL and leaves the bytes behind the text as they were: "ab" over "8340" gives "ab40".
void PutText(std::vector<uint8_t>& b, std::size_t at, const char* text)
{
    std::memcpy(&b[at], text, std::strlen(text));
}
