// Look-ups of the engine's nodes shared by the acoustic editors and the DSP, level-calibration and
// calibration-import sources: demo mode, whether a RID is online, a record's model text, and the
// record and edit record of the current node (CURRENT_ID); and the keystroke, text and value
// helpers of the editor windows. Each source takes them with `using namespace editor_nodes;`.
#pragma once

#include "Acoustic.h"
#include "Discovery.h"
#include "Records.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

namespace editor_nodes {

inline bool Demo() { return DEMO_MODE.load(); }

// The acoustic window is being filled: edits are stored, not sent.
inline bool Loading() { return ACOUSTIC_SETUP_LOAD != 0; }

inline bool Online(int rid) { return IsNodeRid(rid) && Node_Array[rid] != 0; }

// A text slot of a record holds `text` (the slot need not hold a terminating zero).
template <std::size_t N>
bool TextIs(const char (&slot)[N], const char* text)
{
    return strnlen(slot, N) == std::strlen(text) && std::strncmp(slot, text, N) == 0;
}
inline bool ModelIs(const char (&model)[MODEL_SIZE], const char* name) { return TextIs(model, name); }

// ---- The current node ---------------------------------------------------------------------------

inline two* CurrentTwo() { return TwoWayOfRid(CURRENT_ID); }
inline three* CurrentThree() { return ThreeWayOfRid(CURRENT_ID); }
inline two* CurrentMonitor() { return MonitorOfRid(CURRENT_ID); }
inline sub* CurrentSub() { return SubwooferOfRid(CURRENT_ID); }
// The edit record of the current two-way (`acu`) or three-way (`acu_3`), or nullptr.
inline acoustic* CurrentMonitorEdit()
{
    if (CurrentTwo() != nullptr)
        return &acu;
    if (CurrentThree() != nullptr)
        return &acu_3;
    return nullptr;
}

// The caller's flags and the editor's changed state set, unless the window is being filled.
inline void MarkChanged(bool& a, bool& b)
{
    if (Loading())
        return;
    a = b = true;
    ACOUSTIC_SETUP_CHANGED = 1;
}

// ---- Keystrokes of the editor fields ------------------------------------------------------------

inline bool IsReturn(char key)
{
    return key == '\r' || key == '\n' || key == 3; // Return, line feed, Enter
}

// The keys every field handler treats alike: ',' and '.' (the key becomes '.', KEY_EDIT_NONE),
// Escape (KEY_EDIT_REFUSED) and any key but Return (KEY_EDIT_NONE). True when `result` is final;
// false for Return, whose text the handler then parses.
inline bool CommonKey(char& key, int& result)
{
    if (key == ',' || key == '.') {
        key = '.';
        result = KEY_EDIT_NONE;
        return true;
    }
    if (key == KEY_ESCAPE) {
        result = KEY_EDIT_REFUSED;
        return true;
    }
    if (!IsReturn(key)) {
        result = KEY_EDIT_NONE;
        return true;
    }
    return false;
}

// ---- Texts and values of the editor windows ----------------------------------------------------

// `text` into `out` (at most size - 1 bytes and the terminating zero); nothing for a null `out`.
inline void PutText(char* out, const char* text, std::size_t size = KVT_ACOUSTIC_TEXT_SIZE)
{
    if (out == nullptr || size == 0)
        return;
    const std::size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// `v` with `precision` decimals and `suffix`, as a window text.
inline void PutFixed(char* out, double v, int precision, const char* suffix = "")
{
    if (out == nullptr)
        return;
    char buf[KVT_ACOUSTIC_TEXT_SIZE];
    KvtFormatFixed(v, precision, buf, sizeof buf);
    const std::size_t n = std::strlen(buf);
    std::snprintf(buf + n, sizeof buf - n, "%s", suffix);
    PutText(out, buf);
}

// trunc(v) as an int, 0 for a value that is not finite, clamped to the int range.
inline int TruncInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// A distance a record and the alignment can use: finite, clamped to 0 .. MAX_DISTANCE.
inline bool UsableDistance(float& d)
{
    if (!std::isfinite(d))
        return false;
    d = std::clamp(d, 0.0f, MAX_DISTANCE);
    return true;
}

} // namespace editor_nodes
