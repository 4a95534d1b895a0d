/*
 * Builds and reads back, byte by byte, the files that the calibration audio tests work on.
 * LayoutFile takes its header from LayoutHeader and appends the samples through Put16, so both
 * share the 44-byte offset at which SamplesOf starts. The offsets and the byte order are written
 * out here instead of coming from the recorder's or the analysis' code, which lets the tests
 * compare the two. TempFolder owns the folder the files go into and removes it when it is
 * destroyed.
 */
#include "WaveFixtures.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace wavetest {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kvt-calaudio-XXXXXX").string();
    // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // Owner rights are given back first, so that a folder left without them can still be emptied;
    // errors land in ec and are ignored.
    std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(mPath, ec);
}

void Put16(std::vector<unsigned char>& b, std::size_t at, uint16_t v)
{
    b[at] = static_cast<unsigned char>(v & 0xff);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void Put32(std::vector<unsigned char>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

std::vector<unsigned char> LayoutHeader(uint32_t rate, uint32_t dataBytes)
{
    std::vector<unsigned char> h(44, 0);
    auto text = [&](std::size_t at, const char* s) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = static_cast<unsigned char>(s[i]);
    };
    text(0, "RIFF");
    // The size counts what follows its own field: 44 + dataBytes - 8.
    Put32(h, 4, 36 + dataBytes);
    text(8, "WAVE");
    text(12, "fmt ");
    Put32(h, 16, 16);
    Put16(h, 20, 1);
    Put16(h, 22, 2);
    Put32(h, 24, rate);
    Put32(h, 28, rate * 4);
    Put16(h, 32, 4);
    Put16(h, 34, 16);
    text(36, "data");
    Put32(h, 40, dataBytes);
    return h;
}

std::vector<unsigned char> LayoutFile(uint32_t rate, const std::vector<int16_t>& interleaved)
{
    std::vector<unsigned char> file = LayoutHeader(rate, static_cast<uint32_t>(interleaved.size() * 2));
    file.resize(44 + interleaved.size() * 2);
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        Put16(file, 44 + 2 * i, static_cast<uint16_t>(interleaved[i]));
    }
    return file;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<int16_t> SamplesOf(const std::vector<unsigned char>& file)
{
    std::vector<int16_t> s;
    // A trailing odd byte is dropped, and a file of 45 bytes or fewer gives no samples.
    for (std::size_t i = 44; i + 1 < file.size(); i += 2) {
        s.push_back(static_cast<int16_t>(static_cast<uint16_t>(file[i] | (file[i + 1] << 8))));
    }
    return s;
}

} // namespace wavetest
