// Level and presets.
#include "Level.h"

#include "Commands.h"
#include "Discovery.h"
#include "Dsp.h"
#include "Files.h"
#include "KVTProtocol.h"
#include "Records.h"
#include "TKVT.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

const double VOLUME_STEPSIZE = 0.5;
float DIM = 0.0f;
bool MUTED = false;

// Neither reset sends a gain; the loudspeakers keep the last one until Change_Volume runs again.
void KvtClearMute() { MUTED = false; }
void KvtClearLevelState() { DIM = 0.0f; }

namespace {

constexpr char kMuteText[] = "--";
constexpr char kNoSplText[] = "-";

// The longest typed text looked at; a longer one is not a level.
constexpr std::size_t kTypedTextMax = 64;

bool IsReturn(char key)
{
    return key == '\r' || key == '\n' || key == 3; // Return, line feed, Enter
}

// Copies `text` into `out`, at most `size` bytes with the terminating zero.
void CopyText(char* out, const char* text, std::size_t size = KVT_LEVEL_TEXT_SIZE)
{
    // A null buffer is skipped, so callers may pass one for a text they don't need; `text` itself
    // must not be null. Longer text is cut to fit.
    if (out == nullptr || size == 0)
        return;
    const std::size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// The four stored positions: presets 1-3 and the start-up level.
int32_t* StoredPosition(int index)
{
    // The pointer leads into the shared `volume` record, so writing through it changes the record
    // itself. Any other index gives null, which each caller has to test.
    switch (index) {
    case 0: return &volume.preset_level_1;
    case 1: return &volume.preset_level_2;
    case 2: return &volume.preset_level_3;
    case STARTUP_LEVEL_INDEX: return &volume.startup_level;
    default: return nullptr;
    }
}

// Broadcasts the master level's fraction, unless the loudspeakers are not to hear it.
void BroadcastGain(float gain)
{
    // Only the sending is skipped: callers have already updated DIM or MUTED, and those values
    // count in the next gain that goes out.
    if (DEMO_MODE.load() || Standby)
        return;
    KVT->Set_Volume_New(gain);
}

} // namespace

// ---- The arithmetic ----------------------------------------------------------------------------

float KvtLevelGain(int position, float dimSteps, bool muted)
{
    if (position < LEVEL_STEP_LOWEST || muted)
        return 0.0f;
    // Limiting comes before the dim offset is added, so a position of 10 with dim plays as 0 - 40
    // steps = -20 dB.
    int p = std::min(position, LEVEL_STEP_FULL);
    if (p <= LEVEL_STEP_KNEE - 1)
        p = (p - LEVEL_STEP_KNEE) * 4 + LEVEL_STEP_KNEE; // each step below the knee is four half-dB steps
    // p is now in half-dB steps throughout, so dim lowers the level by the same 20 dB on both
    // sides of the knee. Position -121 becomes -124 (-62 dB), and -139 becomes -196 (-98 dB).
    const float x = static_cast<float>(p) + dimSteps;
    return static_cast<float>(std::pow(10.0, static_cast<double>(x) * VOLUME_STEPSIZE / 20.0));
}

float KvtLevelDb(int position)
{
    const int p = std::min(position, LEVEL_STEP_FULL);
    // Must follow the same scale as KvtLevelGain, or the text and the sound disagree: -121 gives
    // -1 * 2 - 60 = -62.
    if (p <= LEVEL_STEP_KNEE - 1)
        return static_cast<float>((p - LEVEL_STEP_KNEE) * 2 - 60);
    return static_cast<float>(0.5 * p);
}

int KvtTypedLevelToPosition(double dB)
{
    if (!std::isfinite(dB))
        return LEVEL_STEP_NO_VALUE;
    // The sign is optional for the user: 6 and -6 both end as position -12.
    double v = dB > 0 ? -dB : dB;
    if (v >= -60.0) {
        const long long hundredths = static_cast<long long>(std::trunc(100.0 * v));
        if (hundredths % 24 != 0)
            v -= 0.25;
        return static_cast<int>(std::trunc(v / 0.5));
    }
    if (v < -98.0)
        return LEVEL_STEP_MUTE; // below the lowest step: silence, never a louder step
    // Steps here are 2 dB apart, so an odd whole number moves down to the next even one: -61.5 has
    // whole part -61 and becomes -62.
    long long whole = static_cast<long long>(std::trunc(v));
    if (whole % 2 != 0)
        whole = static_cast<long long>(std::trunc(v - 1.0));
    // The remainder keeps its minus sign and is the distance below -60: -62 gives -2 / 2 = -1,
    // position -121; -98 gives -38 / 2 = -19, position -139.
    return static_cast<int>(LEVEL_STEP_KNEE + (whole % 60) / 2);
}

int KvtParseLevelText(const char* text, bool& isNumber)
{
    isNumber = false;
    if (text == nullptr)
        return LEVEL_STEP_NO_VALUE;
    // The bounded length keeps the scan short on long input and guarantees that the copy below
    // fits `buf` with its zero.
    const std::size_t len = strnlen(text, kTypedTextMax + 1);
    if (len > kTypedTextMax)
        return LEVEL_STEP_NO_VALUE;
    char buf[kTypedTextMax + 1];
    std::size_t b = 0, e = len;
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    std::size_t n = 0;
    for (std::size_t i = b; i < e; ++i)
        buf[n++] = text[i] == ',' ? '.' : text[i];
    buf[n] = '\0';
    // A mute text leaves `isNumber` false, while a number below -98 also returns mute but sets it
    // to true.
    if ((n == 2 && buf[0] == '-' && buf[1] == '-') || (n == 1 && buf[0] == '-'))
        return LEVEL_STEP_MUTE;
    const char* first = buf;
    // from_chars rejects a leading plus, so it is stepped over; "+-5" keeps its plus and therefore
    // fails.
    if (n > 1 && buf[0] == '+' && buf[1] != '-')
        ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, buf + n, value, std::chars_format::general);
    // Requiring `end` at the end of the text refuses trailing characters such as "5 dB"; the
    // finite test refuses "inf" and "nan", which from_chars accepts.
    if (n == 0 || ec != std::errc() || end != buf + n || !std::isfinite(value))
        return LEVEL_STEP_NO_VALUE;
    isNumber = true;
    return KvtTypedLevelToPosition(value);
}

void KvtFormatLevel(float v, char* out, std::size_t size)
{
    if (out == nullptr || size == 0)
        return;
    char buf[64];
    if (!std::isfinite(v)) {
        buf[0] = '-';
        buf[1] = '\0';
    } else {
        // One byte is held back because to_chars writes no terminating zero.
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, 1);
        if (ec != std::errc()) {
            buf[0] = '-';
            buf[1] = '\0';
        } else {
            *end = '\0';
        }
    }
    CopyText(out, buf, size);
}

// ---- Entry points ------------------------------------------------------------------------------

void TKVT::Change_Volume(int position) { BroadcastGain(KvtLevelGain(position, DIM, MUTED)); }

void TKVT::DimVolume(bool dim, int position)
{
    // DIM has to be set before Change_Volume, which reads it for the gain. While muted the gain
    // stays 0, but the offset is kept for later.
    DIM = dim ? static_cast<float>(DIM_STEPS) : 0.0f;
    Change_Volume(position);
}

bool TKVT::ToggleMute(bool& muted)
{
    // Muting sends zero at once. Unmuting only clears the flag, since no position is known here;
    // the caller brings the level back with Change_Volume.
    MUTED = !MUTED;
    if (MUTED)
        BroadcastGain(0.0f);
    muted = MUTED;
    return MUTED;
}

void TKVT::ToggleBypass()
{
    bass_manager_bypass = !bass_manager_bypass;
    if (!DEMO_MODE.load())
        Send_Set_Bypass(BROADC_ADDR, bass_manager_bypass ? ON : OFF);
}

void TKVT::Update_Slider_Text(int position, char* text, char* spl_text)
{
    const int p = std::min(position, LEVEL_STEP_FULL);
    const bool splInUse = !volume.spl_display_off;
    // This value remains only for mute positions, which return early; for the others KvtLevelDb
    // replaces it.
    CURRENT_VOLUME = static_cast<float>(0.5 * p);
    if (p <= LEVEL_STEP_MUTE) {
        CopyText(text, kMuteText);
        CopyText(spl_text, splInUse ? kMuteText : kNoSplText);
        return;
    }
    CURRENT_VOLUME = KvtLevelDb(p);
    KvtFormatLevel(CURRENT_VOLUME, text, KVT_LEVEL_TEXT_SIZE);
    if (splInUse)
        KvtFormatLevel(volume.spl_calibration_level + 25.0f + 0.5f * static_cast<float>(p), spl_text,
                       KVT_LEVEL_TEXT_SIZE);
    else
        CopyText(spl_text, kNoSplText);
}

void TKVT::Update_Volume_Text(int position, char* text, char* spl_text)
{
    // The texts show the position alone: dim and mute change the gain sent but not what is
    // written.
    Change_Volume(position);
    Update_Slider_Text(position, text, spl_text);
}

int TKVT::VolumeTextEdit(char* text, char& key)
{
    if (IsReturn(key)) {
        // Zeroing the key tells the caller that it was used up. The level is only returned, not
        // applied; other keys pass through, with a comma turned into a point.
        key = 0;
        bool isNumber = false;
        return KvtParseLevelText(text, isNumber);
    }
    if (key == ',' || key == '.')
        key = '.';
    return LEVEL_STEP_NO_VALUE;
}

bool TKVT::PresetTextEdit(char* text, char& key, int index)
{
    if (!IsReturn(key)) {
        if (key == ',' || key == '.')
            key = '.';
        return false;
    }
    key = 0;
    int32_t* slot = StoredPosition(index);
    if (slot == nullptr)
        return false;
    bool isNumber = false;
    const int position = KvtParseLevelText(text, isNumber);
    // This test must stay ahead of the clamp, which would turn -200 into -140 and store a mistyped
    // text as mute.
    if (position == LEVEL_STEP_NO_VALUE)
        return false;
    *slot = std::clamp(position, LEVEL_STEP_MUTE, LEVEL_STEP_FULL);
    SETUPS_CHANGEDED = true;
    return true;
}

void TKVT::SetPresetLevel(int index, int position)
{
    // The position is stored unlimited; KvtLevelGain, KvtLevelDb and the text functions limit it
    // when it is used.
    int32_t* slot = StoredPosition(index);
    if (slot == nullptr)
        return;
    *slot = position;
    SETUPS_CHANGEDED = true;
}

int TKVT::GetPresetLevel(int index)
{
    const int32_t* slot = StoredPosition(index);
    return slot != nullptr ? *slot : LEVEL_STEP_NO_VALUE;
}

void TKVT::GetPresetLevelString(int index, char* text)
{
    const int32_t* slot = StoredPosition(index);
    if (slot == nullptr) {
        CopyText(text, "");
        return;
    }
    const int v = *slot;
    if (v <= LEVEL_STEP_MUTE) {
        CopyText(text, kMuteText);
        return;
    }
    KvtFormatLevel(KvtLevelDb(v), text, KVT_LEVEL_TEXT_SIZE);
}

void TKVT::SetKVTStartUpVolume(int position)
{
    // The same field as preset index STARTUP_LEVEL_INDEX, so both ways of setting it overwrite
    // each other.
    volume.startup_level = position;
    SETUPS_CHANGEDED = true;
}

int TKVT::GetKVTStartUpVolume() { return volume.startup_level; }
