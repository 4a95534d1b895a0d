// Calibration import and settings recall.
//
// After an automatic room calibration, the calculation writes one result file "<serial>.txt" per
// measured loudspeaker into the exchange folder `dir` (SetDir). SetTunevoValues reads every online
// loudspeaker's file, takes the measured arrival time, level and filters into copies of the setup
// records, normalises levels and delays across the system, writes the levels file
// "<setup name>_tunevo_levels.txt" beside the results, and only then puts the copies in place: a
// file that is there but cannot be read whole and well (empty, cut short, too long, a value that is
// not a number or out of range) leaves every record as it was and makes the import fail. A
// loudspeaker without a result file keeps its record (it was not measured), and the levels file
// gets no line for it. A failed import names the file and the reason in one line on standard
// error. Nothing is sent to the loudspeakers; the application applies the records.
//
// Result file: whitespace-separated tokens read in pairs of a label (not checked) and a value.
//   items 1-14   1 text, 2 arrival time t in seconds (a subwoofer's is not used), 3 level L in dB,
//                4-14 eleven values not used by the engine
//   monitor      2 x (HF shelf frequency, gain), 2 x (LF shelf frequency, gain),
//                4 (two-way) or 6 (three-way) x (notch frequency, gain, Q), reference level R
//   subwoofer    4 x (notch frequency, gain, Q), reference level R, roll-off (dB, integer part
//                taken), cancel-mode distance in metres
// No other tokens may follow. Numbers are plain decimal numbers (a leading '+' and an exponent
// allowed), read without regard to the process's locale.
//
// Levels file: one line "[%d]\t%f\t%f\n" (serial, new level, reference level R) per measured
// online loudspeaker in running-ID order. GetTunevoLevel finds it in the setup's calibration
// folder: "<documents>/Vartelo/KVT/<name>_Tunevo/<name>_tunevo_levels.txt".
//
// Settings recall (RecallAllSettings, after every loudspeaker recalled its stored settings): each
// online loudspeaker with a record has its settings read back from its DSP into its record (a
// monitor through its acoustic edit record, which is left as it was afterwards): level, delay,
// shelves, notches and a three-way's extra gain; a subwoofer's phase, delay, crossover, LFE band,
// level, roll-off, notches and LFE settings. A value whose read fails keeps the record's value; a
// loudspeaker that gives no answer by the end of its read-back keeps its whole record and is left
// out of what follows. The loudest level read becomes 0 dB and every other level is lowered by
// as much (the highest level is reported, 0 when nothing was read); the delay common to the
// monitors (their largest delay beyond what their distances call for) is taken out of every
// loudspeaker's delay and becomes the system's video delay, kept to 0..KVT_VIDEO_DELAY_MAX_MS so
// that what a loudspeaker loses in its own delay it gets back as video delay; a setup without
// monitor records has no common delay (0). The levels go to the loudspeakers, and the video delay
// with every loudspeaker's delay. In demo mode nothing is read, changed or sent: the highest level
// is 0 and the delay offset the video delay as it stands.
#pragma once

#include "KVTTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Limits of a result file --------------------------------------------------------------------

constexpr std::size_t KVT_RESULT_FILE_MAX = 64 * 1024; // bytes
constexpr std::size_t KVT_RESULT_TOKEN_MAX = 63; // characters of one token
constexpr std::size_t KVT_LEVELS_FILE_MAX = 1024 * 1024;

constexpr int KVT_RESULT_LEADING_PAIRS = 14;
constexpr int KVT_RESULT_TWO_WAY_PAIRS = KVT_RESULT_LEADING_PAIRS + 4 + 4 + 4 * 3 + 1; // 35
constexpr int KVT_RESULT_THREE_WAY_PAIRS = KVT_RESULT_LEADING_PAIRS + 4 + 4 + 6 * 3 + 1; // 41
constexpr int KVT_RESULT_SUBWOOFER_PAIRS = KVT_RESULT_LEADING_PAIRS + 4 * 3 + 3; // 29

// Ranges of the values taken (inclusive).
constexpr double KVT_RESULT_TIME_MIN = 0.0, KVT_RESULT_TIME_MAX = 1.0; // s
constexpr double KVT_RESULT_LEVEL_MIN = -200.0, KVT_RESULT_LEVEL_MAX = 200.0; // dB (L and R)
constexpr double KVT_RESULT_FREQ_MIN = 0.0, KVT_RESULT_FREQ_MAX = 24000.0; // Hz
constexpr double KVT_RESULT_GAIN_MIN = -100.0, KVT_RESULT_GAIN_MAX = 100.0; // dB
constexpr double KVT_RESULT_Q_MIN = 0.01, KVT_RESULT_Q_MAX = 100.0;
constexpr double KVT_RESULT_ROLL_OFF_MIN = -14.0, KVT_RESULT_ROLL_OFF_MAX = 0.0; // dB
constexpr double KVT_RESULT_DISTANCE_MIN = 0.0, KVT_RESULT_DISTANCE_MAX = 50.0; // m

// The levels are normalised to the quietest loudspeaker, but never to more than this (dB).
constexpr float KVT_TUNEVO_LEVEL_CAP = 60.0f;

// ---- Outcome of an import -----------------------------------------------------------------------

enum class TunevoImportResult {
    Ok,
    NoFolder, // no exchange folder set, or a path would not fit
    NoResults, // no online loudspeaker with a record has a result file
    CannotRead, // a result file is there but cannot be opened or read
    NotAFile, // a result file's name is taken by a folder or another non-regular file
    TooLarge, // a result file longer than KVT_RESULT_FILE_MAX
    Empty, // a result file without tokens
    TokenTooLong, // a token longer than KVT_RESULT_TOKEN_MAX
    WrongCount, // fewer or more tokens than the loudspeaker's kind calls for
    NotANumber, // a value that is not a plain finite number
    OutOfRange, // a value outside its range
};
const char* TunevoImportResultText(TunevoImportResult r);

struct KvtTunevoImportStatus {
    TunevoImportResult result = TunevoImportResult::Ok;
    uint32_t serial = 0; // the loudspeaker whose file failed, 0 for none
    int measured = 0; // loudspeakers whose results were taken
    bool levelsWritten = false; // the levels file was written
};
// The outcome of the last SetTunevoValues.
KvtTunevoImportStatus LastTunevoImport();

// ---- The result-file reader (pure; shared with the tests and the fuzz target) -------------------

enum class KvtResultKind { TwoWay, ThreeWay, Subwoofer };

struct KvtBandResult {
    double freq = 0, gain = 0, q = 0;
};
struct KvtCalibrationResult {
    double time = 0; // s (monitors)
    double level = 0; // L, dB
    KvtBandResult hfShelf[2], lfShelf[2]; // monitors
    KvtBandResult notch[6]; // monitors 4 or 6, subwoofers 4
    double reference = 0; // R, dB
    double rollOff = 0; // dB (subwoofers)
    double cancelDistance = 0; // m (subwoofers)
};

// Reads the text of one result file for a loudspeaker of the given kind. `out` is written only on
// Ok. White space may follow the last value (within KVT_RESULT_FILE_MAX). When the failure lies in
// one word and `failedWord` is given, it receives that word's number in the file (from 1), else 0.
TunevoImportResult KvtParseResultText(const char* text, std::size_t size, KvtResultKind kind, KvtCalibrationResult& out,
                                      std::size_t* failedWord = nullptr);

// The words of the result and levels files: runs of characters other than white space.
struct KvtTextWord {
    const char* text;
    std::size_t length;
};
// The next word of `text` (`size` bytes) from `at` on; false when only white space is left. `at`
// is moved past the word.
bool KvtNextWord(const char* text, std::size_t size, std::size_t& at, KvtTextWord& word);

// A plain decimal number: optional sign, digits with an optional decimal point, an optional
// exponent; the whole token; finite. Locale-independent.
bool KvtParseResultNumber(const char* token, std::size_t length, double& value);

// The stored frequency of an imported band: the integer part after adding 0.5 when the first
// decimal digit is 5 or more (99.5 -> 100, 99.4 -> 99).
int32_t KvtImportedFrequency(double hz);
// The stored gain of an imported band: 0 for values above `threshold` (-0.001 dB on monitors,
// -0.0001 dB on subwoofer notches), else the value.
float KvtImportedGain(double dB, double threshold);
constexpr double KVT_MONITOR_GAIN_THRESHOLD = -0.001;
constexpr double KVT_SUB_GAIN_THRESHOLD = -0.0001;

// ---- Settings recall -----------------------------------------------------------------------------

struct KvtRecallStatus {
    int read = 0; // loudspeakers whose settings were read back into their records
    int silent = 0; // loudspeakers that gave no answer (their records kept, nothing sent to them)
};
// The outcome of the last RecallAllSettings.
KvtRecallStatus LastRecall();

// The delay common to the monitors (ms): trunc((largest - smallest distance) / -344 m/s + largest
// delay + 0.01 ms), over the given monitor records; 0 without any, and kept to 0..127 ms.
int KvtRecallDelayOffset(const two* const* monitors, std::size_t count);

// ---- The levels file ------------------------------------------------------------------------------

// The line of one loudspeaker, "[%d]\t%f\t%f\n" with '.' as the decimal point whatever the locale.
std::string KvtLevelsLine(uint32_t serial, float level, float reference);
// The levels file of the open setup in its calibration folder; empty when the documents folder is
// not known.
std::string KvtCalibrationLevelsPath();
// Reads the text of a levels file (pure; shared with the fuzz target) in records of three words,
// the serial in brackets, the level and the reference level, and finds the first record of
// `serial` whose two numbers are plain numbers of at most 1e6 in size. False when there is none
// (`level` and `reference` then untouched).
bool KvtFindLevelsRecord(const char* text, std::size_t size, int serial, float& level, float& reference);
