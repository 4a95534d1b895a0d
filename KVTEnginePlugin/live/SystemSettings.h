// System-wide settings: settings that act on the whole network at once. The video-delay
// compensation (added to every loudspeaker's time-of-flight delay), the EQ bypass (every loudspeaker
// switched to neutral acoustic settings and back, the records untouched), the room profile (both HF
// shelves of every monitor) and its number (`hf_tilt`), the automatic-standby timer and the extra
// gain of the models with distributed bass management, and the report of unsupported models seen
// on the bus.
//
// A supporting model below is one with distributed bass management (getModelSupportsDBM). The
// models without the standby timer are the subwoofers S921X, S931X, S932X, the two-ways D412X,
// D512X and the three-ways D612X, T105KF.
//
// Nothing goes to the bus in demo mode; the records are changed all the same.
#pragma once

#include <cstddef>
#include <cstdint>

// Results of setVyloTimer and setExtraGainForSystem.
constexpr int KVT_SYSTEM_SETTING_DONE = 0;
constexpr int KVT_SYSTEM_SETTING_FAILED = -1; // a loudspeaker of the setup was offline or did not acknowledge
constexpr int KVT_SYSTEM_SETTING_NOT_EVERYWHERE = -2; // done, but the setup holds loudspeakers without the feature
constexpr int KVT_SYSTEM_SETTING_REFUSED = -3; // the value has no meaning: nothing was changed or sent

// The video delay the system takes, in milliseconds; any other value is stored as 0.
constexpr int KVT_VIDEO_DELAY_MAX_MS = 127;

// The standby timer goes to the loudspeakers in one byte (the loudspeakers define its unit; the
// application sends minutes and 255 for "never").
constexpr int KVT_VYLO_TIMER_MAX = 255;

// The extra gain values a supporting three-way takes (dB): 0, 6, 12, 18.
constexpr bool KvtIsExtraGainValue(int dB) { return dB == 0 || dB == 6 || dB == 12 || dB == 18; }

// Room the caller's buffer of getNonSupportedModelExists needs: every model of the list (at most 10
// of at most 19 characters), each followed by one blank, and the terminating zero. The text written
// never needs more.
constexpr std::size_t KVT_NON_SUPPORTED_TEXT_SIZE = 10 * 20 + 1;

// Pause after recalling a loudspeaker's stored settings before it is written again.
constexpr int KVT_VYLO_RECALL_PAUSE_MS = 100;
