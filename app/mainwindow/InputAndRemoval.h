// Input editing, and removal and replacement of offline loudspeakers, in the system setup window:
// the editors of its Input Settings and Remove or Replace buttons.
#pragma once

class CQuKSystemController;
class CQuKSystemSetupWindow;

// Connects the input-settings and remove/replace buttons of `window` to their editors. Called
// once, when the controller makes its setup window.
void KvtConnectInputAndRemoval(CQuKSystemController* controller, CQuKSystemSetupWindow* window);
