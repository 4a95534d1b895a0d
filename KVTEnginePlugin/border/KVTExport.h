// How one row of the entry-point table becomes an exported C function: it takes the engine's
// exchange lock (the knob's entry points their own knob lock), calls the TKVT method on the engine
// object with its arguments unchanged and returns its result; an exception never crosses the
// border (the row's failure result is returned instead).
//
// The exchange lock. The engine keeps one transmit buffer, one receive buffer and one set of
// answer flags, so one exchange with the bus (a frame written, its answer awaited and judged)
// must never interleave with another. The application's threads call the engine under its
// EngineMutex, but its setup wizards call it on the main thread without that mutex. So every
// exported entry point holds this recursive mutex around its method: entry points run one at a
// time, and one that reaches another entry point on the same thread takes it again safely.
//
// The knob lock. The knob's entry points (TryToOpenKnop, GetKnopData, IsKnopDown) touch only the
// knob's reports and the reader thread, never the bus buffers, and the application's knob thread
// calls them without EngineMutex. They take the small knob lock instead of the exchange lock, so a
// knob report is read at once even while an exchange waits for a silent loudspeaker.
//
// Lock order: the application's EngineMutex first (when the caller holds it), then the exchange
// lock or the knob lock (never both), then the engine's inner locks (the frames' report lock, the
// link lock, the plug-in's own locks). The engine never takes EngineMutex, and its reader thread
// never takes the exchange lock or the knob lock (so an entry point may wait for the reader thread
// while holding either).
#pragma once

#include <mutex>
#include <string_view>

#define KVT_VOID (void)0
#define KVT_API extern "C" __attribute__((visibility("default")))

// The engine's exchange lock and the knob lock (made at load, never destroyed).
std::recursive_mutex& KvtExchangeMutex();
std::mutex& KvtKnobMutex();

// The entry points that act on the knob alone and so take the knob lock.
constexpr bool KvtIsKnobEntryPoint(std::string_view name)
{
    return name == "TryToOpenKnop" || name == "GetKnopData" || name == "IsKnopDown";
}

// The lock an entry point holds around its method.
template <bool Knob>
struct KvtEntryLock {
    std::lock_guard<std::recursive_mutex> held{KvtExchangeMutex()};
};
template <>
struct KvtEntryLock<true> {
    std::lock_guard<std::mutex> held{KvtKnobMutex()};
};

#define KVT_DEFINE_EXPORT(object, ret, name, method, params, args, fail)                                               \
    KVT_API ret name params                                                                                            \
    {                                                                                                                  \
        try {                                                                                                          \
            const KvtEntryLock<KvtIsKnobEntryPoint(#name)> entryLock;                                                  \
            return (object)->method args;                                                                              \
        } catch (...) {                                                                                                \
            return fail;                                                                                               \
        }                                                                                                              \
    }
