/*
 * Turns a command or an answer into a closed frame, escapes it and cuts it into fixed-size
 * reports, with the reverse steps beside it. The order matters: the CRC is computed over unescaped
 * bytes and is then escaped together with the data, so a receiver removes the escapes before it
 * checks the CRC. OutputReportAssembler alone keeps state between calls; the free functions depend
 * on their arguments only.
 */
#include "SimNetCodec.h"

#include <algorithm>
#include <cstdio>

namespace simnet {

// The register starts at zero, so leading zero bytes leave it unchanged; empty input and a lone
// 0x00 both give 0xFFFF.
uint16_t Crc16Gsm(const uint8_t* data, size_t length)
{
    uint16_t reg = 0;
    for (size_t i = 0; i < length; ++i) {
        reg = static_cast<uint16_t>(reg ^ (static_cast<uint16_t>(data[i]) << 8));
        for (int bit = 0; bit < 8; ++bit) {
            const bool top = (reg & 0x8000u) != 0;
            reg = static_cast<uint16_t>(reg << 1);
            if (top)
                reg = static_cast<uint16_t>(reg ^ 0x1021u);
        }
    }
    return static_cast<uint16_t>(reg ^ 0xFFFFu);
}

static Bytes Close(Bytes body)
{
    const uint16_t crc = Crc16Gsm(body.data(), body.size());
    body.push_back(static_cast<uint8_t>(crc >> 8));
    body.push_back(static_cast<uint8_t>(crc & 0xFF));
    body.push_back(bus::kEndMarker);
    return body;
}

Bytes CloseFrame(uint8_t destination, uint8_t identifier, const Bytes& data)
{
    Bytes body{destination, identifier};
    body.insert(body.end(), data.begin(), data.end());
    return Close(std::move(body));
}

Bytes CloseAnswer(uint8_t status, const Bytes& data)
{
    Bytes body{bus::kHostAddr, status};
    body.insert(body.end(), data.begin(), data.end());
    return Close(std::move(body));
}

bool CrcMatches(const Bytes& frame)
{
    // Four bytes are one body byte, the CRC and the end marker; the check also keeps the
    // subtraction below from wrapping around. The value of the last byte is not tested.
    if (frame.size() < 4)
        return false;
    const size_t bodyLength = frame.size() - 3;
    const uint16_t crc = Crc16Gsm(frame.data(), bodyLength);
    return frame[bodyLength] == (crc >> 8) && frame[bodyLength + 1] == (crc & 0xFF);
}

Bytes Stuff(const Bytes& frame)
{
    if (frame.size() < 4)
        return frame;
    Bytes out;
    out.reserve(frame.size() + 8);
    out.push_back(frame[0]);
    out.push_back(frame[1]);
    // The bound leaves out the last byte, so the real end marker stays bare while CRC bytes are
    // escaped like data: 0x7E becomes 7D 5E and 0x7D becomes 7D 5D.
    for (size_t i = 2; i + 1 < frame.size(); ++i) {
        const uint8_t b = frame[i];
        if (b == bus::kEndMarker || b == bus::kEscape) {
            out.push_back(bus::kEscape);
            out.push_back(static_cast<uint8_t>(b ^ bus::kEscapeXor));
        } else {
            out.push_back(b);
        }
    }
    out.push_back(frame.back());
    return out;
}

bool Destuff(const Bytes& stuffed, Bytes& out, std::string* reason)
{
    out.clear();
    if (stuffed.size() < 4) {
        out = stuffed;
        return true;
    }
    bool ok = true;
    // Only the first reason is kept; decoding goes on after a failure, and a null `reason` is
    // allowed.
    auto fail = [&](const std::string& why) {
        if (ok && reason)
            *reason = why;
        ok = false;
    };
    out.push_back(stuffed[0]);
    out.push_back(stuffed[1]);
    const size_t last = stuffed.size() - 1;
    for (size_t i = 2; i < last; ++i) {
        const uint8_t b = stuffed[i];
        if (b == bus::kEscape) {
            // The byte after this escape would be the end marker itself, so the escape is copied
            // as it stands and the marker is left for the final push.
            if (i + 1 >= last) {
                fail("escape byte right before the end marker");
                out.push_back(b);
                continue;
            }
            const uint8_t restored = static_cast<uint8_t>(stuffed[i + 1] ^ bus::kEscapeXor);
            if (restored != bus::kEndMarker && restored != bus::kEscape) {
                char text[64];
                std::snprintf(text, sizeof text, "escape of 0x%02X at byte %zu", stuffed[i + 1], i + 1);
                fail(text);
            }
            out.push_back(restored);
            ++i;
        } else {
            if (b == bus::kEndMarker) {
                char text[64];
                std::snprintf(text, sizeof text, "unescaped end marker at byte %zu", i);
                fail(text);
            }
            out.push_back(b);
        }
    }
    out.push_back(stuffed[last]);
    return ok;
}

std::vector<Bytes> CutIntoOutputReports(const Bytes& stuffed, int n)
{
    std::vector<Bytes> reports;
    if (n < 3 || stuffed.empty())
        return reports;
    const size_t piece = static_cast<size_t>(n - 2);
    size_t pos = 0;
    // Strictly greater, so that a last piece with at least one byte always remains. With n = 32 a
    // piece is 30 bytes: a 30-byte frame gives one report headed 0x9E, and 31 bytes give a full
    // one and a last one headed 0x81.
    while (stuffed.size() - pos > piece) {
        Bytes r(static_cast<size_t>(n), 0);
        r[0] = 0x00;
        r[1] = static_cast<uint8_t>(piece);
        std::copy_n(stuffed.begin() + static_cast<long>(pos), piece, r.begin() + 2);
        reports.push_back(std::move(r));
        pos += piece;
    }
    const size_t rest = stuffed.size() - pos;
    Bytes r(static_cast<size_t>(n), 0);
    r[0] = static_cast<uint8_t>(0x80 + rest);
    std::copy_n(stuffed.begin() + static_cast<long>(pos), rest, r.begin() + 1);
    reports.push_back(std::move(r));
    return reports;
}

std::vector<Bytes> CutIntoInputReports(const Bytes& stuffed, int reportSize, int pieceSize)
{
    std::vector<Bytes> reports;
    if (reportSize < 2)
        return reports;
    // std::clamp needs its lower bound not above the upper, which the size check above ensures.
    // Ten bytes with a pieceSize of 4 give reports of 4, 4 and 2.
    pieceSize = std::clamp(pieceSize, 1, reportSize - 1);
    size_t pos = 0;
    while (pos < stuffed.size()) {
        const size_t k = std::min(static_cast<size_t>(pieceSize), stuffed.size() - pos);
        Bytes r(static_cast<size_t>(reportSize), 0);
        r[0] = static_cast<uint8_t>(k);
        std::copy_n(stuffed.begin() + static_cast<long>(pos), k, r.begin() + 1);
        reports.push_back(std::move(r));
        pos += k;
    }
    return reports;
}

OutputReportAssembler::Result OutputReportAssembler::add(const uint8_t* report)
{
    error_.clear();
    char text[96];
    const uint8_t head = report[0];
    if (head == 0x00) {
        if (report[1] != n_ - 2) {
            std::snprintf(text, sizeof text, "full piece with length byte %u (report size %d wants %d)", report[1], n_,
                          n_ - 2);
            error_ = text;
            reset();
            return Result::Error;
        }
        pending_.insert(pending_.end(), report + 2, report + n_);
        ++pieces_;
        return Result::Piece;
    }
    // With n_ = 32 the accepted headers run from 0x81 to 0x9E; 0x80, an empty last piece, is
    // refused.
    if (head < 0x81 || head - 0x80 > n_ - 2) {
        std::snprintf(text, sizeof text, "report header 0x%02X is neither a full nor a last piece (report size %d)",
                      head, n_);
        error_ = text;
        reset();
        return Result::Error;
    }
    const int r = head - 0x80;
    pending_.insert(pending_.end(), report + 1, report + 1 + r);
    for (int i = 1 + r; i < n_; ++i) {
        if (report[i] != 0) {
            std::snprintf(text, sizeof text, "last piece of %d bytes with non-zero padding at byte %d", r, i);
            error_ = text;
            break;
        }
    }
    // A moved-from vector has no promised contents, so pending_ is cleared explicitly before the
    // next frame. The extra one counts this last piece, which pieces_ never includes.
    frame_ = std::move(pending_);
    framePieces_ = pieces_ + 1;
    pending_.clear();
    pieces_ = 0;
    return Result::Frame;
}

std::string Hex(const Bytes& bytes)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        s += b;
    }
    return s;
}

} // namespace simnet
