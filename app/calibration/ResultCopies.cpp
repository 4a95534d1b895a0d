/*
 * Copies the outcome of a calibration from the support folder into a setup's folder.
 * CopyCalibrationResults drives the work: the serials read from the node list give the
 * per-loudspeaker names, and a fixed list gives the rest. Each name goes through CopyResult on its
 * own, so a failed copy is printed to stderr and the remaining files still follow. The caller gets
 * no result back.
 */
#include "ResultCopies.h"

#include "CalibrationPaths.h"
#include "SafeFile.h"

#include <cstdint>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace calibration {

namespace {

constexpr std::size_t kPlotNodesLimit = 64 * 1024;

void RemoveQuietly(const fs::path& path)
{
    // With the error code passed in, remove does not throw; a path that is already gone is no
    // error.
    std::error_code ec;
    fs::remove(path, ec);
}

// A copy that replaces the destination; a missing source leaves no file of that name there.
void CopyResult(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    // Also false for a directory or when the status cannot be read, so the destination is removed
    // in those cases too.
    if (!fs::is_regular_file(from, ec)) {
        RemoveQuietly(to);
        return;
    }
    if (!KvtSafePutFileInPlace(from.string(), to.string()))
        std::fprintf(stderr, "KVT: %s could not be copied to %s\n", from.c_str(), to.c_str());
}

} // namespace

// The serials of "plot_nodes.txt": plain digits of at most 19, at most kCopiedSerials.
std::vector<std::string> PlotNodeSerials(const fs::path& file)
{
    std::vector<std::string> serials;
    std::vector<uint8_t> bytes;
    if (KvtReadRegularFile(file.c_str(), kPlotNodesLimit, bytes, true) != KvtReadResult::Ok)
        return serials;
    std::string word;
    auto take = [&] {
        // Words become parts of file names, hence the digit check. A rejected word does not use up
        // the limit: "123 ab 45" gives "123" and "45".
        if (!word.empty() && IsDigits(word) && word.size() <= 19 && static_cast<int>(serials.size()) < kCopiedSerials)
            serials.push_back(word);
        word.clear();
    };
    for (uint8_t b : bytes) {
        if (b == ' ' || b == '\t' || b == '\n' || b == '\r')
            take();
        else
            word.push_back(static_cast<char>(b));
    }
    // The last word may end with the file instead of a blank.
    take();
    return serials;
}

void CopyCalibrationResults(const fs::path& support, const fs::path& setupFolder, const std::string& setupName)
{
    // An unreadable list gives no serials, yet the fixed names below are still handled.
    for (const std::string& serial : PlotNodeSerials(support / kPlotNodesFile)) {
        for (const char* extension : {".zqn", ".zqp", ".zqm", ".txt"})
            CopyResult(support / (serial + extension), setupFolder / (serial + extension));
    }
    const std::string levels = setupName + "_tunevo_levels.txt";
    for (const std::string& name :
         {std::string(kMaroviFile), std::string(kSyncRecording), std::string(kSystemLoopbackFile), levels,
          std::string(kLoopbackFile), std::string(kLastMicFile), std::string(kSoundcardLFFile)})
        CopyResult(support / name, setupFolder / name);
}

} // namespace calibration
