// The measuring pass's thread on its own, under ThreadSanitizer in CI: one thread for every pass,
// the walk (subwoofers first, then monitors), measuring again as turns of its loop, questions
// answered from another thread, the bus calls under EngineMutex, and a stop that ends it in
// bounded time wherever it is. The engine is a small table of functions of this file; the
// recordings come from ALSA's file plug-in, fed prepared frames. No Qt.
#include "CEngineAPI.h"
#include "CQuRecorder.h"
#include "CalibrationPaths.h"
#include "EngineMutex.h"
#include "MeasuringPass.h"
#include "PreparedRecordings.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace calibration;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// One loudspeaker as the fake engine reports it. The serial gives the names of the files the pass
// writes, such as "1001.wav".
struct Node {
    int rid;
    bool subwoofer;
    std::string serial, name, model;
    std::string axis = "8 deg";
};

// The engine of these tests: a network walked as the engine walks it, and a log of the calls with
// whether EngineMutex was held (looked at from another thread).
struct FakeNet {
    std::vector<Node> nodes; // subwoofers first, then monitors, each by running ID
    int at = -1; // index of the current node; -1 before the first
    // Set when a search finds no further node. The index does not move then, so current() goes on
    // giving the last node.
    bool walkedPast = false;
    std::mutex m;
    std::vector<std::string> calls;
    std::set<std::string> unlockedBusCalls;
    std::vector<int> levels;

    // Takes m itself, so a caller that also needs m must lock it after this call, never around it.
    void log(const char* name, bool bus)
    {
        bool held = true;
        if (bus) {
            // The thread that holds a mutex may not try to lock it again, so a fresh thread has to
            // ask. If that thread gets the lock, nobody held it and the call is noted as unlocked.
            // The join makes the answer ready before it is read.
            std::thread look([&held] {
                if (EngineMutex().try_lock()) {
                    held = false;
                    EngineMutex().unlock();
                }
            });
            look.join();
        }
        // The pass's thread writes these lists while the test's thread reads them.
        std::lock_guard<std::mutex> lock(m);
        calls.push_back(name);
        if (!held)
            unlockedBusCalls.insert(name);
    }
    // Null before the first search and in an empty network; the table's functions each deal with
    // that case.
    const Node* current() const { return at >= 0 && at < static_cast<int>(nodes.size()) ? &nodes[at] : nullptr; }
    std::vector<std::string> callsOf(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m);
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c == name)
                out.push_back(c);
        return out;
    }
};

// The table's functions capture nothing, so they find the network of the running test through this
// pointer. It must be set while the table is bound.
FakeNet* gNet = nullptr;

// Binds the engine calls to the fake network. Calls that would go out on the bus are logged with
// true, so that log() checks the mutex for them; plain queries are not logged.
EngineTable FakeTable()
{
    EngineTable t;
    t.CheckDemo = [] { return false; };
    t.CheckDigital = [] { return true; };
    t.StartConnectionDefinition = [](int) {
        gNet->log("StartConnectionDefinition", true);
        gNet->at = -1;
        gNet->walkedPast = false;
    };
    t.SearchNodesUp = [] {
        gNet->log("SearchNodesUp", true);
        // The walk ends on the last node instead of behind it. Another walk needs
        // StartConnectionDefinition, which puts the index back to -1.
        if (gNet->at + 1 >= static_cast<int>(gNet->nodes.size())) {
            gNet->walkedPast = true;
            return false;
        }
        ++gNet->at;
        return true;
    };
    t.GetCurrentID = [] {
        const Node* n = gNet->current();
        // With loudspeakers present, the ID after the end is still that of the last one. The value
        // 125 comes from an empty network after a search, and 1 from a walk that has not begun.
        return n != nullptr ? n->rid : (gNet->walkedPast ? 125 : 1);
    };
    t.SubwooferType = [] {
        const Node* n = gNet->current();
        return n != nullptr && n->subwoofer;
    };
    // Monitors are counted in the first number and subwoofers in the third, while the second stays
    // 0. The fixture's network gives 2, 0 and 1.
    t.GetNumberOfNodes = [](int& a, int& b, int& c) {
        a = b = c = 0;
        for (const Node& n : gNet->nodes)
            (n.subwoofer ? c : a)++;
    };
    t.GetLoudspeakerString = [](char* name, char* model, char* serial, char* hw, char*, char*) {
        const Node* n = gNet->current();
        // Without a current node the caller's buffers are left as they were.
        if (n == nullptr)
            return;
        std::strcpy(name, n->name.c_str());
        std::strcpy(model, n->model.c_str());
        std::strcpy(serial, n->serial.c_str());
        std::strcpy(hw, "1.0");
    };
    t.GetAxis = [](char* text) {
        const Node* n = gNet->current();
        std::strcpy(text, n != nullptr ? n->axis.c_str() : "0 deg");
    };
    t.ChangeMonAxis = [](char*, int steps, bool&, bool&) {
        // Any number of steps other than 2 gets the name with the question mark, so a test can
        // show that no wrong turn was sent.
        gNet->log(steps == 2 ? "ChangeMonAxis 2" : "ChangeMonAxis ?", true);
    };
    t.getModelSupportsDBM = [](char*) { return false; };
    t.Send_DSP_Boot = [](bool) {
        gNet->log("Send_DSP_Boot", true);
        return true;
    };
    t.ClearInputsForSineSweep = [] {
        gNet->log("ClearInputsForSineSweep", true);
        return true;
    };
    t.PlaySineSweep = [](bool) {
        gNet->log("PlaySineSweep", true);
        return true;
    };
    t.SoloCurrent = [] {
        gNet->log("SoloCurrent", true);
        return true;
    };
    t.GroupMode = [](unsigned, bool, bool, bool) {
        gNet->log("GroupMode", true);
        return true;
    };
    t.StopSineSweep = [] {
        gNet->log("StopSineSweep", true);
        return true;
    };
    t.Update_Volume_Text = [](int, char* a, char* b) { a[0] = b[0] = '\0'; };
    t.Change_Volume = [](int level) {
        gNet->log("Change_Volume", true);
        // Locked after log() has returned, because log() locks the same mutex, which cannot be
        // taken twice by one thread.
        std::lock_guard<std::mutex> lock(gNet->m);
        gNet->levels.push_back(level);
    };
    return t;
}

// The pass's events as the GUI thread would get them, and a way to wait for one.
class Events {
public:
    // Called on the pass's thread; wakes a test that is waiting in waitFor.
    void push(PassEvent e)
    {
        std::lock_guard<std::mutex> lock(m_);
        events_.push_back(std::move(e));
        cv_.notify_all();
    }
    // Counts over all events since the test began, so one that came before the call is found at
    // once. A test that runs a second pass must therefore wait for a count of 2. False means that
    // the time ran out.
    bool waitFor(PassEvent::Kind kind, int count = 1, std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, limit, [&] {
            int n = 0;
            for (const PassEvent& e : events_)
                n += e.kind == kind;
            return n >= count;
        });
    }
    // Returns a copy, so the caller can go through it while the pass adds more.
    std::vector<PassEvent> all()
    {
        std::lock_guard<std::mutex> lock(m_);
        return events_;
    }
    std::vector<std::string> texts(PassEvent::Kind kind)
    {
        std::vector<std::string> out;
        for (const PassEvent& e : all())
            if (e.kind == kind)
                out.push_back(e.text);
        return out;
    }
    // The value of the first Ended event, also after a second pass, or -1 when no pass has ended.
    int ended()
    {
        for (const PassEvent& e : all())
            if (e.kind == PassEvent::Kind::Ended)
                return e.value;
        return -1;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<PassEvent> events_;
};

// Sets up a small network of one subwoofer and two monitors, a capture device that plays prepared
// frames, and shortened times. The passes are local to the test bodies, so their threads are gone
// before TearDown takes the table and the folders away.
class MeasuringPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the X's, so this has to be an array of its own and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kvt-calpass-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        support = root / "VAZo";
        setup = root / "Studio_Tunevo";
        fs::create_directories(support);
        fs::create_directories(setup);
        device = std::make_unique<caltest::FileCaptureDevice>(root.string());
        net.nodes = {{2, true, "1001", "Sub", "D400X"},
                     {3, false, "2002", "Left", "T101X"},
                     {4, false, "2003", "Right", "T101X"}};
        net.nodes[2].axis = "8 degrees"; // not the engine's form: its axis is not sent
        gNet = &net;
        // Bound after gNet is set, as its functions use that pointer. TearDown goes the other way
        // round: first the table, then the pointer.
        BindEngineTable(FakeTable());
        SetTimeScale(0.02);
        timings.noiseSeconds = 0.3f;
        timings.sweepSeconds = 1.0f;
        // Moves the device on to the next prepared recording just before each one starts. The
        // queue must thus hold one entry per recording, in the order in which the pass makes them.
        timings.beforeRecording = [this](int) { device->next(); };
        request.supportFolder = support;
        request.setupFolder = setup;
    }
    void TearDown() override
    {
        BindEngineTable(EngineTable{});
        gNet = nullptr;
        // The scale is global and would carry over into the next test.
        SetTimeScale(1.0);
        fs::remove_all(root);
    }
    std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A peak of 0.01 is -40 dB, quiet enough for the noise check. The length of 0.3 matches
    // noiseSeconds, as the 1.0 in the function below matches sweepSeconds.
    static std::vector<int16_t> Quiet() { return caltest::NoiseFrames(0.01, 0.3); }
    static std::vector<int16_t> Sweep(double p, double s) { return caltest::SweepFrames(p, s, 1.0); }

    fs::path root, support, setup;
    std::unique_ptr<caltest::FileCaptureDevice> device;
    FakeNet net;
    CQuRecorder recorder;
    Events events;
    PassTimings timings;
    PassRequest request;
};

TEST_F(MeasuringPassTest, OnePassMeasuresEveryLoudspeakerOnOneThreadMeasuringAgainAsNeeded)
{
    // The subwoofer is measured again one level higher; the first monitor answers a question.
    device->queue({Quiet(), Sweep(0.8, 0.1), Sweep(0.8, 0.25), Sweep(0.3, 0.0), Sweep(0.8, 0.25)});
    // The device's count is compared as a difference, so what it was before the pass does not
    // matter.
    const int fedBefore = device->fed();
    MeasuringPass pass(recorder, [this](PassEvent e) { events.push(std::move(e)); });
    pass.setTimings(timings);
    ASSERT_TRUE(pass.start(request));
    // The first pass cannot be over yet, since it has a question to ask and nobody has answered.
    EXPECT_FALSE(pass.start(request)) << "one pass at a time";
    ASSERT_TRUE(events.waitFor(PassEvent::Kind::Ask));
    EXPECT_EQ(events.texts(PassEvent::Kind::Ask), std::vector<std::string>{"SyncNotFound"});
    // Given from the test's thread while the pass waits on its own. OK has the same monitor swept
    // again, which uses the fourth sweep.
    pass.answer(kAnswerOk);
    ASSERT_TRUE(events.waitFor(PassEvent::Kind::Ended));
    EXPECT_EQ(events.ended(), static_cast<int>(PassEnd::AllMeasured));
    EXPECT_FALSE(pass.running());

    // Two sweeps for the subwoofer, two for the first monitor and one for the second.
    EXPECT_EQ(device->fed() - fedBefore, 1 + 5) << "the noise and five sweeps";
    EXPECT_EQ(events.texts(PassEvent::Kind::ShowOnly),
              (std::vector<std::string>{"5 sec until start of measurement", "4 sec until start of measurement",
                                        "3 sec until start of measurement", "2 sec until start of measurement",
                                        "1 sec until start of measurement"}));
    const std::vector<std::string> logs = events.texts(PassEvent::Kind::Log);
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[0], "Checking the background noise in the room...");
    EXPECT_EQ(logs[1], "Measuring Loudspeakers");
    // One event for each loudspeaker, although two of them needed a second sweep.
    EXPECT_EQ(events.texts(PassEvent::Kind::Measured), (std::vector<std::string>{"1001", "2002", "2003"}));
    // The subwoofer raised from -20 to 0, the first monitor back at -20 after it.
    EXPECT_EQ(read(support / kMaroviFile),
              "1001.wav\tD400X\t1.0\t0001\t000000\t1001.zqp\t10\tSub\t\n"
              "2002.wav\tD612X\t1.0\t0001\t000000\t2002.zqp\t0\tLeft\t\n"
              "2003.wav\tD612X\t1.0\t0001\t000000\t2003.zqp\t0\tRight\t\n");
    EXPECT_EQ(read(support / kPlotNodesFile), "1001\n2002\n2003\n");
    for (const char* name : {"1001.wav", "2002.wav", "2003.wav"})
        EXPECT_EQ(read(support / name), read(setup / name)) << name << " copied into the setup's folder";
    // The higher level was for the subwoofer alone; the pass ends at the level it began with.
    EXPECT_EQ(pass.level(), -20);
    EXPECT_EQ(net.callsOf("PlaySineSweep").size(), 5u);
    // Both come from the first monitor, which is swept twice. None is sent for the subwoofer, nor
    // for the second monitor, whose axis text has another form.
    EXPECT_EQ(net.callsOf("ChangeMonAxis 2").size(), 2u) << "8 deg sent back as two 4-degree steps, per sweep";
    EXPECT_TRUE(net.callsOf("ChangeMonAxis ?").empty());
    // The text after the check is put together only when the check fails, and then the set has a
    // first entry to read.
    EXPECT_TRUE(net.unlockedBusCalls.empty()) << "bus calls without EngineMutex: " << *net.unlockedBusCalls.begin();
    EXPECT_EQ(pass.measuredLoudspeakers().size(), 3u);

    // The next pass runs on the same thread, at an extra position: lines of serial_1 appended.
    device->queue({Quiet(), Sweep(0.8, 0.25), Sweep(0.8, 0.25), Sweep(0.8, 0.25)});
    request.primary = false;
    // The order becomes the ending of the file names: 1001.wav of the first pass is followed by
    // 1001_1.wav.
    request.order = 1;
    ASSERT_TRUE(pass.start(request));
    // The end of the first pass is still among the events, hence the count of 2.
    ASSERT_TRUE(events.waitFor(PassEvent::Kind::Ended, 2));
    const std::string marovi = read(support / kMaroviFile);
    EXPECT_NE(marovi.find("2003_1.wav\tD612X\t1.0\t0001\t000000\t2003_1.zqp\t0\tRight\t\n"), std::string::npos);
    EXPECT_EQ(read(support / kPlotNodesFile), "1001\n2002\n2003\n") << "only the primary pass lists serials";
    EXPECT_TRUE(fs::exists(setup / "1001_1.wav"));
}

TEST_F(MeasuringPassTest, NoiseAboveTheLimitStopsThePassBeforeAnySweep)
{
    // A quarter of full scale is 20 * log10(0.25) = -12.04 dB, which the log line shows as -12.0.
    device->queue({caltest::NoiseFrames(0.25, 0.3)}); // -12 dB
    MeasuringPass pass(recorder, [this](PassEvent e) { events.push(std::move(e)); });
    pass.setTimings(timings);
    ASSERT_TRUE(pass.start(request));
    ASSERT_TRUE(events.waitFor(PassEvent::Kind::Ended));
    EXPECT_EQ(events.ended(), static_cast<int>(PassEnd::NoiseFailed));
    // No time is allowed, because this event has to come before the end of the pass, which was
    // already waited for.
    EXPECT_TRUE(events.waitFor(PassEvent::Kind::NoiseTooHigh, 1, 0ms));
    const std::vector<std::string> lines = events.texts(PassEvent::Kind::LogText);
    ASSERT_EQ(lines.size(), 1u);
    // Just the start of the line is compared, so the RMS value is fixed to its whole decibels and
    // its decimals may vary.
    EXPECT_EQ(lines[0].rfind("Background noise: Peak  -12.0dB / RMS  -15.", 0), 0u) << lines[0];
    EXPECT_TRUE(net.callsOf("PlaySineSweep").empty());
    EXPECT_FALSE(fs::exists(support / kMaroviFile));
}

TEST_F(MeasuringPassTest, TooLoudAtTheLowestAudibleLevelAsksInsteadOfGoingLower)
{
    net.nodes.resize(1);
    request.level = -130;
    // Without a new pass there is no noise check, so the queue starts with a sweep.
    request.newPass = false;
    // The first sweep is too loud at -130, and the level goes down to the limit of -139. The
    // second is too loud there as well, which brings the question instead of a lower level. The
    // third, recorded after the answer, is accepted.
    device->queue({Sweep(0.8, 0.9), Sweep(0.8, 0.9), Sweep(0.8, 0.25)});
    MeasuringPass pass(recorder, [this](PassEvent e) { events.push(std::move(e)); });
    pass.setTimings(timings);
    ASSERT_TRUE(pass.start(request));
    ASSERT_TRUE(events.waitFor(PassEvent::Kind::Ask));
    EXPECT_EQ(events.texts(PassEvent::Kind::Ask), std::vector<std::string>{"LowSignal"});
    {
        // The pass's thread is still alive and waiting for the answer, so the list is read under
        // its mutex.
        std::lock_guard<std::mutex> lock(net.m);
        EXPECT_NE(std::find(net.levels.begin(), net.levels.end(), -139), net.levels.end());
        for (int level : net.levels)
            EXPECT_GE(level, -139) << "never below the lowest audible level";
    }
    pass.answer(kAnswerOk);
    ASSERT_TRUE(events.waitFor(PassEvent::Kind::Ended));
    EXPECT_EQ(events.ended(), static_cast<int>(PassEnd::AllMeasured));
    // The column with -59.5 is half the level plus 10: -139 / 2 + 10. The first test fits the same
    // rule, with 0 for level -20 and 10 for level 0.
    EXPECT_EQ(read(support / kMaroviFile), "1001.wav\tD400X\t1.0\t0001\t000000\t1001.zqp\t-59.5\tSub\t\n");
}

TEST_F(MeasuringPassTest, CancelOfAWidePulseEndsThePassWithItsLogLine)
{
    net.nodes.resize(1);
    request.newPass = false;
    std::vector<int16_t> wide = Sweep(0.8, 0.25);
    // Each frame holds two samples side by side, so frame i lies at 2 * i and 2 * i + 1, and both
    // channels get the same flat top.
    for (std::size_t i = 5000; i < 5400; ++i) // 400 frames: wider than 4 ms
        wide[2 * i] = wide[2 * i + 1] = static_cast<int16_t>(0.8 * 32767);
    device->queue({wide});
    MeasuringPass pass(recorder, [this](PassEvent e) { events.push(std::move(e)); });
    pass.setTimings(timings);
    ASSERT_TRUE(pass.start(request));
    ASSERT_TRUE(events.waitFor(PassEvent::Kind::Ask));
    EXPECT_EQ(events.texts(PassEvent::Kind::Ask), std::vector<std::string>{"Wide SyncPulse"});
    // Unlike OK, this answer has no further sweep made; the queue holds none.
    pass.answer(kAnswerCancel);
    ASSERT_TRUE(events.waitFor(PassEvent::Kind::Ended));
    EXPECT_EQ(events.ended(), static_cast<int>(PassEnd::Canceled));
    EXPECT_EQ(events.texts(PassEvent::Kind::ReplaceLog), std::vector<std::string>{"Measurement canceled."});
    EXPECT_FALSE(fs::exists(support / kMaroviFile));
}

// Where the stop meets the pass: the countdown, the pause after a sweep, a question.
struct StopCase {
    const char* where;
    // The pause a case is about gets 1000000 ms, which is 20 seconds even at the time scale of
    // 0.02. A stop that waited for it to run out would break the limit of 1 second by far.
    int countdownMs, settleMs;
    bool question;
    // The event that shows the pass has come to the place, and below it how many of them must have
    // arrived.
    PassEvent::Kind waitFor;
    int count;
};

class StopTest : public MeasuringPassTest, public ::testing::WithParamInterface<StopCase> { };

TEST_P(StopTest, StopEndsThePassInBoundedTime)
{
    const StopCase c = GetParam();
    timings.countdownStepMs = c.countdownMs;
    timings.settleMs = c.settleMs;
    // A sweep like the first monitor's in the first test, which led to the question about the
    // missing sync.
    device->queue({Quiet(), c.question ? Sweep(0.3, 0.0) : Sweep(0.8, 0.25)});
    MeasuringPass pass(recorder, [this](PassEvent e) { events.push(std::move(e)); });
    pass.setTimings(timings);
    ASSERT_TRUE(pass.start(request));
    ASSERT_TRUE(events.waitFor(c.waitFor, c.count)) << c.where;
    // The event is sent before the pass begins to wait, so this gives it time to be inside the
    // wait when the stop comes.
    std::this_thread::sleep_for(100ms);
    const auto before = std::chrono::steady_clock::now();
    // The 2 seconds are what the call may take before it gives up; the next check asks for less
    // than half of that.
    EXPECT_TRUE(pass.stop(2s)) << c.where;
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << c.where;
    EXPECT_FALSE(pass.running());
    // In the question case nobody has answered, so the stop itself has to release the waiting
    // pass.
    EXPECT_EQ(events.ended(), static_cast<int>(PassEnd::Stopped)) << c.where;
    EXPECT_FALSE(fs::exists(support / kMaroviFile)) << c.where;
    // A stopped pass's controller can start the next one on a new thread.
    device->queue({Quiet(), Sweep(0.8, 0.25)});
    // Back to short pauses, handed over again with setTimings, or the second pass would sit in the
    // same long wait as the first.
    timings.countdownStepMs = 1000;
    timings.settleMs = 200;
    pass.setTimings(timings);
    // Done between the passes, when no thread is walking the network. One loudspeaker is left, to
    // go with the one sweep in the queue.
    net.nodes.resize(1);
    ASSERT_TRUE(pass.start(request));
    ASSERT_TRUE(events.waitFor(PassEvent::Kind::Ended, 2));
    EXPECT_TRUE(fs::exists(support / kMaroviFile));
}

// The name of each case is printed with its checks, so a failure shows at which of the three
// places the stop went wrong.
INSTANTIATE_TEST_SUITE_P(Places, StopTest,
                         ::testing::Values(StopCase{"countdown", 1000000, 200, false, PassEvent::Kind::ShowOnly, 1},
                                           StopCase{"after a sweep", 1000, 1000000, false, PassEvent::Kind::Progress,
                                                    2},
                                           StopCase{"question", 1000, 200, true, PassEvent::Kind::Ask, 1}));

} // namespace
