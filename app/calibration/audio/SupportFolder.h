// The per-user support folder of the calibration, where its recordings, exchange files and the
// level measurement's dump files live.
#pragma once

#include <string>

// $XDG_DATA_HOME/Vartelo/KVT/VAZo/ (~/.local/share/Vartelo/KVT/VAZo/ when XDG_DATA_HOME is unset
// or not an absolute path), with a final '/'. Empty when no home folder can be found.
std::string CalibrationSupportFolder();
