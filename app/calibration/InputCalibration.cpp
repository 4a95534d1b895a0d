/*
 * Searches for the input volume, attenuator state and software gain at which the sync pulse peaks
 * inside the accepted window, and keeps the result in a four-line text file. The search has no
 * hidden state: KvtInputSearchNext() takes the previous KvtInputSearch and the measured peak and
 * returns an action with an updated copy, which the caller passes in again. Formatting and parsing
 * share one limit on the length of numbers. KvtCheckStoredCalibration() wants two files present
 * and KvtPrepareLoopbackSearch() removes one of them, so after it a stored setting counts as
 * absent until that file is there again.
 */
#include "InputCalibration.h"

#include "CalibrationPaths.h"
#include "SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using calibration::kErrorFile;
using calibration::kLoopbackFile;
using calibration::kSoundcardLFFile;
using calibration::kSystemLoopbackFile;

// More than four short lines and a device name never come from our writer.
constexpr std::size_t kLoopbackFileLimit = 4096;
// Lines 1 and 4 are read back as decimals of at most this many characters.
constexpr std::size_t kLoopbackNumberChars = 9;

// The smallest step of the input volume.
constexpr float kMinimumStep = 0.05f;
// The multiplier is chosen so that the next check sees the pulse near this peak.
constexpr double kMultiplierTarget = 0.8;
// Below this peak at full volume the pulse is too weak for the multiplier: no cable.
constexpr double kMultiplierLowestPeak = 0.25;

// The recording is counted when it is asked for, so the count already includes it when its peak is
// handed in. Only the volume is clamped: `search.position` may stay above 1, and the next move
// starts from there.
KvtInputStep Record(KvtInputSearch search, float volume, bool switchAttenuatorOn)
{
    KvtInputStep step;
    step.action = KvtInputAction::Record;
    search.recordings += 1;
    step.search = search;
    step.volume = std::clamp(volume, 0.0f, 1.0f);
    step.switchAttenuatorOn = switchAttenuatorOn;
    return step;
}

KvtInputStep Decide(const KvtInputSearch& search, KvtInputAction action)
{
    KvtInputStep step;
    step.action = action;
    step.search = search;
    return step;
}

// A device name as it stands in line 3: the line's own separators written as spaces.
std::string NameLine(const std::string& name)
{
    std::string line = name;
    for (char& c : line) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return line;
}

// The six-significant-digit form, C locale; fewer digits where that would not be read back.
std::string FormatNumber(float value)
{
    // Digits are dropped until the text fits: 0.00123456 takes 10 characters with six digits, so
    // it is written with five, as 0.0012346.
    char buffer[64];
    for (int precision = 6; precision >= 1; --precision) {
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
        if (ec == std::errc() && static_cast<std::size_t>(end - buffer) <= kLoopbackNumberChars)
            return std::string(buffer, end);
    }
    return "0";
}

bool ParseNumber(const std::string& text, float* out)
{
    if (text.empty() || text.size() > kLoopbackNumberChars)
        return false;
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // The whole text has to be the number. from_chars skips no blanks and takes no leading plus
    // sign, and a CR left from a CRLF line end makes `ptr` stop before `end`, which fails the
    // line.
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return false;
    *out = static_cast<float>(value);
    return std::isfinite(*out);
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    // The link itself is looked at, not its target, so a dangling link counts as present. A path
    // whose status cannot be read counts as absent.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

} // namespace

bool KvtInputPeakAccepted(double peak) { return peak >= kInputPeakLow && peak <= kInputPeakHigh; }

KvtInputStep KvtInputSearchBegin() { return KvtInputSearchNext(KvtInputSearch{}, 0.0); }

KvtInputStep KvtInputSearchNext(const KvtInputSearch& current, double peak)
{
    KvtInputSearch search = current;
    // Damaged fields are replaced before any arithmetic, as a NaN would fail every comparison
    // below and fall through to the last return. The step of 1 for a new search takes the volume
    // from 0 straight to 1.
    if (!std::isfinite(search.position))
        search.position = 0.0f;
    if (!std::isfinite(search.step) || search.step < kMinimumStep)
        search.step = search.recordings == 0 ? 1.0f : kMinimumStep;
    if (!std::isfinite(search.multiplier) || search.multiplier <= 0.0f)
        search.multiplier = 1.0f;
    // Before the first recording there is no pulse; a non-finite peak is none either.
    const double p = (search.recordings == 0 || !std::isfinite(peak)) ? 0.0 : peak;

    // With 0.8 measured, recording 29 still starts the loop-back; recording 30 gives
    // TooManyRecordings.
    if (KvtInputPeakAccepted(p)) {
        return Decide(search,
                      search.recordings < kInputSearchMaxRecordings ? KvtInputAction::StartLoopback
                                                                    : KvtInputAction::TooManyRecordings);
    }
    if (search.recordings >= kInputSearchMaxRecordings)
        return Decide(search, KvtInputAction::TooManyRecordings);

    // The pulse is too weak: up by the step; too strong: down by it.
    const float moved = p < kInputPeakLow ? search.position + search.step : search.position - search.step;
    const float tenths = std::trunc(moved * 10.0f);

    if (tenths <= 10.0f && moved > 0.0f) {
        // The next step is half the new volume, not half the old step. A pulse that is always too
        // strong gives 1, 0.5, 0.25, 0.125, 0.0625 and 0.0125; the smallest step of 0.05 then
        // leads to -0.0375 and so out of this branch. Without that floor the volume would only
        // keep halving and the attenuator would never get its turn.
        search.step = std::max(moved / 2.0f, kMinimumStep);
        search.position = moved;
        search.recordingLevel = moved;
        return Record(search, moved, false);
    }
    if (moved <= 0.0f) {
        // At (or below) no volume the pulse is still too strong: the attenuator, once.
        if (search.attenuator)
            return Decide(search, KvtInputAction::RecordingLevelNotSet);
        // Position 1 and step 0.5 are the values the first recording left, so the search runs down
        // from full volume again, now with the attenuator on. The flag stays set, which makes a
        // second arrival here end the search.
        search.attenuator = true;
        search.position = 1.0f;
        search.step = 0.5f;
        search.recordingLevel = 1.0f;
        return Record(search, 1.0f, true);
    }
    // Above full volume the pulse is still too weak: the software gain, once, if the pulse is
    // strong enough to be lifted to near 0.8; the input stays at full volume.
    if (p > kMultiplierLowestPeak && search.multiplier <= 1.0f) {
        // A peak of 0.4 gives a multiplier of 2, which lifts the same pulse to 0.8 in the next
        // check. Peaks in this branch are below 0.7, so the result is above 1 and the condition
        // cannot hold a second time.
        search.multiplier = static_cast<float>(kMultiplierTarget / p);
        search.position = moved;
        return Record(search, moved, false);
    }
    return Decide(search, KvtInputAction::CableNotConnected);
}

KvtLoopbackSettings KvtLoopbackSettingsOf(const KvtInputSearch& search, const std::string& deviceName)
{
    KvtLoopbackSettings settings;
    settings.recordingLevel = search.recordingLevel;
    settings.attenuator = search.attenuator;
    settings.deviceName = deviceName;
    settings.multiplier = search.multiplier;
    return settings;
}

std::string KvtFormatLoopbackFile(const KvtLoopbackSettings& settings)
{
    std::string text;
    text += FormatNumber(settings.recordingLevel);
    text += '\n';
    text += settings.attenuator ? "1\n" : "0\n";
    text += NameLine(settings.deviceName);
    text += '\n';
    text += FormatNumber(settings.multiplier);
    return text;
}

bool KvtParseLoopbackFile(const std::string& text, KvtLoopbackSettings* out, std::string* error)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // The rest after the last line feed is kept even when empty, so four lines with a
            // final line feed give five entries.
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // One final line feed after line 4 is allowed.
    if (lines.size() == 5 && lines[4].empty())
        lines.pop_back();
    if (lines.size() != 4) {
        SetError(error, "Loopback.txt: " + std::to_string(lines.size()) + " lines instead of 4");
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        SetError(error, "Loopback.txt: holds a NUL character");
        return false;
    }
    // Filled locally and copied to `out` only at the end, so a failed parse leaves the caller's
    // settings as they were.
    KvtLoopbackSettings settings;
    if (!ParseNumber(lines[0], &settings.recordingLevel) || settings.recordingLevel < 0.0f ||
        settings.recordingLevel > 1.0f) {
        SetError(error, "Loopback.txt: line 1 is not an input volume from 0 to 1 of at most 9 characters");
        return false;
    }
    settings.attenuator = lines[1].empty() || lines[1][0] != '0';
    settings.deviceName = lines[2];
    if (!ParseNumber(lines[3], &settings.multiplier) || settings.multiplier <= 0.0f) {
        SetError(error, "Loopback.txt: line 4 is not a multiplier above 0 of at most 9 characters");
        return false;
    }
    if (out != nullptr)
        *out = settings;
    return true;
}

bool KvtWriteLoopbackFile(const std::string& folder, const KvtLoopbackSettings& settings, std::string* error)
{
    if (folder.empty()) {
        SetError(error, "Loopback.txt: no support folder");
        return false;
    }
    // Joined as plain text, so `folder` has to end in '/'.
    const std::string path = folder + kLoopbackFile;
    const std::string text = KvtFormatLoopbackFile(settings);
    if (!KvtSafeWriteFile(path, text.data(), text.size())) {
        SetError(error, path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

KvtStoredCheck KvtCheckStoredCalibration(const std::string& folder, const std::string& deviceName)
{
    KvtStoredCheck check;
    // Either file missing means there is nothing to reuse, which is not damage. The second file is
    // only tested for presence; its content is not read here.
    if (folder.empty() || !Exists(fs::path(folder) / kLoopbackFile) ||
        !Exists(fs::path(folder) / kSystemLoopbackFile)) {
        check.kind = KvtStoredCalibration::NewSearch;
        return check;
    }
    const std::string path = folder + kLoopbackFile;
    std::vector<uint8_t> bytes;
    switch (KvtReadRegularFile(path.c_str(), kLoopbackFileLimit, bytes)) {
    case KvtReadResult::Ok: break;
    case KvtReadResult::TooLarge:
        check.kind = KvtStoredCalibration::Damaged;
        check.error = path + ": larger than " + std::to_string(kLoopbackFileLimit) + " bytes";
        return check;
    case KvtReadResult::NotAFile:
        check.kind = KvtStoredCalibration::Damaged;
        check.error = path + ": not a regular file";
        return check;
    case KvtReadResult::CannotOpen:
    case KvtReadResult::ReadError:
        check.kind = KvtStoredCalibration::Damaged;
        check.error = path + ": cannot be read";
        return check;
    }
    const std::string text(bytes.begin(), bytes.end());
    if (!KvtParseLoopbackFile(text, &check.stored, &check.error)) {
        check.kind = KvtStoredCalibration::Damaged;
        return check;
    }
    // The current name goes through the same replacement as the stored one. Otherwise a device
    // called "USB<tab>Audio", stored as "USB Audio", would look changed at each check.
    if (check.stored.deviceName == NameLine(deviceName))
        check.kind = KvtStoredCalibration::Use;
    else if (check.stored.deviceName.empty())
        check.kind = KvtStoredCalibration::NewSearch;
    else
        check.kind = KvtStoredCalibration::DeviceChanged;
    return check;
}

bool KvtPrepareLoopbackSearch(const std::string& folder, std::string* error)
{
    if (folder.empty()) {
        SetError(error, "no support folder");
        return false;
    }
    for (const char* name : {kSoundcardLFFile, kSystemLoopbackFile, kErrorFile}) {
        const fs::path path = fs::path(folder) / name;
        std::error_code ec;
        // Removing a file that is not there sets no error, so a first run passes. The loop stops
        // at the first failure, with the files before it already gone.
        fs::remove(path, ec);
        if (ec || Exists(path)) {
            SetError(error, path.string() + ": cannot be removed" + (ec ? ": " + ec.message() : std::string()));
            return false;
        }
    }
    return true;
}
