/*
 * Finds or makes a folder that only the current user can enter, then creates uniquely named files
 * in it. The search tries the runtime directory first and falls back to the temporary directory;
 * either candidate has to pass the same owner and mode check before its path is returned. When
 * neither passes, the search returns an empty path, which the file creation answers with -ENOENT.
 */
#include "PrivateTempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// True when `path` is a real folder (not a link) of this user that no one else can write to or
// enter; a folder of ours with wider permissions is narrowed.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st { };
    // lstat reports a link as a link, so one that points at a good folder still fails S_ISDIR.
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // 077 covers the group and other bits: mode 0755 leaves 055 set and is narrowed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

bool MakePrivateFolder(const std::string& path)
{
    // An existing entry is no failure yet; IsPrivateFolder decides whether it can be used.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(path);
}

std::string WithoutTrailingSlash(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

std::string PrivateTemporaryFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        const std::string base = WithoutTrailingSlash(runtime);
        struct stat st { };
        if (::lstat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) == 0) {
            const std::string folder = base + "/kvt";
            if (MakePrivateFolder(folder))
                return folder;
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = WithoutTrailingSlash(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp");
    const std::string folder = base + "/kvt-" + std::to_string(::geteuid());
    if (MakePrivateFolder(folder))
        return folder;
    return {};
}

int CreatePrivateTemporaryFile(const std::string& folder, const std::string& prefix, std::string& path)
{
    if (folder.empty())
        return -ENOENT;
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp replaces the six X in place, hence the writable, null-terminated copy.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -errno;
    path.assign(name.data());
    return fd;
}
