#include "SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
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
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

} // namespace

bool KvtSafeWriteFile(const std::string& requested, const void* data, std::size_t size)
{
    if (requested.empty() || requested.back() == '/' || (size > 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    // A symbolic link is followed: the file it points at gets the new content.
    std::string path = requested;
    struct stat link { };
    if (::lstat(requested.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* real = ::realpath(requested.c_str(), nullptr);
        if (!real)
            return false;
        path = real;
        std::free(real);
    }
    // Permission bits: those of the file being replaced; a new file gets 0666 less the umask.
    struct stat old { };
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }

    const std::string folder = FolderOf(path);
    std::string temp;
    int fd = -1;
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", long(::getpid()), serial.fetch_add(1));
        temp = path + suffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = WriteAll(fd, static_cast<const char*>(data), size) &&
        (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0) && ::fsync(fd) == 0;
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
    return SyncFolder(folder);
}

KvtReadResult KvtReadRegularFile(const char* path, std::size_t limit, std::vector<uint8_t>& out, bool prefix)
{
    out.clear();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return KvtReadResult::CannotOpen;
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return KvtReadResult::ReadError;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return KvtReadResult::NotAFile;
    }
    // One byte past the limit tells a file that holds more.
    const std::size_t want =
        std::min<std::size_t>(std::size_t(st.st_size), prefix || limit == SIZE_MAX ? limit : limit + 1);
    out.resize(want);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, out.data() + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            out.clear();
            errno = saved;
            return KvtReadResult::ReadError;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    out.resize(got);
    if (got > limit) {
        out.clear();
        return KvtReadResult::TooLarge;
    }
    return KvtReadResult::Ok;
}

bool KvtSafePutFileInPlace(const std::string& source, const std::string& destination)
{
    std::vector<uint8_t> content;
    switch (KvtReadRegularFile(source.c_str(), SIZE_MAX, content, true)) {
    case KvtReadResult::Ok: return KvtSafeWriteFile(destination, content.data(), content.size());
    case KvtReadResult::NotAFile: errno = EINVAL; return false;
    default: return false;
    }
}
