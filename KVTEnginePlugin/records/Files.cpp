#include "Files.h"

#include "PasswordCheck.h"
#include "SafeFile.h"
#include "SharedState.h"
#include "TKVT.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

char System_Dir[PATH_SLOT_SIZE] = {};
char Setup_Dir[PATH_SLOT_SIZE] = {};
char dir[PATH_SLOT_SIZE] = {};
char FILE_OPEN[PATH_SLOT_SIZE] = {};
char FILE_OPEN2[READ_PATH_SIZE] = {};
char Recent_Files[RECENT_BLOCK_SIZE] = {};

bool SETUPS_CHANGEDED = false;
bool SAVE_COPY = false;
bool WIZARD_SAVED = false;

namespace {

// Paths the engine hands back land in the application's 256-byte buffers.
constexpr std::size_t RETURNED_PATH_SIZE = 256;

SetupFileResult g_lastResult = SetupFileResult::Ok;
bool g_setupDirSet = false;

// Stores a caller's text in a slot. A text that does not fit is refused and the slot emptied: a
// cut path would name another file, and an empty one makes every use of it fail.
template <std::size_t N>
void StorePath(char (&slot)[N], const char* text)
{
    std::memset(slot, 0, N);
    if (text && std::strlen(text) < N)
        std::memcpy(slot, text, std::strlen(text));
}

// Copies a slot's text into a caller's buffer of `size` bytes; an empty text when it does not fit.
void ReturnText(char* out, std::size_t size, const char* text)
{
    if (!out || size == 0)
        return;
    const std::size_t n = strnlen(text, size);
    if (n >= size) {
        out[0] = 0;
        return;
    }
    std::memcpy(out, text, n);
    out[n] = 0;
}

bool HaveSystemDir() { return System_Dir[0] != 0; }

std::string SystemFile(const char* name) { return std::string(System_Dir) + name; }

// The byte-order probe in the system folder; false when it cannot be written or read back.
bool ProbeSystemFolder()
{
    if (!HaveSystemDir())
        return false;
    TBigSmallEndian converter;
    return converter.CheckCurrentPlatform(System_Dir) == 0;
}

void StampMarkers(vol& v)
{
    // "KVT_1001" and its NUL; the rest of the 21 bytes stay as they are.
    std::memcpy(v.file_marker, SETUP_FILE_MARKER, sizeof SETUP_FILE_MARKER);
    v.byte_order_mark = BYTE_ORDER_MARK;
}

char* RecentEntry(int i) { return Recent_Files + std::size_t(i) * RECENT_ENTRY_SIZE; }

void TerminateRecentEntries()
{
    for (int i = 0; i < RECENT_COUNT; ++i)
        RecentEntry(i)[RECENT_ENTRY_SIZE - 1] = 0;
}

void CopyRecentEntry(int to, int from) { std::memcpy(RecentEntry(to), RecentEntry(from), RECENT_ENTRY_SIZE); }

template <class R>
bool AllFinite(const R& r)
{
    const RecordLayout& layout = LayoutOf<R>();
    const auto* mem = reinterpret_cast<const uint8_t*>(&r);
    for (std::size_t i = 0; i < layout.field_count; ++i) {
        const FieldDesc& f = layout.fields[i];
        if (f.kind != FieldKind::Float32)
            continue;
        for (std::size_t k = 0; k < f.count; ++k) {
            float v;
            std::memcpy(&v, mem + f.offset + 4 * k, 4);
            if (!std::isfinite(v))
                return false;
        }
    }
    return true;
}

template <class R>
AcousticFileResult ReadAcousticRecord(const char* path, R& target)
{
    std::vector<uint8_t> data;
    // Only the record's size is read of a longer file.
    switch (KvtReadRegularFile(path, sizeof(R), data, true)) {
    case KvtReadResult::Ok: break;
    case KvtReadResult::NotAFile: return AcousticFileResult::NotAFile;
    default: return AcousticFileResult::CannotOpen;
    }
    if (data.size() < sizeof(R))
        return AcousticFileResult::TooShort;
    R record = ClearedRecord<R>();
    DecodeRecord(data.data(), ByteOrder::Little, record); // texts NUL-terminated here
    if (!AllFinite(record))
        return AcousticFileResult::NotFinite;
    target = record;
    return AcousticFileResult::Ok;
}

template <class R>
AcousticFileResult WriteAcousticRecord(const char* path, const R& record)
{
    const std::vector<uint8_t> bytes = EncodeRecord(record, ByteOrder::Little);
    return KvtSafeWriteFile(path, bytes.data(), bytes.size()) ? AcousticFileResult::Ok : AcousticFileResult::WriteError;
}

std::string DocumentsFolder(const std::string& home)
{
    // XDG_DOCUMENTS_DIR of the user-dirs file, "$HOME/..." or an absolute path.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string dirs = (config && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        const std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0)
            continue;
        std::string value = line.substr(at + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/' && value.find("..") == std::string::npos) {
            while (value.size() > 1 && value.back() == '/')
                value.pop_back();
            return value;
        }
    }
    return home + "/Documents";
}

} // namespace

// ---- Helpers -----------------------------------------------------------------------------------

SetupFileResult ReadSetupFile(const char* path, SetupImage& out)
{
    if (!path || !path[0])
        return SetupFileResult::NoPath;
    std::vector<uint8_t> data;
    switch (KvtReadRegularFile(path, MAX_SETUP_FILE_SIZE, data)) {
    case KvtReadResult::Ok: break;
    case KvtReadResult::CannotOpen: return SetupFileResult::CannotOpen;
    case KvtReadResult::NotAFile: return SetupFileResult::NotAFile;
    case KvtReadResult::TooLarge: return SetupFileResult::TrailingData;
    case KvtReadResult::ReadError: return SetupFileResult::ReadError;
    }
    return ParseSetupFile(data.data(), data.size(), out);
}

SetupFileResult LastSetupFileResult() { return g_lastResult; }

SetupFileResult WriteSetupFile(const std::string& path)
{
    StampMarkers(volume);
    // A password of an older file, held as plain text, is stored hashed from now on.
    volume.password[PASSWORD_SLOT_SIZE - 1] = 0;
    if (volume.password[0] != 0 && !KvtIsHashedPassword(volume.password)) {
        char slot[PASSWORD_SLOT_SIZE];
        if (KvtHashPassword(volume.password, slot))
            std::memcpy(volume.password, slot, PASSWORD_SLOT_SIZE);
        std::memset(slot, 0, sizeof slot);
    }
    SyncRecordCounts();
    const std::vector<uint8_t> bytes = EncodeSetup(volume, two_way, three_way, subi, ByteOrder::Little);
    return KvtSafeWriteFile(path, bytes.data(), bytes.size()) ? SetupFileResult::Ok : SetupFileResult::WriteError;
}

AcousticFileResult ReadAcousticFile(int type, const char* path)
{
    if (!ProbeSystemFolder())
        return AcousticFileResult::NoSystemFolder;
    if (!path || !path[0])
        return AcousticFileResult::CannotOpen;
    switch (type) {
    case ACOUSTIC_THREE_WAY: return ReadAcousticRecord(path, acu_3);
    case ACOUSTIC_TWO_WAY: return ReadAcousticRecord(path, acu);
    case ACOUSTIC_SUBWOOFER: return ReadAcousticRecord(path, s_acu);
    default: return AcousticFileResult::BadType;
    }
}

AcousticFileResult WriteAcousticFile(int type, const char* path)
{
    if (!ProbeSystemFolder())
        return AcousticFileResult::NoSystemFolder;
    if (!path || !path[0])
        return AcousticFileResult::WriteError;
    switch (type) {
    case ACOUSTIC_THREE_WAY: return WriteAcousticRecord(path, acu_3);
    case ACOUSTIC_TWO_WAY: return WriteAcousticRecord(path, acu);
    case ACOUSTIC_SUBWOOFER: return WriteAcousticRecord(path, s_acu);
    default: return AcousticFileResult::BadType;
    }
}

std::string DefaultSetupFolder()
{
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return std::string();
    std::string h(home);
    while (h.size() > 1 && h.back() == '/')
        h.pop_back();
    return DocumentsFolder(h) + "/Vartelo/KVT/";
}

const char* RecentFileEntry(int i)
{
    if (i < 0 || i >= RECENT_COUNT)
        return nullptr;
    return RecentEntry(i);
}

// ---- Folders and paths -------------------------------------------------------------------------

void TKVT::SetSystemDir(char* path) { StorePath(System_Dir, path); }
void TKVT::GetSystemDir(char* out) { ReturnText(out, PATH_SLOT_SIZE, System_Dir); }

void TKVT::SetSetupDir(char* path)
{
    StorePath(Setup_Dir, path);
    g_setupDirSet = true;
}

void TKVT::GetSetupDir(char* out)
{
    if (!g_setupDirSet) {
        // Until the application sets one: the default setup folder.
        const std::string def = DefaultSetupFolder();
        StorePath(Setup_Dir, def.c_str());
        g_setupDirSet = true;
    }
    ReturnText(out, PATH_SLOT_SIZE, Setup_Dir);
}

void TKVT::SetDir(char* path) { StorePath(dir, path); }
void TKVT::GetDir(char* out) { ReturnText(out, PATH_SLOT_SIZE, dir); }

void TKVT::SetFileOpen(char* user_path, char* read_path)
{
    StorePath(FILE_OPEN, user_path);
    StorePath(FILE_OPEN2, read_path);
}

void TKVT::SetKVTOpenedFile(char* out) { ReturnText(out, RETURNED_PATH_SIZE, FILE_OPEN); }

void TKVT::GetFileName(char* out)
{
    if (!out)
        return;
    const char* slash = std::strrchr(FILE_OPEN2, '/');
    std::string name = slash ? slash + 1 : FILE_OPEN2;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    if (name.size() > FILE_NAME_MAX) {
        name.resize(FILE_NAME_MAX);
        // Never end inside a UTF-8 sequence: drop a last character whose bytes were cut.
        std::size_t lead = name.size() - 1;
        while (lead > 0 && (uint8_t(name[lead]) & 0xC0) == 0x80)
            --lead;
        const uint8_t b = uint8_t(name[lead]);
        const std::size_t len = b < 0x80 ? 1
            : (b & 0xE0) == 0xC0         ? 2
            : (b & 0xF0) == 0xE0         ? 3
            : (b & 0xF8) == 0xF0         ? 4
                                         : 1;
        if (lead + len > name.size())
            name.resize(lead);
    }
    std::memcpy(out, name.c_str(), name.size() + 1);
}

// ---- Setup files -------------------------------------------------------------------------------

bool TKVT::ReadBinaryFile(bool reset)
{
    if (!ProbeSystemFolder()) {
        g_lastResult = SetupFileResult::NoSystemFolder;
        return false;
    }
    SetupImage image;
    g_lastResult = ReadSetupFile(FILE_OPEN2, image);
    if (g_lastResult != SetupFileResult::Ok)
        return false; // the loaded setup, its records and its changed flag stay as they were
    SETUPS_CHANGEDED = false;
    volume = image.system;
    two_way = std::move(image.two_ways);
    three_way = std::move(image.three_ways);
    subi = std::move(image.subwoofers);
    SyncRecordCounts();
    if (reset)
        LoadStartValues();
    return true;
}

void TKVT::WriteToFile()
{
    if (!ProbeSystemFolder()) {
        g_lastResult = SetupFileResult::NoSystemFolder;
        return;
    }
    const std::string path = SystemFile(SETUP_TEMP_FILE);
    // An old "set.tmp" never stands in for this setup.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        g_lastResult = SetupFileResult::WriteError;
        return;
    }
    g_lastResult = WriteSetupFile(path);
}

bool TKVT::NewSetupSave(char* user_path_out, char* written_path_out)
{
    const std::string written = SystemFile(SETUP_TEMP_FILE);
    const bool fits =
        HaveSystemDir() && written.size() < RETURNED_PATH_SIZE && std::strlen(FILE_OPEN) < RETURNED_PATH_SIZE;
    // On failure the caller finds no path to copy from.
    if (user_path_out)
        user_path_out[0] = 0;
    if (written_path_out)
        written_path_out[0] = 0;
    if (!fits) {
        g_lastResult = HaveSystemDir() ? SetupFileResult::WriteError : SetupFileResult::NoSystemFolder;
        return false;
    }
    WriteToFile();
    if (g_lastResult != SetupFileResult::Ok)
        return false; // changed flag kept, recent list untouched
    ReturnText(written_path_out, RETURNED_PATH_SIZE, written.c_str());
    ReturnText(user_path_out, RETURNED_PATH_SIZE, FILE_OPEN);
    History();
    SETUPS_CHANGEDED = false;
    WIZARD_SAVED = true;
    return true;
}

bool TKVT::CheckSetupFormat(char* path)
{
    if (!path || !path[0])
        return false;
    std::vector<uint8_t> data;
    if (KvtReadRegularFile(path, 20, data, true) != KvtReadResult::Ok || data.size() < 20)
        return false;
    const std::string marker(reinterpret_cast<const char*>(data.data()),
                             strnlen(reinterpret_cast<const char*>(data.data()), 20));
    return marker == "KVT_0001" || marker == "KVT_0001_2";
}

// ---- Recent list and first-run marker -------------------------------------------------------------

bool TKVT::RW_History_List(bool read)
{
    if (!(volume.spl_calibration_level > 0.0f) || volume.spl_calibration_level > 130.0f)
        volume.spl_calibration_level = 70.0f;
    if (!HaveSystemDir())
        return false;
    const std::string path = SystemFile(RECENT_FILE);
    if (read) {
        std::vector<uint8_t> data;
        // A missing or damaged list leaves the list in memory as it is.
        if (KvtReadRegularFile(path.c_str(), RECENT_BLOCK_SIZE, data) != KvtReadResult::Ok ||
            data.size() != RECENT_BLOCK_SIZE)
            return false;
        std::memcpy(Recent_Files, data.data(), RECENT_BLOCK_SIZE);
        TerminateRecentEntries();
        return true;
    }
    TerminateRecentEntries();
    return KvtSafeWriteFile(path, Recent_Files, RECENT_BLOCK_SIZE);
}

void TKVT::History()
{
    const std::size_t len = strnlen(FILE_OPEN, PATH_SLOT_SIZE);
    if (len == 0 || len >= RECENT_ENTRY_SIZE)
        return; // nothing open, or a path that cannot be kept in an entry
    int match = -1;
    for (int k = 0; k < RECENT_COUNT && match < 0; ++k)
        if (std::strncmp(RecentEntry(k), FILE_OPEN, RECENT_ENTRY_SIZE) == 0)
            match = k;
    for (int k = match >= 0 ? match : RECENT_COUNT - 1; k >= 1; --k)
        CopyRecentEntry(k, k - 1);
    std::memset(RecentEntry(0), 0, RECENT_ENTRY_SIZE);
    std::memcpy(RecentEntry(0), FILE_OPEN, len);
    RW_History_List(false);
}

void TKVT::GetHistoryListItem(char* out, int i)
{
    if (!out || i < 0 || i >= RECENT_COUNT)
        return;
    ReturnText(out, RECENT_ENTRY_SIZE, RecentEntry(i));
}

void TKVT::RemoveHistoryListItem(int i)
{
    if (i < 0 || i >= RECENT_COUNT)
        return;
    for (int k = i; k < RECENT_COUNT - 1; ++k)
        CopyRecentEntry(k, k + 1);
    std::memset(RecentEntry(RECENT_COUNT - 1), 0, RECENT_ENTRY_SIZE);
}

void TKVT::SetWizardDone()
{
    if (!HaveSystemDir())
        return;
    const uint8_t one = 1;
    KvtSafeWriteFile(SystemFile(WIZARD_DONE_FILE), &one, 1);
}

bool TKVT::CheckWizardDone()
{
    if (!HaveSystemDir())
        return false;
    std::vector<uint8_t> data;
    if (KvtReadRegularFile(SystemFile(WIZARD_DONE_FILE).c_str(), 4096, data) != KvtReadResult::Ok || data.empty())
        return false;
    return data[0] != 0;
}

// ---- Acoustic files ----------------------------------------------------------------------------

void TKVT::RWSpeakerSetup(bool read, char type, char* path)
{
    // Failures are silent here; the edit record keeps what it held.
    if (read)
        ReadAcousticFile(type, path);
    else
        WriteAcousticFile(type, path);
}

// ---- Password ----------------------------------------------------------------------------------

bool TKVT::PasswordSet() { return volume.password_set; }

bool TKVT::CheckPassWord(char* typed) { return KvtPasswordMatches(volume.password, typed); }

bool TKVT::CheckPassWord2(char* out, char* path)
{
    if (out)
        std::memset(out, 0, PASSWORD_SLOT_SIZE);
    // Only the system record is read: a file whose records are damaged still keeps its password.
    std::vector<uint8_t> data;
    if (!path || !path[0]) {
        g_lastResult = SetupFileResult::NoPath;
        return false;
    }
    switch (KvtReadRegularFile(path, VOL_SIZE, data, true)) {
    case KvtReadResult::Ok: break;
    case KvtReadResult::NotAFile: g_lastResult = SetupFileResult::NotAFile; return false;
    case KvtReadResult::CannotOpen: g_lastResult = SetupFileResult::CannotOpen; return false;
    default: g_lastResult = SetupFileResult::ReadError; return false;
    }
    vol system = ClearedRecord<vol>();
    g_lastResult = ParseSystemRecord(data.data(), data.size(), system);
    if (g_lastResult != SetupFileResult::Ok)
        return false;
    if (out)
        std::memcpy(out, system.password, PASSWORD_SLOT_SIZE); // its last byte is NUL
    return system.password_set;
}

void TKVT::SetPassWord(char* typed)
{
    char slot[PASSWORD_SLOT_SIZE];
    if (!KvtHashPassword(typed, slot))
        return; // no salt could be had: the old password stays
    std::memcpy(volume.password, slot, PASSWORD_SLOT_SIZE);
    volume.password_set = true;
    std::memset(slot, 0, sizeof slot);
}

void TKVT::ClearPassWord()
{
    std::memset(volume.password, 0, PASSWORD_SLOT_SIZE);
    volume.password_set = false;
}

// ---- Flags and resets --------------------------------------------------------------------------

bool TKVT::GetSetupsChanged() { return SETUPS_CHANGEDED; }
void TKVT::SetSaveCopy() { SAVE_COPY = true; }

void KvtDeleteSetupRecords()
{
    std::vector<two>().swap(two_way);
    std::vector<three>().swap(three_way);
    std::vector<sub>().swap(subi);
    LOUDSPEAKERS_ONLINE = 0;
    SUBWOOFERS = 0;
    TWOWAYS = 0;
    THREEWAYS = 0;
    SyncRecordCounts();
    for (int rid = 0; rid <= LAST_NODE_RID; ++rid) {
        UID[rid] = 0;
        Node_Array[rid] = 0;
    }
}
