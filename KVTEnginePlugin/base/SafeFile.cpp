#include "SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The file a save of `requested` writes: every symbolic link at the end of the path is followed,
// the last one even when what it points at does not exist yet (a dangling link is saved through
// and then points at the saved file). False, with errno, on a loop or an unreadable link.
bool FollowLinks(const std::string& requested, std::string& out)
{
    std::string path = requested;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st { };
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return false;
            out = path; // a new file (its folder must exist for the save to succeed)
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        std::vector<char> target(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return false;
        if (std::size_t(n) >= target.size() || n == 0) { // changed while being read, or empty
            errno = n == 0 ? ENOENT : EAGAIN;
            return false;
        }
        const std::string to(target.data(), std::size_t(n));
        path = to[0] == '/' ? to : FolderOf(path) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

// Temporary files: ".kvtsave-" and 16 hexadecimal digits, then ".tmp", in the destination's
// folder, whatever the destination's name (a name of 255 bytes can be saved).
constexpr char kTempPrefix[] = ".kvtsave-";
constexpr std::size_t kTempPrefixLength = sizeof kTempPrefix - 1;
constexpr std::size_t kTempDigits = 16;
constexpr char kTempSuffix[] = ".tmp";

std::string TempName()
{
    static std::atomic<uint64_t> serial{0};
    uint64_t r = 0;
    if (::getrandom(&r, sizeof r, GRND_NONBLOCK) != ssize_t(sizeof r)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        r = uint64_t(now.tv_nsec) ^ uint64_t(now.tv_sec) << 30 ^ uint64_t(::getpid()) << 44;
    }
    // Mixed with a serial, so that two names of one process never repeat even without randomness.
    uint64_t z = r + 0x9E3779B97F4A7C15ull * (serial.fetch_add(1) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    char name[kTempPrefixLength + kTempDigits + sizeof kTempSuffix];
    std::snprintf(name, sizeof name, "%s%016llx%s", kTempPrefix, static_cast<unsigned long long>(z), kTempSuffix);
    return name;
}

bool IsTempName(const char* name)
{
    if (std::strncmp(name, kTempPrefix, kTempPrefixLength) != 0)
        return false;
    for (std::size_t i = 0; i < kTempDigits; ++i) {
        const char c = name[kTempPrefixLength + i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return std::strcmp(name + kTempPrefixLength + kTempDigits, kTempSuffix) == 0;
}

// An open-file-description lock on the whole file: held by one open of the file, not by the
// process, so a sweep in another thread of the same process sees it, and closing another
// descriptor of the file never drops it. The kernel drops it when the saving process dies.
bool LockWhole(int fd, short type, bool wait)
{
    struct flock lock { };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Removes the temporary files of saves that were killed or lost their power midway, in `folder`.
// A temporary file is removed only when it is ours and no save is behind it:
//   - its name is exactly a temporary name of this helper, it is a regular file (never followed
//     through a link) and it belongs to this user;
//   - its lock can be taken: every save holds a write lock on its temporary file from before its
//     first byte until after the rename, and only a save that is no longer running has none.
// The name must still lead to the file that was locked; a save whose new file was taken away
// between its creation and its lock finds it unlinked and starts again under another name.
void SweepStaleTemporaries(const std::string& folder)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    const int dfd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (!IsTempName(e->d_name))
            continue;
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        short type = F_RDLCK;
        int fd = ::openat(dfd, e->d_name, O_RDONLY | flags);
        if (fd < 0) {
            type = F_WRLCK; // a file without read permission
            fd = ::openat(dfd, e->d_name, O_WRONLY | flags);
        }
        if (fd < 0)
            continue;
        struct stat held { };
        struct stat named { };
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            LockWhole(fd, type, false) && ::fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

} // namespace

bool KvtSafeWriteFile(const std::string& requested, const void* data, std::size_t size)
{
    if (requested.empty() || requested.back() == '/' || (size > 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    // A symbolic link is followed: the file it points at gets the new content.
    std::string path;
    if (!FollowLinks(requested, path))
        return false;
    if (path.back() == '/') {
        errno = EISDIR;
        return false;
    }
    // Permission bits: those of the file being replaced; a new file gets 0666 less the umask.
    struct stat old { };
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }

    const std::string folder = FolderOf(path);
    const std::string prefix = folder == "/" ? folder : folder + "/";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + TempName();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                return false;
            continue;
        }
        // Held until the file is renamed: a sweep of another save never takes it (a file system
        // without locks has no sweep either).
        LockWhole(fd, F_WRLCK, true);
        struct stat mine { };
        if (::fstat(fd, &mine) == 0 && mine.st_nlink == 0) {
            ::close(fd); // swept between its creation and the lock: another name
            fd = -1;
        }
    }
    if (fd < 0) {
        errno = EEXIST;
        return false;
    }

    bool ok = WriteAll(fd, static_cast<const char*>(data), size) &&
        (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0) && ::fsync(fd) == 0;
    int saved = errno;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok)
        ::unlink(temp.c_str());
    // Closed, and so unlocked, only now: until the rename the file is this save's. The fsync has
    // reported any failed write already.
    ::close(fd);
    if (!ok) {
        errno = saved;
        return false;
    }
    const bool synced = SyncFolder(folder);
    saved = errno;
    // The new file is in place: what killed saves left in this folder can go.
    SweepStaleTemporaries(folder);
    errno = saved;
    return synced;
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
