// Types of the MATLAB Compiler Runtime interface, written from what the launchers call. The
// launchers bind the runtime's library at run time (McrRuntime.h); the tests' stand-in runtime
// library implements the same entry points with these types.
#pragma once

#include <cstddef>

extern "C" {

// The runtime's handle of one component instance; the launcher only stores it.
typedef struct McrInstance* HMCRINSTANCE;

// An output handler: takes a zero-terminated text, returns what writing it returned.
typedef int (*mclOutputHandlerFcn)(const char* text);

// The body that the runtime's main loop runs (`run_main`).
typedef int (*mclMainFcnType)(int argc, const char** argv);

// The record that describes a compiled component to the runtime: pointers and counts, each as
// wide as a pointer, in this order. `path` is filled in by `run_main` before the instance is
// created.
struct mclComponentData {
    const char* public_key;
    const char* component_name;
    const char* component_root;
    const char* session_key;
    const char** matlabpath;
    std::size_t matlabpath_count;
    const char** classpath;
    std::size_t classpath_count;
    const char** libpath;
    std::size_t libpath_count;
    const char** app_options;
    std::size_t app_option_count;
    const char** run_options;
    std::size_t run_option_count;
    const char* component_id;
    const char** warning_state;
    std::size_t warning_state_count;
    const char* path;
};

// The runtime's entry points that the launchers call, under the C names the runtime's library
// exports them by.
typedef bool (*mclInitializeApplicationFcn)(const char** options, std::size_t count);
typedef bool (*mclTerminateApplicationFcn)(void);
typedef int (*mclRunMainFcn)(mclMainFcnType run_main, int argc, const char** argv);
typedef bool (*mclmcrInitializeFcn)(void);
typedef bool (*mclInitializeComponentInstanceFcn)(HMCRINSTANCE* instance, mclComponentData* data, bool flag,
                                                  int component_type, int language_type,
                                                  mclOutputHandlerFcn error_handler, mclOutputHandlerFcn print_handler);
typedef int (*mclMainFcn)(HMCRINSTANCE instance, int argc, const char** argv, const char* name, int nlhs);
typedef void (*mclWaitForFiguresToDieFcn)(HMCRINSTANCE instance);
typedef bool (*mclTerminateInstanceFcn)(HMCRINSTANCE* instance);
typedef int (*mclWriteFcn)(int fd, const void* data, std::size_t size);
// Writes the folder part of `path` into `buffer` of `size` characters, zero-terminated.
typedef void (*separatePathNameFcn)(const char* path, char* buffer, std::size_t size);

} // extern "C"
