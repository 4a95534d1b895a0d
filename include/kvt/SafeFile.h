// Putting a file in place the safe way: the new content goes to a temporary file beside the
// destination, is flushed to the disk, and is renamed over the destination; then the folder is
// flushed, so the rename itself survives a crash. A reader sees the old file or the new one, never
// a mix, and a failed save leaves the old file byte for byte as it was.
//
// The temporary file has a short name of its own in the destination's folder
// (".kvtsave-<16 hex digits>.tmp"), so any legal file name can be saved. A save holds a lock on
// its temporary file until the rename; a save that was killed midway leaves an unlocked one, and
// each successful save removes such leftovers of this user from the folder it saved in (never a
// locked one: a save running at the same time, in this process or another, is never disturbed).
//
// Self-contained (the C library only), so that the application's save paths can build this file
// into their own binary and use the same helper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes `size` bytes as the new content of `path`. The file keeps the permission bits of the
// file it replaces (new files: 0666 less the umask); a symbolic link is followed, a dangling one
// to the file it names, which is created. False, with `path` untouched and no temporary file left
// behind, on any failure; errno then tells why.
bool KvtSafeWriteFile(const std::string& path, const void* data, std::size_t size);

// Puts a copy of the file `source` in place at `destination`, the same way. False on any failure
// (an unreadable source, a source that is not a regular file, a failed write, flush or rename).
bool KvtSafePutFileInPlace(const std::string& source, const std::string& destination);

// Reads the regular file `path` into `out`: the whole file when it holds at most `limit` bytes
// (TooLarge, `out` empty, when it holds more), or with `prefix` only its first `limit` bytes. The
// file is opened without blocking, so a FIFO or device is refused (NotAFile), never waited on.
enum class KvtReadResult { Ok, CannotOpen, NotAFile, TooLarge, ReadError };
KvtReadResult KvtReadRegularFile(const char* path, std::size_t limit, std::vector<uint8_t>& out, bool prefix = false);
