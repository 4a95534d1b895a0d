// The knob: its pending reports and the entry points that decode them for the application's knob
// thread. The reports arrive on the reader thread; the knob thread takes them one at a time.
#include "Link.h"
#include "TKVT.h"

#include <chrono>
#include <mutex>

std::atomic<bool> g_Knop{false};
uint8_t KnopReportReceiveBuffer[256] = {};

namespace {

// The pending reports, oldest first: each report the knob sends is one step or one change of the
// button, so a fast turn that sends several reports before the knob thread comes round loses none
// of them. g_ReadCompleted counts them; the queue and its count are read and changed together
// under the knob lock, so that a report arriving meanwhile is neither lost nor mixed with the one
// taken.
struct PendingKnopReport {
    uint8_t button;
    uint8_t rotation;
    std::chrono::steady_clock::time_point arrived;
};
// Far more than the knob sends between two polls of the knob thread (10 ms); when it is full the
// oldest report goes, so the queue always ends with the knob's latest state.
constexpr int kKnopQueueSlots = 32;
// The knob thread takes a report within a few milliseconds, or after a press of at most 480 ms;
// one older than this was sent while no knob thread ran (before the main window opened) and is
// forgotten rather than acted on long after the turn.
constexpr std::chrono::milliseconds kKnopReportLifetime{1000};
std::mutex g_knopMutex;
PendingKnopReport g_knopQueue[kKnopQueueSlots] = {};
int g_knopHead = 0; // the oldest pending report
int g_ReadCompleted = 0; // pending reports

// Knob report codes of GetKnopData.
constexpr int kKnopNothing = 0;
constexpr int kKnopClockwise = 1;
constexpr int kKnopAnticlockwise = -1;
constexpr int kKnopPressed = 3;
constexpr int kKnopStill = 4;

// Under g_knopMutex: drops the oldest pending report.
void DropOldestLocked()
{
    g_knopHead = (g_knopHead + 1) % kKnopQueueSlots;
    --g_ReadCompleted;
}

// Under g_knopMutex: forgets the reports too old to act on; true when one is left.
bool HasFreshReportLocked()
{
    const auto oldest = std::chrono::steady_clock::now() - kKnopReportLifetime;
    while (g_ReadCompleted > 0 && g_knopQueue[g_knopHead].arrived < oldest)
        DropOldestLocked();
    return g_ReadCompleted > 0;
}

} // namespace

void KnopReadCompleted(void* /*target*/, int result, void* /*refcon*/, void* /*sender*/, uint32_t bufferSize)
{
    if (result != 0 || bufferSize == 0)
        return;
    std::lock_guard<std::mutex> lock(g_knopMutex);
    if (g_ReadCompleted == kKnopQueueSlots)
        DropOldestLocked();
    PendingKnopReport& slot = g_knopQueue[(g_knopHead + g_ReadCompleted) % kKnopQueueSlots];
    slot.button = KnopReportReceiveBuffer[0];
    slot.rotation = bufferSize >= 2 ? KnopReportReceiveBuffer[1] : 0;
    slot.arrived = std::chrono::steady_clock::now();
    ++g_ReadCompleted;
}

bool KvtTakeKnopReport(uint8_t& button, uint8_t& rotation)
{
    std::lock_guard<std::mutex> lock(g_knopMutex);
    if (!HasFreshReportLocked())
        return false;
    button = g_knopQueue[g_knopHead].button;
    rotation = g_knopQueue[g_knopHead].rotation;
    DropOldestLocked();
    return true;
}

bool ReadKnopPressed()
{
    std::lock_guard<std::mutex> lock(g_knopMutex);
    if (!HasFreshReportLocked() || g_knopQueue[g_knopHead].button == 0)
        return false;
    DropOldestLocked();
    return true;
}

void KvtClearKnopReport()
{
    std::lock_guard<std::mutex> lock(g_knopMutex);
    g_knopHead = 0;
    g_ReadCompleted = 0;
}

bool TKVT::IsKnopDown() { return ReadKnopPressed(); }

int TKVT::GetKnopData()
{
    uint8_t button = 0;
    uint8_t rotation = 0;
    if (!KvtTakeKnopReport(button, rotation))
        return kKnopNothing;
    if (button != 0)
        return kKnopPressed;
    switch (rotation) {
    case 0x00: return kKnopStill;
    case 0x01: return kKnopClockwise;
    case 0xFF: return kKnopAnticlockwise;
    default: return kKnopNothing;
    }
}
