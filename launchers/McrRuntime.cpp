#include "McrRuntime.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#ifndef KVT_MCR_ARCH
#define KVT_MCR_ARCH "glnxa64"
#endif
#ifndef KVT_INSTALL_PREFIX
#define KVT_INSTALL_PREFIX "/usr/local"
#endif

namespace kvt::mcr {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSupportFolder = "share/vartelo/kvt/VAZo";

std::atomic<const Api*> g_loaded{nullptr};

fs::path RuntimeFolderBelow(const fs::path& prefix, const RuntimeLibrary& runtime)
{
    return prefix / kSupportFolder / "lib" / runtime.folder_name / "runtime" / KVT_MCR_ARCH;
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

template <typename Fn>
void Bind(void* handle, const char* name, Fn& slot, std::vector<std::string>& missing)
{
    slot = reinterpret_cast<Fn>(dlsym(handle, name));
    if (slot == nullptr)
        missing.emplace_back(name);
}

// Opens the library at the absolute path `path` and binds every entry point the program calls
// into `api`. On failure the reason is added to `problems` and nothing stays open.
bool TryOpen(const std::string& path, const RuntimeLibrary& runtime, Api& api, std::vector<std::string>& problems)
{
    dlerror();
    // RTLD_GLOBAL: as for a linked library, the runtime's symbols are visible to what it loads.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        problems.push_back(error != nullptr ? std::string(error) : path + ": cannot be opened");
        return false;
    }
    Api found{};
    std::vector<std::string> missing;
    Bind(handle, "mclInitializeApplication", found.mclInitializeApplication, missing);
    Bind(handle, "mclTerminateApplication", found.mclTerminateApplication, missing);
    Bind(handle, "mclRunMain", found.mclRunMain, missing);
    Bind(handle, "mclmcrInitialize", found.mclmcrInitialize, missing);
    Bind(handle, "mclInitializeComponentInstance", found.mclInitializeComponentInstance, missing);
    Bind(handle, "mclMain", found.mclMain, missing);
    Bind(handle, "mclWaitForFiguresToDie", found.mclWaitForFiguresToDie, missing);
    Bind(handle, "mclTerminateInstance", found.mclTerminateInstance, missing);
    if (runtime.needs_write) {
        Bind(handle, "mclWrite", found.mclWrite, missing);
    } else {
        found.mclWrite = reinterpret_cast<mclWriteFcn>(dlsym(handle, "mclWrite"));
    }
    Bind(handle, "separatePathName", found.separatePathName, missing);
    if (!missing.empty()) {
        problems.push_back(path + " lacks the entry point" + (missing.size() > 1 ? "s " : " ") + Join(missing, ", "));
        dlclose(handle);
        return false;
    }
    api = found;
    return true;
}

const Api* LoadOnce(const char* program, const RuntimeLibrary& runtime, const char* argv0)
{
    static Api api{};
    std::vector<std::string> problems;

    const char* chosen = std::getenv(kLibraryVariable);
    if (chosen != nullptr && chosen[0] != '\0') {
        if (chosen[0] != '/') {
            std::fprintf(stderr,
                         "%s: %s must be the absolute path of the MATLAB Compiler Runtime %s library "
                         "(%s), not \"%s\"\n",
                         program, kLibraryVariable, runtime.version, runtime.file_name, chosen);
            return nullptr;
        }
        if (TryOpen(chosen, runtime, api, problems))
            return &api;
        std::fprintf(stderr, "%s: no usable MATLAB Compiler Runtime %s: %s (from %s)\n", program, runtime.version,
                     Join(problems, "; ").c_str(), kLibraryVariable);
        return nullptr;
    }

    const fs::path program_path(RunningProgramPath(argv0));
    const std::vector<std::string> folders =
        SearchFolders(runtime, program_path.parent_path().string(), KVT_INSTALL_PREFIX);
    std::vector<std::string> absent;
    for (const std::string& folder : folders) {
        const std::string candidate = (fs::path(folder) / runtime.file_name).string();
        std::error_code ec;
        if (!fs::exists(candidate, ec)) {
            absent.push_back(folder);
            continue;
        }
        if (TryOpen(candidate, runtime, api, problems))
            return &api;
    }
    if (!absent.empty()) {
        problems.push_back("no " + std::string(runtime.file_name) + " in " + Join(absent, ", "));
    }
    std::fprintf(stderr,
                 "%s: no usable MATLAB Compiler Runtime %s: %s (%s may name the library's absolute "
                 "path)\n",
                 program, runtime.version, Join(problems, "; ").c_str(), kLibraryVariable);
    return nullptr;
}

} // namespace

std::string RunningProgramPath(const char* argv0)
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        return std::string(buffer, static_cast<std::size_t>(length));
    }
    return argv0 != nullptr ? std::string(argv0) : std::string();
}

std::vector<std::string> SearchFolders(const RuntimeLibrary& runtime, const std::string& program_folder,
                                       const std::string& install_prefix)
{
    std::vector<std::string> folders;
    auto add = [&folders](const fs::path& folder) {
        const std::string text = folder.lexically_normal().string();
        for (const std::string& known : folders) {
            if (known == text)
                return;
        }
        folders.push_back(text);
    };
    // A folder without its trailing separator, so that its parent is the folder above it.
    auto folder = [](const std::string& text) {
        fs::path path = fs::path(text).lexically_normal();
        if (!path.has_filename() && path.has_relative_path())
            path = path.parent_path();
        return path;
    };
    const fs::path program = folder(program_folder);
    if (program.is_absolute()) {
        add(program);
        add(RuntimeFolderBelow(program.parent_path(), runtime));
    }
    const fs::path prefix = folder(install_prefix);
    if (prefix.is_absolute())
        add(RuntimeFolderBelow(prefix, runtime));
    return folders;
}

const Api* Load(const char* program, const RuntimeLibrary& runtime, const char* argv0)
{
    static std::once_flag once;
    std::call_once(once, [&] { g_loaded.store(LoadOnce(program, runtime, argv0)); });
    return g_loaded.load();
}

const Api* Loaded() { return g_loaded.load(); }

} // namespace kvt::mcr
