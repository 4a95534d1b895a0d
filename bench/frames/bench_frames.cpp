// Speed of the frame path: building, closing (CRC, stuffing) and cutting a frame into output
// reports, and decoding and judging an answer. Each should take well under a microsecond, three
// orders of magnitude below one 1 ms USB frame.
#include "Commands.h"
#include "Frames.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

size_t g_reportBytes = 0;
int SinkReport(const uint8_t* report, size_t size)
{
    g_reportBytes += size + report[0];
    return 0;
}
int ReportSize() { return 32; }
constexpr KvtLinkOps kSink{&SinkReport, &ReportSize};

struct LinkToSink {
    LinkToSink() { g_kvtLinkOps.store(&kSink); }
    ~LinkToSink() { g_kvtLinkOps.store(nullptr); }
};

// The frame-pacing wait after each frame is the link's timing, not work: the semaphore is
// signalled before each frame so that it returns at once (that signal is in the figures).
void BM_VolumeFrame(benchmark::State& state)
{
    LinkToSink link;
    const uint8_t fraction[] = {0x00, 0x7E, 0x12, 0x7D}; // two bytes to escape
    for (auto _ : state) {
        g_Semaphore.signal();
        benchmark::DoNotOptimize(Send_Volume_FRACTION(BROADC_ADDR, fraction));
    }
    benchmark::DoNotOptimize(g_reportBytes);
}
BENCHMARK(BM_VolumeFrame);

// The largest frame the live system sends: a DSP parameter write of type 7 (25 bytes).
void BM_LargestDspFrame(benchmark::State& state)
{
    LinkToSink link;
    uint8_t p[19];
    for (int i = 0; i < 19; ++i)
        p[i] = static_cast<uint8_t>(0x70 + i); // 0x7D and 0x7E among them
    for (auto _ : state) {
        g_Semaphore.signal();
        benchmark::DoNotOptimize(Send_DSP_Coefficients(5, 0x07, p));
    }
}
BENCHMARK(BM_LargestDspFrame);

// The largest frame there can be: 124 data bytes that all need escaping (253 bytes, 9 reports).
void BM_LargestFrameWorstStuffing(benchmark::State& state)
{
    LinkToSink link;
    std::vector<uint8_t> data(KVT_MAX_FRAME_DATA - 4, EOFR);
    for (auto _ : state) {
        g_Semaphore.signal();
        benchmark::DoNotOptimize(Send_Write_Flash(5, 0, 0x40, 0, data.data(), data.size()));
    }
}
BENCHMARK(BM_LargestFrameWorstStuffing);

void BM_Crc129(benchmark::State& state)
{
    uint8_t frame[129];
    for (int i = 0; i < 129; ++i)
        frame[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame);
        benchmark::DoNotOptimize(kvt_crc16_gsm(frame, sizeof frame));
    }
}
BENCHMARK(BM_Crc129);

void Judge(benchmark::State& state, const std::vector<std::vector<uint8_t>>& reports)
{
    uint8_t buf[KVT_FRAME_BUFFER_SIZE];
    for (auto _ : state) {
        KvtAnswerCollector c;
        c.buf = buf;
        for (const auto& r : reports)
            if (c.feed(r.data(), r.size()))
                break;
        const KvtAnswerVerdict v = KvtJudgeAnswer(buf, c.count, {c.complete, c.overflow, false});
        benchmark::DoNotOptimize(v);
    }
}

// A status answer in one report.
void BM_DecodeAndJudgeStatusAnswer(benchmark::State& state)
{
    Judge(state, {{7, 0x01, 0x09, 0x08, 0x05, 0xCE, 0xD6, 0x7E}});
}
BENCHMARK(BM_DecodeAndJudgeStatusAnswer);

// A stuffed data answer of 10 bytes split over three reports.
void BM_DecodeAndJudgeSplitDataAnswer(benchmark::State& state)
{
    Judge(state, {{3, 0x01, 0x09, 0x7D}, {2, 0x5E, 0x7D}, {5, 0x5D, 0x33, 0x1D, 0xE5, 0x7E}});
}
BENCHMARK(BM_DecodeAndJudgeSplitDataAnswer);

// The longest answer there can be: 255 bytes in nine reports.
void BM_DecodeAndJudgeLongestAnswer(benchmark::State& state)
{
    std::vector<uint8_t> answer{0x01, 0x09};
    while (answer.size() < 252)
        answer.push_back(static_cast<uint8_t>(answer.size()));
    const uint16_t crc = kvt_crc16_gsm(answer.data(), answer.size());
    answer.push_back(static_cast<uint8_t>(crc >> 8));
    answer.push_back(static_cast<uint8_t>(crc));
    answer.push_back(EOFR);
    std::vector<std::vector<uint8_t>> reports;
    for (size_t pos = 0; pos < answer.size(); pos += 31) {
        const size_t k = std::min<size_t>(31, answer.size() - pos);
        std::vector<uint8_t> r{static_cast<uint8_t>(k)};
        r.insert(r.end(), answer.begin() + pos, answer.begin() + pos + k);
        reports.push_back(r);
    }
    Judge(state, reports);
}
BENCHMARK(BM_DecodeAndJudgeLongestAnswer);

// The whole hand-over: reports queued as from the reader thread, then taken and judged by Wait_Answer.
void BM_QueuedAnswerThroughWaitAnswer(benchmark::State& state)
{
    const uint8_t report[] = {7, 0x01, 0x09, 0x08, 0x05, 0xCE, 0xD6, 0x7E};
    TRANSMIT_BUFFER[1] = CID_POLL;
    for (auto _ : state) {
        KvtInputReportArrived(report, sizeof report);
        benchmark::DoNotOptimize(Wait_Answer());
    }
    g_Semaphore.reset();
}
BENCHMARK(BM_QueuedAnswerThroughWaitAnswer);

} // namespace

BENCHMARK_MAIN();
