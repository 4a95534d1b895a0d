#include "CEngineAPI.h"

#include "EngineCallLog.h"

#include <atomic>
#include <cstring>

namespace {

EngineTable gTable;

} // namespace

const EngineTable& BoundEngineTable() { return gTable; }

void BindEngineTable(const EngineTable& table) { gTable = table; }

// Forwarding: the arguments unchanged and in order, the result unchanged (widened for the three
// 8-bit interface results); an empty slot gives the row's fail value.
#define KVT_APP_BODY_PLAIN(ret, name, params, args, fail)                                                              \
    ret CEngineAPI::name params                                                                                        \
    {                                                                                                                  \
        if (EngineCallLogOn())                                                                                         \
            KVT_APP_LOG_(name, args);                                                                                  \
        if (gTable.name == nullptr)                                                                                    \
            return fail;                                                                                               \
        return gTable.name args;                                                                                       \
    }
#define KVT_APP_BODY_WIDEN(ret, name, params, args, fail)                                                              \
    int CEngineAPI::name params                                                                                        \
    {                                                                                                                  \
        if (EngineCallLogOn())                                                                                         \
            KVT_APP_LOG_(name, args);                                                                                  \
        if (gTable.name == nullptr)                                                                                    \
            return static_cast<int>(static_cast<signed char>(fail));                                                   \
        return static_cast<int>(static_cast<signed char>(gTable.name args));                                           \
    }
// engine_log::Log("Name", a, b) from the row's name and its parenthesised argument list.
#define KVT_APP_LOG_(name, args) engine_log::Log KVT_APP_LOG_ARGS_(#name KVT_APP_UNPAREN_ args)
#define KVT_APP_UNPAREN_(...) __VA_OPT__(, ) __VA_ARGS__
#define KVT_APP_LOG_ARGS_(...) (__VA_ARGS__)

#define KVT_APP_SLOT(ret, name, params, args, fail)                                                                    \
    KVT_APP_CAT(KVT_APP_BODY_, KVT_APP_WIDENS(name))(ret, name, params, args, fail)
#include "EngineRows.h"
#undef KVT_APP_SLOT

namespace {

// -1: no such slot, 0: empty, 1: bound.
int SlotState(const char* name)
{
    if (name == nullptr)
        return -1;
#define KVT_APP_SLOT(ret, slot, params, args, fail)                                                                    \
    if (std::strcmp(name, #slot) == 0)                                                                                 \
        return gTable.slot != nullptr ? 1 : 0;
#include "EngineRows.h"
#undef KVT_APP_SLOT
    return -1;
}

} // namespace

bool CEngineAPI::IsBound(const char* name) { return SlotState(name) == 1; }

std::vector<std::string> CEngineAPI::Missing(std::initializer_list<const char*> names)
{
    std::vector<std::string> out;
    for (const char* n : names)
        if (SlotState(n) != 1)
            out.emplace_back(n != nullptr ? n : "");
    return out;
}

std::vector<std::string> CEngineAPI::SlotNames()
{
    std::vector<std::string> out;
#define KVT_APP_SLOT(ret, name, params, args, fail) out.emplace_back(#name);
#include "EngineRows.h"
#undef KVT_APP_SLOT
    return out;
}
