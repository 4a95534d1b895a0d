// Engine state that areas of several layers read.
#include "SharedState.h"

uint8_t Nodes_Online = 0;
uint8_t SUBWOOFERS = 0;
uint8_t TWOWAYS = 0;
uint8_t THREEWAYS = 0;
int32_t LOUDSPEAKERS_ONLINE = 0;

std::atomic<bool> DEMO_MODE{false};

bool ID_TONE_ON = false;
bool bass_manager_bypass = false;
float CURRENT_VOLUME = 0.0f;
