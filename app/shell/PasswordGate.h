// The gate in front of the File actions that would write over, or leave, a protected setup: Save
// of a setup with a password, Save As over a protected file, and the save branch of New, Open and
// Open Recent, and the opening of a protected setup's system setup window. Each asks KvtPasswordGatePassed before it goes on; "not passed" means: nothing is
// written, the changes are kept, the action ends there.
//
// The setup password's window is not part of this build, so the gate is never passed: every gated
// action stops before it writes.
#pragma once

enum class GateAction {
    Save, // Save of the open setup, which has a password
    SaveAsOverProtected, // Save As onto a file that has a password
    SaveBeforeNew, // the save-changes sheet of New answered with save
    SaveBeforeOpen, // ... of Open
    SaveBeforeOpenRecent, // ... of Open Recent
    SystemSetup, // opening the system setup window of a setup with a password
};

// Whether the user has passed the password check for `action`. GUI thread.
bool KvtPasswordGatePassed(GateAction action);
