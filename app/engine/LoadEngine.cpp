/*
 * Finds the engine file, opens it and fills the binding table that engine calls go through.
 * LoadEngine lets Bind run once and keeps its outcome and error text, which the two query
 * functions read under the same mutex. The table is handed to BindEngineTable only when at least
 * one entry point was found.
 */
#include "LoadEngine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex gMutex;
bool gEngineLoaded = false; // set once binding was tried, whatever came of it
EngineLoad gFirst = EngineLoad::AlreadyTried;
std::string gError;
void* gEngineBundle = nullptr; // kept for the life of the process

// Checks the path from the cheapest test to the costliest, so that `why` names the first thing
// that failed. It runs with gMutex held by LoadEngine.
EngineLoad Bind(const std::string& given, std::string& why)
{
    if (given.empty()) {
        why = "the program's own folder could not be found, so not the engine either";
        return EngineLoad::NoFile;
    }
    // dlopen searches the library path for a name without a slash: a path is always a file here.
    std::error_code ec;
    // If the current folder cannot be read, absolute() gives an empty path, and stat then reports
    // NoFile.
    const std::string path = given.front() == '/' ? given : std::filesystem::absolute(given, ec).string();
    struct stat st { };
    if (stat(path.c_str(), &st) != 0) {
        why = "no engine file at " + path + ": " + std::strerror(errno);
        return EngineLoad::NoFile;
    }
    if (!S_ISREG(st.st_mode)) {
        why = path + " is not a regular file, so not the engine plug-in";
        return EngineLoad::NotAPlugIn;
    }
    // Clears any older message, so the text read after a failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL
    // keeps the plug-in's symbols from resolving those of libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        const char* e = dlerror();
        why = path + " is not a plug-in that loads: " + (e != nullptr ? e : "unknown reason");
        return EngineLoad::NotAPlugIn;
    }
    EngineTable table;
    int found = 0;
// Each row of EngineRows.h expands to one look-up: a row named X sets table.X from the symbol "X",
// or to null when it is absent, and counts the hits.
#define KVT_APP_SLOT(ret, name, params, args, fail)                                                                    \
    table.name = reinterpret_cast<ret(*) params>(dlsym(handle, #name));                                                \
    found += table.name != nullptr ? 1 : 0;
#include "EngineRows.h"
#undef KVT_APP_SLOT
    if (found == 0) {
        why = path + " loads but exports none of the engine's entry points, so it is no engine plug-in";
        dlclose(handle);
        return EngineLoad::NotAPlugIn;
    }
    gEngineBundle = handle;
    BindEngineTable(table);
    return EngineLoad::Loaded;
}

} // namespace

std::string DefaultEnginePath()
{
    char self[PATH_MAX];
    // readlink adds no terminator, so one byte is kept back for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    self[n] = '\0';
    std::string program(self);
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return {};
    return program.substr(0, slash) + "/../lib/kvt/PlugIns/KVTEnginePlugin.bundle/KVTEnginePlugin.so";
}

EngineLoad LoadEngine(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gEngineLoaded)
        return EngineLoad::AlreadyTried;
    // Set before the attempt, so a failed binding is not tried again either.
    gEngineLoaded = true;
    std::string why;
    gFirst = Bind(path.empty() ? DefaultEnginePath() : path, why);
    gError = gFirst == EngineLoad::Loaded ? std::string() : why;
    return gFirst;
}

std::string LoadEngineError()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gError;
}

EngineLoad FirstEngineLoad()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gFirst;
}

bool HidPluginOverrideAcceptable()
{
    // secure_getenv gives null when the program runs with raised privileges, and the variable then
    // counts as unset.
    const char* named = secure_getenv("KVT_HID_PLUGIN");
    return named == nullptr || named[0] == '\0' || named[0] == '/';
}
