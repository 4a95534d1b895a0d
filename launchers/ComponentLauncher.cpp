/*
 * Starts the MATLAB runtime for one component, runs its main function and shuts everything down
 * again. Main loads the library, starts the application and hands over to the runtime's own main
 * runner, while RunMain creates the component's instance, runs it and ends it. Initialize and
 * Terminate create and end the instance without running it. All of them work on the handle behind
 * component.instance, where null means that no instance exists.
 */
#include "ComponentLauncher.h"

#include <cstdio>
#include <string>

namespace kvt::launcher {
namespace {

// The runtime's entry points, opening the library if `main` has not (the exported functions may
// be called by whatever runs in the program).
const mcr::Api* Runtime(const Component& component, const char* argv0)
{
    const mcr::Api* api = mcr::Loaded();
    return api != nullptr ? api : mcr::Load(component.name, component.runtime, argv0);
}

// Keeps the two failures apart so that RunMain can print a message for each.
enum class Creation { kCreated, kNoRuntime, kNoInstance };

Creation CreateInstance(const mcr::Api& api, const Component& component, mclOutputHandlerFcn error_handler,
                        mclOutputHandlerFcn print_handler)
{
    if (!api.mclmcrInitialize())
        return Creation::kNoRuntime;
    if (!api.mclInitializeComponentInstance(component.instance, component.data, true, 0, 0, error_handler,
                                            print_handler)) {
        // Whatever the runtime left in the handle is not an instance to end later.
        *component.instance = nullptr;
        return Creation::kNoInstance;
    }
    return Creation::kCreated;
}

// Does nothing when the handle is null, so it may follow a failed creation or an earlier end.
void EndInstance(const mcr::Api& api, const Component& component)
{
    if (*component.instance == nullptr)
        return;
    api.mclTerminateInstance(component.instance);
    *component.instance = nullptr;
}

} // namespace

int Main(const Component& component, int argc, const char** argv, mclMainFcnType run_main)
{
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    const mcr::Api* api = mcr::Load(component.name, component.runtime, argv0);
    if (api == nullptr)
        return kStartFailureStatus;
    // The run options go in here, before any instance exists, because they apply to the whole
    // application.
    if (!api->mclInitializeApplication(component.data->run_options, component.data->run_option_count)) {
        std::fprintf(stderr, "%s: the MATLAB Compiler Runtime %s could not be started\n", component.name,
                     component.runtime.version);
        return kStartFailureStatus;
    }
    return api->mclRunMain(run_main, argc, argv);
}

int RunMain(const Component& component, int argc, const char** argv)
{
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    const mcr::Api* api = Runtime(component, argv0);
    if (api == nullptr)
        return -1;

    // The program's folder, from the program's file rather than from how it was started.
    const std::string program = mcr::RunningProgramPath(argv0);
    char* path = *component.path;
    // Emptied first, so the buffer holds a valid text even if the call writes nothing; the last
    // byte is set afterwards in case a long folder fills the buffer without a terminator.
    path[0] = '\0';
    api->separatePathName(program.c_str(), path, kPathBufferSize);
    path[kPathBufferSize - 1] = '\0';
    // Has to be set before the instance is created, since creation reads component.data.
    component.data->path = path;

    // An instance already made by Initialize is reused and keeps the output handlers it was given
    // there.
    if (*component.instance == nullptr) {
        switch (CreateInstance(*api, component, component.default_error, component.default_print)) {
        case Creation::kCreated: break;
        case Creation::kNoRuntime:
            std::fprintf(stderr, "%s: the MATLAB Compiler Runtime %s could not be initialised\n", component.name,
                         component.runtime.version);
            api->mclTerminateApplication();
            return -1;
        case Creation::kNoInstance:
            std::fprintf(stderr, "%s: the runtime instance of the component could not be created\n", component.name);
            api->mclTerminateApplication();
            return -1;
        }
    }
    const int result = api->mclMain(*component.instance, argc, argv, component.name, 0);
    // Figures left open by a successful run keep the program alive until they are closed; after a
    // failed run it ends at once.
    if (result == 0)
        api->mclWaitForFiguresToDie(nullptr);
    // The instance must end before the application that hosts it.
    EndInstance(*api, component);
    api->mclTerminateApplication();
    return result;
}

// Returns true at once when an instance exists; the handlers passed in are then ignored. With no
// argv at hand, the library is looked up without a program name.
bool Initialize(const Component& component, mclOutputHandlerFcn error_handler, mclOutputHandlerFcn print_handler)
{
    if (*component.instance != nullptr)
        return true;
    const mcr::Api* api = Runtime(component, nullptr);
    return api != nullptr && CreateInstance(*api, component, error_handler, print_handler) == Creation::kCreated;
}

void Terminate(const Component& component)
{
    // Asks only for a library that is already open: if none is, there is no instance to end and no
    // reason to load one.
    const mcr::Api* api = mcr::Loaded();
    if (api != nullptr)
        EndInstance(*api, component);
}

} // namespace kvt::launcher
