// The exported entry points, one per built row of KVTEntryPoints.def.
#include "KVTExport.h"
#include "TKVT.h"

#define KVT_PLANNED(area, name)
#define KVT_ENTRY(area, ret, name, method, params, args, fail)                                                         \
    KVT_DEFINE_EXPORT(KVT, ret, name, method, params, args, fail)
#include "KVTEntryPoints.def"
#undef KVT_PLANNED
#undef KVT_ENTRY
