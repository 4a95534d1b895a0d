// The setup file's format check: what makes a byte string a setup file this engine reads.
// The system record and every loudspeaker record in the stored form, with the marker "KVT_1001"
// and the byte-order mark 0x04030201; the counts of the system record say how many records
// follow; only the last record may be short (its missing bytes read as 0).
#pragma once

#include "ByteOrder.h"

#include <cstddef>
#include <cstdint>

enum class SetupFileResult {
    Ok,
    NoSystemFolder, // the system folder is not set or is not a folder
    NoPath, // no path given
    CannotOpen, // missing, no permission
    NotAFile, // a directory or another non-regular file
    ReadError,
    TooShort, // shorter than the system record
    WrongMarker, // the system record does not begin with "KVT_1001"
    ForeignByteOrder, // the byte-order mark is not 0x04030201
    BadCounts, // a negative or impossible record count
    Truncated, // the counts need more bytes than the file holds (beyond a short last record)
    TrailingData, // more bytes than the counts call for
    WriteError, // the file could not be created, written, flushed or renamed
};
const char* SetupFileResultText(SetupFileResult r);

// Checks and reads a setup file's bytes (stored form) into `out`. `out` is meaningful only on Ok.
SetupFileResult ParseSetupFile(const uint8_t* data, std::size_t size, SetupImage& out);

// Checks only the system record at the start of a setup file's bytes (marker and byte-order
// mark, at least a whole system record) and reads it into `out`; the records that follow are
// not looked at.
SetupFileResult ParseSystemRecord(const uint8_t* data, std::size_t size, vol& out);

// ---- Acoustic files ------------------------------------------------------------------------------

// One acoustic edit record in the stored form: `acoustic` for a two-way or three-way loudspeaker
// (484 bytes), `sub_acoustic` for a subwoofer (540 bytes). Only the record's size is read of
// longer data; texts are NUL-terminated on reading. `out` is written only on Ok.
enum class AcousticParse {
    Ok,
    TooShort, // fewer bytes than the record
    NotFinite, // a number that is not finite
};
AcousticParse ParseAcousticRecord(const uint8_t* data, std::size_t size, acoustic& out);
AcousticParse ParseAcousticRecord(const uint8_t* data, std::size_t size, sub_acoustic& out);
