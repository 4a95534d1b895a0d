// The engine facade: binding the engine bundle by name, forwarding every argument and result,
// the widened interface results, the fail value of an empty slot, the stand-in engine and its
// call log. No Qt here: the facade and the binding are the Qt-free kvt_app_threads.
#include "CEngineAPI.h"
#include "EngineCallLog.h"
#include "EngineStandIn.h"
#include "LoadEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string BuildDir()
{
    // Without the variable the engine is looked for below the current directory.
    const char* b = std::getenv("KVT_BUILD_DIR");
    return b != nullptr ? b : ".";
}

std::string EnginePath() { return BuildDir() + "/lib/kvt/PlugIns/KVTEnginePlugin.bundle/KVTEnginePlugin.so"; }

// The real engine, bound once for this process; each test starts from its table.
class FacadeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Loaded once for the suite, because a further LoadEngine only answers AlreadyTried. The
        // first result is kept so that each SetUp can check it.
        first_ = LoadEngine(EnginePath());
        real_ = BoundEngineTable();
    }
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs on an engine that did not
        // load.
        ASSERT_EQ(first_, EngineLoad::Loaded) << LoadEngineError();
        // Table, log and preset results are shared by the whole process; each test starts with the
        // real table, an empty log and no results set.
        BindEngineTable(real_);
        SetEngineCallLog(false);
        TakeEngineCalls();
        ClearStandInResults();
    }
    void TearDown() override
    {
        SetEngineCallLog(false);
        BindEngineTable(real_);
    }

    // Starts as something other than Loaded, so SetUp fails unless the suite's load has succeeded.
    static inline EngineLoad first_ = EngineLoad::AlreadyTried;
    static inline EngineTable real_;
};

TEST_F(FacadeTest, RealEngineBindsEverySlotByItsName)
{
    std::vector<std::string> unbound;
    for (const auto& name : CEngineAPI::SlotNames())
        if (!CEngineAPI::IsBound(name.c_str()))
            unbound.push_back(name);
    // The message is built only on failure, when the list has a first element; front() on an empty
    // list would be undefined.
    EXPECT_TRUE(unbound.empty()) << unbound.size() << " unbound, first " << unbound.front();
    EXPECT_EQ(CEngineAPI::SlotNames().size(), 387u);
    // Five rows have no slot at all; a name the table lacks is never bound.
    for (const char* absent : {"GetTwoWayStruct", "GetSubStruct", "ReadLocation1", "WriteLocation1",
                               "addToNonSupportedModelsList", "ReadLocation", "NoSuchEntry"}) {
        EXPECT_FALSE(CEngineAPI::IsBound(absent)) << absent;
        // Only the absent name comes back; Start_KVT is bound and is left out.
        EXPECT_EQ(CEngineAPI::Missing({"Start_KVT", absent}), std::vector<std::string>{absent});
    }
}

TEST_F(FacadeTest, SliderTextOfTheRealEngine)
{
    char text[32];
    char spl[32];
    // Filled with a character other than NUL, so the comparisons pass only if the engine ends its
    // strings itself.
    std::memset(text, 'x', sizeof text);
    std::memset(spl, 'x', sizeof spl);
    CEngineAPI::Update_Slider_Text(-60, text, spl);
    EXPECT_STREQ(text, "-30.0");
    EXPECT_STREQ(spl, "-5.0");
}

TEST_F(FacadeTest, SecondLoadLooksNothingUp)
{
    InstallEngineStandIn();
    EXPECT_EQ(LoadEngine(EnginePath()), EngineLoad::AlreadyTried);
    EXPECT_EQ(LoadEngine(), EngineLoad::AlreadyTried);
    // The stand-in's slots are still in place: nothing was bound again.
    SetStandInResult("GetKVTStartUpVolume", 17);
    EXPECT_EQ(CEngineAPI::GetKVTStartUpVolume(), 17);
    EXPECT_EQ(FirstEngineLoad(), EngineLoad::Loaded);
}

TEST_F(FacadeTest, InterfaceResultsAreSignExtendedBytes)
{
    InstallEngineStandIn();
    // The low byte is read as signed: 0xC8 is 200, and 200 - 256 gives -56. From 0x80 on, the
    // results turn negative.
    const struct {
        int set;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {127, 127}, {0x80, -128}, {0xC8, -56}, {0xFF, -1}};
    for (const auto& c : cases) {
        SetStandInResult("PCIF_Online", c.set);
        SetStandInResult("Check_Interface", c.set);
        EXPECT_EQ(CEngineAPI::PCIF_Online(), c.expected) << c.set;
        EXPECT_EQ(CEngineAPI::Check_Interface(), c.expected) << c.set;
    }
    SetStandInResult("TryToOpenKnop", 1);
    EXPECT_EQ(CEngineAPI::TryToOpenKnop(), 1);
    // Other 8-bit results stay char, unchanged.
    SetStandInResult("VideoDelay", 0xC8);
    int ms = 0;
    // Both sides are plain char, so this holds whether or not char is signed on the platform.
    EXPECT_EQ(CEngineAPI::VideoDelay(false, ms), static_cast<char>(0xC8));
}

TEST_F(FacadeTest, EmptySlotGivesItsRowsFailValueAndCallsNothing)
{
    InstallEngineStandIn();
    const char* names[] = {
        "GetKVTStartUpVolume", "MaxCablesAdded",           "GetNextID", "GetPrevID",     "CableDefinitionNext",
        "PCIF_Online",         "MonitorSensitivityEdited", "Start_KVT", "GetRapidSystem"};
    for (const char* n : names) {
        SetStandInResult(n, 42);
        RemoveStandInEntry(n);
        EXPECT_FALSE(CEngineAPI::IsBound(n)) << n;
    }
    char key = 'a';
    char text[8] = "1";
    // The fail value belongs to the row and is not simply zero: -200 here, true, 125 and 255
    // further down. Callers see these numbers when the engine lacks an entry.
    EXPECT_EQ(CEngineAPI::GetKVTStartUpVolume(), -200);
    EXPECT_TRUE(CEngineAPI::MaxCablesAdded());
    EXPECT_EQ(CEngineAPI::GetNextID(), 125);
    EXPECT_EQ(CEngineAPI::GetPrevID(), 1);
    EXPECT_EQ(CEngineAPI::CableDefinitionNext(), 1);
    EXPECT_EQ(CEngineAPI::PCIF_Online(), 0);
    EXPECT_EQ(CEngineAPI::MonitorSensitivityEdited(text, key), 255);
    EXPECT_EQ(CEngineAPI::GetRapidSystem(), -1);
    CEngineAPI::Start_KVT(); // nothing to call, no crash
    EXPECT_EQ(CEngineAPI::Missing({"Start_KVT", "LoadStartValues", "GetNextID"}),
              (std::vector<std::string>{"Start_KVT", "GetNextID"}));
    // The log still shows what the application asked for.
    const auto log = TakeEngineCallLog();
    ASSERT_FALSE(log.empty());
    // The IsBound checks above left no entry; the first facade call did, even with its slot empty.
    EXPECT_EQ(log.front(), "GetKVTStartUpVolume()");
}

TEST_F(FacadeTest, StandInLogsEveryCallWithItsArgumentsInOrder)
{
    InstallEngineStandIn();
    SetStandInResult("GetPresetLevel", -44);
    SetStandInResult("SendSystemLevel", 1);
    char dir[] = "/home/user/.local/share/Vartelo/KVT/VAZo/";
    int twoWays = 2, threeWays = 1, subs = 1;
    CEngineAPI::Start_KVT();
    CEngineAPI::SetSystemDir(dir);
    EXPECT_EQ(CEngineAPI::GetPresetLevel(3), -44);
    EXPECT_TRUE(CEngineAPI::SendSystemLevel(-12.5f));
    CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subs);
    CEngineAPI::GroupMode(7u, true, false, true);
    // Taking the calls also empties the log, which is why the text form is empty further down.
    const auto calls = TakeEngineCalls();
    std::vector<std::string> texts;
    for (const auto& c : calls)
        texts.push_back(c.text());
    // References are logged by value, here the 2, 1, 1 passed in, and strings in quotes.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Start_KVT()", "SetSystemDir(\"/home/user/.local/share/Vartelo/KVT/VAZo/\")",
                                        "GetPresetLevel(3)", "SendSystemLevel(-12.5)", "GetNumberOfNodes(2, 1, 1)",
                                        "GroupMode(7, true, false, true)"}));
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_LE(calls[i - 1].at, calls[i].at);
    EXPECT_TRUE(TakeEngineCallLog().empty());

    // A short output buffer not yet written (no NUL in it) is logged without stopping the run,
    // AddressSanitizer builds included.
    char level[4] = {'a', 'b', 'c', 'd'};
    char spl[4] = {'e', 'f', 'g', 'h'};
    CEngineAPI::Update_Slider_Text(-60, level, spl);
    const auto log = TakeEngineCallLog();
    ASSERT_EQ(log.size(), 1u);
    // rfind from position 0 tests for a prefix. Only the start is compared: the buffer's four
    // bytes must be there, and what follows them is left open.
    EXPECT_EQ(log[0].rfind("Update_Slider_Text(-60, \"abcd", 0), 0u) << log[0];
}

// Slots that write every reference and buffer they get, each with a value of its own, so a
// facade that dropped, swapped or copied an argument shows.
void FillSubSetup(int& a, int& b, int& c, int& d, int& e, int& f, bool& g, bool& h, int& i, bool& j, char* k, char* l,
                  char* m)
{
    // Each number is 100 plus the argument's position, so i, the ninth, gets 109 after f's 106;
    // the two flags between them take no number.
    a = 101, b = 102, c = 103, d = 104, e = 105, f = 106, g = true, h = false, i = 109, j = true;
    std::strcpy(k, "3.40");
    std::strcpy(l, "1.25");
    std::strcpy(m, "Sub 1001");
}

void FillInput(bool& useA, bool& useB, bool& typeA, bool& typeB, char* nameA, char* nameB, int c, int i)
{
    // The flags come out true only if 3 arrived as c and 5 as i; were the two swapped, both would
    // be false.
    useA = c == 3, useB = i == 5, typeA = false, typeB = true;
    std::snprintf(nameA, 16, "L%d", c);
    std::snprintf(nameB, 16, "R%d", i);
}

TEST_F(FacadeTest, StackPassedArgumentsReachTheEntryPointAndComeBack)
{
    // Only the two slots under test are filled in; TearDown binds the real table again.
    EngineTable t;
    t.GetSubSetupControlData = &FillSubSetup;
    t.CheckInput1 = &FillInput;
    BindEngineTable(t);

    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, i = 0;
    // Each flag starts as the opposite of what FillSubSetup writes, so one that was never written
    // is noticed.
    bool g = false, h = true, j = false;
    char k[32] = "", l[32] = "", m[64] = "";
    // Thirteen arguments are more than the registers for integers and pointers hold in the usual
    // 64-bit calling conventions, so the later ones travel on the stack.
    CEngineAPI::GetSubSetupControlData(a, b, c, d, e, f, g, h, i, j, k, l, m);
    EXPECT_EQ((std::vector<int>{a, b, c, d, e, f, i}), (std::vector<int>{101, 102, 103, 104, 105, 106, 109}));
    EXPECT_TRUE(g);
    EXPECT_FALSE(h);
    EXPECT_TRUE(j);
    EXPECT_STREQ(k, "3.40");
    EXPECT_STREQ(l, "1.25");
    EXPECT_STREQ(m, "Sub 1001");

    bool useA = false, useB = false, typeA = true, typeB = false;
    char nameA[16] = "", nameB[16] = "";
    CEngineAPI::CheckInput1(useA, useB, typeA, typeB, nameA, nameB, 3, 5);
    EXPECT_TRUE(useA);
    EXPECT_TRUE(useB);
    EXPECT_FALSE(typeA);
    EXPECT_TRUE(typeB);
    EXPECT_STREQ(nameA, "L3");
    EXPECT_STREQ(nameB, "R5");
}

TEST_F(FacadeTest, RealEngineFillsTheSubwooferSetupReferences)
{
    // The real entry point on its own setup: every reference and buffer is written but the spare
    // one, which the engine leaves to the window.
    int v[7];
    // A marker the engine is not expected to produce; a number that still has it afterwards was
    // not written.
    for (int& x : v)
        x = -12345;
    bool g = true, h = true, j = true;
    char k[304], l[304], m[304];
    // No byte is NUL beforehand, so a terminator found below was put there by the engine.
    std::memset(k, 0x7F, sizeof k);
    std::memset(l, 0x7F, sizeof l);
    std::memset(m, 0x7F, sizeof m);
    CEngineAPI::GetSubSetupControlData(v[0], v[1], v[2], v[3], v[4], v[5], g, h, v[6], j, k, l, m);
    for (int n = 0; n < 6; ++n)
        EXPECT_NE(v[n], -12345) << n;
    // The seventh number is the spare one and has to keep its marker.
    EXPECT_EQ(v[6], -12345);
    EXPECT_NE(std::memchr(k, '\0', sizeof k), nullptr);
    EXPECT_NE(std::memchr(l, '\0', sizeof l), nullptr);
    EXPECT_NE(std::memchr(m, '\0', sizeof m), nullptr);
}

TEST(HidPluginOverride, OnlyAnAbsolutePathIsAccepted)
{
    const char* saved = std::getenv("KVT_HID_PLUGIN");
    // Copied at once, since setenv and unsetenv may invalidate the pointer that getenv returned.
    const std::string keep = saved != nullptr ? saved : "";
    // Unset and empty both count as no override and are accepted; any other value has to begin
    // with a slash, so that it does not depend on the current directory.
    const struct {
        const char* value; // nullptr: unset
        bool accepted;
    } cases[] = {{nullptr, true},
                 {"", true},
                 {"/opt/kvt/KVTHid.so", true},
                 {"KVTHid.so", false},
                 {"./KVTHid.so", false},
                 {"../lib/KVTHid.so", false}};
    for (const auto& c : cases) {
        if (c.value == nullptr)
            unsetenv("KVT_HID_PLUGIN");
        else
            setenv("KVT_HID_PLUGIN", c.value, 1);
        EXPECT_EQ(HidPluginOverrideAcceptable(), c.accepted) << (c.value ? c.value : "(unset)");
    }
    // Tells unset from empty, so the environment is left exactly as it was found.
    if (saved != nullptr)
        setenv("KVT_HID_PLUGIN", keep.c_str(), 1);
    else
        unsetenv("KVT_HID_PLUGIN");
}

} // namespace
