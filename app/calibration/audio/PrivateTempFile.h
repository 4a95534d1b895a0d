// Temporary files that no other user can reach: made with mkstemp in a folder that only this
// user can write.
#pragma once

#include <string>

// The user's private folder for temporary recordings, made when needed: "kvt" in
// $XDG_RUNTIME_DIR when that is a folder of this user's that only the user can enter, else
// "kvt-<uid>" in $TMPDIR (or /tmp). Empty when no such folder can be had (an existing folder of
// that name belonging to someone else, or a link in its place, is never used).
std::string PrivateTemporaryFolder();

// Creates a new empty file (mode 0600) named `prefix` plus six random characters in `folder`.
// Returns its descriptor and sets `path`, or returns -errno.
int CreatePrivateTemporaryFile(const std::string& folder, const std::string& prefix, std::string& path);
