// Setup files and the engine's own files.
//
// The setup file is the system record and every loudspeaker record in the stored form (Records.h,
// ByteOrder.h): 4096 + 636 x (two-ways + three-ways) + 680 x subwoofers bytes, marker "KVT_1001"
// and byte-order mark 0x04030201 in every file the engine writes. The engine also keeps, in the
// system folder the application gives it, the recent-setups list "res.bin" (1280 bytes: five
// entries of 255 bytes), the first-run marker "w.bin" (one byte), the setup written for saving
// "set.tmp" and the byte-order probe "EndianTest.bin" (ByteOrder.h); and it reads and writes the
// single-loudspeaker acoustic files (one acoustic edit record each).
//
// Reading never changes the loaded setup unless the whole file is good; writing goes through a
// temporary file that is flushed and renamed into place (SafeFile.h).
#pragma once

#include "ByteOrder.h"
#include "Records.h"
#include "SetupFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Engine-wide state of the files (one set per process) --------------------------------------

constexpr std::size_t PATH_SLOT_SIZE = 304; // System_Dir, Setup_Dir, dir, FILE_OPEN
constexpr std::size_t READ_PATH_SIZE = 300; // FILE_OPEN2
constexpr std::size_t FILE_NAME_MAX = 59; // characters GetFileName gives
constexpr int RECENT_COUNT = 5;
constexpr std::size_t RECENT_ENTRY_SIZE = 255;
constexpr std::size_t RECENT_BLOCK_SIZE = 1280; // "res.bin": the block, the last 5 bytes unused

extern char System_Dir[PATH_SLOT_SIZE]; // system folder, ending in '/'
extern char Setup_Dir[PATH_SLOT_SIZE]; // setup folder (stored and returned only)
extern char dir[PATH_SLOT_SIZE]; // calibration exchange folder
extern char FILE_OPEN[PATH_SLOT_SIZE]; // the setup's path as the user knows it
extern char FILE_OPEN2[READ_PATH_SIZE]; // the path the setup is read from
extern char Recent_Files[RECENT_BLOCK_SIZE]; // entry i at i x 255, entry 0 the newest

extern bool SETUPS_CHANGEDED; // the setup has unsaved changes
extern bool SAVE_COPY; // set by SetSaveCopy, cleared on reset
extern bool WIZARD_SAVED; // a wizard's setup has been saved

// Names of the engine's files in System_Dir.
constexpr char SETUP_TEMP_FILE[] = "set.tmp";
constexpr char RECENT_FILE[] = "res.bin";
constexpr char WIZARD_DONE_FILE[] = "w.bin";

// Acoustic file types (RWSpeakerSetup).
constexpr int ACOUSTIC_SUBWOOFER = 1;
constexpr int ACOUSTIC_TWO_WAY = 2;
constexpr int ACOUSTIC_THREE_WAY = 3;

// ---- Resets ----------------------------------------------------------------------------------------
//
// A reset for a new or loaded setup (LoadStartValues) and a cleared network (DeleteArrays) touch
// state that other areas own: the engine object runs them in border/Sequences.cpp, calling each
// area in turn. This is the setup records' part of DeleteArrays: the records go, the online
// counters and the node tables are emptied.
void KvtDeleteSetupRecords();

// ---- Reading and writing setups ------------------------------------------------------------------

// Reads the setup file at `path` into `out`, without touching the loaded setup.
SetupFileResult ReadSetupFile(const char* path, SetupImage& out);
// The result of the last ReadBinaryFile, CheckPassWord2, WriteToFile or NewSetupSave.
SetupFileResult LastSetupFileResult();

// Writes the loaded setup (marker and byte-order mark set) to `path` the safe way.
SetupFileResult WriteSetupFile(const std::string& path);

// Acoustic files: read into a temporary record and applied to the edit record of the type only
// when a whole record was read, its texts NUL-terminated and all its numbers finite.
enum class AcousticFileResult { Ok, NoSystemFolder, BadType, CannotOpen, NotAFile, TooShort, NotFinite, WriteError };
AcousticFileResult ReadAcousticFile(int type, const char* path);
AcousticFileResult WriteAcousticFile(int type, const char* path);

// The default setup folder: "Vartelo/KVT/" below the user's documents folder (XDG_DOCUMENTS_DIR
// of the user-dirs file, else $HOME/Documents), ending in '/'. Empty when HOME is not set.
std::string DefaultSetupFolder();

// Recent-list entry i (0..4), or nullptr.
const char* RecentFileEntry(int i);
