// Binding of the MATLAB Compiler Runtime's shared library at run time: the library is opened by
// absolute path and every entry point the launcher calls is found with dlsym.
#pragma once

#include <string>
#include <vector>

#include "McrTypes.h"

namespace kvt::mcr {

// The environment variable that names the runtime's library (an absolute path) in place of the
// search below.
inline constexpr const char* kLibraryVariable = "KVT_MCR_LIBRARY";

// Which runtime a launcher needs.
struct RuntimeLibrary {
    const char* version; // "7.7", for messages
    const char* file_name; // "libmwmclmcrrt.so.7.7"
    const char* folder_name; // "v77": the runtime's folder below "lib/" of the support folder
    bool needs_write; // whether the program writes through the runtime's mclWrite
};

// The runtime's entry points. All are found, except mclWrite for a program that does not use it.
struct Api {
    mclInitializeApplicationFcn mclInitializeApplication;
    mclTerminateApplicationFcn mclTerminateApplication;
    mclRunMainFcn mclRunMain;
    mclmcrInitializeFcn mclmcrInitialize;
    mclInitializeComponentInstanceFcn mclInitializeComponentInstance;
    mclMainFcn mclMain;
    mclWaitForFiguresToDieFcn mclWaitForFiguresToDie;
    mclTerminateInstanceFcn mclTerminateInstance;
    mclWriteFcn mclWrite;
    separatePathNameFcn separatePathName;
};

// The path of the running program's file: the target of /proc/self/exe, else `argv0` (which may
// be relative or a bare name), else "".
std::string RunningProgramPath(const char* argv0);

// The folders searched for the runtime's library, in order, for a program in `program_folder`
// of an installation whose configured prefix is `install_prefix`: the program's own folder, the
// runtime folder of the system-wide support folder of the installation the program sits in
// (`<program_folder>/../share/vartelo/kvt/VAZo/lib/<folder>/runtime/<arch>`), then the same
// folder below `install_prefix`. Only absolute folders are used: a relative or empty
// `program_folder` or `install_prefix` adds nothing. Neither the working folder nor
// LD_LIBRARY_PATH is searched.
std::vector<std::string> SearchFolders(const RuntimeLibrary& runtime, const std::string& program_folder,
                                       const std::string& install_prefix);

// Opens the runtime once per process and returns its entry points. The library is the absolute
// path in kLibraryVariable when that is set and not empty, else the first usable file of the
// runtime's name in SearchFolders() of the running program. Returns nullptr when there is no
// usable library; then one line saying why (naming `program`, what is missing and the places
// looked at) has been written to standard error.
const Api* Load(const char* program, const RuntimeLibrary& runtime, const char* argv0);

// The entry points when `Load` has succeeded, else nullptr.
const Api* Loaded();

} // namespace kvt::mcr
