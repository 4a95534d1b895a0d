// TEMPORARY (not committed): stands for the loads branch's gate until it is merged.
#pragma once
enum class GateAction { Save, SaveAsOverProtected };
inline bool KvtPasswordGatePassed(GateAction) { return false; }
