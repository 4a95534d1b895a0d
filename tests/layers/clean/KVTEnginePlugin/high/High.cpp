/*
 * Derives the high layer's value from the low layer's.
 */
#include "High.h"
#include "Low.h"

// Gives 2, since LowValue() returns 1.
int HighValue() { return LowValue() + 1; }
