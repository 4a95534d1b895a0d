// Engine state that areas of several layers read: the demo flag and the online counters (kept by
// discovery), the identification-sound flag (kept by solo), the bass-manager bypass switch and the
// level last shown (kept by level). It lives here, below every area that reads it, so that a lower area reads it
// without including a higher one.
#pragma once

#include <atomic>
#include <cstdint>

// ---- Discovery ---------------------------------------------------------------------------------

extern uint8_t Nodes_Online; // nodes that hold a RID
extern uint8_t SUBWOOFERS; // online nodes with a subwoofer record
extern uint8_t TWOWAYS; // online nodes with a two-way record
extern uint8_t THREEWAYS; // online nodes with a three-way record
extern int32_t LOUDSPEAKERS_ONLINE; // their sum when new nodes were last reported

// No bus traffic: the setup's records (or simulated ones) stand for the loudspeakers. Read by
// every operation that would talk to the bus, from any thread.
extern std::atomic<bool> DEMO_MODE;

// ---- Live control ------------------------------------------------------------------------------

extern bool ID_TONE_ON; // an identification sound is playing
extern bool bass_manager_bypass; // the bass-manager bypass switch
extern float CURRENT_VOLUME; // dB of the last level position turned into text
