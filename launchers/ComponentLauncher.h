// The body shared by the two calculation-component launchers: start the MATLAB Compiler Runtime,
// create the component's instance, run the component's main function with the program's
// arguments, wait for its figures, end the instance and the runtime. Each program supplies its
// component: record, instance handle, path buffer, runtime and default output handlers.
#pragma once

#include <cstddef>

#include "McrRuntime.h"
#include "McrTypes.h"

// What a launcher exports from its executable (the launchers are linked with their symbols
// exported, and everything else hidden).
#define KVT_LAUNCHER_EXPORT __attribute__((visibility("default")))

// The entry points of the launcher of component `name`, each working on `component` (a
// kvt::launcher::Component): <name>InitializeWithHandlers, <name>Initialize (with the program's
// default handlers), <name>Terminate and run_main, with C names, and main.
#define KVT_LAUNCHER_ENTRY_POINTS(name, component)                                                                     \
    extern "C" {                                                                                                       \
    KVT_LAUNCHER_EXPORT bool name##InitializeWithHandlers(mclOutputHandlerFcn error_handler,                           \
                                                          mclOutputHandlerFcn print_handler)                           \
    {                                                                                                                  \
        return kvt::launcher::Initialize(component, error_handler, print_handler);                                     \
    }                                                                                                                  \
    KVT_LAUNCHER_EXPORT bool name##Initialize()                                                                        \
    {                                                                                                                  \
        return kvt::launcher::Initialize(component, component.default_error, component.default_print);                 \
    }                                                                                                                  \
    KVT_LAUNCHER_EXPORT void name##Terminate() { kvt::launcher::Terminate(component); }                                \
    KVT_LAUNCHER_EXPORT int run_main(int argc, const char** argv)                                                      \
    {                                                                                                                  \
        return kvt::launcher::RunMain(component, argc, argv);                                                          \
    }                                                                                                                  \
    }                                                                                                                  \
    KVT_LAUNCHER_EXPORT int main(int argc, char** argv)                                                                \
    {                                                                                                                  \
        return kvt::launcher::Main(component, argc, const_cast<const char**>(argv), run_main);                         \
    }

namespace kvt::launcher {

// Exit status of a launcher whose runtime cannot be started: no usable runtime library, or the
// runtime refuses to start. A launcher whose runtime or instance cannot be created in `run_main`
// ends with -1 (255); otherwise the exit status is the component's result.
inline constexpr int kStartFailureStatus = 1;

// Size of the buffer that receives the folder of the running program.
inline constexpr std::size_t kPathBufferSize = 2049;

struct Component {
    const char* name; // "Ringtest": the program and the component's main function
    mclComponentData* data; // the exported component record
    HMCRINSTANCE* instance; // the program's one instance handle, null when none
    char (*path)[kPathBufferSize]; // the program's folder, pointed at by the record's path
    mcr::RuntimeLibrary runtime; // which runtime library the component needs
    mclOutputHandlerFcn default_error; // the program's default handlers
    mclOutputHandlerFcn default_print;
};

// `main`: opens the runtime and starts it with the record's run options; when either fails, says
// why on standard error and returns kStartFailureStatus. Otherwise returns what the runtime's main
// loop returns when it runs `run_main` with the arguments as given.
int Main(const Component& component, int argc, const char** argv, mclMainFcnType run_main);

// `run_main`: records the program's folder, creates the instance unless one exists (failure: a
// line on standard error, the runtime ended, -1), runs the component with the arguments as given,
// waits for its figures when it returned 0, ends the instance and the runtime, and returns the
// component's result.
int RunMain(const Component& component, int argc, const char** argv);

// `<name>Initialize` / `<name>InitializeWithHandlers`: creates the instance with the given
// handlers unless one exists; true when an instance exists afterwards.
bool Initialize(const Component& component, mclOutputHandlerFcn error_handler, mclOutputHandlerFcn print_handler);

// `<name>Terminate`: ends the instance if one exists.
void Terminate(const Component& component);

// The error handlers' rule: the text, then "\n" unless it is empty or already ends in a line
// break. `write(text, length)` writes and returns what the write returned; the result is the sum
// of the writes. A null text counts as empty.
template <typename Write>
int WriteErrorText(const char* text, Write write)
{
    if (text == nullptr)
        text = "";
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    int written = write(text, length);
    if (length > 0 && text[length - 1] != '\n')
        written += write("\n", 1);
    return written;
}

// The print handlers' rule: the text as it is, returning what the write returned.
template <typename Write>
int WritePrintText(const char* text, Write write)
{
    if (text == nullptr)
        text = "";
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return write(text, length);
}

} // namespace kvt::launcher
