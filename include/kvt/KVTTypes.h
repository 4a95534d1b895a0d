// Types that cross the engine's border besides the plain numbers and texts.
#pragma once

#include <cstdint>

struct vol; // the system record (caller-owned copies only)
struct two; // a two-way or three-way loudspeaker record
struct sub; // a subwoofer record
