// libFuzzer target for the answer decoder: any run of input reports is joined, de-stuffed and
// judged without reading past a report or the answer buffer, and is judged good only when it is a
// complete, well-formed answer to this computer with a good CRC.
//
// Input: a mode byte, then reports, each as a length byte (taken modulo 33) and that many bytes.
// Mode even: the reports go straight to the collector. Mode odd: they go through the report queue
// and Wait_Answer, as from the reader thread (a final report of end markers keeps the wait short).
#include "Frames.h"
#include "KVTHidLink.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckVerdict(bool acknowledged, bool gotNoCanDo, bool timedOut, bool crcError, const uint8_t* buf, size_t length)
{
    Check(length <= KVT_MAX_ANSWER);
    if (gotNoCanDo)
        Check(acknowledged);
    if (!acknowledged)
        return;
    Check(!timedOut && !crcError);
    Check(length >= 5 && buf[0] == MY_ADDR && buf[length - 1] == EOFR);
    const uint16_t crc = kvt_crc16_gsm(buf, length - 3);
    Check(buf[length - 3] == (crc >> 8) && buf[length - 2] == (crc & 0xFF));
    if (length == KVT_STATUS_ANSWER_SIZE)
        Check(buf[1] != NACK);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool throughQueue = data[0] & 1;
    std::vector<std::vector<uint8_t>> reports;
    for (size_t pos = 1; pos < size;) {
        size_t n = data[pos++] % (KVT_HID_MAX_INPUT_REPORT_SIZE + 1);
        if (n > size - pos)
            n = size - pos;
        reports.emplace_back(data + pos, data + pos + n); // exactly n bytes: reading past them is caught
        pos += n;
    }

    if (!throughQueue) {
        uint8_t* buf = static_cast<uint8_t*>(std::malloc(KVT_MAX_ANSWER)); // no byte to spare
        KvtAnswerCollector collector;
        collector.buf = buf;
        for (const std::vector<uint8_t>& r : reports)
            if (collector.feed(r.empty() ? nullptr : r.data(), r.size()))
                break;
        Check(collector.count <= KVT_MAX_ANSWER);
        const KvtAnswerVerdict v =
            KvtJudgeAnswer(buf, collector.count, {collector.complete, collector.overflow, false});
        CheckVerdict(v.acknowledged, v.gotNoCanDo, v.timedOut, v.crcError, buf, v.length);
        if (v.foreign)
            Check(!v.acknowledged);
        std::free(buf);
        return 0;
    }

    // The queue holds 64 reports: leave room for the last one, so that the wait never has to time out.
    KvtClearAnswerQueue();
    for (size_t i = 0; i < reports.size() && i < 63; ++i)
        KvtInputReportArrived(reports[i].empty() ? nullptr : reports[i].data(), reports[i].size());
    const uint8_t ends[] = {3, EOFR, EOFR, EOFR};
    KvtInputReportArrived(ends, sizeof ends);
    TRANSMIT_BUFFER[1] = CID_POLL;
    const bool ack = Wait_Answer();
    Check(ack == Acknowledged);
    CheckVerdict(Acknowledged, Got_No_Can_Do, Timed_Out, CRC_error, RECEIVE_BUFFER, Byte_Count);
    return 0;
}
