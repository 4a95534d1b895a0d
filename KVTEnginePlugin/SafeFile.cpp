/*
 * Replaces a file as a whole: the new content goes to a temporary file beside the target, is
 * synced to disk and is then renamed over the target, so a reader opening the path finds either
 * the old content or the new. KvtSafePutFileInPlace reads its source into memory and hands the
 * bytes to KvtSafeWriteFile, which uses WriteAll for the content and SyncFolder to make the rename
 * last. Failures return false with errno set.
 */
#include "SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        // A write may take only part of the bytes, so the loop goes on from where the last one
        // stopped.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = EIO;
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
    // close may change errno, so the value from fsync is kept across it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

} // namespace

bool KvtSafeWriteFile(const std::string& path, const void* data, std::size_t size)
{
    if (path.empty() || path.back() == '/' || (size > 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    // Permission bits: those of the file being replaced, else 0666 less the umask.
    mode_t mode = 0;
    struct stat old{};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing) {
        if (!S_ISREG(old.st_mode)) {
            errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    const std::string folder = FolderOf(path);
    // The suffix keeps the temporary file in the target's folder and so on the same file system,
    // which rename needs.
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    temp.assign(name.data());

    // mkostemp creates the file for its owner only, hence the fchmod. The sync must come before
    // the rename, or a crash could leave the target's name on incomplete content.
    bool ok = WriteAll(fd, static_cast<const char*>(data), size) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // The target is already replaced here, so false from this call does not mean that the old
    // content is still in place.
    return SyncFolder(folder);
}

bool KvtSafePutFileInPlace(const std::string& source, const std::string& destination)
{
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    std::vector<char> content;
    // The size only saves reallocations; the loop below reads to the real end of the file.
    content.reserve(std::size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        if (n == 0)
            break;
        content.insert(content.end(), buf, buf + n);
    }
    ::close(fd);
    return KvtSafeWriteFile(destination, content.data(), content.size());
}
