/*
 * Defines the process-wide setup records and node tables, and resolves node IDs to records. A
 * lookup by RID takes a word from `UID`, checks it against one type's bit and the current array
 * size, and gives a pointer into the live vector. The struct getters bypass the node tables: they
 * take a plain 0-based array index and copy the bytes out.
 */
#include "Records.h"

#include "TKVT.h"

#include <cstring>

vol volume{};
std::vector<two> two_way;
std::vector<three> three_way;
std::vector<sub> subi;
acoustic acu{};
acoustic acu_3{};
sub_acoustic s_acu{};

int32_t Node_Array[NODE_TABLE_SIZE] = {};
int32_t UID[NODE_TABLE_SIZE] = {};

namespace {

// The 0-based index a word names in a type's array, or -1.
int IndexOf(int32_t ref, int32_t type_bit, std::size_t size)
{
    // Rejects a word with any foreign bit, so REF_NOT_SUPPORTED or two type bits together fail
    // here; a word of 0 fails the second test.
    if ((ref & ~(type_bit | REF_INDEX_MASK)) != 0 || (ref & type_bit) == 0)
        return -1;
    // Stored indexes are 1-based: 0x20003 with REF_TWO_WAY gives index 2, valid only with at least
    // three records. Low bits of 0 give -1 and are refused below.
    const int index = (ref & REF_INDEX_MASK) - 1;
    if (index < 0 || std::size_t(index) >= size)
        return -1;
    return index;
}

// A RID outside the tables becomes the word 0, which no type accepts, so the RID lookups need no
// range check of their own.
int32_t RefOfRid(int rid) { return IsNodeTableIndex(rid) ? UID[rid] : 0; }

template <std::size_t N>
void TerminateSlot(char (&slot)[N])
{
    slot[N - 1] = 0;
}
template <std::size_t M, std::size_t N>
void TerminateSlots(char (&slots)[M][N])
{
    for (auto& s : slots)
        s[N - 1] = 0;
}

} // namespace

two* TwoWayOf(int32_t ref)
{
    const int i = IndexOf(ref, REF_TWO_WAY, two_way.size());
    // The pointer aims into the vector, so it must not be kept across a change that resizes or
    // reallocates `two_way`.
    return i < 0 ? nullptr : &two_way[std::size_t(i)];
}

three* ThreeWayOf(int32_t ref)
{
    const int i = IndexOf(ref, REF_THREE_WAY, three_way.size());
    return i < 0 ? nullptr : &three_way[std::size_t(i)];
}

sub* SubwooferOf(int32_t ref)
{
    const int i = IndexOf(ref, REF_SUBWOOFER, subi.size());
    return i < 0 ? nullptr : &subi[std::size_t(i)];
}

two* MonitorOf(int32_t ref)
{
    if (two* t = TwoWayOf(ref))
        return t;
    // A `three` converts to its base `two`, and a null result stays null through the conversion.
    return ThreeWayOf(ref);
}

two* TwoWayOfRid(int rid) { return TwoWayOf(RefOfRid(rid)); }
three* ThreeWayOfRid(int rid) { return ThreeWayOf(RefOfRid(rid)); }
sub* SubwooferOfRid(int rid) { return SubwooferOf(RefOfRid(rid)); }
two* MonitorOfRid(int rid) { return MonitorOf(RefOfRid(rid)); }

void TerminateTexts(vol& r)
{
    TerminateSlot(r.file_marker);
    TerminateSlots(r.group_names);
    TerminateSlots(r.channel_names_a);
    TerminateSlots(r.channel_names_b);
    TerminateSlot(r.password);
}

void TerminateTexts(two& r)
{
    TerminateSlot(r.model);
    TerminateSlot(r.name);
    TerminateSlots(r.versions);
}

void TerminateTexts(sub& r)
{
    TerminateSlot(r.model);
    TerminateSlot(r.name);
    TerminateSlots(r.versions);
}

void TerminateTexts(acoustic& r)
{
    TerminateSlot(r.model);
    TerminateSlots(r.versions);
}

void TerminateTexts(sub_acoustic& r)
{
    TerminateSlot(r.model);
    TerminateSlot(r.name);
    TerminateSlots(r.versions);
}

// Must run after records are added to or removed from an array, since nothing here updates the
// counts by itself.
void SyncRecordCounts()
{
    volume.two_way_count = int32_t(two_way.size());
    volume.three_way_count = int32_t(three_way.size());
    volume.subwoofer_count = int32_t(subi.size());
}

// ---- Record access entry points ----------------------------------------------------------------
// An index outside the records (or no buffer) copies nothing but a cleared record, so a caller
// never reads past the arrays and never takes stale bytes for a record.

void TKVT::GetVolumeStruct(vol* out)
{
    if (out)
        std::memcpy(static_cast<void*>(out), &volume, sizeof(vol));
}

namespace {

// Copies record `i` of `records` to `out`, or clears `out` when there is no such record.
template <class R>
void CopyRecordOrClear(R* out, const std::vector<R>& records, int i)
{
    if (!out)
        return;
    if (i >= 0 && std::size_t(i) < records.size())
        std::memcpy(static_cast<void*>(out), &records[std::size_t(i)], sizeof(R));
    else
        std::memset(static_cast<void*>(out), 0, sizeof(R));
}

} // namespace

void TKVT::GetTwoWayStruct(two* out, int i) { CopyRecordOrClear(out, two_way, i); }
void TKVT::GetThreeWayStruct(three* out, int i) { CopyRecordOrClear(out, three_way, i); }
void TKVT::GetSubStruct(sub* out, int i) { CopyRecordOrClear(out, subi, i); }
