// The EQ files of one loudspeaker: the acoustic settings of the loudspeaker being edited, one
// engine record in a file of its own. The kind is the engine's acoustic file type: 1 a subwoofer
// ("eq1", 540 bytes), 2 a two-way ("eq2", 484 bytes), 3 a three-way ("eq3", 484 bytes). The
// engine reads and writes them (RWSpeakerSetup); this checks a file before the engine reads it.
#pragma once

#include <cstddef>
#include <string>

constexpr int kEqSubwoofer = 1;
constexpr int kEqTwoWay = 2;
constexpr int kEqThreeWay = 3;

// The file name's extension of the kind ("eq1" ...), or null for another kind.
const char* KvtEqFileSuffix(int kind);
// The record's size in bytes, or 0 for another kind.
std::size_t KvtEqFileSize(int kind);

enum class KvtEqFileCheck { Ok, BadKind, CannotOpen, NotAFile, WrongSize };
struct KvtEqFileState {
    KvtEqFileCheck check = KvtEqFileCheck::Ok;
    std::size_t size = 0; // bytes found (up to one more than the record's size)
    int error = 0; // errno when it could not be opened
};
// Whether `path` is a regular file of exactly the kind's record size.
KvtEqFileState KvtCheckEqFile(int kind, const std::string& path);
// The check's result in words, for the alert (empty for Ok).
std::string KvtEqFileProblem(int kind, const KvtEqFileState& state);
