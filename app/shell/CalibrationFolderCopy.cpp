#include "CalibrationFolderCopy.h"

#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Why(const fs::path& path, const std::string& what) { return path.string() + ": " + what; }

// A new empty folder beside `to`, hidden, with a name of its own.
bool MakeSibling(const fs::path& to, const char* tag, fs::path& made, std::string& why)
{
    std::string pattern = (to.parent_path() / ("." + to.filename().string() + tag + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        why = Why(to.parent_path(), std::strerror(errno));
        return false;
    }
    made = pattern;
    return true;
}

bool CopyTree(const fs::path& from, const fs::path& to, std::string& why)
{
    std::error_code ec;
    fs::recursive_directory_iterator it(from, fs::directory_options::none, ec);
    if (ec) {
        why = Why(from, ec.message());
        return false;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            why = Why(from, ec.message());
            return false;
        }
        const fs::path target = to / fs::relative(it->path(), from, ec);
        const fs::file_status status = it->symlink_status(ec);
        if (fs::is_symlink(status)) {
            fs::copy_symlink(it->path(), target, ec);
        } else if (fs::is_directory(status)) {
            fs::create_directory(target, ec);
        } else if (fs::is_regular_file(status)) {
            if (!KvtSafePutFileInPlace(it->path().string(), target.string())) {
                why = Why(it->path(), std::strerror(errno));
                return false;
            }
        } else {
            continue; // sockets, pipes and devices are no calibration data
        }
        if (ec) {
            why = Why(it->path(), ec.message());
            return false;
        }
    }
    return true;
}

// For a file system without an exchanging rename: the earlier folder steps aside, the copy takes
// its place, and the earlier one comes back when that fails. Afterwards `copy` names the earlier one.
bool SwapByTwoRenames(const fs::path& copy, const fs::path& to, std::string& why)
{
    if (errno != EINVAL && errno != ENOSYS) {
        why = Why(to, std::strerror(errno));
        return false;
    }
    const fs::path aside = copy.string() + "-old";
    if (::rename(to.c_str(), aside.c_str()) != 0) {
        why = Why(to, std::strerror(errno));
        return false;
    }
    if (::rename(copy.c_str(), to.c_str()) != 0) {
        why = Why(to, std::strerror(errno));
        ::rename(aside.c_str(), to.c_str());
        return false;
    }
    if (::rename(aside.c_str(), copy.c_str()) != 0)
        std::fprintf(stderr, "KVT: the earlier calibration folder stays at %s\n", aside.c_str());
    return true;
}

void RemoveQuietly(const fs::path& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec)
        std::fprintf(stderr, "KVT: a temporary folder stays behind: %s: %s\n", folder.c_str(), ec.message().c_str());
}

} // namespace

fs::path KvtCalibrationFolder(const fs::path& setupFolder, const std::string& name)
{
    return setupFolder / (name + "_Tunevo");
}

KvtFolderCopyResult KvtCopyCalibrationFolder(const fs::path& from, const fs::path& to, const std::string& oldName,
                                             const std::string& newName)
{
    KvtFolderCopyResult result;
    std::error_code ec;
    if (!fs::is_directory(from, ec))
        return result;
    fs::path copy;
    if (!MakeSibling(to, ".kvtcopy", copy, result.why))
        return result;
    if (!CopyTree(from, copy, result.why)) {
        RemoveQuietly(copy);
        return result;
    }
    // The setup's own files follow its name; a rename that fails leaves that file as it was.
    for (const char* suffix : {".bak", ".kvt", "_tunevo_levels.txt"}) {
        const fs::path old = copy / (oldName + suffix);
        if (!fs::exists(fs::symlink_status(old, ec)))
            continue;
        fs::rename(old, copy / (newName + suffix), ec);
        if (ec)
            result.why = Why(old, ec.message());
    }
    const bool replacing = fs::exists(fs::symlink_status(to, ec));
    if (replacing) {
        // The complete copy and the earlier folder change places in one step; the earlier one
        // is removed afterwards.
        if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0 &&
            !SwapByTwoRenames(copy, to, result.why)) {
            RemoveQuietly(copy);
            return result;
        }
        RemoveQuietly(copy);
    } else if (::rename(copy.c_str(), to.c_str()) != 0) {
        result.why = Why(to, std::strerror(errno));
        RemoveQuietly(copy);
        return result;
    }
    result.copied = true;
    return result;
}
