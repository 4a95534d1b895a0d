// The procedures the system setup window's editors share (cables, groups, inputs, removal and
// replacement). GUI thread.
#pragma once

#include <functional>

class CQuKSystemController;

// Stores the open setup through the controller's saveFile: the engine writes its copy and the copy
// is put in place over the setup's file, never removing the old file first. On failure the error
// sheet shows on the controller's window and the setup stays marked as changed. The result
// reaches `done` on the GUI thread (the save runs off it); returns false when no save could be
// started (no controller).
bool KvtStoreSetup(CQuKSystemController* controller, std::function<void(bool saved)> done = {});

// Back from an editor: the setup window becomes the controller's window again, centred and moved
// 100 points to the right, shown with its panel, and the editor window that was in front closes.
void KvtReturnToSetupWindow(CQuKSystemController* controller);

// When the setup window's bypass-EQ button is down: up again, and the loudspeakers play with their
// equalization again (the button's own action).
void KvtByPassEqOff(CQuKSystemController* controller);
