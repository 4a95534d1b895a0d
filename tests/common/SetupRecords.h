// Loudspeaker records made by hand for the small setups of the tests (tests/cables/CableModel,
// tests/groups/SmallSetup), and look-ups of records by serial number.
#pragma once

#include "Records.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace test_common {

// A text slot holding `text`, cut to the slot and zero-filled behind it.
inline void SetText(char* slot, std::size_t size, const char* text)
{
    std::memset(slot, 0, size);
    std::strncpy(slot, text, size - 1);
}

// A cleared record with the serial, name and model given.
template <class R>
R NamedRecord(uint32_t serial, const char* name, const char* model)
{
    R r = ClearedRecord<R>();
    r.serial = serial;
    SetText(r.name, sizeof r.name, name);
    SetText(r.model, sizeof r.model, model);
    return r;
}

// The two-way or three-way record with that serial, or nullptr.
inline two* MonitorWithSerial(uint32_t serial)
{
    for (two& r : two_way)
        if (r.serial == serial)
            return &r;
    for (three& r : three_way)
        if (r.serial == serial)
            return &r;
    return nullptr;
}

// The subwoofer record with that serial, or nullptr.
inline sub* SubwooferWithSerial(uint32_t serial)
{
    for (sub& r : subi)
        if (r.serial == serial)
            return &r;
    return nullptr;
}

} // namespace test_common
