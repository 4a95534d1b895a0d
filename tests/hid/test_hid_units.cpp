// The plug-in's pieces on their own: report descriptor sizes, the knob's event decoding, device
// matching by subsystem and USB identity, and the udev rule that grants access to the devices.
#include "Descriptors.h"
#include "KVTHidKnobDecoder.h"
#include "KVTHidLink.h"
#include "KVTHidMatch.h"
#include "KVTHidReportDescriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using namespace kvthid;

namespace {

HidReportSizes Parse(const std::vector<uint8_t>& d)
{
    HidReportSizes s;
    std::string error;
    EXPECT_TRUE(ParseReportDescriptor(d.data(), d.size(), s, error)) << error;
    return s;
}

std::string ParseError(const std::vector<uint8_t>& d)
{
    HidReportSizes s;
    std::string error;
    EXPECT_FALSE(ParseReportDescriptor(d.data(), d.size(), s, error));
    return error;
}

} // namespace

TEST(ReportDescriptor, InterfaceDeviceReportOne)
{
    const HidReportSizes s = Parse(InterfaceDescriptor(64, 32));
    EXPECT_TRUE(s.usesReportIds);
    EXPECT_EQ(s.outputReportBytes(1), 64u);
    EXPECT_EQ(s.maxInputReportBytes(), 32u);
    EXPECT_EQ(s.outputReportBytes(2), 0u);
}

TEST(ReportDescriptor, BootKeyboardHasNoReportIds)
{
    const HidReportSizes s = Parse(BootKeyboardDescriptor());
    EXPECT_FALSE(s.usesReportIds);
    EXPECT_EQ(s.maxInputReportBytes(), 8u); // 8 x 1 bit + 8 bits + 6 x 8 bits
    EXPECT_EQ(s.outputReportBytes(0), 1u); // 5 x 1 bit + 3 bits
    EXPECT_EQ(s.outputReportBytes(1), 0u);
}

TEST(ReportDescriptor, SizesAddUpPerReportAndRoundUpToBytes)
{
    const std::vector<uint8_t> d = {
        0x85, 0x01, // Report ID 1
        0x75, 0x04, // Report Size 4
        0x95, 0x03, // Report Count 3
        0x91, 0x02, // Output: 12 bits
        0x85, 0x02, // Report ID 2
        0x75, 0x08, // Report Size 8
        0x96, 0x00, 0x01, // Report Count 256 (two-byte item)
        0x91, 0x02, // Output: 256 bytes in report 2
        0x81, 0x02, // Input: 256 bytes in report 2
        0x85, 0x01, // back to Report ID 1
        0x75, 0x01, // Report Size 1
        0x95, 0x05, // Report Count 5
        0x91, 0x02, // Output: 5 more bits in report 1: 17 bits
        0xB1, 0x02, // Feature: 5 bits in report 1
    };
    const HidReportSizes s = Parse(d);
    EXPECT_EQ(s.outputReportBytes(1), 3u);
    EXPECT_EQ(s.outputReportBytes(2), 256u);
    EXPECT_EQ(s.maxInputReportBytes(), 256u);
    EXPECT_EQ(s.featureBits.at(1), 5u);
}

TEST(ReportDescriptor, PushPopAndLongItems)
{
    const std::vector<uint8_t> d = {
        0x85, 0x01, // Report ID 1
        0x75, 0x08, // Report Size 8
        0x95, 0x10, // Report Count 16
        0xA4, // Push
        0x85, 0x03, //   Report ID 3
        0x95, 0x02, //   Report Count 2
        0x81, 0x02, //   Input: 2 bytes in report 3
        0xB4, // Pop: report 1, 16 x 8 bits again
        0xFE, 0x02, 0x10, 0x91, 0x02, // a long item (2 data bytes that look like an Output item)
        0x91, 0x02, // Output: 16 bytes in report 1
        0x27, 0x00, 0x00, 0x01, 0x00, // Logical Maximum, four-byte item
    };
    const HidReportSizes s = Parse(d);
    EXPECT_EQ(s.outputReportBytes(1), 16u);
    EXPECT_EQ(s.inputBits.at(3), 16u);
    EXPECT_EQ(s.inputBits.count(1), 0u);
}

TEST(ReportDescriptor, MalformedDescriptorsAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"item cut short", {0x85, 0x01, 0x96, 0x00}, "ends inside an item"},
        {"long item cut short", {0xFE, 0x05, 0x10, 0x00}, "ends inside a long item"},
        {"pop without push", {0xB4}, "never pushed"},
        {"report id 0", {0x85, 0x00}, "report id 0"},
        {"report id above 255", {0x86, 0x00, 0x01}, "report id 256"},
        {"absurd report", {0x75, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0x00, 0x81, 0x02}, "more than 16384"},
    };
    for (const Case& c : cases)
        EXPECT_NE(ParseError(c.bytes).find(c.reason), std::string::npos) << c.name;
    std::vector<uint8_t> deep(17, 0xA4); // 17 pushes
    EXPECT_NE(ParseError(deep).find("too deep"), std::string::npos);
}

namespace {

input_event Ev(uint16_t type, uint16_t code, int32_t value)
{
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}
const input_event kSyn = Ev(EV_SYN, SYN_REPORT, 0);

std::vector<KnobReport> Decode(const std::vector<input_event>& events)
{
    KnobDecoder d;
    std::vector<KnobReport> out;
    for (const input_event& e : events)
        d.feed(e, out);
    return out;
}

} // namespace

TEST(KnobDecoder, EventFramesBecomeKnobReports)
{
    struct Case {
        const char* name;
        std::vector<input_event> events;
        std::vector<KnobReport> reports;
    };
    const Case cases[] = {
        {"dial forward", {Ev(EV_REL, REL_DIAL, 1), kSyn}, {{0, 0x01}}},
        {"dial back", {Ev(EV_REL, REL_DIAL, -1), kSyn}, {{0, 0xFF}}},
        {"fast turn: one report a step", {Ev(EV_REL, REL_DIAL, 3), kSyn}, {{0, 0x01}, {0, 0x01}, {0, 0x01}}},
        {"several dial events in one frame",
         {Ev(EV_REL, REL_DIAL, 1), Ev(EV_REL, REL_DIAL, 2), kSyn},
         {{0, 0x01}, {0, 0x01}, {0, 0x01}}},
        {"REL_X turns too", {Ev(EV_REL, REL_X, -2), kSyn}, {{0, 0xFF}, {0, 0xFF}}},
        {"press and release", {Ev(EV_KEY, BTN_0, 1), kSyn, Ev(EV_KEY, BTN_0, 0), kSyn}, {{1, 0}, {0, 0}}},
        {"turn while held", {Ev(EV_KEY, BTN_0, 1), kSyn, Ev(EV_REL, REL_DIAL, 1), kSyn}, {{1, 0}, {1, 0x01}}},
        {"press and turn in one frame", {Ev(EV_KEY, BTN_0, 1), Ev(EV_REL, REL_DIAL, -1), kSyn}, {{1, 0xFF}}},
        {"nothing before SYN_REPORT", {Ev(EV_REL, REL_DIAL, 1)}, {}},
        {"auto-repeat is no change", {Ev(EV_KEY, BTN_0, 1), kSyn, Ev(EV_KEY, BTN_0, 2), kSyn}, {{1, 0}}},
        {"steps both ways keep their order",
         {Ev(EV_REL, REL_DIAL, 1), Ev(EV_REL, REL_DIAL, -2), Ev(EV_REL, REL_DIAL, 1), kSyn},
         {{0, 0x01}, {0, 0xFF}, {0, 0xFF}, {0, 0x01}}},
        {"held and turned fast in one frame",
         {Ev(EV_KEY, BTN_0, 1), Ev(EV_REL, REL_DIAL, 2), kSyn},
         {{1, 0x01}, {1, 0x01}}},
        {"other axes and the LED ignored",
         {Ev(EV_REL, REL_WHEEL, 1), Ev(EV_MSC, MSC_PULSELED, 7), Ev(EV_KEY, KEY_A, 1), kSyn},
         {}},
        {"frame broken by SYN_DROPPED",
         {Ev(EV_REL, REL_DIAL, 1), Ev(EV_SYN, SYN_DROPPED, 0), Ev(EV_REL, REL_DIAL, 1), kSyn, Ev(EV_REL, REL_DIAL, -1),
          kSyn},
         {{0, 0xFF}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.events), c.reports) << c.name;

    // A frame claiming an impossible turn yields a bounded number of steps, in its direction.
    for (int32_t value : {1000000, INT32_MIN}) {
        const std::vector<KnobReport> out = Decode({Ev(EV_REL, REL_DIAL, value), kSyn});
        ASSERT_EQ(out.size(), static_cast<size_t>(KnobDecoder::kMaxStepsPerFrame)) << value;
        EXPECT_EQ(out.back(), (KnobReport{0, static_cast<uint8_t>(value > 0 ? 0x01 : 0xFF)})) << value;
    }
}

TEST(DeviceMatching, UsbIdAttributes)
{
    struct Case {
        const char* text;
        bool ok;
        uint16_t value;
    };
    const Case cases[] = {{"0925", true, 0x0925}, {"0e38", true, 0x0E38}, {"0E38", true, 0x0E38}, {"925", true, 0x0925},
                          {"ffff", true, 0xFFFF}, {"", false, 0},         {"10925", false, 0},    {"0x25", false, 0},
                          {"09 5", false, 0},     {"0925\n", false, 0},   {"g925", false, 0}};
    for (const Case& c : cases) {
        uint16_t v = 0;
        EXPECT_EQ(ParseUsbId(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(DeviceMatching, RolesBySubsystemAndIdentity)
{
    auto rec = [](std::string subsystem, std::string sysname, std::string node, std::string v, std::string p) {
        HidDeviceRecord r;
        r.subsystem = std::move(subsystem);
        r.sysname = std::move(sysname);
        r.syspath = "/sys/x/" + r.sysname;
        r.devnode = std::move(node);
        r.usbVendor = std::move(v);
        r.usbProduct = std::move(p);
        return r;
    };
    struct Case {
        HidDeviceRecord r;
        DeviceRole role;
    };
    const Case cases[] = {
        {rec("hidraw", "hidraw0", "/dev/hidraw0", "0925", "1234"), DeviceRole::Interface1},
        {rec("hidraw", "hidraw1", "/dev/hidraw1", "1781", "0e38"), DeviceRole::Interface2},
        {rec("input", "event4", "/dev/input/event4", "077d", "0410"), DeviceRole::Knob},
        // The knob's other input nodes and its input device itself are not read.
        {rec("input", "mouse1", "/dev/input/mouse1", "077d", "0410"), DeviceRole::None},
        {rec("input", "input12", "", "077d", "0410"), DeviceRole::None},
        // An identity on the wrong kind of node.
        {rec("input", "event5", "/dev/input/event5", "0925", "1234"), DeviceRole::None},
        {rec("hidraw", "hidraw2", "/dev/hidraw2", "077d", "0410"), DeviceRole::None},
        // Other devices, a device with no node and one with no USB parent.
        {rec("hidraw", "hidraw3", "/dev/hidraw3", "0925", "1235"), DeviceRole::None},
        {rec("hidraw", "hidraw4", "/dev/hidraw4", "046d", "c52b"), DeviceRole::None},
        {rec("hidraw", "hidraw5", "", "0925", "1234"), DeviceRole::None},
        {rec("hidraw", "hidraw6", "/dev/hidraw6", "", ""), DeviceRole::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoleOf(c.r), c.role) << c.r.subsystem << " " << c.r.sysname << " " << c.r.usbVendor << ":"
                                       << c.r.usbProduct;
}

// The udev rule grants access to the three identities, each on the node the plug-in opens, with
// the attributes written as sysfs gives them (four lower-case hex digits).
TEST(UdevRule, GrantsTheDevicesThePluginOpens)
{
    const char* src = std::getenv("KVT_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::ifstream in(std::string(src) + "/hid/70-kvt-devices.rules");
    ASSERT_TRUE(in) << "hid/70-kvt-devices.rules is missing";
    const std::regex rule(
        R"re(SUBSYSTEM=="(\w+)",.*ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess")re");
    std::set<std::string> granted;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, rule)) << line;
        granted.insert(m[1].str() + " " + m[2].str() + ":" + m[3].str());
    }
    auto id = [](const char* subsystem, int v, int p) {
        char b[64];
        std::snprintf(b, sizeof b, "%s %04x:%04x", subsystem, v, p);
        return std::string(b);
    };
    const std::set<std::string> expected = {
        id("hidraw", KVT_USB_INTERFACE1_VENDOR, KVT_USB_INTERFACE1_PRODUCT),
        id("hidraw", KVT_USB_INTERFACE2_VENDOR, KVT_USB_INTERFACE2_PRODUCT),
        id("input", KVT_USB_KNOB_VENDOR, KVT_USB_KNOB_PRODUCT),
    };
    EXPECT_EQ(granted, expected);
}
