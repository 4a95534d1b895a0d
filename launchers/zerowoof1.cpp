// zerowoof1: the launcher of the subwoofer cancel-mode EQ component. Runs in the MATLAB Compiler
// Runtime 7.5; its default handlers write to the standard output and error streams.
#include <cstdio>
#include <iterator>

#include "ComponentData.h"
#include "ComponentLauncher.h"

namespace {

const char* kMatlabPath[] = {KVT_MCC_MATLAB_PATH_HEAD("zerowoof1/"),
                             "toolbox/local/",
                             "toolbox/compiler/",
                             "toolbox/optim/",
                             "toolbox/shared/optimlib/",
                             "toolbox/signal/signal/",
                             "toolbox/signal/sigtools/",
                             "toolbox/stats/"};
static_assert(std::size(kMatlabPath) == 42);

const char* kEmpty[] = {""};
const char* kRunOptions[] = {KVT_MCC_RUN_OPTIONS};

HMCRINSTANCE g_instance = nullptr;
char g_path[kvt::launcher::kPathBufferSize];

} // namespace

extern "C" {

KVT_LAUNCHER_EXPORT extern const char __MCC_zerowoof1_public_key[] = KVT_MCC_PUBLIC_KEY;
KVT_LAUNCHER_EXPORT extern const char __MCC_zerowoof1_session_key[] = KVT_MCC_SESSION_KEY;

KVT_LAUNCHER_EXPORT mclComponentData __MCC_zerowoof1_component_data = {
    __MCC_zerowoof1_public_key,
    "zerowoof1",
    "",
    __MCC_zerowoof1_session_key,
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
    "zerowoof1_" KVT_MCC_COMPONENT_ID,
    kEmpty,
    0,
    g_path,
};

} // extern "C"

namespace {

// Each text is passed on at once, so the component's output keeps its order on a terminal or in a
// log and is not lost if the component ends the process abruptly.
int WriteToStream(std::FILE* stream, const char* text, std::size_t length)
{
    const int written = static_cast<int>(std::fwrite(text, 1, length, stream));
    std::fflush(stream);
    return written;
}

int mclDefaultPrintHandler(const char* text)
{
    return kvt::launcher::WritePrintText(
        text, [](const char* part, std::size_t length) { return WriteToStream(stdout, part, length); });
}

int mclDefaultErrorHandler(const char* text)
{
    return kvt::launcher::WriteErrorText(
        text, [](const char* part, std::size_t length) { return WriteToStream(stderr, part, length); });
}

const kvt::launcher::Component kComponent = {
    "zerowoof1",
    &__MCC_zerowoof1_component_data,
    &g_instance,
    &g_path,
    {"7.5", "libmwmclmcrrt.so.7.5", "v75", false},
    mclDefaultErrorHandler,
    mclDefaultPrintHandler,
};

} // namespace

KVT_LAUNCHER_ENTRY_POINTS(zerowoof1, kComponent)
