// The low layer: includes its own headers and those of no layer.
#pragma once

#include "KVTTypes.h"

#include <cstdint>

int LowValue();
