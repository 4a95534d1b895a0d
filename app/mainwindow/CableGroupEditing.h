// Cable and group editing in the system setup window: the editors of its Add, Edit, Delete and
// Copy buttons and the cable and group tables' double clicks.
#pragma once

class CQuKSystemController;
class CQuKSystemSetupWindow;

// Connects the cable and group buttons of `window` to their editors. Called once, when the
// controller makes its setup window.
void KvtConnectCableGroupEditing(CQuKSystemController* controller, CQuKSystemSetupWindow* window);
