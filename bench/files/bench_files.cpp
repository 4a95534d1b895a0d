// A setup of 123 loudspeakers (80 two-ways, 20 three-ways, 23 subwoofers; 83,336 bytes):
//   BM_EncodeSetup / BM_ParseSetup   the format work alone (no disk)
//   BM_WriteSetupFile                 the safe save: temporary file, write, fsync, rename, folder fsync
//   BM_ReadBinaryFile                 open, read, check and take over the records
// The share of the format work in a save is BM_EncodeSetup / BM_WriteSetupFile.
#include "ByteOrder.h"
#include "Files.h"
#include "Records.h"
#include "SetupFormat.h"
#include "TKVT.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Holds a fresh folder under /tmp for as long as one benchmark function runs. The folder and
// whatever was saved in it go when the object leaves scope, on an early return too.
struct TempFolder {
    std::string path;
    TempFolder()
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/kvt-bench-files-XXXXXX";
        if (::mkdtemp(tmpl))
            path = tmpl;
    }
    ~TempFolder()
    {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Fills the engine's global records, which the save reads because WriteSetupFile is given only a
// path. One counter runs through the three groups, so serials are unique: 1000 to 1079 for
// two-ways, 1080 to 1099 for three-ways, 1100 to 1122 for subwoofers.
void Load123()
{
    volume = ClearedRecord<vol>();
    two_way.assign(80, ClearedRecord<two>());
    three_way.assign(20, ClearedRecord<three>());
    subi.assign(23, ClearedRecord<sub>());
    uint32_t serial = 1000;
    for (two& t : two_way) {
        t.serial = serial++;
        std::snprintf(t.name, sizeof t.name, "8340 [%u]", t.serial);
        t.sensitivity = -3.0f;
    }
    for (three& t : three_way)
        t.serial = serial++;
    for (sub& s : subi) {
        s.serial = serial++;
        s.lfe_band = 120;
    }
    // The vectors were resized directly, so the separate counts are brought into line last.
    SyncRecordCounts();
}

void BM_EncodeSetup(benchmark::State& state)
{
    Load123();
    for (auto _ : state) {
        // The vector is created anew in each pass, so its allocation is part of the figure.
        std::vector<uint8_t> bytes = EncodeSetup(volume, two_way, three_way, subi, ByteOrder::Little);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 83336);
}
BENCHMARK(BM_EncodeSetup);

void BM_ParseSetup(benchmark::State& state)
{
    Load123();
    // Load123 has just cleared the volume record, so the marker and byte order mark are set by
    // hand before encoding. The encoding happens once, outside the timed loop.
    std::memcpy(volume.file_marker, SETUP_FILE_MARKER, sizeof SETUP_FILE_MARKER);
    volume.byte_order_mark = BYTE_ORDER_MARK;
    const std::vector<uint8_t> bytes = EncodeSetup(volume, two_way, three_way, subi, ByteOrder::Little);
    for (auto _ : state) {
        // A new image per pass makes each parse start from empty records; building and destroying
        // it is timed as well.
        SetupImage image;
        if (ParseSetupFile(bytes.data(), bytes.size(), image) != SetupFileResult::Ok)
            state.SkipWithError("not accepted");
        benchmark::DoNotOptimize(image.subwoofers.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseSetup);

void BM_WriteSetupFile(benchmark::State& state)
{
    TempFolder folder;
    Load123();
    const std::string path = folder.path + "/bench.kvt";
    // The first pass creates the file; later passes replace the one already there.
    for (auto _ : state)
        if (WriteSetupFile(path) != SetupFileResult::Ok)
            state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * 83336);
}
// Wall time is used because waiting for the disk in fsync costs almost no CPU time.
BENCHMARK(BM_WriteSetupFile)->UseRealTime();

void BM_ReadBinaryFile(benchmark::State& state)
{
    TempFolder folder;
    Load123();
    std::string sys = folder.path + "/";
    KVT->SetSystemDir(sys.data());
    std::string path = folder.path + "/bench.kvt";
    // The file to read is produced by the engine's own save, before timing starts.
    if (WriteSetupFile(path) != SetupFileResult::Ok) {
        state.SkipWithError("write failed");
        return;
    }
    KVT->SetFileOpen(path.data(), path.data());
    for (auto _ : state)
        if (!KVT->ReadBinaryFile(false))
            state.SkipWithError("read failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * 83336);
}
BENCHMARK(BM_ReadBinaryFile)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
