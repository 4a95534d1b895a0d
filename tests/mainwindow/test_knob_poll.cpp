// The knob without Qt, under ThreadSanitizer in CI.
//
// The rules: one table of report sequences run through KnobPoll on a fake clock (time moves only
// when the loop waits), against a knob whose reports become readable at given times; what the
// loop did is written as "<ms> <action>" lines.
//
// The thread: one thread however often it is started, a stop that is prompt in each of its
// waits, actions handed over in order with a turn waiting for its answer, the knob read while
// another thread holds EngineMutex, and actions of a stopped run refused.
#include "CEngineAPI.h"
#include "EngineMutex.h"
#include "KnobPoll.h"
#include "KnobPollThread.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// ---- The rules on a fake clock ------------------------------------------------------------------

struct Report {
    int ms; // readable from then on
    int code;
};

struct Sequence {
    const char* name;
    std::vector<Report> reports;
    std::vector<std::string> expected; // "<ms> mute", "<ms> bypass", "<ms> turn+1", "<ms> turn-1"
    int runMs = 1000;
    bool ctrl = false; // a turn changes the group
    bool muteOff = false, levelOff = false, bypassOff = false;
    std::pair<int, int> absent{-1, -1}; // the knob is not open from .first to .second ms
    // When set: the times of the first TryToOpenKnop calls from `callsFrom` ms on, and of the
    // first GetKnopData calls.
    int callsFrom = 0;
    std::vector<int> tries, reads;
};

class FakeClock : public KnobClock {
public:
    explicit FakeClock(int endMs)
        : end_(time_point{} + std::chrono::milliseconds(endMs))
    {
    }
    time_point now() override { return now_; }
    bool waitUntil(time_point until) override
    {
        if (until >= end_) {
            now_ = end_;
            return false;
        }
        if (until > now_)
            now_ = until;
        return ++waits_ < 1000000; // a loop that never waits is a fault of its own
    }
    int ms() const
    {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now_ - time_point{}).count());
    }

private:
    time_point now_{};
    time_point end_;
    long waits_ = 0;
};

class FakeKnob : public KnobPort {
public:
    FakeKnob(const Sequence& s, FakeClock& clock)
        : s_(s)
        , clock_(clock)
        , pending_(s.reports.begin(), s.reports.end())
    {
    }
    bool tryToOpen() override
    {
        tries.push_back(clock_.ms());
        return !(clock_.ms() >= s_.absent.first && clock_.ms() < s_.absent.second);
    }
    int read() override
    {
        reads.push_back(clock_.ms());
        if (pending_.empty() || pending_.front().ms > clock_.ms())
            return knob_code::kNothing;
        const int code = pending_.front().code;
        pending_.pop_front();
        return code;
    }
    bool turn(int step) override
    {
        log.push_back(std::to_string(clock_.ms()) + (step > 0 ? " turn+1" : " turn-1"));
        return s_.ctrl;
    }
    void muteAll() override { log.push_back(std::to_string(clock_.ms()) + " mute"); }
    void bypass() override { log.push_back(std::to_string(clock_.ms()) + " bypass"); }
    bool muteDisabled() override { return s_.muteOff; }
    bool levelDisabled() override { return s_.levelOff; }
    bool bypassDisabled() override { return s_.bypassOff; }

    std::vector<std::string> log;
    std::vector<int> tries, reads;

private:
    const Sequence& s_;
    FakeClock& clock_;
    std::deque<Report> pending_;
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "; ";
    return all.empty() ? "(nothing)" : all;
}

// The first `n` of `times` from `ms` on.
std::vector<int> FirstFrom(const std::vector<int>& times, int ms, size_t n)
{
    std::vector<int> later;
    for (int t : times)
        if (t >= ms && later.size() < n)
            later.push_back(t);
    return later;
}

// The table names only the fields each sequence sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
TEST(KnobRules, ReportSequencesOnAFakeClock)
{
    const std::vector<Sequence> table = {
        // Pressed at 0, sampled at 80 (released), 2 ms later the idle report toggles mute.
        {.name = "a short press toggles mute at the next idle report",
         .reports = {{0, 3}, {30, 4}},
         .expected = {"82 mute"},
         .reads = {0, 80, 82, 92}},
        {.name = "a press released at the fourth sample is still short",
         .reports = {{0, 3}, {320, 4}},
         .expected = {"322 mute"}},
        // Four samples, then one more 2 ms after the release: a total of 5 toggles nothing and
        // is cleared at the next idle report, so the third press toggles again.
        {.name = "two short presses past four samples toggle nothing, the next short one toggles",
         .reports = {{0, 3}, {250, 4}, {321, 3}, {350, 4}, {500, 3}, {520, 4}},
         .expected = {"586 mute"}},
        {.name = "a long press of 400 ms toggles the bypass once and no mute",
         .reports = {{0, 3}, {400, 4}},
         .expected = {"400 bypass"},
         .reads = {0, 80, 160, 240, 320, 400, 480}},
        {.name = "a long press clears a short press before it",
         .reports = {{0, 3}, {50, 4}, {81, 3}, {600, 4}},
         .expected = {"482 bypass"}},
        {.name = "a press then a turn: the turn, then the press's mute",
         .reports = {{0, 3}, {50, 4}, {81, 1}},
         .expected = {"82 turn+1", "82 mute"}},
        {.name = "turns without Ctrl follow each other at once",
         .reports = {{0, 1}, {0, 1}, {0, -1}},
         .expected = {"0 turn+1", "0 turn+1", "0 turn-1"}},
        {.name = "a Ctrl-turn changes the group and pauses 100 ms before the next report",
         .reports = {{0, 1}, {0, 1}, {0, -1}},
         .expected = {"0 turn+1", "100 turn+1", "200 turn-1"},
         .ctrl = true},
        {.name = "a short press before a Ctrl-turn toggles after the pause",
         .reports = {{0, 3}, {50, 4}, {81, -1}},
         .expected = {"82 turn-1", "182 mute"},
         .ctrl = true},
        {.name = "mute switched off: short presses are counted and cleared, mute never toggles",
         .reports = {{0, 3}, {30, 4}, {200, 3}, {230, 4}, {400, 3}, {410, 4}, {411, 1}},
         .expected = {"486 turn+1"},
         .muteOff = true},
        {.name = "level switched off: a turn does nothing, a press still toggles at the turn",
         .reports = {{0, 1}, {100, 3}, {150, 4}, {181, 1}},
         .expected = {"182 mute"},
         .levelOff = true},
        {.name = "bypass switched off: a long press toggles nothing and clears the short press before it",
         .reports = {{0, 3}, {50, 4}, {81, 3}, {600, 4}},
         .expected = {},
         .bypassOff = true},
        {.name = "codes outside the list are ignored, each followed by the next read at once",
         .reports = {{0, 7}, {0, 2}, {0, -2}, {0, 3}, {40, 4}},
         .expected = {"82 mute"},
         .reads = {0, 0, 0, 0, 80}},
        {.name = "no knob: one TryToOpenKnop a second and no other call",
         .reports = {{0, 3}, {40, 4}},
         .expected = {},
         .runMs = 3500,
         .absent = {0, 4000},
         .tries = {0, 1000, 2000, 3000}},
        // Unplugged at 100 ms while held: the press ends at its next sample (160), the knob is
        // tried once a second until it is back, and nothing toggles when it is.
        {.name = "a knob unplugged mid-press toggles nothing and is tried once a second",
         .reports = {{0, 3}},
         .expected = {},
         .runMs = 3500,
         .absent = {100, 2500},
         .callsFrom = 100,
         .tries = {160, 1160, 2160, 3160}},
    };
#pragma GCC diagnostic pop
    for (const Sequence& s : table) {
        SCOPED_TRACE(s.name);
        FakeClock clock(s.runMs);
        FakeKnob knob(s, clock);
        KnobPoll poll(knob, clock);
        while (poll.pass()) { }
        EXPECT_EQ(Lines(knob.log), Lines(s.expected));
        EXPECT_EQ(poll.pressTotal(), 0) << "no short press is left over";
        if (!s.tries.empty()) {
            EXPECT_EQ(FirstFrom(knob.tries, s.callsFrom, s.tries.size()), s.tries);
        }
        if (!s.reads.empty()) {
            EXPECT_EQ(FirstFrom(knob.reads, s.callsFrom, s.reads.size()), s.reads);
        }
        if (s.absent.first == 0) {
            EXPECT_TRUE(knob.reads.empty()) << "nothing is read without a knob";
        }
        // While the knob is away nothing is read.
        for (int t : knob.reads)
            EXPECT_FALSE(t >= s.absent.first && t < s.absent.second) << "read at " << t;
    }
}

// ---- The thread ---------------------------------------------------------------------------------

// The knob the thread reads: codes queued by the test, present or not.
struct TestKnob {
    std::mutex m;
    std::deque<int> codes;
    bool present = true;
    std::atomic<int> tries{0}, reads{0};

    void queue(std::initializer_list<int> c)
    {
        std::lock_guard<std::mutex> lock(m);
        codes.insert(codes.end(), c.begin(), c.end());
    }
    void setPresent(bool p)
    {
        std::lock_guard<std::mutex> lock(m);
        present = p;
    }
    bool tryToOpen()
    {
        ++tries;
        std::lock_guard<std::mutex> lock(m);
        return present;
    }
    int read()
    {
        ++reads;
        std::lock_guard<std::mutex> lock(m);
        if (codes.empty())
            return knob_code::kNothing;
        const int c = codes.front();
        codes.pop_front();
        return c;
    }
};

// The GUI thread's side: the actions in the order they were posted, with their arrival times.
struct Inbox {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<KnobAction, std::chrono::steady_clock::time_point>> actions;

    void post(const KnobAction& a)
    {
        {
            std::lock_guard<std::mutex> lock(m);
            actions.emplace_back(a, std::chrono::steady_clock::now());
        }
        cv.notify_all();
    }
    bool waitCount(size_t n, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, bound, [&] { return actions.size() >= n; });
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m);
        return actions.size();
    }
    std::pair<KnobAction, std::chrono::steady_clock::time_point> at(size_t i)
    {
        std::lock_guard<std::mutex> lock(m);
        return actions.at(i);
    }
};

KnobPollThread::Config ConfigFor(TestKnob& knob, Inbox& inbox)
{
    KnobPollThread::Config config;
    config.post = [&inbox](const KnobAction& a) { inbox.post(a); };
    config.tryToOpen = [&knob] { return knob.tryToOpen(); };
    config.read = [&knob] { return knob.read(); };
    return config;
}

int KnobThreads()
{
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name == kKnobThreadName ? 1 : 0;
    }
    return n;
}

template <class F>
bool WaitFor(F done, std::chrono::milliseconds bound = 5s)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// How long stop() takes.
std::chrono::milliseconds TimedStop(KnobPollThread& thread)
{
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(thread.stop(2000ms));
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
}

TEST(KnobPollThread, TwoStartsMakeOneThreadAndAStopIsPromptInEveryWait)
{
    // Every wait five times as long (a 5 s retry, 400 ms samples), so a stop that waited for
    // one to end would show.
    SetTimeScale(5.0);
    TestKnob knob;
    Inbox inbox;
    KnobPollThread::Config config = ConfigFor(knob, inbox);
    config.turnBound = 5s;
    KnobPollThread thread(std::move(config));

    // Started twice: one thread.
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.running());
    EXPECT_TRUE(WaitFor([] { return KnobThreads() == 1; })) << "the thread names itself";
    ASSERT_TRUE(thread.start());
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(KnobThreads(), 1);

    // In the 1 s wait for a missing knob.
    knob.setPresent(false);
    ASSERT_TRUE(WaitFor([&] { return !thread.knobOpen(); }));
    EXPECT_LT(TimedStop(thread).count(), 200);
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(KnobThreads(), 0);

    // While a press is sampled: the stop ends it and nothing toggles.
    knob.setPresent(true);
    ASSERT_TRUE(thread.start());
    knob.queue({knob_code::kPressed});
    ASSERT_TRUE(WaitFor([&] { return thread.pressing(); }));
    EXPECT_LT(TimedStop(thread).count(), 200);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(inbox.count(), 0u) << "a press cut short by a stop toggles nothing";

    // While a turn waits for the GUI thread that never answers.
    ASSERT_TRUE(thread.start());
    knob.queue({knob_code::kClockwise});
    ASSERT_TRUE(inbox.waitCount(1, 2s));
    EXPECT_LT(TimedStop(thread).count(), 200);
    SetTimeScale(1.0);
}

TEST(KnobPollThread, ActionsArriveInOrderAndATurnWaitsForItsAnswer)
{
    TestKnob knob;
    Inbox inbox;
    KnobPollThread thread(ConfigFor(knob, inbox));
    ASSERT_TRUE(thread.start());

    // A short press, then two turns: the first turn is not followed by anything until the GUI
    // thread has acted on it; it changed the group, so the next report waits 100 ms more.
    knob.queue({knob_code::kPressed, knob_code::kStill, knob_code::kClockwise, knob_code::kAnticlockwise});
    ASSERT_TRUE(inbox.waitCount(1, 2s));
    const auto [first, postedAt] = inbox.at(0);
    ASSERT_EQ(first.kind, KnobAction::Kind::Turn);
    EXPECT_EQ(first.step, 1);
    EXPECT_TRUE(thread.isCurrent(first));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(inbox.count(), 1u) << "nothing follows a turn that has not been acted on";
    const auto answered = std::chrono::steady_clock::now();
    thread.turnDone(first.turn, true);

    // The press's mute after the pause, then the second turn.
    ASSERT_TRUE(inbox.waitCount(2, 2s));
    EXPECT_EQ(inbox.at(1).first.kind, KnobAction::Kind::MuteAll);
    EXPECT_GE(inbox.at(1).second - answered, 95ms) << "the pause after a group change";
    ASSERT_TRUE(inbox.waitCount(3, 2s));
    const KnobAction second = inbox.at(2).first;
    EXPECT_EQ(second.kind, KnobAction::Kind::Turn);
    EXPECT_EQ(second.step, -1);
    EXPECT_GT(second.turn, first.turn);
    thread.turnDone(second.turn, false);

    // A long press.
    knob.queue({knob_code::kPressed});
    ASSERT_TRUE(inbox.waitCount(4, 2s));
    EXPECT_EQ(inbox.at(3).first.kind, KnobAction::Kind::Bypass);
    EXPECT_TRUE(thread.stop());
    EXPECT_EQ(inbox.count(), 4u);
    (void)postedAt;
}

TEST(KnobPollThread, ActionsOfAStoppedRunAreRefused)
{
    TestKnob knob;
    Inbox inbox;
    KnobPollThread thread(ConfigFor(knob, inbox));
    ASSERT_TRUE(thread.start());
    knob.queue({knob_code::kPressed, knob_code::kStill});
    ASSERT_TRUE(inbox.waitCount(1, 2s));
    const KnobAction old = inbox.at(0).first;
    EXPECT_TRUE(thread.isCurrent(old));
    EXPECT_TRUE(thread.stop());
    EXPECT_FALSE(thread.isCurrent(old)) << "queued before the stop, run after it";
    ASSERT_TRUE(thread.start());
    EXPECT_FALSE(thread.isCurrent(old)) << "nor by the next run";
    knob.queue({knob_code::kPressed, knob_code::kStill});
    ASSERT_TRUE(inbox.waitCount(2, 2s));
    EXPECT_TRUE(thread.isCurrent(inbox.at(1).first));
}

// The engine's knob calls, through CEngineAPI.
TestKnob* gKnob = nullptr;

TEST(KnobPollThread, TheKnobIsReadWhileAnotherThreadHoldsEngineMutex)
{
    TestKnob knob;
    gKnob = &knob;
    EngineTable table;
    table.TryToOpenKnop = [] { return gKnob->tryToOpen(); };
    table.GetKnopData = [] { return gKnob->read(); };
    BindEngineTable(table);
    Inbox inbox;
    KnobPollThread::Config config;
    config.post = [&inbox](const KnobAction& a) { inbox.post(a); };
    KnobPollThread thread(std::move(config));
    ASSERT_TRUE(thread.start());
    {
        EngineLock lock; // a long bus conversation elsewhere
        knob.queue({knob_code::kPressed, knob_code::kStill});
        EXPECT_TRUE(inbox.waitCount(1, 2s)) << "the knob does not wait behind EngineMutex";
    }
    EXPECT_TRUE(thread.stop());
    ASSERT_EQ(inbox.count(), 1u);
    EXPECT_EQ(inbox.at(0).first.kind, KnobAction::Kind::MuteAll);
    BindEngineTable(EngineTable{});
    gKnob = nullptr;
}

} // namespace
