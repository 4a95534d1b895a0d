// Answers from the bus: joining input reports, de-stuffing, the CRC and the judgement into
// Acknowledged, Got_No_Can_Do, Timed_Out and CRC_error. The answers' CRC bytes were worked out with
// golden.py.
#include "FakeLink.h"
#include "Frames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Bytes R(const Bytes& b) { return FakeLink::report(b); }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Good answers (as they come on the bus, stuffed).
const Bytes kAckPoll{0x01, 0x09, 0x08, 0x05, 0xCE, 0xD6, 0x7E};
const Bytes kNack{0x01, 0x10, 0x0D, 0x05, 0xEC, 0xD1, 0x7E};
const Bytes kNoCanDo{0x01, 0x11, 0x10, 0x05, 0xAE, 0xCE, 0x7E};
const Bytes kOtherStatus{0x01, 0x42, 0x10, 0x05, 0xA9, 0x50, 0x7E};
const Bytes kDataWithNack{0x01, 0x10, 0x22, 0x41, 0x42, 0x43, 0x5D, 0xB7, 0x7E};
const Bytes kData{0x01, 0x09, 0x10, 0x12, 0x34, 0x56, 0x78, 0xBF, 0x0A, 0x7E};
// 01 09 7E 7D 33, CRC 1D E5, stuffed.
const Bytes kDataStuffed{0x01, 0x09, 0x7D, 0x5E, 0x7D, 0x5D, 0x33, 0x1D, 0xE5, 0x7E};
// 01 09 08 1F with CRC 7D AD: the CRC byte comes escaped.
const Bytes kEscapedCrc{0x01, 0x09, 0x08, 0x1F, 0x7D, 0x5D, 0xAD, 0x7E};

struct Expect {
    bool ack, noCanDo, timedOut, crcError;
};

struct JudgeCase {
    const char* name;
    std::vector<Bytes> reports; // raw input reports, in arrival order
    Expect expect;
    Bytes answer; // the bytes left for the caller (de-stuffed); empty: not checked
    size_t length;
};

KvtAnswerVerdict JudgeReports(const std::vector<Bytes>& reports, Bytes& left)
{
    uint8_t buf[KVT_FRAME_BUFFER_SIZE] = {};
    KvtAnswerCollector collector;
    collector.buf = buf;
    for (const Bytes& r : reports)
        if (collector.feed(r.data(), r.size()))
            break;
    const KvtCollectState state{collector.complete, collector.overflow, false};
    const KvtAnswerVerdict v = KvtJudgeAnswer(buf, collector.count, state);
    left.assign(buf, buf + v.length);
    return v;
}

class AnswerJudge : public ::testing::TestWithParam<JudgeCase> { };

TEST_P(AnswerJudge, Table)
{
    const JudgeCase& c = GetParam();
    Bytes left;
    const KvtAnswerVerdict v = JudgeReports(c.reports, left);
    EXPECT_EQ(v.acknowledged, c.expect.ack);
    EXPECT_EQ(v.gotNoCanDo, c.expect.noCanDo);
    EXPECT_EQ(v.timedOut, c.expect.timedOut);
    EXPECT_EQ(v.crcError, c.expect.crcError);
    EXPECT_EQ(v.length, c.length);
    if (!c.answer.empty()) {
        EXPECT_EQ(left, c.answer);
    }
    // Never success without a complete, well-formed answer to this computer.
    if (v.acknowledged) {
        EXPECT_FALSE(v.timedOut);
        EXPECT_FALSE(v.crcError);
        EXPECT_GE(v.length, 5u);
        EXPECT_EQ(left[0], MY_ADDR);
    }
}

constexpr Expect kGood{true, false, false, false};
constexpr Expect kBadCrc{false, false, false, true};
constexpr Expect kNothing{false, false, true, true};

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerJudge,
    ::testing::Values(
        JudgeCase{"Ack", {R(kAckPoll)}, kGood, kAckPoll, 7},
        JudgeCase{"Nack", {R(kNack)}, {false, false, false, false}, kNack, 7},
        JudgeCase{"NoCanDoIsAcknowledged", {R(kNoCanDo)}, {true, true, false, false}, kNoCanDo, 7},
        JudgeCase{"AnyOtherStatusIsAcknowledged", {R(kOtherStatus)}, kGood, {}, 7},
        JudgeCase{"DataAnswerIsGoodWhateverItsStatus", {R(kDataWithNack)}, kGood, kDataWithNack, 9},
        JudgeCase{"BadCrc", {R({0x01, 0x09, 0x08, 0x05, 0xCE, 0xD7, 0x7E})}, kBadCrc, {}, 7},
        JudgeCase{"TruncatedNoEndMarker", {R({0x01, 0x09, 0x08, 0x05, 0xCE})}, kNothing, {}, 5},
        // The first six bytes carry a good CRC and the seventh is no end marker: still no answer.
        JudgeCase{"TimedOutPartialThatPassesTheCrc", {R({0x01, 0x09, 0x08, 0x05, 0xCE, 0xD6, 0x00})}, kNothing, {}, 7},
        JudgeCase{
            "ForeignAddress", {R({0x02, 0x09, 0x08, 0x05, 0x55, 0x0A, 0x7E})}, {false, false, false, false}, {}, 7},
        JudgeCase{"GarbageFrameBeforeTheAnswer", {R({0xAA, 0xBB, 0x7E}), R(kAckPoll)}, kBadCrc, {0xAA, 0xBB, 0x7E}, 3},
        JudgeCase{"GarbageGluedToTheAnswer", {R(Cat({{0xAA, 0xBB}, kAckPoll}))}, kBadCrc, {}, 9},
        JudgeCase{"SplitAcrossReports",
                  {R({0x01, 0x09, 0x10}), R({0x12, 0x34, 0x56, 0x78}), R({0xBF, 0x0A, 0x7E})},
                  kGood,
                  kData,
                  10},
        JudgeCase{"EscapeSplitAcrossReports",
                  {R({0x01, 0x09, 0x7D}), R({0x5E, 0x7D}), R({0x5D, 0x33, 0x1D, 0xE5, 0x7E})},
                  kGood,
                  {0x01, 0x09, 0x7E, 0x7D, 0x33, 0x1D, 0xE5, 0x7E},
                  8},
        JudgeCase{"StuffedDataRestored", {R(kDataStuffed)}, kGood, {0x01, 0x09, 0x7E, 0x7D, 0x33, 0x1D, 0xE5, 0x7E}, 8},
        JudgeCase{"EscapedCrcByteRestored", {R(kEscapedCrc)}, kGood, {0x01, 0x09, 0x08, 0x1F, 0x7D, 0xAD, 0x7E}, 7},
        JudgeCase{"EndMarkerAsFirstByteDoesNotEndTheAnswer", {R({0x7E}), R(kAckPoll)}, kBadCrc, {}, 8},
        JudgeCase{"NoAnswerNotice", {R({0x01, 0x7E, 0x53, 0x97, 0x7E})}, kNothing, {}, 0},
        JudgeCase{"Nothing", {}, kNothing, {}, 0},
        // 01 EF DE is the CRC of 01 alone: four bytes are no answer.
        JudgeCase{"ShorterThanAnAnswer", {R({0x01, 0xEF, 0xDE, 0x7E})}, kBadCrc, {}, 4},
        JudgeCase{"BytesAfterTheEndMarkerAreDropped", {R(Cat({kAckPoll, {0x55, 0x66}}))}, kGood, kAckPoll, 7},
        JudgeCase{"EscapeSwallowingTheEndMarker", {R({0x01, 0x09, 0x08, 0x05, 0xCE, 0x7D, 0x7E})}, kBadCrc, {}, 7},
        // k says 31 but the report holds 7 bytes: only those are taken.
        JudgeCase{"CountBeyondTheReport", {Cat({{0x1F}, kAckPoll})}, kGood, kAckPoll, 7},
        JudgeCase{"EmptyReportIsSkipped",
                  {R({0x01, 0x09, 0x08}), Bytes{0x00}, Bytes{}, R({0x05, 0xCE, 0xD6, 0x7E})},
                  kGood,
                  kAckPoll,
                  7},
        // Nine full reports without an end marker: cut at 255 bytes and judged a CRC error.
        JudgeCase{"Overlong", std::vector<Bytes>(9, R(Bytes(31, 0x41))), kBadCrc, Bytes(255, 0x41), 255}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
