// How one row of the entry-point table becomes an exported C function: it takes the engine's
// exchange lock, calls the TKVT method on the engine object with its arguments unchanged and
// returns its result; an exception never crosses the border (the row's failure result is
// returned instead).
//
// The exchange lock. The engine keeps one transmit buffer, one receive buffer and one set of
// answer flags, so one exchange with the bus (a frame written, its answer awaited and judged)
// must never interleave with another. The application's threads call the engine under its
// EngineMutex, but its setup wizards call it on the main thread without that mutex. So every
// exported entry point holds this recursive mutex around its method: entry points run one at a
// time, and one that reaches another entry point on the same thread takes it again safely.
//
// Lock order: the application's EngineMutex first (when the caller holds it), then the exchange
// lock, then the engine's inner locks (the frames' report lock, the link lock, the plug-in's own
// locks). The engine never takes EngineMutex, and its reader thread never takes the exchange lock
// (so an entry point may wait for the reader thread while holding it).
#pragma once

#include <mutex>

#define KVT_VOID (void)0
#define KVT_API extern "C" __attribute__((visibility("default")))

// The engine's exchange lock (made at load, never destroyed).
std::recursive_mutex& KvtExchangeMutex();

#define KVT_DEFINE_EXPORT(object, ret, name, method, params, args, fail)                                               \
    KVT_API ret name params                                                                                            \
    {                                                                                                                  \
        try {                                                                                                          \
            std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());                                        \
            return (object)->method args;                                                                              \
        } catch (...) {                                                                                                \
            return fail;                                                                                               \
        }                                                                                                              \
    }
