// Properties over many random frames that contain every special byte: stuffing is undone exactly by
// de-stuffing, a frame sent by the engine comes back whole through the answer path, and a single
// flipped bit anywhere before the end marker fails the CRC.
#include "FakeLink.h"
#include "Frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Random data that is rich in the bytes stuffing cares about.
Bytes RandomData(std::mt19937& rng, size_t n)
{
    static const uint8_t kSpecial[] = {EOFR, CONTROL, 0x5E, 0x5D, 0x00, 0xFF};
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 3), special(0, 5);
    Bytes d(n);
    for (uint8_t& b : d)
        b = pick(rng) == 0 ? kSpecial[special(rng)] : static_cast<uint8_t>(byte(rng));
    return d;
}

Bytes Close(const Bytes& body)
{
    Bytes f = body;
    const uint16_t crc = kvt_crc16_gsm(body.data(), body.size());
    f.push_back(static_cast<uint8_t>(crc >> 8));
    f.push_back(static_cast<uint8_t>(crc));
    f.push_back(EOFR);
    return f;
}

KvtAnswerVerdict JudgeWire(const Bytes& wire, int reportBytes, Bytes& left)
{
    uint8_t buf[KVT_FRAME_BUFFER_SIZE];
    KvtAnswerCollector c;
    c.buf = buf;
    for (size_t pos = 0; pos < wire.size() && !c.complete && !c.overflow;) {
        const size_t k = std::min<size_t>(static_cast<size_t>(reportBytes), wire.size() - pos);
        Bytes report{static_cast<uint8_t>(k)};
        report.insert(report.end(), wire.begin() + pos, wire.begin() + pos + k);
        c.feed(report.data(), report.size());
        pos += k;
    }
    const KvtAnswerVerdict v = KvtJudgeAnswer(buf, c.count, {c.complete, c.overflow, false});
    left.assign(buf, buf + v.length);
    return v;
}

} // namespace

TEST(RoundTrip, DeStuffingUndoesStuffing)
{
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> length(0, KVT_MAX_FRAME_DATA);
    size_t specials = 0;
    for (int i = 0; i < 20000; ++i) {
        Bytes body = RandomData(rng, 2 + length(rng));
        const Bytes frame = Close(body);
        uint8_t stuffed[KVT_FRAME_BUFFER_SIZE];
        const size_t n = KvtStuffFrame(frame.data(), frame.size(), stuffed, KVT_MAX_STUFFED_FRAME);
        ASSERT_GT(n, 0u);
        // Between the identifier and the end marker no end marker is left on the wire.
        for (size_t j = 2; j + 1 < n; ++j)
            ASSERT_NE(stuffed[j], EOFR);
        specials += n - frame.size();
        size_t len = n;
        ASSERT_TRUE(KvtDeStuffFrame(stuffed, len));
        ASSERT_EQ(Bytes(stuffed, stuffed + len), frame);
    }
    EXPECT_GT(specials, 20000u); // the frames really carried bytes to escape
}

TEST(RoundTrip, ASentFrameComesBackWholeThroughTheAnswerPath)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> length(0, KVT_MAX_FRAME_DATA), size(3, 129);
    for (int i = 0; i < 2000; ++i) {
        const int n = size(rng);
        FakeLink link(n);
        Bytes body = RandomData(rng, 2 + length(rng));
        body[0] = MY_ADDR; // sent to ourselves, so that it reads as an answer
        if (body.size() == 4)
            body.push_back(0x00); // keep it a data answer, whatever its status byte
        if (body.size() == 2 && body[1] == EOFR)
            body[1] = 0x00; // that would be the interface's no-answer notice
        std::memcpy(TRANSMIT_BUFFER, body.data(), body.size());
        Byte_Count = static_cast<uint8_t>(body.size() + 3);
        g_Semaphore.signal(); // no pause for pacing
        ASSERT_EQ(Send_To_Slaves(), KVT_SEND_OK);
        // Join the pieces as the interface would: full pieces, then exactly one last piece.
        const std::vector<Bytes> reports = link.reports();
        ASSERT_FALSE(reports.empty());
        Bytes wire;
        for (size_t r = 0; r < reports.size(); ++r) {
            const Bytes& rep = reports[r];
            ASSERT_EQ(rep.size(), static_cast<size_t>(n));
            if (r + 1 < reports.size()) {
                ASSERT_EQ(rep[0], KVT_PIECE_FULL);
                ASSERT_EQ(rep[1], n - 2);
                wire.insert(wire.end(), rep.begin() + 2, rep.end());
            } else {
                ASSERT_GE(rep[0], 0x81);
                const size_t k = rep[0] - 0x80u;
                ASSERT_LE(k, static_cast<size_t>(n - 2));
                wire.insert(wire.end(), rep.begin() + 1, rep.begin() + 1 + k);
                for (size_t z = 1 + k; z < rep.size(); ++z)
                    ASSERT_EQ(rep[z], 0);
            }
        }
        Bytes left;
        const KvtAnswerVerdict v = JudgeWire(wire, 31, left);
        ASSERT_TRUE(v.acknowledged) << i;
        ASSERT_EQ(left, Close(body));
    }
}

TEST(RoundTrip, ASingleFlippedBitFailsTheCrc)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 300; ++i) {
        Bytes body = RandomData(rng, 2 + length(rng));
        body[0] = MY_ADDR;
        const Bytes frame = Close(body);
        for (size_t byte = 0; byte + 1 < frame.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                Bytes bad = frame;
                bad[byte] ^= static_cast<uint8_t>(1u << bit);
                uint8_t stuffed[KVT_FRAME_BUFFER_SIZE];
                const size_t n = KvtStuffFrame(bad.data(), bad.size(), stuffed, sizeof stuffed);
                ASSERT_GT(n, 0u);
                Bytes left;
                const KvtAnswerVerdict v = JudgeWire(Bytes(stuffed, stuffed + n), 31, left);
                ASSERT_FALSE(v.acknowledged) << "byte " << byte << " bit " << bit;
                ASSERT_TRUE(v.crcError) << "byte " << byte << " bit " << bit;
            }
        }
    }
}
