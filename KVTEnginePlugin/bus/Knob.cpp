// The knob: its pending report and the entry points that decode it for the application's knob
// thread. The report arrives on the reader thread; the knob thread takes it.
#include "Link.h"
#include "TKVT.h"

#include <mutex>

std::atomic<bool> g_Knop{false};
uint8_t KnopReportReceiveBuffer[256] = {};

namespace {

// The pending report: g_ReadCompleted and its two bytes, read and cleared together under the
// knob lock, so that a report arriving meanwhile is neither lost nor mixed with the one taken.
std::mutex g_knopMutex;
int g_ReadCompleted = 0;
uint8_t g_knopButton = 0;
uint8_t g_knopRotation = 0;

// Knob report codes of GetKnopData.
constexpr int kKnopNothing = 0;
constexpr int kKnopClockwise = 1;
constexpr int kKnopAnticlockwise = -1;
constexpr int kKnopPressed = 3;
constexpr int kKnopStill = 4;

} // namespace

void KnopReadCompleted(void* /*target*/, int result, void* /*refcon*/, void* /*sender*/, uint32_t bufferSize)
{
    if (result != 0 || bufferSize == 0)
        return;
    std::lock_guard<std::mutex> lock(g_knopMutex);
    g_knopButton = KnopReportReceiveBuffer[0];
    g_knopRotation = bufferSize >= 2 ? KnopReportReceiveBuffer[1] : 0;
    g_ReadCompleted = 1;
}

bool KvtTakeKnopReport(uint8_t& button, uint8_t& rotation)
{
    std::lock_guard<std::mutex> lock(g_knopMutex);
    if (g_ReadCompleted == 0)
        return false;
    g_ReadCompleted = 0;
    button = g_knopButton;
    rotation = g_knopRotation;
    return true;
}

bool ReadKnopPressed()
{
    std::lock_guard<std::mutex> lock(g_knopMutex);
    if (g_ReadCompleted == 0 || g_knopButton == 0)
        return false;
    g_ReadCompleted = 0;
    return true;
}

void KvtClearKnopReport()
{
    std::lock_guard<std::mutex> lock(g_knopMutex);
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
