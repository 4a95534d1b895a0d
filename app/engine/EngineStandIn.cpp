#include "EngineStandIn.h"

#include "CEngineAPI.h"
#include "EngineCallLog.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

std::mutex gMutex;
std::map<std::string, double>& Results()
{
    static std::map<std::string, double> results;
    return results;
}

std::optional<double> ResultFor(const char* name)
{
    std::lock_guard<std::mutex> lock(gMutex);
    const auto it = Results().find(name);
    if (it == Results().end())
        return std::nullopt;
    return it->second;
}

template <class R>
R Convert(double v)
{
    if constexpr (std::is_same_v<R, bool>)
        return v != 0.0;
    else if constexpr (std::is_floating_point_v<R>)
        return static_cast<R>(v);
    else
        return static_cast<R>(static_cast<long long>(v)); // a char row takes the low byte
}

template <class R, class Fail>
R Result(const char* name, Fail fail)
{
    if constexpr (std::is_void_v<R>) {
        (void)name;
        return fail();
    } else {
        if (const auto v = ResultFor(name))
            return Convert<R>(*v);
        return fail();
    }
}

// One stand-in function per row: the result the test set, else the row's fail value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define KVT_APP_SLOT(ret, name, params, args, fail)                                                                    \
    ret StandIn_##name params                                                                                          \
    {                                                                                                                  \
        return Result<ret>(#name, [] { return fail; });                                                                \
    }
#include "EngineRows.h"
#undef KVT_APP_SLOT
#pragma GCC diagnostic pop

} // namespace

void InstallEngineStandIn()
{
    EngineTable table;
#define KVT_APP_SLOT(ret, name, params, args, fail) table.name = &StandIn_##name;
#include "EngineRows.h"
#undef KVT_APP_SLOT
    BindEngineTable(table);
    SetEngineCallLog(true);
}

void SetStandInResult(const char* name, double value)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    Results()[name] = value;
}

void SetStandInResult(const char* name, int value) { SetStandInResult(name, static_cast<double>(value)); }

void RemoveStandInEntry(const char* name)
{
    if (name == nullptr)
        return;
    EngineTable table = BoundEngineTable();
#define KVT_APP_SLOT(ret, slot, params, args, fail)                                                                    \
    if (std::string_view(name) == #slot)                                                                               \
        table.slot = nullptr;
#include "EngineRows.h"
#undef KVT_APP_SLOT
    BindEngineTable(table);
}

void ClearStandInResults()
{
    std::lock_guard<std::mutex> lock(gMutex);
    Results().clear();
}
