/*
 * Maps an EQ file kind to its extension and exact record size, and compares a file with that size.
 * KvtCheckEqFile reads the file and records the outcome in a KvtEqFileState; KvtEqFileProblem
 * turns that state, given the same kind, into a sentence for the user. A kind outside the three
 * has size 0, which ends the check as BadKind before the path is touched.
 */
#include "EqFiles.h"

#include "SafeFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

const char* KvtEqFileSuffix(int kind)
{
    switch (kind) {
    case kEqSubwoofer: return "eq1";
    case kEqTwoWay: return "eq2";
    case kEqThreeWay: return "eq3";
    default: return nullptr;
    }
}

std::size_t KvtEqFileSize(int kind)
{
    switch (kind) {
    case kEqSubwoofer: return 540;
    case kEqTwoWay:
    case kEqThreeWay: return 484;
    default: return 0;
    }
}

KvtEqFileState KvtCheckEqFile(int kind, const std::string& path)
{
    KvtEqFileState state;
    const std::size_t expected = KvtEqFileSize(kind);
    if (expected == 0) {
        state.check = KvtEqFileCheck::BadKind;
        return state;
    }
    // One byte more than a record is enough to tell a longer file.
    std::vector<uint8_t> data;
    // Cleared so that a failure which sets no errno leaves 0, not an older error; KvtEqFileProblem
    // words 0 as EIO.
    errno = 0;
    switch (KvtReadRegularFile(path.c_str(), expected + 1, data, true)) {
    case KvtReadResult::Ok: break;
    case KvtReadResult::NotAFile: state.check = KvtEqFileCheck::NotAFile; return state;
    case KvtReadResult::CannotOpen:
    case KvtReadResult::ReadError:
    case KvtReadResult::TooLarge:
        state.check = KvtEqFileCheck::CannotOpen;
        state.error = errno;
        return state;
    }
    state.size = data.size();
    if (state.size != expected)
        state.check = KvtEqFileCheck::WrongSize;
    return state;
}

std::string KvtEqFileProblem(int kind, const KvtEqFileState& state)
{
    switch (state.check) {
    case KvtEqFileCheck::Ok: return {};
    case KvtEqFileCheck::BadKind: return "The loudspeaker being edited has no EQ file type.";
    case KvtEqFileCheck::CannotOpen:
        return std::string("The file cannot be read: ") + std::strerror(state.error != 0 ? state.error : EIO) + ".";
    case KvtEqFileCheck::NotAFile: return "This is not a regular file.";
    case KvtEqFileCheck::WrongSize: {
        // The read asks for at most one byte past the record, so 541 bytes for an "eq1" file is
        // reported as "more than 540", while a shorter size is exact.
        const std::string found = state.size > KvtEqFileSize(kind) ? "more than " + std::to_string(KvtEqFileSize(kind))
                                                                   : std::to_string(state.size);
        return "An \"" + std::string(KvtEqFileSuffix(kind)) + "\" file holds " + std::to_string(KvtEqFileSize(kind)) +
            " bytes; this one holds " + found + ".";
    }
    }
    return {};
}
