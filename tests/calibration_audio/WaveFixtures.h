// Helpers of the calibration audio tests: temporary folders, recordings written byte by byte
// from the recording layout's table, file contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavetest {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// The 44 header bytes of a recording of `dataBytes` bytes at `rate`, written field by field
// from the layout's table.
std::vector<unsigned char> LayoutHeader(uint32_t rate, uint32_t dataBytes);

// A recording of interleaved left/right samples at `rate` in the layout.
std::vector<unsigned char> LayoutFile(uint32_t rate, const std::vector<int16_t>& interleaved);

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

void Put16(std::vector<unsigned char>& bytes, std::size_t at, uint16_t v);
void Put32(std::vector<unsigned char>& bytes, std::size_t at, uint32_t v);
// The samples after the 44-byte header, little-endian.
std::vector<int16_t> SamplesOf(const std::vector<unsigned char>& file);

} // namespace wavetest
