// How one row of the entry-point table becomes an exported C function: it calls the TKVT method
// on the engine object with its arguments unchanged and returns its result; an exception never
// crosses the border (the row's failure result is returned instead).
#pragma once

#define KVT_VOID (void)0
#define KVT_API extern "C" __attribute__((visibility("default")))

#define KVT_DEFINE_EXPORT(object, ret, name, method, params, args, fail) \
    KVT_API ret name params                                              \
    {                                                                    \
        try {                                                            \
            return (object)->method args;                                \
        } catch (...) {                                                  \
            return fail;                                                 \
        }                                                                \
    }
