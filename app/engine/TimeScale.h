// The application's one time scale: every timer, pause and poll period is given in the system's
// milliseconds and passed through ScaledMs, so the window tests can shorten them all at once.
#pragma once

double TimeScale(); // 1.0 unless set
void SetTimeScale(double scale); // values <= 0 are ignored
// ms times the scale, rounded; at least 1 for a positive ms.
int ScaledMs(int ms);
// Sleeps ScaledMs(ms) on the calling thread (never on the GUI thread for more than a moment).
void PauseMs(int ms);
