// The system controller's loudspeaker memory, EQ-file refill and editor openers
// (AcousticMemory.cpp): storing the edited loudspeaker's settings or every loudspeaker's in their
// memories with the result sheets, reading the edited one's back into its acoustic window, showing
// an EQ file the engine has read, the room-response button and the calibration window's opener.
// The bus work is MemoryJobs.h, run as EngineWorker jobs.
#pragma once

class CQuKAcousticEditor;
class CQuKSystemController;

// The room-response buttons of both acoustic windows wired to the controller. Called once, when
// the acoustic editor is made.
void KvtConnectAcousticMemory(CQuKSystemController* controller, CQuKAcousticEditor* editor);
