// The loudspeakers' side of the acoustic parameters, level, memory, test signals, inputs, LFE,
// bass management, group codes and the other per-node settings. Expected bytes of the frames
// spelled out here come from golden_frames.py.
#include "SimNetHarness.h"

#include <gtest/gtest.h>

#include <memory>

using namespace simnet;

namespace {

// Writes settings into simulated loudspeakers and compares up to three views of each: the answer
// on the bus, the value read back over the bus, and what the simulator holds. The fixture adds
// four devices of different kinds and gives them running IDs 2 to 5. Frames are addressed by
// running ID while the simulator's own queries take the handle, so a test must use the pair that
// belongs together. The helpers build on each other: ask sends and checks the CRC, status reduces
// an acknowledgement to its status byte, and value cuts the payload out of a data answer.
constexpr uint8_t kTwoWayRid = 2, kSubRid = 3, kThreeWayRid = 4, kOtherRid = 5;

class SimNetDsp : public ::testing::Test {
protected:
    SimNetHarness sim;
    std::unique_ptr<ZqhDriver> link;
    int twoWay = -1, sub = -1, threeWay = -1, other = -1;
    // A test that breaks the protocol on purpose sets this to false before sending; otherwise
    // TearDown fails on the errors the simulator recorded.
    bool expectNoErrors = true;

    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        link = std::make_unique<ZqhDriver>(sim, false);
        ASSERT_TRUE(link->open());
        twoWay = sim.addTwoWay(3001);
        sub = sim.addSubwoofer(4000);
        threeWay = sim.addThreeWay(5000, "T103X");
        other = sim.add(SIMNET_OTHER, 6000);
        for (auto [uid, rid] :
             {std::pair{3001u, kTwoWayRid}, {4000u, kSubRid}, {5000u, kThreeWayRid}, {6000u, kOtherRid}}) {
            // The unique ID goes out high byte first with a top byte of 0, so IDs here must stay
            // below 65536: 3001 is sent as 00 0B B9.
            const auto a =
                link->exchange(0xF0, 0x02, {0x00, static_cast<uint8_t>(uid >> 8), static_cast<uint8_t>(uid), rid});
            // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
            // with a device left unaddressed.
            ASSERT_TRUE(a.complete);
        }
        sim->ClearFrames();
    }
    void TearDown() override
    {
        if (expectNoErrors) {
            EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
        }
        link.reset();
    }
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // After a failure the caller still gets whatever bytes arrived, possibly none, and has to
    // check the size before indexing.
    Bytes ask(uint8_t dest, uint8_t cid, const Bytes& data = {})
    {
        const auto a = link->exchange(dest, cid, data, 200);
        EXPECT_TRUE(a.complete) << "no answer to " << Hex(CloseFrame(dest, cid, data));
        EXPECT_TRUE(CrcMatches(a.bytes)) << Hex(a.bytes);
        return a.bytes;
    }
    // The status byte of an answer (ACK 09, NACK 10, NOCANDO 11) after checking it names the
    // command and the node.
    int status(uint8_t dest, uint8_t cid, const Bytes& data = {})
    {
        const Bytes a = ask(dest, cid, data);
        // An acknowledgement is 7 bytes: start, status, command, node, two CRC bytes and the end
        // marker, as in 01 09 10 02 34 EB 7E. Another length gives -1, which equals no status
        // byte, so the caller's comparison fails too.
        if (a.size() != 7)
            return -1;
        // Behind the long prefix the answer names the inner command, which is the first data byte:
        // 15 17 02 is acknowledged as 17. The test for empty data comes first so that data[0] is
        // not read when there is none.
        EXPECT_EQ(a[2], data.empty() || cid != bus::kLongFollows ? cid : data[0]);
        EXPECT_EQ(a[3], dest);
        return a[1];
    }
    // The value bytes of a data answer.
    static Bytes value(const Bytes& answer)
    {
        // Drops the start and status bytes in front and the CRC and end marker behind: 01 09 7F FF
        // FF 4F EF 7E gives 7F FF FF. The size test keeps the two iterators from crossing on a
        // short answer. The status is not looked at, so a refusal would yield its command and node
        // bytes as if they were a value.
        return answer.size() > 5 ? Bytes(answer.begin() + 2, answer.end() - 3) : Bytes{};
    }
    // Consecutive bytes make a shifted, swapped or missing byte visible in the comparison.
    // Counting wraps after FF.
    static Bytes Ramp(int n, uint8_t from)
    {
        Bytes b(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            b[static_cast<size_t>(i)] = static_cast<uint8_t>(from + i);
        return b;
    }
};

TEST_F(SimNetDsp, GoldenLevelWriteAndReadBack)
{
    link->clearReports();
    // The raw frames in this test carry their own CRC and end marker, so they check the bus format
    // independently of the harness's framing. Bit 7 of the type byte asks for a read: 81 00 reads
    // type 1, selector 0.
    link->sendStuffed({0x02, 0x10, 0x81, 0x00, 0x79, 0x5D, 0x7E});
    EXPECT_EQ(Hex(link->waitAnswer().bytes), "01 09 7F FF FF 4F EF 7E"); // factory level: 0 dB
    // The same type without bit 7 is a write, followed by the three value bytes 40 00 00.
    link->sendStuffed({0x02, 0x10, 0x01, 0x00, 0x40, 0x00, 0x00, 0x32, 0x64, 0x7E});
    EXPECT_EQ(Hex(link->waitAnswer().bytes), "01 09 10 02 34 EB 7E");
    EXPECT_EQ(Hex(sim.dspParam(twoWay, 1, 0)), "40 00 00");
    EXPECT_EQ(sim->GetDspWriteCount(twoWay, 1, 0), 1);
    EXPECT_EQ(Hex(value(ask(kTwoWayRid, 0x10, {0x81, 0x00}))), "40 00 00");
    // The largest delay, asked with the maximum flag: 100 ms at 48 kHz.
    link->sendStuffed({0x02, 0x10, 0xC2, 0x00, 0x21, 0xC2, 0x7E});
    // 00 12 C0 is 4800 samples, which at 48 per millisecond is 100 ms. The type byte C2 is type 2
    // with the read bit 80 and the maximum bit 40.
    EXPECT_EQ(Hex(link->waitAnswer().bytes), "01 09 00 12 C0 1A 84 7E");
    // A monitor notch write of 19 bytes after the type.
    link->sendStuffed({0x02, 0x10, 0x07, 0x01, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
                       0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0xAA, 0x0C, 0x7E});
    EXPECT_EQ(Hex(link->waitAnswer().bytes), "01 09 10 02 34 EB 7E");
    // The 19 bytes are the selector 01 and 18 value bytes, 11 to 22, and only the value bytes come
    // back.
    EXPECT_EQ(Hex(value(ask(kTwoWayRid, 0x10, {0x87, 0x01}))), Hex(Ramp(18, 0x11)));
}

TEST_F(SimNetDsp, EveryParameterIsStoredAndReadBack)
{
    struct Case {
        const char* name;
        // Must be the device that owns the running ID in the next field: the frame goes to one,
        // the direct look into the simulator to the other.
        int handle;
        uint8_t rid;
        uint8_t type;
        uint8_t selector;
        // Counted in value bytes, without type and selector. Parameters are made of three-byte
        // numbers: one for a plain value, four for 12 bytes, six for 18.
        int length;
    };
    const Case cases[] = {
        {"two-way level", twoWay, kTwoWayRid, 1, 0x00, 3},
        {"two-way time of flight", twoWay, kTwoWayRid, 2, 0x00, 3},
        {"two-way tweeter delay", twoWay, kTwoWayRid, 2, 0x03, 3},
        {"two-way distance", twoWay, kTwoWayRid, 2, 0x80, 3},
        {"two-way placement", twoWay, kTwoWayRid, 2, 0x81, 3},
        {"two-way HF shelf 1", twoWay, kTwoWayRid, 6, 0x81, 12},
        {"two-way HF shelf 2", twoWay, kTwoWayRid, 6, 0x82, 12},
        {"two-way LF shelf 1", twoWay, kTwoWayRid, 6, 0x01, 12},
        {"two-way LF shelf 2", twoWay, kTwoWayRid, 6, 0x02, 12},
        {"two-way notch 1", twoWay, kTwoWayRid, 7, 0x01, 18},
        {"two-way notch 4", twoWay, kTwoWayRid, 7, 0x04, 18},
        {"three-way extra gain", threeWay, kThreeWayRid, 1, 0xFF, 3},
        {"three-way standby timer", threeWay, kThreeWayRid, 2, 0x85, 3},
        {"three-way notch 6", threeWay, kThreeWayRid, 7, 0x06, 18},
        {"subwoofer level", sub, kSubRid, 1, 0x00, 3},
        {"subwoofer phase", sub, kSubRid, 2, 0x81, 3},
        {"subwoofer crossover", sub, kSubRid, 3, 0x00, 3},
        {"subwoofer LFE band", sub, kSubRid, 3, 0x04, 3},
        {"subwoofer notch 1", sub, kSubRid, 5, 0x01, 12},
        {"subwoofer notch 4", sub, kSubRid, 5, 0x04, 12},
        {"subwoofer roll-off", sub, kSubRid, 8, 0x00, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the selector gives neighbouring filters different contents, so a value
        // stored under the wrong selector shows up: notch 1 begins with 31, notch 4 with 34. For
        // selector FF the sum 12F is cut to 2F by the cast.
        const Bytes v = Ramp(c.length, static_cast<uint8_t>(0x30 + c.selector));
        Bytes write;
        write.reserve(2 + v.size());
        write.push_back(c.type);
        write.push_back(c.selector);
        for (uint8_t b : v)
            write.push_back(b);
        EXPECT_EQ(status(c.rid, 0x10, write), 0x09);
        EXPECT_EQ(Hex(sim.dspParam(c.handle, c.type, c.selector)), Hex(v));
        // Setting bit 7 turns the write type into its read type, such as 06 into 86.
        EXPECT_EQ(Hex(value(ask(c.rid, 0x10, {static_cast<uint8_t>(c.type | 0x80), c.selector}))), Hex(v));
        // No row repeats a parameter of the same device, so the count must be 1; a read that
        // counted as a write would make it 2.
        EXPECT_EQ(sim->GetDspWriteCount(c.handle, c.type, c.selector), 1);
    }
}

TEST_F(SimNetDsp, FactoryValuesAnswerReadsBeforeAnyWrite)
{
    struct Case {
        const char* name;
        uint8_t rid;
        // Already holds the read bit, as these rows never write; C2 also holds the maximum bit.
        uint8_t type;
        uint8_t selector;
        // Three-byte numbers, high byte first: 00 00 55 is 85, 00 17 70 is 6000 and 00 BB 80 is
        // 48000. The largest delay 00 3F F0 is 16368 samples, or 341 ms at 48 kHz.
        const char* value;
    } cases[] = {
        {"level 0 dB", kSubRid, 0x81, 0x00, "7F FF FF"},
        {"crossover 85 Hz", kSubRid, 0x83, 0x00, "00 00 55"},
        {"LFE band 120 Hz", kSubRid, 0x83, 0x04, "00 00 78"},
        {"subwoofer notch at rate 6000", kSubRid, 0x85, 0x01, "00 00 00 00 17 70 3F FF FF 00 00 00"},
        {"monitor shelf at rate 48000", kTwoWayRid, 0x86, 0x81, "00 00 00 00 BB 80 3F FF FF 7F FF FF"},
        {"monitor notch at rate 48000", kThreeWayRid, 0x87, 0x05,
         "00 00 00 00 BB 80 3F FF FF 00 00 00 7F FF FF 7F FF FF"},
        {"subwoofer largest delay 341 ms", kSubRid, 0xC2, 0x00, "00 3F F0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(value(ask(c.rid, 0x10, {c.type, c.selector}))), c.value);
    }
}

TEST_F(SimNetDsp, WrongParameterWritesAreRefused)
{
    expectNoErrors = false;
    struct Case {
        const char* name;
        uint8_t rid;
        Bytes data;
        // The rows separate two refusals: 10 when the data has the wrong length for the request,
        // 11 when the node has no such parameter.
        int status;
        bool senderError; // the sender broke the frame layout
    } cases[] = {
        {"level write too short", kTwoWayRid, {0x01, 0x00, 0x12, 0x34}, 0x10, true},
        {"shelf write with a plain value", kTwoWayRid, {0x06, 0x81, 0x12, 0x34, 0x56}, 0x10, true},
        {"read with value bytes", kTwoWayRid, {0x81, 0x00, 0x01}, 0x10, false},
        {"type 0", kTwoWayRid, {0x00, 0x00, 0, 0, 0}, 0x11, false},
        {"type 9", kTwoWayRid, {0x09, 0x00, 0, 0, 0}, 0x11, false},
        {"no selector", kTwoWayRid, {0x81}, 0x10, false},
        {"two-way notch 5", kTwoWayRid, {0x87, 0x05}, 0x11, false},
        {"two-way has no extra gain", kTwoWayRid, {0x81, 0xFF}, 0x11, false},
        {"two-way has no standby timer", kTwoWayRid, {0x02, 0x85, 0, 0, 30}, 0x11, false},
        {"monitor has no crossover", kThreeWayRid, {0x83, 0x00}, 0x11, false},
        {"subwoofer has no monitor shelf", kSubRid, {0x86, 0x81}, 0x11, false},
        {"subwoofer has no tweeter delay", kSubRid, {0x82, 0x03}, 0x11, false},
        {"subwoofer notch 5", kSubRid, {0x85, 0x05}, 0x11, false},
        {"maximum of a level", kSubRid, {0xC1, 0x00}, 0x11, false},
        {"the declared plain shelf", kTwoWayRid, {0x84, 0x01}, 0x11, false},
        {"a device of another kind", kOtherRid, {0x81, 0x00}, 0x11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing before each row makes the count below belong to this row alone.
        sim->ClearErrors();
        EXPECT_EQ(status(c.rid, 0x10, c.data), c.status);
        EXPECT_EQ(sim->ErrorCount(), c.senderError ? 1 : 0);
    }
    EXPECT_EQ(Hex(sim.dspParam(twoWay, 1, 0)), "7F FF FF");
    // The level write that was too short must leave no trace: the factory value stands and no
    // write was counted.
    EXPECT_EQ(sim->GetDspWriteCount(twoWay, 1, 0), 0);
    // Asking the simulator directly for a notch the two-way does not have is an argument error,
    // unlike the 0 that a parameter not yet stored gives in the memory test.
    EXPECT_EQ(sim->GetDspParam(twoWay, 7, 5, nullptr, 0), SIMNET_ERR_ARGUMENT);
}

TEST_F(SimNetDsp, StoreAndRecallTheMemory)
{
    const Bytes quiet{0x01, 0x00, 0x20, 0x00, 0x00};
    const Bytes loud{0x01, 0x00, 0x7F, 0x00, 0x00};
    EXPECT_EQ(status(kTwoWayRid, 0x10, quiet), 0x09);
    EXPECT_EQ(sim->GetStoredDspParam(twoWay, 1, 0, nullptr, 0), 0); // nothing stored yet
    link->clearReports();
    link->sendStuffed({0x02, 0x15, 0x17, 0x02, 0x00, 0xA2, 0x7E}); // save, behind the long prefix
    EXPECT_EQ(Hex(link->waitAnswer().bytes), "01 09 17 02 AD 7C 7E");
    EXPECT_EQ(sim->GetStoreCount(twoWay), 1);
    uint8_t stored[3];
    ASSERT_EQ(sim->GetStoredDspParam(twoWay, 1, 0, stored, 3), 3);
    EXPECT_EQ(Hex(Bytes(stored, stored + 3)), "20 00 00");
    // Changing the level after the save separates the working value from the stored one, so that
    // the recall has something to undo.
    EXPECT_EQ(status(kTwoWayRid, 0x10, loud), 0x09);
    EXPECT_EQ(Hex(sim.dspParam(twoWay, 1, 0)), "7F 00 00");
    EXPECT_EQ(status(kTwoWayRid, 0x15, {0x17, 0x03}), 0x09); // recall
    EXPECT_EQ(sim->GetRecallCount(twoWay), 1);
    EXPECT_EQ(Hex(sim.dspParam(twoWay, 1, 0)), "20 00 00");
    // A power cycle also comes back with the memory's settings.
    EXPECT_EQ(status(kTwoWayRid, 0x10, loud), 0x09);
    // The loud level was written again just before, so 20 00 00 afterwards can only have come from
    // the memory.
    sim->RemoveLoudspeaker(twoWay);
    sim->RejoinLoudspeaker(twoWay, 0);
    EXPECT_EQ(Hex(sim.dspParam(twoWay, 1, 0)), "20 00 00");
    // Recall from a memory never written gives the factory settings.
    EXPECT_EQ(status(kSubRid, 0x10, {0x03, 0x00, 0x00, 0x00, 0x64}), 0x09);
    EXPECT_EQ(status(kSubRid, 0x15, {0x17, 0x03}), 0x09);
    // The crossover was set to 64 hex, 100 Hz, and falls back to the factory's 55 hex, 85 Hz.
    EXPECT_EQ(Hex(sim.dspParam(sub, 3, 0)), "00 00 55");
    // Broadcast save and recall reach every node, without an answer.
    link->clearReports();
    link->send(0xFF, 0x15, {0x17, 0x02});
    EXPECT_FALSE(link->waitAnswer(30).complete);
    // One, although this node has already done a recall: only the save counts as a store.
    EXPECT_EQ(sim->GetStoreCount(sub), 1);
    EXPECT_EQ(sim->GetStoreCount(threeWay), 1);
}

TEST_F(SimNetDsp, SaveAndRecallWithoutThePrefixAreNoted)
{
    expectNoErrors = false;
    // The node obeys and acknowledges as usual; the missing prefix shows only in the error count,
    // which grows by one for each of the two commands.
    EXPECT_EQ(status(kTwoWayRid, 0x17, {0x02}), 0x09);
    EXPECT_EQ(sim->ErrorCount(), 1);
    EXPECT_EQ(status(kTwoWayRid, 0x17, {0x03}), 0x09);
    EXPECT_EQ(sim->ErrorCount(), 2);
}

TEST_F(SimNetDsp, NetworkModesAndSwitches)
{
    EXPECT_EQ(status(kTwoWayRid, 0x17, {0x01}), 0x09);
    EXPECT_EQ(sim->GetNetMode(twoWay), 1);
    EXPECT_EQ(status(kTwoWayRid, 0x17, {0x05}), 0x10);
    // Switch bytes: four from a monitor, three from a subwoofer.
    EXPECT_EQ(Hex(value(ask(kTwoWayRid, 0x17, {0x04}))), "01 00 00 00");
    link->clearReports();
    link->sendStuffed({0x03, 0x17, 0x04, 0x7C, 0xCF, 0x7E});
    EXPECT_EQ(Hex(link->waitAnswer().bytes), "01 09 04 00 00 7A 19 7E");
    const uint8_t switches[4] = {0x00, 0x02, 0x03, 0x04};
    sim->SetSwitches(threeWay, switches);
    EXPECT_EQ(Hex(value(ask(kThreeWayRid, 0x17, {0x04}))), "00 02 03 04");
    // A broadcast mode 0 releases every node.
    link->send(0xFF, 0x17, {0x00});
    // This node was put into mode 1 at the start of the test, so the 0 shows that the broadcast
    // changed it.
    EXPECT_EQ(sim->GetNetMode(twoWay), 0);
    EXPECT_EQ(sim->GetNetMode(sub), 0);
}

TEST_F(SimNetDsp, LevelReachesEveryLoudspeakerByBroadcast)
{
    link->clearReports();
    // The three bytes form one 24-bit level, high byte first, which the simulator reports as
    // 0x0CCCCC.
    link->send(0xFF, 0x1F, {0x0C, 0xCC, 0xCC});
    EXPECT_FALSE(link->waitAnswer(20).complete);
    for (int h : {twoWay, sub, threeWay})
        EXPECT_EQ(sim->GetVolume(h), 0x0CCCCC);
    EXPECT_EQ(sim->GetVolume(other), -1); // not a loudspeaker
    EXPECT_EQ(status(kSubRid, 0x1F, {0x00, 0x00, 0x00}), 0x09);
    EXPECT_EQ(sim->GetVolume(sub), 0);
    // The write addressed to the subwoofer must not touch the level the others took from the
    // broadcast.
    EXPECT_EQ(sim->GetVolume(twoWay), 0x0CCCCC);
    EXPECT_EQ(status(kSubRid, 0x1F, {0x00, 0x00}), 0x10);
}

TEST_F(SimNetDsp, TestSignalsAndSweep)
{
    link->clearReports();
    link->sendStuffed({0x02, 0x05, 0x05, 0x40, 0x00, 0x00, 0xF6, 0x00, 0x7E}); // sweep
    const auto a = link->waitAnswer();
    ASSERT_TRUE(a.complete);
    // Only start, status, command and node are compared here; the CRC and end marker are left out.
    EXPECT_EQ(Hex(Bytes(a.bytes.begin(), a.bytes.begin() + 4)), "01 09 05 02");
    uint8_t t[16];
    ASSERT_EQ(sim->GetTestSignal(twoWay, t, sizeof t), 4);
    // The simulator keeps the data without the command byte, so the second 05 of the frame is the
    // first byte here.
    EXPECT_EQ(Hex(Bytes(t, t + 4)), "05 40 00 00");
    // The accepted rows have 1, 4, 7 or 10 data bytes; 2 and 5 bytes break off inside a signal
    // description and are refused.
    struct Case {
        Bytes data;
        int status;
    } cases[] = {
        {{0x06}, 0x09},
        {{0x04, 0x80, 0x00, 0x03}, 0x09},
        {{0x00, 0x40, 0x00, 0x03, 0x7F, 0xFF, 0xFF}, 0x09},
        {{0x00, 0x40, 0x00, 0x03, 0x7F, 0xFF, 0xFF, 0x04, 0x30, 0x55}, 0x09},
        {{0x04, 0x80}, 0x10},
        {{0x04, 0x80, 0x00, 0x03, 0x7F}, 0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex(c.data));
        EXPECT_EQ(status(kSubRid, 0x05, c.data), c.status);
        // Only an accepted row replaces the stored signal, so a refused one has nothing of its own
        // to compare.
        if (c.status == 0x09) {
            const int n = sim->GetTestSignal(sub, t, sizeof t);
            EXPECT_EQ(Hex(Bytes(t, t + n)), Hex(c.data));
        }
    }
    EXPECT_EQ(sim->GetTestSignal(threeWay, nullptr, 0), 0); // only the node addressed
    EXPECT_EQ(status(kOtherRid, 0x05, {0x06}), 0x11);
}

TEST_F(SimNetDsp, InputsLfeDaisyChainAndBassManagement)
{
    uint8_t in[2], lfe[2], bass[3];
    // A monitor takes its inputs as one (input 0); a subwoofer has inputs 1..4.
    EXPECT_EQ(status(kTwoWayRid, 0x0D, {0x09, 0x03}), 0x09);
    ASSERT_EQ(sim->GetInput(twoWay, 0, in), 1);
    EXPECT_EQ(Hex(Bytes(in, in + 2)), "09 03");
    // The high half of the first byte is the input number: 09 means input 0, 11 means input 1,
    // which a monitor refuses.
    EXPECT_EQ(status(kTwoWayRid, 0x0D, {0x11, 0x01}), 0x10);
    for (uint8_t i = 1; i <= 4; ++i)
        EXPECT_EQ(status(kSubRid, 0x0D, {static_cast<uint8_t>(0x01 | i << 4), i}), 0x09);
    ASSERT_EQ(sim->GetInput(sub, 3, in), 1);
    EXPECT_EQ(Hex(Bytes(in, in + 2)), "31 03");
    EXPECT_EQ(status(kSubRid, 0x0D, {0x51, 0x01}), 0x10);
    // This monitor was sent no input command, and the call reports that by returning 0 instead of
    // 1.
    EXPECT_EQ(sim->GetInput(threeWay, 0, in), 0);
    // LFE: the query gives back what was set, with the LFE switch in bit 3.
    EXPECT_EQ(status(kSubRid, 0x11, {0x05, 0x48}), 0x09);
    ASSERT_EQ(sim->GetLfe(sub, lfe), 1);
    EXPECT_EQ(Hex(Bytes(lfe, lfe + 2)), "05 48");
    SimNetSpeakerInfo info;
    sim->InitSpeakerInfo(&info, SIMNET_SUBWOOFER, 7000);
    // The LFE switch is set in the description before the loudspeaker is added, which is why this
    // one does not come from the harness's helper.
    info.lfe_switch = 1;
    const int sub2 = sim->AddLoudspeakerEx(&info);
    // 1B 58 is unique ID 7000, which gets running ID 6, the next one free after the fixture's
    // four.
    ASSERT_TRUE(link->exchange(0xF0, 0x02, {0x00, 0x1B, 0x58, 0x06}).complete);
    EXPECT_EQ(status(6, 0x11, {0x05, 0x48}), 0x09);
    link->clearReports();
    link->send(6, 0x12);
    const Bytes lfeAnswer = link->waitAnswer().bytes;
    // The 05 that was set comes back as 0D because the switch adds bit 3, worth 8; the second byte
    // is unchanged.
    EXPECT_EQ(Hex(Bytes(lfeAnswer.begin(), lfeAnswer.begin() + 4)), "01 09 0D 48");
    EXPECT_EQ(sim->GetRid(sub2), 6);
    EXPECT_EQ(status(kTwoWayRid, 0x11, {0x05, 0x48}), 0x11);
    EXPECT_EQ(status(kTwoWayRid, 0x12), 0x11);
    // Daisy chain and bass management are the subwoofer's; the crossover switch a monitor's.
    EXPECT_EQ(status(kSubRid, 0x16, {0x01}), 0x09);
    EXPECT_EQ(sim->GetDaisyChain(sub), 1);
    // The subwoofer knows the command but not the value 2, hence 10, while a monitor asked for a
    // subwoofer's setting answers 11.
    EXPECT_EQ(status(kSubRid, 0x16, {0x02}), 0x10);
    EXPECT_EQ(status(kSubRid, 0x18, {0x40, 0x00, 0x05}), 0x09);
    ASSERT_EQ(sim->GetBassManage(sub, bass), 1);
    EXPECT_EQ(Hex(Bytes(bass, bass + 3)), "40 00 05");
    EXPECT_EQ(status(kTwoWayRid, 0x18, {0x40, 0x00, 0x05}), 0x11);
    EXPECT_EQ(status(kThreeWayRid, 0x3B, {0x01}), 0x09);
    EXPECT_EQ(sim->GetBassManageXo(threeWay), 1);
    EXPECT_EQ(status(kSubRid, 0x3B, {0x01}), 0x11);
    // Inputs, LFE, daisy chain and bass management are kept in the memory too.
    EXPECT_EQ(status(kSubRid, 0x15, {0x17, 0x02}), 0x09);
    // Switching the daisy chain off after the save means the 1 found below must come from the
    // recall.
    EXPECT_EQ(status(kSubRid, 0x16, {0x00}), 0x09);
    EXPECT_EQ(status(kSubRid, 0x15, {0x17, 0x03}), 0x09);
    EXPECT_EQ(sim->GetDaisyChain(sub), 1);
}

TEST_F(SimNetDsp, GroupBypassStandbyAndTheSmallCommands)
{
    struct Case {
        const char* name;
        uint8_t cid;
        Bytes data;
        int status;
    } cases[] = {
        {"group code", 0x2B, {12}, 0x09},
        {"group code without data", 0x2B, {}, 0x10},
        {"bypass", 0x2D, {1}, 0x09},
        {"standby", 0x0C, {1}, 0x09},
        {"standby 2", 0x0C, {2}, 0x10},
        {"stay online", 0x04, {}, 0x09},
        {"DSP program reload", 0x15, {0x31, 0x01}, 0x09},
        {"unknown command", 0x28, {1}, 0x11},
        {"flash erase", 0x15, {0x30, 0x00, 0x40, 0x00}, 0x11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(status(kThreeWayRid, c.cid, c.data), c.status);
    }
    // These checks run after all rows, so they also show that the refused group code without data
    // and the refused standby 2 left the accepted values in place.
    EXPECT_EQ(sim->GetGroupCode(threeWay), 12);
    EXPECT_EQ(sim->GetBypass(threeWay), 1);
    EXPECT_EQ(sim->GetStandby(threeWay), 1);
    // The reload was sent behind the prefix 15 but is counted under its inner command, 31.
    EXPECT_EQ(sim->GetCommandCount(threeWay, 0x31), 1);
    EXPECT_EQ(sim->GetCommandCount(threeWay, 0x04), 1);
    EXPECT_EQ(Hex(value(ask(kThreeWayRid, 0x2C))), "00 13 88"); // unique ID 5000
    // Group codes by broadcast, as group mode 255 sends them.
    link->send(0xFF, 0x2B, {7});
    // Includes the device of another kind, which takes a group code although it has no level.
    for (int h : {twoWay, sub, threeWay, other})
        EXPECT_EQ(sim->GetGroupCode(h), 7);
}

TEST_F(SimNetDsp, SoftResetDropsTheRunningId)
{
    // Written but not saved, so the reset has a working value to lose.
    EXPECT_EQ(status(kSubRid, 0x10, {0x01, 0x00, 0x11, 0x22, 0x33}), 0x09);
    EXPECT_EQ(status(kSubRid, 0x03), 0x09); // answered before the reset
    EXPECT_EQ(sim->GetRid(sub), 0);
    EXPECT_EQ(Hex(sim.dspParam(sub, 1, 0)), "7F FF FF"); // back to the memory (factory here)
    // Nobody holds running ID 3 any more, so the poll ends in the notice that no device answered.
    EXPECT_EQ(Hex(link->exchange(kSubRid, 0x08).bytes), "01 7E 53 97 7E");
    // A broadcast reset: every node races again, the lowest unique ID first.
    link->send(0xFF, 0x03);
    for (int h : {twoWay, sub, threeWay, other})
        EXPECT_EQ(sim->GetRid(h), 0);
    // 00 0B B9 is 3001, the lowest of the four unique IDs now racing.
    EXPECT_EQ(Hex(ask(0xFF, 0xFE)), "01 09 00 0B B9 4C D1 7E");
}

} // namespace
