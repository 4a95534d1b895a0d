// Whether the calibration has a sound input to record from: a capture device of a card is
// listed, or ALSA's default input opens for capture (opened without blocking, closed at once).
// Any thread; it makes no Qt call.
#pragma once

bool KvtSoundInputPresent();
