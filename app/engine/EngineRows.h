// The rows of the engine's entry-point table (include/kvt/KVTEntryPoints.def) the application
// binds, one KVT_APP_SLOT(ret, name, params, args, fail) per row, in the table's order.
//
//   #define KVT_APP_SLOT(ret, name, params, args, fail) ...
//   #include "EngineRows.h"
//   #undef KVT_APP_SLOT
//
// A row is bound by its name (the third column), the C name the engine exports, never by the
// engine method it calls. Five rows the application never calls are left out:
// GetTwoWayStruct, GetSubStruct, ReadLocation1, WriteLocation1 and addToNonSupportedModelsList.
// No include guard: every include expands the rows again.

#include "KVTTypes.h"

#ifndef KVT_VOID
#define KVT_VOID (void)0
#endif

#ifndef KVT_APP_ROLE
// KVT_APP_ROLE(name): SKIP for a row left out, SLOT for every other.
#define KVT_APP_SECOND_(a, b, ...) b
#define KVT_APP_PROBE_(...) KVT_APP_SECOND_(__VA_ARGS__)
#define KVT_APP_CAT_(a, b) a##b
#define KVT_APP_CAT(a, b) KVT_APP_CAT_(a, b)
#define KVT_APP_ROLE(name) KVT_APP_PROBE_(KVT_APP_ROLE_##name, SLOT, )
#define KVT_APP_ROLE_GetTwoWayStruct ~, SKIP
#define KVT_APP_ROLE_GetSubStruct ~, SKIP
#define KVT_APP_ROLE_ReadLocation1 ~, SKIP
#define KVT_APP_ROLE_WriteLocation1 ~, SKIP
#define KVT_APP_ROLE_addToNonSupportedModelsList ~, SKIP
#define KVT_APP_ROW_SKIP(ret, name, params, args, fail)
#define KVT_APP_ROW_SLOT(ret, name, params, args, fail) KVT_APP_SLOT(ret, name, params, args, fail)
#endif

#define KVT_PLANNED(area, name)
#define KVT_ENTRY(area, ret, name, method, params, args, fail)                                                         \
    KVT_APP_CAT(KVT_APP_ROW_, KVT_APP_ROLE(name))(ret, name, params, args, fail)
#include "KVTEntryPoints.def"
#undef KVT_ENTRY
#undef KVT_PLANNED
