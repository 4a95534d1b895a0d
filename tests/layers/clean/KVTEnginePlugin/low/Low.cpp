// High.cpp may include "Low.h"; a comment that names a header is no include.
#include "Low.h"

int LowValue() { return 1; }
