// Bus frames and answers: closing, stuffing and cutting frames into output reports, collecting
// input reports into answers and judging them.
#include "Frames.h"

#include "KVTHidLink.h"

#include <algorithm>
#include <cstring>

uint8_t TRANSMIT_BUFFER[KVT_FRAME_BUFFER_SIZE];
uint8_t RECEIVE_BUFFER[KVT_FRAME_BUFFER_SIZE];
uint8_t Byte_Count = 0;
uint8_t OutBuff[KVT_FRAME_BUFFER_SIZE];
uint8_t InBuff[KVT_FRAME_BUFFER_SIZE];
uint8_t RECEIVE_BUFFERCallBack[KVT_FRAME_BUFFER_SIZE];
int g_globalMutex = 0;

std::atomic<int32_t> Sent_Messages{0};
std::atomic<int32_t> Error_Messages{0};
std::atomic<int32_t> Expired_Answer_Waits{0};

bool Wait_For_ACK = false;
bool Acknowledged = false;
bool Got_No_Can_Do = false;
bool Timed_Out = false;
bool CRC_error = false;

std::mutex g_mutex;
std::mutex g_mutex1;
KvtPacingSemaphore g_Semaphore;

std::atomic<const KvtLinkOps*> g_kvtLinkOps{nullptr};

// ---- The pacing semaphore ---------------------------------------------------------------------

void KvtPacingSemaphore::signal()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count < kMaximum)
            ++m_count;
    }
    m_cv.notify_one();
}

bool KvtPacingSemaphore::waitFor(std::chrono::microseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_cv.wait_for(lock, timeout, [this] { return m_count > 0; }))
        return false;
    --m_count;
    return true;
}

int KvtPacingSemaphore::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

void KvtPacingSemaphore::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = 0;
}

// ---- The report queue between the reader thread and the waiting thread ------------------------

namespace {

struct QueuedReport {
    uint8_t size;
    uint8_t bytes[KVT_HID_MAX_INPUT_REPORT_SIZE];
};

// Far more than one answer needs (an answer is at most KVT_MAX_ANSWER bytes, 31 a report).
constexpr size_t kQueueSlots = 64;

// All under g_mutex1.
QueuedReport g_queue[kQueueSlots];
size_t g_queueHead = 0; // next to take
size_t g_queueSize = 0;
bool g_queueLost = false; // a report was dropped because the queue was full
std::condition_variable g_arrival;

void ClearQueueLocked()
{
    g_queueHead = 0;
    g_queueSize = 0;
    g_queueLost = false;
    g_globalMutex = 0;
}

} // namespace

void KvtClearAnswerQueue()
{
    std::lock_guard<std::mutex> lock(g_mutex1);
    ClearQueueLocked();
}

void KvtInputReportArrived(const uint8_t* report, size_t size)
{
    if (report == nullptr)
        size = 0;
    size = std::min<size_t>(size, KVT_HID_MAX_INPUT_REPORT_SIZE);
    {
        std::lock_guard<std::mutex> lock(g_mutex1);
        if (size > 0 && report != RECEIVE_BUFFERCallBack)
            std::memcpy(RECEIVE_BUFFERCallBack, report, size);
        if (g_queueSize == kQueueSlots) {
            g_queueLost = true;
        } else {
            QueuedReport& slot = g_queue[(g_queueHead + g_queueSize) % kQueueSlots];
            slot.size = static_cast<uint8_t>(size);
            if (size > 0)
                std::memcpy(slot.bytes, report, size);
            ++g_queueSize;
        }
        g_globalMutex = 1;
    }
    g_arrival.notify_one();
}

// ---- ASCII hex --------------------------------------------------------------------------------

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

unsigned char HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>(c - 'a' + 10);
    return 0;
}
} // namespace

unsigned char Encode_to_ASCII_Upper_Byte(unsigned char value)
{
    return static_cast<unsigned char>(kHexDigits[value >> 4]);
}

unsigned char Encode_to_ASCII_Lower_Byte(unsigned char value)
{
    return static_cast<unsigned char>(kHexDigits[value & 0x0F]);
}

unsigned char Decode_ASCII(unsigned char high, unsigned char low)
{
    return static_cast<unsigned char>((HexValue(high) << 4) | HexValue(low));
}

// ---- Frame rules ------------------------------------------------------------------------------

size_t KvtStuffFrame(const uint8_t* frame, size_t len, uint8_t* out, size_t cap)
{
    if (len > cap)
        return 0;
    if (len < 4) {
        std::memmove(out, frame, len);
        return len;
    }
    out[0] = frame[0];
    out[1] = frame[1];
    size_t o = 2;
    const size_t last = len - 1;
    for (size_t i = 2; i < last; ++i) {
        const uint8_t b = frame[i];
        if (b == EOFR || b == CONTROL) {
            if (o + 2 > cap)
                return 0;
            out[o++] = CONTROL;
            out[o++] = static_cast<uint8_t>(b ^ KVT_STUFF_XOR);
        } else {
            if (o + 1 > cap)
                return 0;
            out[o++] = b;
        }
    }
    if (o + 1 > cap)
        return 0;
    out[o++] = frame[last];
    return o;
}

bool KvtDeStuffFrame(uint8_t* buf, size_t& len)
{
    if (len < 4)
        return true;
    const size_t last = len - 1;
    size_t o = 2;
    size_t i = 2;
    bool good = true;
    while (i < last) {
        if (buf[i] == CONTROL) {
            if (i + 1 >= last) {
                // The escape would swallow the end marker: the frame is malformed.
                good = false;
                buf[o++] = buf[i++];
                continue;
            }
            buf[o++] = static_cast<uint8_t>(buf[i + 1] ^ KVT_STUFF_XOR);
            i += 2;
        } else {
            buf[o++] = buf[i++];
        }
    }
    buf[o++] = buf[last];
    len = o;
    return good;
}

size_t KvtCutIntoReports(const uint8_t* frame, size_t len, int n, uint8_t* report,
                         void (*write)(void* context, const uint8_t* report, size_t size), void* context)
{
    if (n < KVT_HID_MIN_OUTPUT_REPORT_SIZE || n > KVT_HID_MAX_OUTPUT_REPORT_SIZE || len == 0)
        return 0;
    const size_t size = static_cast<size_t>(n);
    const size_t piece = size - 2;
    size_t reports = 0;
    size_t pos = 0;
    while (len - pos > piece) {
        report[0] = KVT_PIECE_FULL;
        report[1] = static_cast<uint8_t>(piece);
        std::memcpy(report + 2, frame + pos, piece);
        write(context, report, size);
        pos += piece;
        ++reports;
    }
    const size_t r = len - pos;
    report[0] = static_cast<uint8_t>(KVT_PIECE_LAST + r);
    std::memcpy(report + 1, frame + pos, r);
    std::memset(report + 1 + r, 0, size - 1 - r);
    write(context, report, size);
    return reports + 1;
}

bool KvtAnswerCollector::feed(const uint8_t* report, size_t size)
{
    if (complete || overflow)
        return true;
    if (report == nullptr || size == 0)
        return false;
    const size_t k = std::min<size_t>(report[0], size - 1);
    for (size_t i = 1; i <= k; ++i) {
        if (count == KVT_MAX_ANSWER) {
            overflow = true;
            return true;
        }
        const uint8_t b = report[i];
        buf[count++] = b;
        if (b == EOFR && count >= 3) {
            complete = true;
            return true;
        }
    }
    return false;
}

namespace {

bool IsNoAnswerNotice(const uint8_t* buf, size_t count)
{
    return count == KVT_NO_ANSWER_SIZE && buf[0] == MY_ADDR && buf[1] == EOFR && buf[2] == KVT_NO_ANSWER_CRC_HIGH &&
        buf[3] == KVT_NO_ANSWER_CRC_LOW && buf[4] == EOFR;
}

bool CrcGood(const uint8_t* buf, size_t len)
{
    if (len < KVT_FRAME_OVERHEAD)
        return false;
    const uint16_t crc = kvt_crc16_gsm(buf, len - 3);
    return buf[len - 3] == static_cast<uint8_t>(crc >> 8) && buf[len - 2] == static_cast<uint8_t>(crc & 0xFF);
}

} // namespace

KvtAnswerVerdict KvtJudgeAnswer(uint8_t* buf, size_t count, const KvtCollectState& state)
{
    KvtAnswerVerdict v;
    count = std::min<size_t>(count, KVT_MAX_ANSWER);
    v.length = count;
    if (count == 0 || IsNoAnswerNotice(buf, count)) {
        // Nothing, or the interface saying that nothing came.
        v.length = 0;
        v.timedOut = true;
        v.crcError = true;
        return v;
    }
    if (state.overflow) {
        // Bytes kept coming without an end marker: not an answer.
        v.crcError = true;
        return v;
    }
    size_t len = count;
    const bool wellStuffed = KvtDeStuffFrame(buf, len);
    v.length = len;
    if (!state.complete) {
        // The end marker never came: whatever the bytes so far look like, this is no answer.
        v.timedOut = true;
        v.crcError = true;
        return v;
    }
    if (!wellStuffed || state.damaged || len < KVT_FRAME_OVERHEAD || buf[len - 1] != EOFR || !CrcGood(buf, len)) {
        v.crcError = true;
        return v;
    }
    if (buf[0] != MY_ADDR) {
        v.foreign = true;
        return v;
    }
    if (len == KVT_STATUS_ANSWER_SIZE) {
        v.acknowledged = buf[1] != NACK;
        v.gotNoCanDo = buf[1] == NOCANDO;
    } else {
        v.acknowledged = true;
    }
    return v;
}

// ---- Steps on the globals ---------------------------------------------------------------------

void Insert_CRC()
{
    if (Byte_Count < 3)
        return;
    const uint16_t crc = kvt_crc16_gsm(TRANSMIT_BUFFER, Byte_Count - 3u);
    TRANSMIT_BUFFER[Byte_Count - 3] = static_cast<uint8_t>(crc >> 8);
    TRANSMIT_BUFFER[Byte_Count - 2] = static_cast<uint8_t>(crc & 0xFF);
}

bool Check_CRC()
{
    CRC_error = !CrcGood(RECEIVE_BUFFER, Byte_Count);
    return !CRC_error;
}

bool Stuffing()
{
    uint8_t stuffed[KVT_FRAME_BUFFER_SIZE];
    // The result must fit the buffer and a one-byte count, with room for the 0 after it.
    const size_t len = KvtStuffFrame(TRANSMIT_BUFFER, Byte_Count, stuffed, KVT_MAX_STUFFED_FRAME);
    if (len == 0 && Byte_Count != 0)
        return false;
    std::memcpy(TRANSMIT_BUFFER, stuffed, len);
    Byte_Count = static_cast<uint8_t>(len);
    return true;
}

bool De_Stuffing()
{
    size_t len = Byte_Count;
    const bool good = KvtDeStuffFrame(RECEIVE_BUFFER, len);
    Byte_Count = static_cast<uint8_t>(len);
    return good;
}

// ---- The exchange -----------------------------------------------------------------------------

namespace {

struct ReportWriter {
    const KvtLinkOps* ops;
};

// The last frame handed to Send_To_Slaves was dropped: no device link was open, so nothing went
// out and no answer can come. Read and written by the thread of the exchange (under the
// exchange lock, like the buffers).
bool g_frameDropped = false;

void WriteOneReport(void* context, const uint8_t* report, size_t size)
{
    // A report the device refuses is not repeated: the answer wait times out.
    static_cast<ReportWriter*>(context)->ops->writeReport(report, size);
}

} // namespace

int Send_To_Slaves()
{
    // A new frame: whatever earlier answers left is no answer to it.
    KvtClearAnswerQueue();
    g_frameDropped = false;
    if (Byte_Count < KVT_FRAME_OVERHEAD || Byte_Count > KVT_MAX_FRAME_DATA + KVT_FRAME_OVERHEAD)
        return KVT_SEND_REFUSED;

    Sent_Messages.fetch_add(1, std::memory_order_relaxed);
    TRANSMIT_BUFFER[Byte_Count - 1] = EOFR;
    TRANSMIT_BUFFER[Byte_Count] = 0;
    Insert_CRC();
    if (!Stuffing())
        return KVT_SEND_REFUSED; // cannot happen within the data limit above

    std::lock_guard<std::mutex> lock(g_mutex);
    const KvtLinkOps* ops = g_kvtLinkOps.load(std::memory_order_acquire);
    g_frameDropped = true; // until its reports go out
    if (ops == nullptr || ops->writeReport == nullptr || ops->outputReportSize == nullptr)
        return KVT_SEND_DROPPED;
    const int n = ops->outputReportSize();
    if (n < KVT_HID_MIN_OUTPUT_REPORT_SIZE || n > KVT_HID_MAX_OUTPUT_REPORT_SIZE)
        return KVT_SEND_DROPPED;
    g_frameDropped = false;

    KvtClearAnswerQueue(); // right before the first report goes out
    ReportWriter writer{ops};
    KvtCutIntoReports(TRANSMIT_BUFFER, Byte_Count, n, OutBuff, WriteOneReport, &writer);
    g_Semaphore.waitFor(kFramePacing);
    return KVT_SEND_OK;
}

KvtCollectState Wait_USB_Answer()
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds window =
        TRANSMIT_BUFFER[1] == CID_TTL_FOLLOWS ? kPrefixedAnswerWindow : kAnswerWindow;
    const Clock::time_point cap = Clock::now() + window * kAnswerWaitWindowsCap;

    KvtCollectState state;
    KvtAnswerCollector collector;
    collector.buf = RECEIVE_BUFFER;
    Clock::time_point deadline = Clock::now() + window;

    while (Wait_For_ACK) {
        size_t size = 0;
        {
            std::unique_lock<std::mutex> lock(g_mutex1);
            const Clock::time_point until = std::min(deadline, cap);
            // Woken at once by an arriving report; the 1 ms slices are only a fallback.
            while (g_queueSize == 0) {
                const Clock::time_point now = Clock::now();
                if (now >= until)
                    break;
                g_arrival.wait_until(lock, std::min(until, now + std::chrono::milliseconds(1)));
            }
            if (g_queueSize == 0) {
                Expired_Answer_Waits.fetch_add(1, std::memory_order_relaxed);
                Timed_Out = true;
                Wait_For_ACK = false;
                break;
            }
            const QueuedReport& slot = g_queue[g_queueHead];
            size = slot.size;
            InBuff[0] = 0;
            std::memcpy(InBuff + 1, slot.bytes, size);
            g_queueHead = (g_queueHead + 1) % kQueueSlots;
            --g_queueSize;
            if (g_queueLost)
                state.damaged = true;
            g_globalMutex = g_queueSize > 0 ? 1 : 0;
        }
        deadline = Clock::now() + window; // each report opens a new window
        if (collector.feed(InBuff + 1, size)) {
            Timed_Out = !collector.complete;
            Wait_For_ACK = false;
        }
    }
    state.complete = collector.complete;
    state.overflow = collector.overflow;
    Byte_Count = static_cast<uint8_t>(collector.count);
    g_Semaphore.signal();
    return state;
}

bool Wait_Answer()
{
    Byte_Count = 0;
    Timed_Out = false;
    Wait_For_ACK = true;
    // No device link took the frame: nothing can answer it, so there is nothing to wait for.
    const KvtCollectState state = g_frameDropped ? KvtCollectState{} : Wait_USB_Answer();
    const KvtAnswerVerdict v = KvtJudgeAnswer(RECEIVE_BUFFER, Byte_Count, state);
    Byte_Count = static_cast<uint8_t>(v.length);
    Acknowledged = v.acknowledged;
    Got_No_Can_Do = v.gotNoCanDo;
    Timed_Out = v.timedOut;
    CRC_error = v.crcError;
    Wait_For_ACK = false;
    return Acknowledged;
}
