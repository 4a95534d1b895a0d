#include "TKVT.h"

namespace {
TKVT g_engine;
}

TKVT* KVT = &g_engine;
