// The calibration window's work.
//
// CalibrationPass: a primary measuring pass over 123 loudspeakers on the simulated network (a
// setup loaded and on screen, the window opened through its registry slot, a stored input
// calibration), the recordings ALSA's file plug-in gives from prepared frames (0.2 s of noise,
// 0.6 s sweeps), the pauses at a tenth. Reported: the GUI thread's longest stall over the pass
// (stall_ms, target at most 16 ms), the pass's time (pass_ms) and the loudspeakers measured.
// SweepAnalysis: the sync check of one 4 s sweep recording (AnalyseSyncPulseFile).
// DescriptionLevelEdit: the level edit of one loudspeaker's line in a 123-line "marovi.txt",
// read, edited and written back safely.
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKSystemController.h"
#include "CQuKTunevoController.h"
#include "CalibrationPaths.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "MeasurementFiles.h"
#include "PreparedRecordings.h"
#include "Registry.h"
#include "SimNetHarness.h"
#include "SupportFolder.h"
#include "TimeScale.h"
#include "Translations.h"
#include "WaveAnalysis.h"

#include <QApplication>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

void CalibrationPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SetTimeScale(0.1);
    kvt_testing::StallWatch watch;
    double worstStall = 0, passSum = 0;
    int runs = 0, measured = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kvt_testing::ResetAppTestHome();
        BindEngineTable(kvt_testing::RealEngineTable());
        simnet::SimNetHarness sim;
        if (!sim.loaded()) {
            state.SkipWithError(sim.error().c_str());
            return;
        }
        kvt_testing::AddMixedNetwork(sim, count, 30000);
        const fs::path file = kvt_testing::AppTestHome() / "Bench Studio.kvt";
        kvt_testing::StartEngineAsTheLaunchDoes();
        {
            EngineLock lock;
            CEngineAPI::ChangeSignalType(false);
            std::string path = file.string();
            CEngineAPI::SetFileOpen(path.data(), path.data());
            char user[304] = "", written[304] = "";
            if (!CEngineAPI::NewSetupSave(user, written)) {
                state.SkipWithError("the setup could not be saved");
                return;
            }
            fs::copy_file(written, file, fs::copy_options::overwrite_existing);
            CEngineAPI::SetFileOpen(path.data(), path.data());
            CEngineAPI::ReadBinaryFile(true);
            CEngineAPI::History();
            CEngineAPI::DefineNodes();
        }
        CQuKSystemController* system = EnsureSystemController();
        system->stopStatusThread();
        QSignalSpy shown(system, &CQuKSystemController::setupShown);
        system->resetFlags();
        system->showMainWindow();
        system->updateWindow(QString::fromStdString(file.string()));
        kvt_testing::WaitUntil([&] { return shown.count() > 0; }, 60000);

        const fs::path support = CalibrationSupportFolder();
        WriteFile(support / "Microphones" / "VarteloD400X000000.txt", "default microphone\n");
        WriteFile(support / calibration::kLastMicFile, "0");
        WriteFile(support / calibration::kLoopbackFile, "1\n0\ndefault\n1");
        WriteFile(support / calibration::kSystemLoopbackFile, "stored");
        caltest::FileCaptureDevice device(kvt_testing::AppTestRoot().string());
        device.queue({caltest::NoiseFrames(0.01, 0.2)});
        const std::vector<int16_t> sweep = caltest::SweepFrames(0.8, 0.25, 0.6);
        calibration::PassTimings timings;
        timings.noiseSeconds = 0.2f;
        timings.sweepSeconds = 0.6f;
        timings.beforeRecording = [&device, &sweep](int n) {
            if (n == 0)
                device.next();
            else
                device.feed(sweep);
        };
        CQuKTunevoController* c = OpenCalibrationWindow(false);
        QSignalSpy ready(c, &CQuKTunevoController::windowReady);
        kvt_testing::WaitUntil([&] { return ready.count() > 0; }, 30000);
        c->setPassTimings(timings);
        QSignalSpy ended(c, &CQuKTunevoController::passEnded);
        state.ResumeTiming();

        watch.start();
        const auto started = steady_clock::now();
        c->buttonStartClick();
        kvt_testing::WaitUntil([&] { return ended.count() > 0; }, 600000);
        passSum += duration<double, std::milli>(steady_clock::now() - started).count();
        worstStall = std::max(worstStall, watch.stopMs());
        ++runs;

        state.PauseTiming();
        std::ifstream plot(support / calibration::kPlotNodesFile);
        measured = static_cast<int>(std::count(std::istreambuf_iterator<char>(plot), {}, '\n'));
        c->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        system->stopStatusThread();
        system->closeMainWindow();
        EngineWorker::instance().stop(seconds(5));
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = worstStall;
    state.counters["pass_ms"] = runs > 0 ? passSum / runs : 0;
    state.counters["measured"] = measured;
}

BENCHMARK(CalibrationPass)->Arg(123)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void SweepAnalysis(benchmark::State& state)
{
    const fs::path path = kvt_testing::AppTestRoot() / "bench_sweep.wav";
    const std::vector<int16_t> frames = caltest::SweepFrames(0.8, 0.25, 4.0);
    unsigned char header[kWaveHeaderBytes];
    EncodeWaveHeader(MakeWaveHeader(caltest::kRate, static_cast<uint32_t>(frames.size() / 2)), header);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        for (int16_t v : frames) {
            const auto u = static_cast<uint16_t>(v);
            const char b[2] = {static_cast<char>(u & 0xff), static_cast<char>(u >> 8)};
            out.write(b, 2);
        }
    }
    for (auto _ : state) {
        SyncPuls sync;
        SetSyncPulsLimits(sync, 0.6, 0.95, 1.0f);
        double sweepMax = 0.0, peak = 0.0;
        int width = 0;
        const int code = AnalyseSyncPulseFile(sync, path.c_str(), sweepMax, peak, width);
        benchmark::DoNotOptimize(code);
        if (code != kSyncPulseFound)
            state.SkipWithError("the prepared sweep's pulse was not found");
    }
}

BENCHMARK(SweepAnalysis)->Unit(benchmark::kMillisecond);

void DescriptionLevelEdit(benchmark::State& state)
{
    const fs::path folder = kvt_testing::AppTestRoot() / "bench_marovi";
    fs::create_directories(folder);
    std::string text;
    for (int i = 0; i < 123; ++i) {
        text += calibration::FormatDescriptionLine(
            {std::to_string(30000 + i), "T101X", "0104", 0, -2.5f, "Loudspeaker " + std::to_string(i)});
    }
    WriteFile(folder / calibration::kMaroviFile, text);
    float level = 0.0f;
    for (auto _ : state) {
        level += 0.5f;
        if (!calibration::EditDescriptionFile(folder, "30061", level))
            state.SkipWithError("marovi.txt could not be edited");
    }
}

BENCHMARK(DescriptionLevelEdit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!kvt_testing::PrepareAppTestProcess())
        return 1;
    QApplication app(argc, argv);
    GuiInboxNotifier inbox;
    InstallTranslations();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kvt_testing::EndAppTestProcess();
    return 0;
}
