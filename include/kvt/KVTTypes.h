// Types that cross the engine's border besides the plain numbers and texts.
#pragma once

#include <cstddef>
#include <cstdint>

struct vol; // the system record (caller-owned copies only)
struct two; // a two-way or three-way loudspeaker record
struct sub; // a subwoofer record

// Room a caller gives every text of the connection and input tables, with the terminating zero:
// the longest is a subwoofer's list of the names of the eight channels of its four inputs, each of
// up to 30 bytes, with ", " between them. The engine never writes more.
constexpr std::size_t KVT_TABLE_TEXT_SIZE = 255;
