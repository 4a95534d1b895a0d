// The borders other binaries build against (include/kvt/) with nothing but kvt_border: every
// header compiles on its own include folder, and the entry-point table expands into the table of
// function pointers an application binds by name, from the border's own types alone.
#include "KVTHidLink.h"
#include "KVTTypes.h"
#include "PasswordCheck.h"
#include "SafeFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// One pointer per built entry point, typed as the application types it.
struct EngineApi {
#define KVT_PLANNED(area, name)
#define KVT_ENTRY(area, ret, name, method, params, args, fail) ret(*name) params = nullptr;
#include "KVTEntryPoints.def"
#undef KVT_ENTRY
#undef KVT_PLANNED
};

} // namespace

TEST(BorderHeaders, TheEntryPointTableNamesEachBuiltEntryPointOnce)
{
    std::set<std::string> names;
    int rows = 0;
#define KVT_PLANNED(area, name)
#define KVT_ENTRY(area, ret, name, method, params, args, fail)                                                         \
    ++rows;                                                                                                            \
    names.insert(#name);
#include "KVTEntryPoints.def"
#undef KVT_ENTRY
#undef KVT_PLANNED
    EXPECT_EQ(rows, 392);
    EXPECT_EQ(names.size(), 392u);
    EXPECT_EQ(sizeof(EngineApi), 392 * sizeof(void (*)()));
}
