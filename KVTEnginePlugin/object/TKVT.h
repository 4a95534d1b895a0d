// The engine object. TKVT holds no data of its own: every method acts on the engine-wide state
// owned by the area that defines it. Its methods are declared from the two tables, so the border
// (KVTEntryPoints.def) and the class can never drift apart.
#pragma once

#include "KVTTypes.h"

class TKVT {
public:
#define KVT_PLANNED(area, name)
#define KVT_ENTRY(area, ret, name, method, params, args, fail) ret method params;
#include "KVTEntryPoints.def"
#undef KVT_PLANNED
#undef KVT_ENTRY

#define KVT_INTERNAL(area, ret, name, params) ret name params;
#include "KVTInternalMethods.def"
#undef KVT_INTERNAL
};

// The one engine of the process.
extern TKVT* KVT;
