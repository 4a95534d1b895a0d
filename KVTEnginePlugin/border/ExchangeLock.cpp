// The engine's exchange lock and the knob lock (KVTExport.h).
#include "KVTExport.h"

std::recursive_mutex& KvtExchangeMutex()
{
    // Made at load and never destroyed: an entry point may still run while the process exits.
    static std::recursive_mutex* const exchange = new std::recursive_mutex;
    return *exchange;
}

std::mutex& KvtKnobMutex()
{
    // Made at load and never destroyed, like the exchange lock.
    static std::mutex* const knob = new std::mutex;
    return *knob;
}
