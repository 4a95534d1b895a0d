// The high layer: includes the low one.
#pragma once

#include "Low.h"

int HighValue();
