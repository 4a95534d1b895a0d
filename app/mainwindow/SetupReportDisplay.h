// The system setup window's report of the selected loudspeaker: the Report button, the report
// window and the way back to the setup window.
#pragma once

class CQuKSystemController;
class CQuKSystemSetupWindow;

// Connects the Report button of `window` to the one-loudspeaker report. Called once, when the
// controller makes its setup window.
void KvtConnectSetupReport(CQuKSystemController* controller, CQuKSystemSetupWindow* window);
