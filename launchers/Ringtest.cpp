// Ringtest: the launcher of the loop-back measurement component. Runs in the MATLAB Compiler
// Runtime 7.7; its default handlers write through the runtime's mclWrite.
#include <iterator>

#include "ComponentData.h"
#include "ComponentLauncher.h"

namespace {

const char* kMatlabPath[] = {KVT_MCC_MATLAB_PATH_HEAD("Ringtest/"),
                             "toolbox/local/",
                             "toolbox/optim/optim/",
                             "toolbox/shared/optimlib/",
                             "toolbox/signal/signal/",
                             "toolbox/shared/spcuilib/"};
static_assert(std::size(kMatlabPath) == 40);

const char* kEmpty[] = {""};
const char* kRunOptions[] = {KVT_MCC_RUN_OPTIONS};
const char* kWarningState[] = {"off:MATLAB:dispatcher:nameConflict"};

HMCRINSTANCE g_instance = nullptr;
char g_path[kvt::launcher::kPathBufferSize];

} // namespace

extern "C" {

KVT_LAUNCHER_EXPORT extern const char __MCC_Ringtest_public_key[] = KVT_MCC_PUBLIC_KEY;
KVT_LAUNCHER_EXPORT extern const char __MCC_Ringtest_session_key[] = KVT_MCC_SESSION_KEY;

KVT_LAUNCHER_EXPORT mclComponentData __MCC_Ringtest_component_data = {
    __MCC_Ringtest_public_key,
    "Ringtest",
    "",
    __MCC_Ringtest_session_key,
    kMatlabPath,
    std::size(kMatlabPath),
    kEmpty,
    0,
    kEmpty,
    0,
    kEmpty,
    0,
    kRunOptions,
    std::size(kRunOptions),
    "Ringtest_" KVT_MCC_COMPONENT_ID,
    kWarningState,
    std::size(kWarningState),
    g_path,
};

} // extern "C"

namespace {

// The default handlers write through the runtime, which is open whenever it calls them.
int WriteThroughRuntime(int fd, const char* text, std::size_t length)
{
    const kvt::mcr::Api* api = kvt::mcr::Loaded();
    return api != nullptr ? api->mclWrite(fd, text, length) : -1;
}

int mclDefaultPrintHandler(const char* text)
{
    return kvt::launcher::WritePrintText(
        text, [](const char* part, std::size_t length) { return WriteThroughRuntime(1, part, length); });
}

int mclDefaultErrorHandler(const char* text)
{
    return kvt::launcher::WriteErrorText(
        text, [](const char* part, std::size_t length) { return WriteThroughRuntime(2, part, length); });
}

const kvt::launcher::Component kComponent = {
    "Ringtest",
    &__MCC_Ringtest_component_data,
    &g_instance,
    &g_path,
    {"7.7", "libmwmclmcrrt.so.7.7", "v77", true},
    mclDefaultErrorHandler,
    mclDefaultPrintHandler,
};

} // namespace

KVT_LAUNCHER_ENTRY_POINTS(Ringtest, kComponent)
