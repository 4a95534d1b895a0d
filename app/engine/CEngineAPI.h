// The application's only way into the engine: one static method per bound entry point, named and
// typed like the entry point's row of include/kvt/KVTEntryPoints.def, that hands its arguments
// to the bound function unchanged and returns its result.
//
// PCIF_Online, Check_Interface (the interface type, 0 for none) and TryToOpenKnop return an int
// made by sign-extending the engine's 8-bit result, so a type byte 0xC8 reads -56.
// A slot that binding left empty is never called: its method returns the row's fail value.
//
// The methods take no lock (each entry point holds the engine's exchange lock itself); callers
// that must keep a bus conversation whole hold EngineLock (EngineMutex.h).
#pragma once

#include "KVTTypes.h"

#include <initializer_list>
#include <string>
#include <vector>

// One function-pointer slot per bound row, empty until LoadEngine (or a test) fills it.
struct EngineTable {
#define KVT_APP_SLOT(ret, name, params, args, fail) ret(*name) params = nullptr;
#include "EngineRows.h"
#undef KVT_APP_SLOT
};

// The table the facade calls through. Written only while binding, before any thread that calls
// the engine exists; read without a lock afterwards.
const EngineTable& BoundEngineTable();
// Replaces the whole table (LoadEngine, the stand-in engine and tests).
void BindEngineTable(const EngineTable& table);

// The rows whose 8-bit result the facade widens to int.
#define KVT_APP_WIDEN_PCIF_Online ~, WIDEN
#define KVT_APP_WIDEN_Check_Interface ~, WIDEN
#define KVT_APP_WIDEN_TryToOpenKnop ~, WIDEN
#define KVT_APP_WIDENS(name) KVT_APP_PROBE_(KVT_APP_WIDEN_##name, PLAIN, )

class CEngineAPI {
public:
    CEngineAPI() = delete;

#define KVT_APP_DECL_PLAIN(ret, name, params) static ret name params;
#define KVT_APP_DECL_WIDEN(ret, name, params) static int name params;
#define KVT_APP_SLOT(ret, name, params, args, fail) KVT_APP_CAT(KVT_APP_DECL_, KVT_APP_WIDENS(name))(ret, name, params)
#include "EngineRows.h"
#undef KVT_APP_SLOT
#undef KVT_APP_DECL_PLAIN
#undef KVT_APP_DECL_WIDEN

    // Whether the slot of that entry point is filled (false for a name the table lacks).
    static bool IsBound(const char* name);
    // The names of the list whose slots are empty (or unknown), in the list's order.
    static std::vector<std::string> Missing(std::initializer_list<const char*> names);
    // Every bound row's name, in the table's order.
    static std::vector<std::string> SlotNames();
};
