// What the two component records share: the checks of the archive values given at build time,
// the run options, and the MATLAB search path from the component's own folder to the last of the
// MATLAB toolbox folders.
#pragma once

#include <cstddef>

namespace kvt::launcher {

// Whether `text` (of `length` characters plus the terminating zero) is `digits` hexadecimal
// digits, upper-case only when `upper_only`.
consteval bool IsHexText(const char* text, std::size_t length, std::size_t digits, bool upper_only)
{
    if (length != digits + 1 || text[digits] != '\0')
        return false;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (!upper_only && c >= 'a' && c <= 'f');
        if (!hex)
            return false;
    }
    return true;
}

// The archives' public key (RSA, hexadecimal text of 320 characters) and a component's encrypted
// session key (hexadecimal text of 256 characters) and identifier digits (32 upper-case
// hexadecimal digits).
inline constexpr std::size_t kPublicKeyDigits = 320;
inline constexpr std::size_t kSessionKeyDigits = 256;
inline constexpr std::size_t kComponentIdDigits = 32;

} // namespace kvt::launcher

// The archive values are build-time inputs (see launchers/CMakeLists.txt), given to each
// program's source as KVT_MCC_PUBLIC_KEY, KVT_MCC_SESSION_KEY, KVT_MCC_COMPONENT_ID and the two
// folders of the machine the component was built on, KVT_MCC_BUILD_FOLDER_1 and _2.
#if !defined(KVT_MCC_PUBLIC_KEY) || !defined(KVT_MCC_SESSION_KEY) || !defined(KVT_MCC_COMPONENT_ID) ||                 \
    !defined(KVT_MCC_BUILD_FOLDER_1) || !defined(KVT_MCC_BUILD_FOLDER_2)
#error "the component's archive values are given by the build (launchers/CMakeLists.txt)"
#endif

static_assert(kvt::launcher::IsHexText(KVT_MCC_PUBLIC_KEY, sizeof(KVT_MCC_PUBLIC_KEY), kvt::launcher::kPublicKeyDigits,
                                       false),
              "the public key is 320 hexadecimal digits");
static_assert(kvt::launcher::IsHexText(KVT_MCC_SESSION_KEY, sizeof(KVT_MCC_SESSION_KEY),
                                       kvt::launcher::kSessionKeyDigits, false),
              "the session key is 256 hexadecimal digits");
static_assert(kvt::launcher::IsHexText(KVT_MCC_COMPONENT_ID, sizeof(KVT_MCC_COMPONENT_ID),
                                       kvt::launcher::kComponentIdDigits, true),
              "the component identifier ends in 32 upper-case hexadecimal digits");

// The run options given to the runtime.
#define KVT_MCC_RUN_OPTIONS "-nojvm"

// The beginning of a component's MATLAB path: its own folder, the deployment folder, the two
// folders of the machine the component was built on, then the 31 MATLAB toolbox folders.
#define KVT_MCC_MATLAB_PATH_HEAD(component_folder)                                                                     \
    component_folder, "toolbox/compiler/deploy/", KVT_MCC_BUILD_FOLDER_1, KVT_MCC_BUILD_FOLDER_2,                      \
        "$TOOLBOXMATLABDIR/general/", "$TOOLBOXMATLABDIR/ops/", "$TOOLBOXMATLABDIR/lang/", "$TOOLBOXMATLABDIR/elmat/", \
        "$TOOLBOXMATLABDIR/elfun/", "$TOOLBOXMATLABDIR/specfun/", "$TOOLBOXMATLABDIR/matfun/",                         \
        "$TOOLBOXMATLABDIR/datafun/", "$TOOLBOXMATLABDIR/polyfun/", "$TOOLBOXMATLABDIR/funfun/",                       \
        "$TOOLBOXMATLABDIR/sparfun/", "$TOOLBOXMATLABDIR/scribe/", "$TOOLBOXMATLABDIR/graph2d/",                       \
        "$TOOLBOXMATLABDIR/graph3d/", "$TOOLBOXMATLABDIR/specgraph/", "$TOOLBOXMATLABDIR/graphics/",                   \
        "$TOOLBOXMATLABDIR/uitools/", "$TOOLBOXMATLABDIR/strfun/", "$TOOLBOXMATLABDIR/imagesci/",                      \
        "$TOOLBOXMATLABDIR/iofun/", "$TOOLBOXMATLABDIR/audiovideo/", "$TOOLBOXMATLABDIR/timefun/",                     \
        "$TOOLBOXMATLABDIR/datatypes/", "$TOOLBOXMATLABDIR/verctrl/", "$TOOLBOXMATLABDIR/codetools/",                  \
        "$TOOLBOXMATLABDIR/helptools/", "$TOOLBOXMATLABDIR/demos/", "$TOOLBOXMATLABDIR/timeseries/",                   \
        "$TOOLBOXMATLABDIR/hds/", "$TOOLBOXMATLABDIR/guide/", "$TOOLBOXMATLABDIR/plottools/"

// The number of folders in KVT_MCC_MATLAB_PATH_HEAD.
#define KVT_MCC_MATLAB_PATH_HEAD_COUNT 35
