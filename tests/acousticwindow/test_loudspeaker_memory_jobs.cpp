// The loudspeaker memory's bus work on the EngineWorker, beside a thread that calls the engine
// as the status thread does, under ThreadSanitizer in CI: every call of a store or read-back is
// made with EngineMutex held, its values reach the GUI inbox whole, a loudspeaker that does not
// answer leaves the edit copy untouched. The engine is a table of functions of this file. No Qt.
#include "CEngineAPI.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "MemoryJobs.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Stands in for the loudspeaker and records the engine calls. The flags and the counter are atomic
// and the list has its own mutex, because the worker thread uses them while the test thread sets
// and reads them.
struct FakeSpeaker {
    std::atomic<bool> answers{true};
    std::atomic<bool> demo{false};
    std::atomic<bool> switchOn{true};
    std::atomic<int> unlockedCalls{0};
    std::mutex m;
    std::vector<std::string> calls;

    // Probes EngineMutex from a thread of its own, since a try_lock by the thread that already
    // holds it is undefined for a plain mutex and succeeds for a recursive one. The probe is
    // joined before the name is listed, so the lock is tested while the engine call is still
    // running.
    void log(const char* name)
    {
        // Another thread finds EngineMutex taken while the job's calls run.
        std::thread look([this] {
            // Success means that nobody held the lock during an engine call. The lock is given
            // back at once, or the next job would wait for it forever.
            if (EngineMutex().try_lock()) {
                EngineMutex().unlock();
                ++unlockedCalls;
            }
        });
        look.join();
        std::lock_guard<std::mutex> lock(m);
        calls.push_back(name);
    }
    std::vector<std::string> take()
    {
        // Hands out the list and leaves it empty, so each check sees just the calls made since the
        // previous one.
        std::lock_guard<std::mutex> lock(m);
        return std::exchange(calls, {});
    }
};

// The table's lambdas capture nothing and reach the fixture's speaker through this pointer. It
// must be set for as long as a job can call the table.
FakeSpeaker* gSpeaker = nullptr;

// Copies the terminating zero too and knows no size, so the caller's buffer must have room for the
// whole text.
void Copy(char* out, const char* text) { std::strcpy(out, text); }

EngineTable FakeTable()
{
    EngineTable t;
    t.CheckDemo = [] {
        gSpeaker->log("CheckDemo");
        return gSpeaker->demo.load();
    };
    // ReadSettings below succeeds for this id alone, so a job that read another loudspeaker would
    // look like one without an answer.
    t.GetCurrentID = [] { return 7; };
    t.ReadSettings = [](int rid) {
        gSpeaker->log("ReadSettings");
        return rid == 7 && gSpeaker->answers.load();
    };
    t.StoreSettings = [](int rid, bool) {
        // Id 255 gets a name of its own, which lets the store test count single stores and stores
        // to all separately.
        gSpeaker->log(rid == 255 ? "StoreSettings(all)" : "StoreSettings");
        return gSpeaker->switchOn.load();
    };
    t.SetSetupLoad = [] { gSpeaker->log("SetSetupLoad"); };
    t.ResetSetupLoad = [] { gSpeaker->log("ResetSetupLoad"); };
    t.SetSetupChanged = [] { gSpeaker->log("SetSetupChanged"); };
    t.ReadMonSettingsFromDSP = [] { gSpeaker->log("ReadMonSettingsFromDSP"); };
    t.ReadSubwooferSettingsFromDSP = [] { gSpeaker->log("ReadSubwooferSettingsFromDSP"); };
    t.GetCompensations = [](bool, int& word) {
        gSpeaker->log("GetCompensations");
        word = 0x10201;
    };
    t.GetAcuAxis = [] { return 25; }; // beyond the slider: shown at its end
    t.GetAcuSensitivity = [] { return -55; };
    t.GetAcuExtraGain = [] { return 12; };
    t.ChangeDistance = [](char* distance, char* delay, bool&, bool&) {
        gSpeaker->log("ChangeDistance");
        Copy(distance, "2.50");
        Copy(delay, "7.3 ms");
    };
    t.ChangeLevel = [](char* text, int tenths, bool&, bool&) {
        gSpeaker->log("ChangeLevel");
        Copy(text, std::to_string(tenths).c_str());
    };
    t.ChangeMonAxis = [](char* text, int steps, bool&, bool&) {
        gSpeaker->log("ChangeMonAxis");
        Copy(text, std::to_string(steps).c_str());
    };
    // Band 9 gives 1000 Hz and -9 dB, and band 10 is refused. The call is not logged, so the
    // number of bands asked for does not change the expected call order.
    t.GetAllMonFilterValues = [](int band, int& hz, double& dB, double& q) {
        hz = 100 * (band + 1);
        dB = -band;
        q = 1.5;
        return band < 10;
    };
    t.GetSubSetupControlData = [](int& phase, int& level10, int& xo, int& lfe, int& lfeGain, int& roll, bool& redirect,
                                  bool& cancel, int&, bool& hasLfe, char* distance, char*, char* caption) {
        gSpeaker->log("GetSubSetupControlData");
        phase = -3;
        level10 = -120;
        xo = 4;
        lfe = 2;
        lfeGain = 1;
        roll = 5;
        redirect = true;
        cancel = false;
        hasLfe = true;
        // A marker text: the subwoofer test expects the distance from GetDistance, so this one
        // showing up would mean the wrong source was used.
        Copy(distance, "ignored");
        Copy(caption, "-10.0 dB");
    };
    t.DistanceUnit = [](bool, int& inches) { inches = 1; };
    t.GetDistance = [](char* text) { Copy(text, "98.4"); };
    t.GetSubNotch = [](int i, int& hz, double& dB, double& q) {
        hz = 40 + i;
        dB = -2;
        q = 2;
    };
    t.LoadNewSubSettings = [] { gSpeaker->log("LoadNewSubSettings"); };
    // What the status thread calls meanwhile.
    t.GetNumberOfNodes = [](int& a, int& b, int& c) { a = b = c = 1; };
    return t;
}

class MemoryJobsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSpeaker = &speaker;
        BindEngineTable(FakeTable());
        SetTimeScale(0.01);
    }
    void TearDown() override
    {
        // The order matters: the worker must be idle and the inbox empty before the table and the
        // pointer go, or a late job would call through a null gSpeaker.
        EXPECT_TRUE(EngineWorker::instance().waitIdle(5s));
        GuiInboxQueue::instance().runPending();
        BindEngineTable(EngineTable{});
        gSpeaker = nullptr;
        SetTimeScale(1.0);
    }

    // `job` on the EngineWorker, as the system controller posts it, with a status-like thread
    // taking EngineLock and calling the engine meanwhile; the result handed through the inbox.
    template <class R>
    R runBeside(std::function<R()> job)
    {
        std::atomic<bool> stop{false};
        // Competes for the lock during the whole job. Each turn releases it at the end of the
        // scope, so the job gets its chance between two turns.
        std::thread status([&] {
            while (!stop.load()) {
                EngineLock lock;
                int a = 0, b = 0, c = 0;
                CEngineAPI::GetNumberOfNodes(a, b, c);
            }
        });
        // Shared by the job and the closure in the inbox. The value is written when runPending
        // executes that closure on this thread, so it is read below without a lock.
        auto result = std::make_shared<R>();
        std::atomic<bool> posted{false};
        EngineWorker::instance().post([job, result, &posted] {
            R r = job();
            PostToGui([result, r, &posted] {
                *result = r;
                posted = true;
            });
        });
        // The inbox is emptied by hand here because no event loop runs. The five seconds keep a
        // job that does not finish from hanging the test.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!posted.load() && std::chrono::steady_clock::now() < until) {
            GuiInboxQueue::instance().runPending();
            std::this_thread::sleep_for(1ms);
        }
        // Must come before the join, as the status thread leaves its loop only on this flag.
        stop = true;
        status.join();
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. After a
        // timeout the caller gets a default-made result and the test has already failed.
        EXPECT_TRUE(posted.load());
        return *result;
    }

    FakeSpeaker speaker;
};

TEST_F(MemoryJobsTest, ReadBackOfAMonitorHoldsTheLockAndBringsEveryValue)
{
    const auto r = runBeside<kvt_memory::MonitorReadBack>(
        [] { return kvt_memory::ReadBackMonitor(true, -4, true, -10, 10, -300, 10); });
    EXPECT_EQ(speaker.unlockedCalls.load(), 0) << "every call under EngineMutex";
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.word, 0x10201);
    EXPECT_EQ(r.level10, -55);
    EXPECT_EQ(r.axis, -4) << "a three-way keeps its slider's axis";
    EXPECT_EQ(r.axisText, "-4");
    EXPECT_TRUE(r.extraGainRead);
    EXPECT_EQ(r.extraGain, 12);
    EXPECT_EQ(r.distance, "2.50");
    EXPECT_EQ(r.delay, "7.3 ms");
    EXPECT_EQ(r.levelText, "-55");
    // Stops the test on a wrong size, since the next line indexes band 9, whose frequency is 100 *
    // (9 + 1) = 1000.
    ASSERT_EQ(r.bands.size(), 10u);
    EXPECT_EQ(r.bands[9].hz, 1000);
    // Read into the edit copy with nothing sent back, then marked changed.
    const std::vector<std::string> expected = {
        "CheckDemo",      "ReadSettings", "SetSetupLoad",  "ReadMonSettingsFromDSP", "GetCompensations",
        "ChangeDistance", "ChangeLevel",  "ChangeMonAxis", "SetSetupChanged",        "ResetSetupLoad"};
    // Compares the complete sequence, so one additional call, such as a store, fails the test as
    // surely as a missing one.
    EXPECT_EQ(speaker.take(), expected);

    // The same engine values with other arguments: the engine's axis 25 is now used and cut to 10,
    // where the first run kept the -4 it was given.
    const auto two = runBeside<kvt_memory::MonitorReadBack>(
        [] { return kvt_memory::ReadBackMonitor(false, 0, false, -10, 10, -300, 8); });
    EXPECT_EQ(two.axis, 10) << "an axis beyond the slider at its end";
    EXPECT_FALSE(two.extraGainRead);
    EXPECT_EQ(two.bands.size(), 8u);
}

TEST_F(MemoryJobsTest, ALoudspeakerThatDoesNotAnswerOrDemoModeReadsNothing)
{
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "no answer");
        // One cause at a time: the first pass has no answer and no demo mode, the second has an
        // answering loudspeaker in demo mode.
        speaker.answers = demo;
        speaker.demo = demo;
        const auto monitor = runBeside<kvt_memory::MonitorReadBack>(
            [] { return kvt_memory::ReadBackMonitor(false, 0, false, -10, 10, -300, 8); });
        const auto sub = runBeside<kvt_memory::SubwooferReadBack>([] { return kvt_memory::ReadBackSubwoofer(4); });
        EXPECT_FALSE(monitor.read);
        EXPECT_FALSE(sub.read);
        // Holds the calls of both jobs, so one loop proves for the monitor and the subwoofer that
        // nothing was loaded or changed.
        const std::vector<std::string> calls = speaker.take();
        for (const std::string& call : calls)
            EXPECT_TRUE(call == "CheckDemo" || call == "ReadSettings") << call << " after no answer";
    }
}

TEST_F(MemoryJobsTest, ReadBackOfASubwooferSendsTheEditCopyOnceRead)
{
    const auto r = runBeside<kvt_memory::SubwooferReadBack>([] { return kvt_memory::ReadBackSubwoofer(4); });
    EXPECT_EQ(speaker.unlockedCalls.load(), 0);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.phase, -3);
    EXPECT_EQ(r.level10, -120);
    EXPECT_EQ(r.lfeGain, 1);
    EXPECT_EQ(r.unit, 1);
    EXPECT_EQ(r.distance, "98.4") << "the distance in the setup's unit";
    EXPECT_EQ(r.caption, "-10.0 dB");
    ASSERT_EQ(r.notches.size(), 4u);
    EXPECT_EQ(r.notches[3].hz, 43);
    const std::vector<std::string> calls = speaker.take();
    // Needed before back(), which is undefined on an empty vector.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "LoadNewSubSettings");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ResetSetupLoad"), 1);
}

TEST_F(MemoryJobsTest, StoresReportTheSwitchesAndDemoMode)
{
    struct Case {
        bool demo, switchOn;
    };
    // The third case separates the two stores: in demo mode StoreCurrent reports demo and sends
    // nothing, while StoreAll still makes its call and reports the switch.
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}}) {
        speaker.demo = c.demo;
        speaker.switchOn = c.switchOn;
        const auto one = runBeside<kvt_memory::StoreResult>([] { return kvt_memory::StoreCurrent(); });
        const auto all = runBeside<kvt_memory::StoreResult>([] { return kvt_memory::StoreAll(true, 500); });
        EXPECT_EQ(one.demo, c.demo);
        EXPECT_EQ(one.stored, !c.demo && c.switchOn);
        EXPECT_EQ(all.stored, c.switchOn);
        const std::vector<std::string> calls = speaker.take();
        // Whole strings are compared, so "StoreSettings(all)" does not count as a "StoreSettings".
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "StoreSettings"), c.demo ? 0 : 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "StoreSettings(all)"), 1);
        EXPECT_EQ(speaker.unlockedCalls.load(), 0);
    }
}

} // namespace
