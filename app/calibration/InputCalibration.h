// The input calibration: before the first measuring pass the calibration window searches the
// setting of its recording input (input volume, the interface's input attenuator, a software gain
// multiplier) at which the sync pulse peaks from 0.7 to 0.9 of full scale, then runs the loop-back
// component and stores what it found in "Loopback.txt" of the support folder. Later passes reuse
// the stored setting as long as the recording device is the same one.
//
// Free of Qt and of the engine: the decisions are pure functions, the file work plain calls.
//
// How the calibration window uses it:
//  1. Before a pass: KvtCheckStoredCalibration(supportFolder, the recorder's device name
//     (CQuRecorder::getSelectedDeviceName)). Use: set the input volume to `stored.recordingLevel`
//     and the attenuator to `stored.attenuator`, take `stored.multiplier`, measure. DeviceChanged:
//     multiplier 1, the "DefaultSoundCardChange" sheet with `stored.deviceName`; its button starts
//     a search. NewSearch: multiplier 1, start a search. Damaged: log `error` (plain text), then
//     start a search (its result replaces the damaged file).
//  2. A search: log "Input Calibration"; KvtPrepareLoopbackSearch (a failure fails the search:
//     log "Input Calibration failed" and the error, primary button enabled again); then
//     step = KvtInputSearchBegin(). While step.action is Record: switch the attenuator on when
//     step.switchAttenuatorOn (ToggleInterfaceAttenuation(true) under EngineLock, not in demo
//     mode), set the input volume to step.volume (not with the interface's sound card), record
//     kSyncRecordingSeconds with the sync pulse, save "sync.wav", check it with the gain
//     step.search.multiplier, and step = KvtInputSearchNext(step.search, peak).
//  3. StartLoopback: KvtCalibrationPoll::startLoopback(KvtLoopbackSettingsOf(step.search, name),
//     peak, step.search.recordings); its signals end the stage.
//  4. RecordingLevelNotSet / CableNotConnected: log "Input Calibration failed", the critical
//     sheet of that key ("Recording Level Not Set" / "Cable not connected"), progress bar stopped,
//     primary button and position matrix enabled again. TooManyRecordings: the same without a sheet.
#pragma once

#include <string>

// The one window of an accepted sync peak, inclusive at both ends: the search accepts it and the
// loop-back stage stores its result for the same peaks.
constexpr double kInputPeakLow = 0.7;
constexpr double kInputPeakHigh = 0.9;
bool KvtInputPeakAccepted(double peak);

// A search makes at most this many sync recordings; the last one ends it even when its pulse is
// inside the window.
constexpr unsigned kInputSearchMaxRecordings = 30;
// Length of one sync recording.
constexpr float kSyncRecordingSeconds = 1.2f;

// The state of one search.
struct KvtInputSearch {
    float position = 0.0f; // input volume tried; passes 1 or falls to 0 at the range's ends
    float step = 1.0f; // change of the next move of `position`
    float recordingLevel = 0.0f; // input volume accepted, used for every sweep recording
    bool attenuator = false; // the interface's input attenuator is on
    float multiplier = 1.0f; // software gain applied by the analysis; 1 = none
    unsigned recordings = 0; // sync recordings made (or asked for) in this search
};

enum class KvtInputAction {
    Record, // make one sync recording (see KvtInputStep), then KvtInputSearchNext
    StartLoopback, // the pulse is right: start the loop-back component
    RecordingLevelNotSet, // the input cannot be turned down enough, even with the attenuator
    CableNotConnected, // the pulse stays too weak at full volume and with the multiplier
    TooManyRecordings, // kInputSearchMaxRecordings made without an accepted pulse
};

struct KvtInputStep {
    KvtInputAction action = KvtInputAction::Record;
    KvtInputSearch search; // the search after this decision: hand it to the next call
    float volume = 0.0f; // Record: the input volume to set, 0 to 1
    bool switchAttenuatorOn = false; // Record: switch the attenuator on before recording
};

// A new search: the attenuator off (the window has just switched it off), multiplier 1, nothing
// recorded; the first decision is a recording at full volume.
KvtInputStep KvtInputSearchBegin();
// The decision after a sync recording whose pulse peaked at `peak` (a non-finite peak counts as
// no pulse). `search.recordings` counts the recordings made, this one included.
KvtInputStep KvtInputSearchNext(const KvtInputSearch& search, double peak);

// The content of "Loopback.txt".
struct KvtLoopbackSettings {
    float recordingLevel = 0.0f;
    bool attenuator = false;
    std::string deviceName; // the recording device's name, compared whole
    float multiplier = 1.0f;
};
KvtLoopbackSettings KvtLoopbackSettingsOf(const KvtInputSearch& search, const std::string& deviceName);

// The four lines, numbers in the C locale in the six-significant-digit form ("1\n0\nUSB Audio
// CODEC\n1.6"); a tab, CR or LF of the device name is written as a space.
std::string KvtFormatLoopbackFile(const KvtLoopbackSettings& settings);
// Parses the file's bytes: lines 1 and 4 finite decimals of at most 9 characters (the level 0 to
// 1, the multiplier above 0), line 2 the attenuator (on unless its first character is "0"), line
// 3 the device name; one final line feed is allowed. False, with `error` saying why, otherwise.
bool KvtParseLoopbackFile(const std::string& text, KvtLoopbackSettings* out, std::string* error);
// Writes "Loopback.txt" of `folder` (ending in '/') through KvtSafeWriteFile: the old file stays
// whole on failure. False, with `error`, on failure.
bool KvtWriteLoopbackFile(const std::string& folder, const KvtLoopbackSettings& settings, std::string* error);

enum class KvtStoredCalibration {
    Use, // the stored setting belongs to this device
    DeviceChanged, // it belongs to another device (named in `stored.deviceName`)
    NewSearch, // none stored (either file missing, or no device name stored)
    Damaged, // "Loopback.txt" cannot be read or is damaged (`error`)
};
struct KvtStoredCheck {
    KvtStoredCalibration kind = KvtStoredCalibration::NewSearch;
    KvtLoopbackSettings stored;
    std::string error;
};
// A stored calibration is "Loopback.txt" together with "_SystemLoopback.mat" in `folder`.
KvtStoredCheck KvtCheckStoredCalibration(const std::string& folder, const std::string& deviceName);

// Removes "soundcardLF.txt", "_SystemLoopback.mat" and "error.txt" from `folder`, so that only a
// new run of the loop-back component can end its stage. False, with `error`, when one is there
// and cannot be removed.
bool KvtPrepareLoopbackSearch(const std::string& folder, std::string* error);
