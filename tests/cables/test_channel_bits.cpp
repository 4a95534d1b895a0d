// Channel numbers and channel bits: one numbering for every writer and reader of the masks.
#include "ChannelBits.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Case {
    const char* mode;
    bool digital, dual;
    int cable;
    int monitorA, monitorB, subA, subB, numberA, numberB;
};

// Worked from the channel rules: single-wire A of cable c is channel 2c - 1 and B 2c, other modes
// cable c is channel c; a monitor's bit is the channel's tag; a subwoofer's A bit is c - 1 only
// in dual-wire mode, 2(c - 1) otherwise (analog included); every B bit is 2(c - 1) + 1.
const Case kCases[] = {
    {"single-wire", true, false, 1, 0, 1, 0, 1, 1, 2},
    {"single-wire", true, false, 3, 4, 5, 4, 5, 5, 6},
    {"dual-wire", true, true, 3, 2, 5, 2, 5, 3, 6},
    {"analog", false, false, 3, 2, 5, 4, 5, 3, 6},
    {"analog, dual flag left set", false, true, 3, 2, 5, 2, 5, 3, 6},
    {"single-wire", true, false, 16, 30, 31, 30, 31, 31, 32},
};

TEST(ChannelBits, PositionsByMode)
{
    for (const Case& c : kCases) {
        vol v{};
        v.digital_signal = c.digital;
        v.dual_wire = c.dual;
        const bool single = KvtSingleWire(v);
        SCOPED_TRACE(::testing::Message() << c.mode << ", cable " << c.cable);
        EXPECT_EQ(KvtMonitorPositionA(c.cable, single), c.monitorA);
        EXPECT_EQ(KvtMonitorPositionB(c.cable), c.monitorB);
        EXPECT_EQ(KvtSubPositionA(c.cable, v.dual_wire), c.subA);
        EXPECT_EQ(KvtSubPositionB(c.cable), c.subB);
        // What a subwoofer's mask takes: channel B only where the mode has one.
        EXPECT_EQ(KvtSubChannelBit(c.cable, false, v), 1u << c.subA);
        EXPECT_EQ(KvtSubChannelBit(c.cable, true, v), single ? 1u << c.subB : 0u);
        EXPECT_EQ(KvtChannelNumberA(c.cable, single), c.numberA);
        EXPECT_EQ(KvtChannelNumberB(c.cable), c.numberB);
        // The tag of a channel leads back to its cable and to the same bits.
        const KvtChannelOfTag a = KvtChannelFromTag(c.numberA - 1, single);
        EXPECT_EQ(a.cable, c.cable);
        EXPECT_FALSE(a.b);
        EXPECT_EQ(KvtSubBitOfTag(c.numberA - 1, v), 1u << c.subA);
        EXPECT_EQ(KvtMonitorBitOfTag(c.numberA - 1), 1u << c.monitorA);
        if (single) {
            const KvtChannelOfTag b = KvtChannelFromTag(c.numberB - 1, single);
            EXPECT_EQ(b.cable, c.cable);
            EXPECT_TRUE(b.b);
            EXPECT_EQ(KvtSubBitOfTag(c.numberB - 1, v), 1u << c.subB);
        }
    }
}

TEST(ChannelBits, NoBitOutsideTheWord)
{
    for (int p : {-1, 32, 33, 64, INT_MAX, INT_MIN})
        EXPECT_EQ(KvtMaskBit(p), 0u) << p;
    EXPECT_EQ(KvtMonitorBitA(17, true), 0u); // 2 x 16 = 32
    EXPECT_EQ(KvtMonitorBitB(17), 0u);
    EXPECT_EQ(KvtSubBitA(0, false), 0u);
    EXPECT_EQ(KvtSubBitA(-3, true), 0u);
    EXPECT_EQ(KvtSubBitA(INT_MAX, false), 0u);
    EXPECT_EQ(KvtMonitorBitA(INT_MIN, false), 0u);
    EXPECT_EQ(KvtChannelNumberA(0, true), 0);
    EXPECT_EQ(KvtChannelFromTag(-1, true).cable, 0);
    EXPECT_EQ(KvtChannelFromTag(INT_MAX, false).cable, 0);
    EXPECT_EQ(KvtChannelNumberA(INT_MAX, true), 0);
    EXPECT_EQ(KvtSubBitOfTag(INT_MAX, vol{}), 0u);
}

TEST(ChannelBits, RemovingACableDropsItsBitsAndMovesLaterOnesDown)
{
    struct Removal {
        uint32_t mask;
        int cable, width;
        uint32_t expected;
    };
    const Removal kRemovals[] = {
        {0b11'11'11u, 2, 2, 0b11'11u}, // single-wire: cable 3 becomes cable 2
        {0b01'00'10u, 1, 2, 0b01'00u}, // cable 1 gone: cable 3 A becomes cable 2 A
        {1u << 4, 2, 2, 1u << 2}, // a subwoofer on cable 3 A (analog): bit 4 -> 2
        {1u << 2, 2, 1, 1u << 1}, // one bit per cable
        {0b101u, 4, 1, 0b101u}, // cables below the removed one stay
        {0b101u, 3, 1, 0b001u},
        {0xFFFFFFFFu, 16, 2, 0x3FFFFFFFu}, // the top cable of the word
        {0xFFFFFFFFu, 1, 2, 0x3FFFFFFFu},
        {0xFFFFFFFFu, 32, 1, 0x7FFFFFFFu},
        {0xFFFFFFFFu, 17, 2, 0xFFFFFFFFu}, // a cable past the word: nothing to drop
        {0xFFu, 0, 2, 0xFFu}, // no cable
        {0xFFu, -4, 1, 0xFFu},
    };
    for (const Removal& r : kRemovals)
        EXPECT_EQ(KvtMaskWithoutCable(r.mask, r.cable, r.width), r.expected)
            << std::hex << r.mask << " without cable " << std::dec << r.cable << " (" << r.width << " bits)";
}

} // namespace
