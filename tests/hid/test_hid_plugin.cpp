// The HID plug-in driven through its exports, with a fake udev source and socket pairs standing
// for the device nodes: matching, the report descriptor's N, report framing, the knob, removal,
// re-arrival and bad input.
#include "Descriptors.h"
#include "HidTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The first argument is the node's number and shows up in the expected paths: 0 is /dev/hidraw0, 1
// is /dev/hidraw1. kIf1 and kIf1b share one identity on two nodes, so a test can plug in both and
// see which one is taken.
const auto kIf1 = FakeDeviceSource::Hidraw(0, "0925", "1234");
const auto kIf1b = FakeDeviceSource::Hidraw(1, "0925", "1234");
const auto kIf2 = FakeDeviceSource::Hidraw(2, "1781", "0e38");
const auto kKnob = FakeDeviceSource::Event(3, "077d", "0410");
const auto kOther = FakeDeviceSource::Hidraw(4, "046d", "c52b");

// Consecutive byte values make a shifted, cut or reordered payload show up in a comparison:
// Counting(3) is 10 11 12 in hex. The cast wraps past 0xFF, but from the default start even 129
// bytes end at 0x90, so no value repeats in these tests.
Bytes Counting(size_t n, uint8_t first = 0x10)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

} // namespace

// Separates two states that both lack a device: without the plug-in's object calls answer
// NO_OBJECT, while with an object but no open device they answer OFFLINE.
TEST_F(HidPluginTest, BeforeOpenAndWithoutDevices)
{
    char report[64] = {};
    EXPECT_EQ(ZQHSetReport(report, nullptr), KVT_HID_RESULT_NO_OBJECT);
    EXPECT_EQ(ZQHGetReport(report, nullptr), KVT_HID_RESULT_NO_OBJECT);
    EXPECT_EQ(ZQHDeleteInterface(), KVT_HID_RESULT_NO_OBJECT);
    // -1 tells the caller there is no object to run; once the object exists, the same call returns
    // 0 for a turn with nothing to do.
    EXPECT_EQ(ZQHRunLoopRunOnce(0), -1);
    ZQHRunLoopWakeUp(); // harmless without an object

    keep(fake->plug(kOther, BootKeyboardDescriptor()));
    CaptureStderr();
    // A null result does not mean the open left nothing behind: the object now exists, which is
    // why the calls below answer OFFLINE and the first delete succeeds.
    EXPECT_EQ(ZQHOpenInterface(), nullptr);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("no interface device present"));
    EXPECT_FALSE(ZQHISDeviceConnected());
    EXPECT_FALSE(ZQHISKnopConnected());
    EXPECT_EQ(ZQHGetDeviceInterface(), nullptr);
    EXPECT_EQ(ZQHGetKnopInterface(), nullptr);
    EXPECT_EQ(ZQHGetMaxOutputReportSize(), 0);
    EXPECT_TRUE(fake->opened().empty()); // another maker's device is never opened
    EXPECT_EQ(ZQHSetReport(report, nullptr), KVT_HID_RESULT_OFFLINE);
    CaptureStderr();
    EXPECT_EQ(ZQHGetReport(report, nullptr), KVT_HID_RESULT_OFFLINE);
    // The whole captured text is compared, leading newline included, so one more message on this
    // path would fail the test.
    EXPECT_EQ(GetCapturedStderr(), "\nIn the get report error = e00002d7 the_lIoSize = 0");
    EXPECT_EQ(ZQHRunLoopRunOnce(0), 0);
    EXPECT_EQ(ZQHDeleteInterface(), 0);
    EXPECT_EQ(ZQHDeleteInterface(), KVT_HID_RESULT_NO_OBJECT);
    EXPECT_EQ(ZQHSetReport(report, nullptr), KVT_HID_RESULT_NO_OBJECT);
}

TEST_F(HidPluginTest, OutputReportsCarryReportIdOneAndTheFullSize)
{
    // The descriptor's two sizes are output and input payload bytes without the report ID. An
    // output report of 64 therefore travels as 65 bytes, while the size getters still answer 64
    // and 32.
    const int node = keep(fake->plug(kIf1, InterfaceDescriptor(64, 32)));
    KvtHidInterface* dev = ZQHOpenInterface();
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(ZQHGetDeviceInterface(), dev);
    EXPECT_TRUE(ZQHISDeviceConnected());
    EXPECT_EQ(ZQHGetMaxOutputReportSize(), 64);
    EXPECT_EQ(ZQHGetMaxInputReportSize(), 32);
    EXPECT_EQ(fake->openedWritable(), std::vector<bool>{true});

    Bytes payload = Counting(64);
    EXPECT_EQ(ZQHSetReport(reinterpret_cast<char*>(payload.data()), nullptr), 0);
    Bytes expected = {0x01};
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(Receive(node), expected);

    // A short frame is still written as a whole report: what follows the frame goes as it is.
    Bytes frame(64, 0);
    frame[0] = 0x05;
    frame[1] = 0xAA;
    EXPECT_EQ(ZQHSetReport(reinterpret_cast<char*>(frame.data()), nullptr), 0);
    const Bytes written = Receive(node);
    ASSERT_EQ(written.size(), 65u);
    EXPECT_EQ(written[0], 0x01);
    EXPECT_EQ(written[1], 0x05);
    EXPECT_EQ(written[2], 0xAA);
    // Together with the single Receive above, this shows that one ZQHSetReport makes one packet,
    // with no second write for the rest of the frame.
    EXPECT_TRUE(NothingWritten(node));
}

TEST_F(HidPluginTest, InputReportsReachTheCallbackWithoutTheirId)
{
    const int node = keep(fake->plug(kIf1, InterfaceDescriptor(64, 32)));
    KvtHidInterface* dev = ZQHOpenInterface();
    ASSERT_NE(dev, nullptr);

    // Before the engine installs its callback, reports are not wanted.
    Send(node, {0x01, 0xEE});
    // The unwanted report still counts as handled: it is read from the node and dropped, not held
    // back. Otherwise it would turn up in the sink below as a third report.
    EXPECT_EQ(Pump(), 1);

    // Reports are written into the sink's own buffer and the callback gets the sink's address, so
    // the sink must stay alive through each Pump that may deliver to it.
    ReportSink sink;
    ASSERT_EQ(sink.install(dev), 0);
    // Three payload bytes, well short of the declared 32, must arrive as three: the callback's
    // size is what was received, without padding. The next packet carries the full 32 and covers
    // the upper end.
    Send(node, {0x01, 0x41, 0x03, 0x07});
    Send(node, Bytes{0x01} + Counting(32));
    EXPECT_EQ(Pump(), 2);
    const std::vector<Bytes> got = sink.taken();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (Bytes{0x41, 0x03, 0x07}));
    EXPECT_EQ(got[1], Counting(32));
    EXPECT_EQ(sink.senders[0], dev);
}

TEST_F(HidPluginTest, OutputReportSizeDecidesWhetherTheDeviceIsUsable)
{
    struct Case {
        const char* name;
        Bytes descriptor;
        int n; // 0: unusable
        const char* reason;
    };
    // Renumbering the descriptor's report leaves its size alone but takes report 1 away. The
    // plug-in looks up the size of report 1, so it finds 0 bytes rather than 16.
    Bytes noReportOne = InterfaceDescriptor(16, 16);
    noReportOne[8] = 0x02; // Report ID (2)
    // The usable range is 3 to 129 bytes, and the cases sit on both sides of each end: 3 and 129
    // pass, 2 and 130 fail. In the malformed descriptor the last item announces a data byte that
    // is not there.
    const Case cases[] = {
        {"N = 3", InterfaceDescriptor(3, 8), 3, nullptr},
        {"N = 129", InterfaceDescriptor(129, 8), 129, nullptr},
        {"N = 2", InterfaceDescriptor(2, 8), 0, "has 2 bytes"},
        {"N = 130", InterfaceDescriptor(130, 8), 0, "has 130 bytes"},
        {"N = 0 (no output report)", InterfaceDescriptor(0, 8), 0, "has 0 bytes"},
        {"no report 1", noReportOne, 0, "has 0 bytes"},
        {"no report ids", BootKeyboardDescriptor(), 0, "has 0 bytes"},
        {"malformed descriptor", Bytes{0x85, 0x01, 0x95}, 0, "ends inside an item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a source without the earlier cases' nodes. The factory holds its own
        // copy of the pointer, so replacing the fake alone would leave the plug-in with the old
        // source; the factory has to be set again too.
        fake = std::make_shared<FakeDeviceSource>();
        kvthid::SetDeviceSourceFactory(
            [f = fake](std::string&) { return std::static_pointer_cast<kvthid::HidDeviceSource>(f); });
        const int node = keep(fake->plug(kIf1, c.descriptor));
        CaptureStderr();
        KvtHidInterface* dev = ZQHOpenInterface();
        const std::string err = GetCapturedStderr();
        if (c.n) {
            ASSERT_NE(dev, nullptr);
            EXPECT_EQ(ZQHGetMaxOutputReportSize(), c.n);
            Bytes payload = Counting(static_cast<size_t>(c.n));
            EXPECT_EQ(ZQHSetReport(reinterpret_cast<char*>(payload.data()), nullptr), 0);
            // One more than N because of the report ID: N = 3 gives a 4-byte packet, N = 129 gives
            // 130.
            EXPECT_EQ(Receive(node).size(), static_cast<size_t>(c.n) + 1);
        } else {
            EXPECT_EQ(dev, nullptr);
            EXPECT_FALSE(ZQHISDeviceConnected());
            EXPECT_EQ(ZQHGetMaxOutputReportSize(), 0);
            EXPECT_THAT(err, HasSubstr("unusable"));
            EXPECT_THAT(err, HasSubstr(c.reason));
            char report[130] = {};
            EXPECT_EQ(ZQHSetReport(report, nullptr), KVT_HID_RESULT_OFFLINE);
            EXPECT_TRUE(NothingWritten(node));
        }
        // Deleting inside the loop makes the next case's ZQHOpenInterface build a new object from
        // the new factory. With the old object still there, the open would keep what it already
        // has.
        ZQHDeleteInterface();
    }
}

TEST_F(HidPluginTest, OnlyTheFirstUsableDeviceOfAnIdentityIsOpened)
{
    // Plug order is the order of trial here: hidraw5, hidraw6, hidraw0, then hidraw1. The two
    // failing nodes come first so that the plug-in has to get past them to reach a good one.
    const int unreadable = keep(fake->plug(FakeDeviceSource::Hidraw(5, "0925", "1234"), InterfaceDescriptor(64, 32)));
    const int denied = keep(fake->plug(FakeDeviceSource::Hidraw(6, "0925", "1234"), InterfaceDescriptor(64, 32)));
    const int good = keep(fake->plug(kIf1, InterfaceDescriptor(64, 32)));
    const int spare = keep(fake->plug(kIf1b, InterfaceDescriptor(64, 32)));
    (void)unreadable;
    (void)denied;
    // The two failures strike at different steps: hidraw5 opens but its descriptor cannot be read,
    // hidraw6 refuses the open itself. Both still appear in opened(), which therefore lists
    // attempts, not successes.
    fake->failDescriptor(FakeDeviceSource::Hidraw(5, "0925", "1234").syspath);
    fake->failOpen(FakeDeviceSource::Hidraw(6, "0925", "1234").syspath, EACCES);
    CaptureStderr();
    KvtHidInterface* dev = ZQHOpenInterface();
    const std::string err = GetCapturedStderr();
    ASSERT_NE(dev, nullptr);
    EXPECT_THAT(err, HasSubstr("/dev/hidraw5 is unusable: cannot read the report descriptor"));
    EXPECT_THAT(err, HasSubstr("cannot open the interface device 0925:1234 at /dev/hidraw6: Permission denied"));
    EXPECT_THAT(err, HasSubstr("70-kvt-devices.rules"));
    // The spare is never opened: no handle is left behind.
    EXPECT_EQ(fake->opened(), (std::vector<std::string>{"/dev/hidraw5", "/dev/hidraw6", "/dev/hidraw0"}));
    char report[64] = {1, 2, 3};
    EXPECT_EQ(ZQHSetReport(report, nullptr), 0);
    EXPECT_EQ(Receive(good).size(), 65u);

    // When the open one is unplugged, the spare takes its place.
    fake->unplug(kIf1.syspath);
    CaptureStderr();
    Pump();
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("was removed"));
    KvtHidInterface* next = ZQHGetDeviceInterface();
    ASSERT_NE(next, nullptr);
    // The replacement has an interface of its own, so a pointer saved before the removal does not
    // lead to it. ZQHSetReport needs no new pointer: it goes to whichever device is current.
    EXPECT_NE(next, dev);
    EXPECT_EQ(ZQHSetReport(report, nullptr), 0);
    EXPECT_EQ(Receive(spare).size(), 65u);
}

TEST_F(HidPluginTest, ADeviceLockedByAnotherProgramIsSkipped)
{
    char path[] = "/tmp/kvt-hid-lockXXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    // The open descriptor keeps the file alive after its name is gone, so nothing stays in /tmp
    // even if an assertion ends the test early.
    unlink(path);
    // "Another program" holds the lock on its own open of the node.
    const int other = open(("/proc/self/fd/" + std::to_string(file)).c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    // flock ties a lock to the open file description. Opening the file anew through /proc gives a
    // second description, so the lock conflicts although both belong to this process; a dup of the
    // descriptor would share the lock and prove nothing.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    // The locked node is plugged in before the free one, so it is tried first and has to be
    // skipped.
    fake->plugFd(kIf1b, file, InterfaceDescriptor(64, 32));
    const int node = keep(fake->plug(kIf1, InterfaceDescriptor(64, 32)));

    CaptureStderr();
    ASSERT_NE(ZQHOpenInterface(), nullptr);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("/dev/hidraw1 is in use by another program"));
    char report[64] = {};
    EXPECT_EQ(ZQHSetReport(report, nullptr), 0);
    EXPECT_EQ(Receive(node).size(), 65u);
    ::close(other);
}

TEST_F(HidPluginTest, SecondIdentityOnlyWhenTheFirstIsAbsentAtStart)
{
    // Both at start: the first identity; the second is never opened, even when it comes back later.
    keep(fake->plug(kIf1, InterfaceDescriptor(64, 32)));
    // The choice made at start lasts: having begun with the first identity, the plug-in ignores
    // this device later even when it is the sole one present.
    keep(fake->plug(kIf2, InterfaceDescriptor(32, 32)));
    ASSERT_NE(ZQHOpenInterface(), nullptr);
    EXPECT_EQ(ZQHGetMaxOutputReportSize(), 64);
    fake->unplug(kIf1.syspath);
    fake->unplug(kIf2.syspath);
    Pump();
    EXPECT_FALSE(ZQHISDeviceConnected());
    keep(fake->plugLater(kIf2, InterfaceDescriptor(32, 32)));
    Pump();
    EXPECT_FALSE(ZQHISDeviceConnected());
    EXPECT_EQ(fake->opened(), std::vector<std::string>{"/dev/hidraw0"});
    // The first identity is always taken when it comes back.
    keep(fake->plugLater(kIf1, InterfaceDescriptor(64, 32)));
    Pump();
    EXPECT_TRUE(ZQHISDeviceConnected());
}

TEST_F(HidPluginTest, SecondIdentityAloneIsOpenedAndFollowedThroughReplugging)
{
    int node = keep(fake->plug(kIf2, InterfaceDescriptor(32, 32)));
    // Null here does not mean that no device is usable. A caller has to ask ZQHGetDeviceInterface
    // or ZQHISDeviceConnected to learn of a device with the second identity.
    EXPECT_EQ(ZQHOpenInterface(), nullptr); // the result is the first identity's device
    KvtHidInterface* dev = ZQHGetDeviceInterface();
    ASSERT_NE(dev, nullptr);
    EXPECT_TRUE(ZQHISDeviceConnected());
    EXPECT_EQ(ZQHGetMaxOutputReportSize(), 32);

    ReportSink sink;
    ASSERT_EQ(sink.install(dev), 0);
    fake->unplug(kIf2.syspath);
    // A removal counts as one handled event, and so does the arrival further down.
    EXPECT_EQ(Pump(), 1);
    EXPECT_FALSE(ZQHISDeviceConnected());
    EXPECT_EQ(ZQHGetDeviceInterface(), nullptr);
    // The old interface stays safe to use, and says the device is gone.
    EXPECT_EQ(sink.install(dev), KVT_HID_RESULT_OFFLINE);
    char report[32] = {};
    EXPECT_EQ(ZQHSetReport(report, nullptr), KVT_HID_RESULT_OFFLINE);

    node = keep(fake->plugLater(kIf2, InterfaceDescriptor(32, 32)));
    EXPECT_EQ(Pump(), 1);
    KvtHidInterface* again = ZQHGetDeviceInterface();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(ZQHISDeviceConnected());
    // A device that arrives is a new interface: the engine installs its callback on it.
    Send(node, {0x01, 0x77});
    // The 0x77 report has to be pumped before the callback is installed. Left waiting, it would
    // reach the sink and spoil the comparison with 0x78 below.
    Pump();
    EXPECT_TRUE(sink.taken().empty());
    ASSERT_EQ(sink.install(again), 0);
    Send(node, {0x01, 0x78});
    Pump();
    EXPECT_EQ(sink.taken(), std::vector<Bytes>{Bytes{0x78}});
    EXPECT_EQ(ZQHSetReport(report, nullptr), 0);
    EXPECT_EQ(Receive(node).size(), 33u);
}

TEST_F(HidPluginTest, KnobReportsFromInputEvents)
{
    const int knob = keep(fake->plug(kKnob));
    EXPECT_EQ(ZQHOpenInterface(), nullptr);
    EXPECT_TRUE(ZQHISKnopConnected());
    KvtHidInterface* k = ZQHGetKnopInterface();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(fake->openedWritable(), std::vector<bool>{false}); // shared, read only
    ReportSink sink;
    ASSERT_EQ(sink.install(k), 0);

    // The SYN_REPORT event closes a frame, and the decoder's reports follow from closed frames.
    // Every group of events sent here therefore needs one at its end.
    const input_event syn = Event(EV_SYN, SYN_REPORT, 0);
    SendEvents(knob, {Event(EV_REL, REL_DIAL, 1), syn});
    SendEvents(knob, {Event(EV_KEY, BTN_0, 1), syn, Event(EV_REL, REL_DIAL, -2), syn});
    SendEvents(knob, {Event(EV_KEY, BTN_0, 0), syn});
    // Eight input events in three packets count as five, the number of reports. Byte 0 is the
    // button and byte 1 the step: +1 gives 00 01, the press 01 00, -2 gives 01 FF twice with the
    // button still held, and the release 00 00.
    EXPECT_EQ(Pump(), 5);
    // The two steps of one frame are two reports.
    EXPECT_EQ(sink.taken(), (std::vector<Bytes>{{0x00, 0x01}, {0x01, 0x00}, {0x01, 0xFF}, {0x01, 0xFF}, {0x00, 0x00}}));
    EXPECT_EQ(sink.senders[0], k);

    // A partial event is reported and ignored; the whole ones around it count.
    Bytes bad(sizeof(input_event) + 5, 0);
    input_event turn = Event(EV_REL, REL_DIAL, 1);
    std::memcpy(bad.data(), &turn, sizeof turn);
    Send(knob, bad);
    SendEvents(knob, {syn});
    CaptureStderr();
    Pump();
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("partial input event (5 bytes)"));
    EXPECT_EQ(sink.taken(), std::vector<Bytes>{(Bytes{0x00, 0x01})});
}

TEST_F(HidPluginTest, KnobAndInterfaceComeAndGoIndependently)
{
    const int node = keep(fake->plug(kIf1, InterfaceDescriptor(64, 32)));
    keep(fake->plug(kKnob));
    ASSERT_NE(ZQHOpenInterface(), nullptr);
    ASSERT_TRUE(ZQHISKnopConnected());

    fake->unplug(kKnob.syspath);
    EXPECT_EQ(Pump(), 1);
    EXPECT_FALSE(ZQHISKnopConnected());
    EXPECT_EQ(ZQHGetKnopInterface(), nullptr);
    EXPECT_TRUE(ZQHISDeviceConnected());
    char report[64] = {};
    EXPECT_EQ(ZQHSetReport(report, nullptr), 0);
    EXPECT_EQ(Receive(node).size(), 65u);

    const int knob = keep(fake->plugLater(kKnob));
    fake->unplug(kIf1.syspath);
    // One Pump handles both changes, the knob's arrival and the interface's removal, and neither
    // disturbs the other device's state.
    EXPECT_EQ(Pump(), 2);
    EXPECT_TRUE(ZQHISKnopConnected());
    EXPECT_FALSE(ZQHISDeviceConnected());
    ReportSink sink;
    ASSERT_EQ(sink.install(ZQHGetKnopInterface()), 0);
    SendEvents(knob, {Event(EV_REL, REL_DIAL, 1), Event(EV_SYN, SYN_REPORT, 0)});
    Pump();
    EXPECT_EQ(sink.taken(), std::vector<Bytes>{(Bytes{0x00, 0x01})});

    // Events for devices that are not ours, or not open, change nothing.
    fake->announceOther(kIf1);
    keep(fake->plugLater(kOther, BootKeyboardDescriptor()));
    fake->unplug(kOther.syspath);
    // Ignored udev events do not add to the count, so 0 here means that nothing of ours changed.
    EXPECT_EQ(Pump(), 0);
    EXPECT_TRUE(ZQHISKnopConnected());
}

TEST_F(HidPluginTest, BadInputReportsAreReportedAndDropped)
{
    const int node = keep(fake->plug(kIf1, InterfaceDescriptor(64, 16)));
    KvtHidInterface* dev = ZQHOpenInterface();
    ASSERT_NE(dev, nullptr);
    ReportSink sink;
    ASSERT_EQ(sink.install(dev), 0);

    struct Case {
        const char* name;
        Bytes packet;
        const char* message;
    };
    // The limit applies to the payload: 17 bytes after the ID exceed the declared 16. The
    // 5000-byte packet is larger than a single read takes in, so its message can give no more than
    // a lower bound.
    const Case cases[] = {
        {"longer than the device's maximum", Bytes{0x01} + Counting(17),
         "17 bytes, longer than the device's maximum of 16"},
        {"far too long", Bytes(5000, 0x01), "at least 4096 bytes"},
        {"zero-length read", Bytes{}, "zero-length input report"},
        {"only the report id", Bytes{0x01}, "without bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(node, c.packet);
        CaptureStderr();
        Pump();
        EXPECT_THAT(GetCapturedStderr(), HasSubstr(c.message));
        EXPECT_TRUE(sink.taken().empty());
        // None of these may count as a removal, not even the zero-length read, which elsewhere
        // often signals the end of a stream. All cases share one open device, so each also shows
        // that the one before did no lasting harm.
        EXPECT_TRUE(ZQHISDeviceConnected());
    }
    // A good report after them still arrives.
    Send(node, Bytes{0x01} + Counting(16));
    Pump();
    EXPECT_EQ(sink.taken(), std::vector<Bytes>{Counting(16)});

    // A callback whose buffer is smaller than the report does not get it.
    ReportSink small;
    // This handler replaces the sink's on the same interface. The size passed in is what counts,
    // not the real length of the array: 5 payload bytes against a stated 4 are dropped whole, not
    // cut to fit.
    ASSERT_EQ(small.install(dev, 4), 0);
    Send(node, Bytes{0x01} + Counting(5));
    CaptureStderr();
    Pump();
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("does not fit the 4-byte report buffer"));
    EXPECT_TRUE(small.taken().empty());
    EXPECT_EQ(dev->setInterruptReportHandler(dev, nullptr, 32, ReportSink::Callback, &small, nullptr), -1);
}

TEST_F(HidPluginTest, ANodeThatDisappearsIsForgottenAndTheDeviceReturns)
{
    // Not passed to keep(), because the test closes this end itself; TearDown would close the same
    // number a second time, by then perhaps another file's.
    int node = fake->plug(kIf1, InterfaceDescriptor(64, 32));
    KvtHidInterface* dev = ZQHOpenInterface();
    ASSERT_NE(dev, nullptr);
    ReportSink sink;
    ASSERT_EQ(sink.install(dev), 0);

    // A report still waiting when the node goes is delivered first.
    Send(node, {0x01, 0x55});
    ::close(node);
    CaptureStderr();
    // Two events: the waiting report, then the loss of the node. Taking the loss first would throw
    // 0x55 away.
    EXPECT_EQ(Pump(), 2);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("the interface device's node /dev/hidraw0 went away"));
    EXPECT_EQ(sink.taken(), std::vector<Bytes>{Bytes{0x55}});
    EXPECT_FALSE(ZQHISDeviceConnected());
    EXPECT_EQ(ZQHGetDeviceInterface(), nullptr);
    char report[64] = {};
    EXPECT_EQ(ZQHSetReport(report, nullptr), KVT_HID_RESULT_OFFLINE);

    // udev's removal comes afterwards and finds nothing to do; then the device comes back.
    fake->unplug(kIf1.syspath);
    EXPECT_EQ(Pump(), 0);
    node = keep(fake->plugLater(kIf1, InterfaceDescriptor(64, 32)));
    EXPECT_EQ(Pump(), 1);
    KvtHidInterface* again = ZQHGetDeviceInterface();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(sink.install(again), 0);
    Send(node, {0x01, 0x56});
    Pump();
    EXPECT_EQ(sink.taken(), std::vector<Bytes>{Bytes{0x56}});
    EXPECT_EQ(ZQHSetReport(report, nullptr), 0);
    EXPECT_EQ(Receive(node).size(), 65u);
}

TEST_F(HidPluginTest, WriteFailuresAreErrorsNotCrashes)
{
    const int node = fake->plug(kIf1, InterfaceDescriptor(64, 32));
    ASSERT_NE(ZQHOpenInterface(), nullptr);
    char report[64] = {};
    EXPECT_EQ(ZQHSetReport(nullptr, nullptr), KVT_HID_RESULT_IO_ERROR);

    // A node that takes nothing more: the write gives up after its time-out.
    int sent = 0;
    int result = 0;
    CaptureStderr();
    // Nothing reads the test's end, so each successful write fills the socket further until one
    // has to wait and times out after a second. The cap on the count ends the loop should writes
    // never fail.
    while ((result = ZQHSetReport(report, nullptr)) == 0 && sent < 100000)
        ++sent;
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("not taken within 1000 ms"));
    EXPECT_EQ(result, KVT_HID_RESULT_IO_ERROR);
    EXPECT_GT(sent, 0);

    // A node whose other side has gone: an error (and no SIGPIPE).
    ::close(node);
    CaptureStderr();
    EXPECT_EQ(ZQHSetReport(report, nullptr), KVT_HID_RESULT_IO_ERROR);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("cannot write an output report"));

    // GetReport asks the node for input report 9; a socket cannot answer.
    char in[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    CaptureStderr();
    EXPECT_EQ(ZQHGetReport(in, nullptr), KVT_HID_RESULT_IO_ERROR);
    EXPECT_EQ(GetCapturedStderr(), "\nIn the get report error = e00002ca the_lIoSize = 0");
    EXPECT_EQ(std::string(in, 8), std::string(8, '\0'));
}

TEST_F(HidPluginTest, CloseInterfaceClosesThatDeviceOnly)
{
    const int node = keep(fake->plug(kIf1, InterfaceDescriptor(64, 32)));
    keep(fake->plug(kKnob));
    KvtHidInterface* dev = ZQHOpenInterface();
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(ZQHCloseInterface(dev), 0);
    EXPECT_FALSE(ZQHISDeviceConnected());
    EXPECT_TRUE(ZQHISKnopConnected());
    char report[64] = {};
    EXPECT_EQ(ZQHSetReport(report, nullptr), KVT_HID_RESULT_OFFLINE);
    EXPECT_TRUE(NothingWritten(node));
    EXPECT_EQ(ZQHCloseInterface(dev), 0); // already closed
    // An interface the plug-in never handed out is refused with -1, unlike dev, which is still
    // recognised after its device has been closed and gives 0.
    KvtHidInterface stranger{};
    CaptureStderr();
    EXPECT_EQ(ZQHCloseInterface(&stranger), -1);
    EXPECT_EQ(ZQHCloseInterface(nullptr), -1);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("does not know"));
}

TEST_F(HidPluginTest, WithoutAMonitorPresentDevicesStillOpen)
{
    // Has to come before the open, which is when the plug-in tries to set up its monitor.
    fake->failMonitor();
    keep(fake->plug(kIf1, InterfaceDescriptor(64, 32)));
    CaptureStderr();
    EXPECT_NE(ZQHOpenInterface(), nullptr);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("devices plugged in later will not be seen"));
    EXPECT_EQ(ZQHRunLoopRunOnce(0), 0);
}

TEST_F(HidPluginTest, WithoutUdevNoDeviceIsFound)
{
    // Replaces the factory from SetUp with one that yields no source. Its error text must reach
    // stderr, and the object must still exist afterwards: the run loop answers 0 rather than -1,
    // and the delete succeeds.
    kvthid::SetDeviceSourceFactory([](std::string& error) {
        error = "cannot reach udev: No such file or directory";
        return std::shared_ptr<kvthid::HidDeviceSource>();
    });
    CaptureStderr();
    EXPECT_EQ(ZQHOpenInterface(), nullptr);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("cannot reach udev"));
    EXPECT_FALSE(ZQHISDeviceConnected());
    EXPECT_EQ(ZQHRunLoopRunOnce(0), 0);
    EXPECT_EQ(ZQHDeleteInterface(), 0);
}

TEST_F(HidPluginTest, OpenTwiceKeepsTheDevicesItHas)
{
    const int node = keep(fake->plug(kIf1, InterfaceDescriptor(64, 32)));
    KvtHidInterface* dev = ZQHOpenInterface();
    ASSERT_NE(dev, nullptr);
    // A second open hands back the same interface, and the single entry in opened() shows that the
    // node was not opened again.
    EXPECT_EQ(ZQHOpenInterface(), dev);
    EXPECT_EQ(fake->opened().size(), 1u);
    // After a delete, an open starts afresh.
    EXPECT_EQ(ZQHDeleteInterface(), 0);
    EXPECT_FALSE(ZQHISDeviceConnected());
    EXPECT_NE(ZQHOpenInterface(), nullptr);
    char report[64] = {};
    EXPECT_EQ(ZQHSetReport(report, nullptr), 0);
    EXPECT_EQ(Receive(node).size(), 65u);
}

// A callback may call the plug-in (it runs without the plug-in's locks), but cannot run the loop
// again or delete the plug-in from inside its own turn.
TEST_F(HidPluginTest, ACallbackMayCallThePlugin)
{
    const int node = keep(fake->plug(kIf1, InterfaceDescriptor(8, 8)));
    KvtHidInterface* dev = ZQHOpenInterface();
    ASSERT_NE(dev, nullptr);
    struct Inside {
        uint8_t buffer[32];
        // 99 is neither a success nor an error these calls return, so a callback that never ran
        // cannot pass the checks below.
        int send = 99, run = 99, del = 99;
        bool connected = false;
    } inside;
    // Without captures the lambda converts to the plain function pointer the handler takes; its
    // state comes in through the target argument instead.
    auto cb = [](void* target, int, void*, void*, uint32_t) {
        auto* in = static_cast<Inside*>(target);
        char answer[8] = {0x0A};
        in->send = ZQHSetReport(answer, nullptr);
        in->connected = ZQHISDeviceConnected();
        in->run = ZQHRunLoopRunOnce(0);
        in->del = ZQHDeleteInterface();
    };
    ASSERT_EQ(dev->setInterruptReportHandler(dev, inside.buffer, sizeof inside.buffer, cb, &inside, nullptr), 0);
    Send(node, {0x01, 0x01});
    CaptureStderr();
    EXPECT_EQ(Pump(), 1);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(inside.send, 0);
    EXPECT_TRUE(inside.connected);
    EXPECT_EQ(inside.run, -1);
    EXPECT_EQ(inside.del, -1);
    EXPECT_THAT(err, HasSubstr("cannot be run from inside a report callback"));
    EXPECT_THAT(err, HasSubstr("cannot be deleted from inside a report callback"));
    // The answer sent from inside the callback is a full report like any other: the ID, 0x0A and
    // the array's seven zeros, 9 bytes for N = 8.
    EXPECT_EQ(Receive(node), (Bytes{0x01, 0x0A, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(ZQHISDeviceConnected());
    EXPECT_EQ(ZQHDeleteInterface(), 0); // outside the callback it works
}
