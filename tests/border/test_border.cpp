// The engine's border: the table names every entry point once, the built plug-in exports exactly
// the built rows and nothing else of the engine, and a throwing method never lets its exception out.
#include "ElfSymbols.h"
#include "KVTExport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string area;
    std::string name;
    bool built;
};

#define KVT_STR2(x) #x
#define KVT_STR(x) KVT_STR2(x)
const std::vector<Row> kTable = {
#define KVT_PLANNED(area, name) {#area, #name, false},
#define KVT_ENTRY(area, ret, name, method, params, args, fail) {#area, #name, true},
#include "KVTEntryPoints.def"
#undef KVT_PLANNED
#undef KVT_ENTRY
};

const std::vector<std::string> kInternal = {
#define KVT_INTERNAL(area, ret, name, params) #name,
#include "KVTInternalMethods.def"
#undef KVT_INTERNAL
};

std::string PluginPath()
{
    const char* p = std::getenv("KVT_ENGINE_PLUGIN");
    return p ? p : "";
}

} // namespace

TEST(EntryPointTable, NamesEveryEntryPointOnceInItsArea)
{
    // The engine's border as the application binds it: 392 names in 18 areas.
    const std::map<std::string, int> expected = {
        {"Link", 11},
        {"Level", 13},
        {"Solo", 15},
        {"Records", 3},
        {"Files", 30},
        {"Discovery", 20},
        {"NodeRecords", 9},
        {"CalibrationImport", 8},
        {"SystemSettings", 14},
        {"Cables", 54},
        {"Groups", 35},
        {"Wizard", 45},
        {"LevelCalibration", 14},
        {"Inputs", 25},
        {"Dsp", 19},
        {"Acoustic", 44},
        {"Subwoofer", 30},
        {"Curves", 3},
    };
    std::map<std::string, int> counts;
    std::set<std::string> names;
    for (const Row& r : kTable) {
        ++counts[r.area];
        EXPECT_TRUE(names.insert(r.name).second) << r.name << " is listed twice";
    }
    EXPECT_EQ(kTable.size(), 392u);
    EXPECT_EQ(counts, expected);
    for (const std::string& n : kInternal)
        EXPECT_EQ(names.count(n), 0u) << n << " is both internal and an entry point";
    for (const char* n : {"ReadLocation1", "WriteLocation1", "GetTwoWayStruct", "Start_KVT", "Set_Volume_New"})
        EXPECT_EQ(names.count(n), 1u) << n;
}

TEST(EnginePlugin, ExportsExactlyTheBuiltEntryPoints)
{
    const std::string path = PluginPath();
    ASSERT_FALSE(path.empty()) << "KVT_ENGINE_PLUGIN is not set";
    // The engine as the application finds it: the plug-in of its bundle in the plug-ins folder.
    ASSERT_TRUE(path.ends_with("/lib/kvt/PlugIns/KVTEnginePlugin.bundle/KVTEnginePlugin.so")) << path;

    std::set<std::string> exported;
    std::string error;
    ASSERT_TRUE(ReadDefinedDynamicSymbols(path, exported, error)) << error;

    std::set<std::string> built;
    for (const Row& r : kTable)
        if (r.built)
            built.insert(r.name);
    // Only the entry points: none of the engine's classes, helpers or internal methods.
    EXPECT_EQ(exported, built);

    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    for (const Row& r : kTable) {
        void* sym = dlsym(h, r.name.c_str());
        if (r.built)
            EXPECT_NE(sym, nullptr) << r.name << " is built but not found";
        else
            EXPECT_EQ(sym, nullptr) << r.name << " is exported before it is built";
    }
    for (const std::string& n : kInternal)
        EXPECT_EQ(dlsym(h, n.c_str()), nullptr) << n << " is internal";
    for (const char* other : {"KVT", "TKVT", "NoSuchEntryPoint", "_ZN4TKVT9Start_KVTEv"})
        EXPECT_EQ(dlsym(h, other), nullptr) << other;
    // Left loaded, as the application leaves it: the engine keeps some objects for the life of the
    // process, and unloading it would leave them unreachable.
}

// An engine object whose methods fail by throwing, behind entry points made the same way as the
// real ones.
namespace {
struct ThrowingEngine {
    int Count(int) { throw std::runtime_error("count"); }
    bool Check(const char*) { throw std::bad_alloc(); }
    void Act(int&) { throw 42; }
    double Value() { return 2.5; }
};
ThrowingEngine g_throwing;
ThrowingEngine* g_throwingEngine = &g_throwing;
} // namespace

KVT_DEFINE_EXPORT(g_throwingEngine, int, TestBorder_Count, Count, (int a), (a), -1)
KVT_DEFINE_EXPORT(g_throwingEngine, bool, TestBorder_Check, Check, (const char* s), (s), false)
KVT_DEFINE_EXPORT(g_throwingEngine, void, TestBorder_Act, Act, (int& r), (r), KVT_VOID)
KVT_DEFINE_EXPORT(g_throwingEngine, double, TestBorder_Value, Value, (), (), -1.0)

TEST(EntryPointExport, AnExceptionBecomesTheFailureResult)
{
    EXPECT_EQ(TestBorder_Count(3), -1);
    EXPECT_FALSE(TestBorder_Check("x"));
    int r = 7;
    EXPECT_NO_THROW(TestBorder_Act(r));
    EXPECT_EQ(r, 7);
    EXPECT_DOUBLE_EQ(TestBorder_Value(), 2.5); // a method that returns passes its result through
}
