// The main level window's level controls given the level they move: the main and preset level
// fields (and their number formatter), the selection text and the window's scroll wheel all act
// on the system level (KvtSystemLevel), through a KvtLevelControl made here, a child of it.
#pragma once

class KvtLevelControl;
class KvtSystemLevel;

// Wires the controls of `level`'s window; returns the level control they hold (owned by `level`).
KvtLevelControl* KvtWireLevelControls(KvtSystemLevel& level);
