// Look-ups of the engine's nodes shared by the acoustic editors and the DSP, level-calibration and
// calibration-import sources: demo mode, whether a RID is online, a record's model text, and the
// record and edit record of the current node (CURRENT_ID). Each source takes them with
// `using namespace editor_nodes;`.
#pragma once

#include "Acoustic.h"
#include "Discovery.h"
#include "Records.h"

#include <cstddef>
#include <cstring>

namespace editor_nodes {

inline bool Demo()
{
    return DEMO_MODE.load();
}

// The acoustic window is being filled: edits are stored, not sent.
inline bool Loading()
{
    return ACOUSTIC_SETUP_LOAD != 0;
}

inline bool Online(int rid)
{
    return IsNodeRid(rid) && Node_Array[rid] != 0;
}

// A text slot of a record holds `text` (the slot need not hold a terminating zero).
template <std::size_t N> bool TextIs(const char (&slot)[N], const char* text)
{
    return strnlen(slot, N) == std::strlen(text) && std::strncmp(slot, text, N) == 0;
}
inline bool ModelIs(const char (&model)[MODEL_SIZE], const char* name)
{
    return TextIs(model, name);
}

// ---- The current node ---------------------------------------------------------------------------

inline two* CurrentTwo()
{
    return TwoWayOfRid(CURRENT_ID);
}
inline three* CurrentThree()
{
    return ThreeWayOfRid(CURRENT_ID);
}
inline two* CurrentMonitor()
{
    return MonitorOfRid(CURRENT_ID);
}
inline sub* CurrentSub()
{
    return SubwooferOfRid(CURRENT_ID);
}
// The edit record of the current two-way (`acu`) or three-way (`acu_3`), or nullptr.
inline acoustic* CurrentMonitorEdit()
{
    if (CurrentTwo() != nullptr)
        return &acu;
    if (CurrentThree() != nullptr)
        return &acu_3;
    return nullptr;
}

} // namespace editor_nodes
