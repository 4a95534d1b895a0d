// Level calibration.
#include "LevelCalibration.h"

int32_t LOWEST_ID = 0;
int32_t SELECTED_ID = 0;
int32_t SUB_TEST_SIGNAL_INPUT[SUB_TEST_SIGNAL_SLOTS] = {};

// Input 3 gives {4, 1, 2} and input 4 gives {8, 2, 2}; outside 1 to 8 the result is zeros.
KvtSubTestChannel KvtSubTestChannelOf(int32_t v)
{
    if (v < 1 || v > 8)
        return {0, 0, 0};
    const bool channelA = (v % 2) == 1;
    return {static_cast<uint8_t>(1u << (v - 1)), static_cast<uint8_t>(channelA ? 1 : 2), static_cast<uint8_t>((v + 1) / 2)};
}
