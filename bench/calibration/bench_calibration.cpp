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
// StereoPairWriter: "stereo.txt" made from a "marovi.txt" of 123 loudspeakers measured at four
// positions (492 lines) for the table's 15 pairs, their lines in reverse measuring order (target
// one 16 ms frame).
// BM_Smoothing65537: the room response's 1/3-octave smoothing of 65537 points (target 1 ms;
// compare_smoothing.py runs it beside a tight NumPy version). BM_PollCycle32768: one poll cycle of
// the optimisation with a 32768-line "tunevo.txt": the file read, a row added to the result list,
// the graph repainted (target one 16 ms frame). BM_RoomResponseRepaint: one repaint of the
// room-response view with its three curves from a 65536-point file (target 16 ms).
// CalculateToFinish: Calculate to Finish on 123 loudspeakers with a stand-in marovi component
// (the GUI thread's longest stall, target 16 ms, and the session's time).
#include "../app/LoadedSetupBench.h"
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKRealResponseView.h"
#include "CQuKSystemController.h"
#include "CQuKTunevoController.h"
#include "CQuKTunevoGraphView.h"
#include "CQuKTunevoWindow.h"
#include "CalibrationPaths.h"
#include "CurveFiles.h"
#include "DialogAnswerer.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "MeasurementFiles.h"
#include "OptimisationStage.h"
#include "PreparedRecordings.h"
#include "Registry.h"
#include "RoomResponse.h"
#include "SimNetHarness.h"
#include "Smoothing.h"
#include "StereoPairFiles.h"
#include "SupportFolder.h"
#include "TimeScale.h"
#include "Translations.h"
#include "WaveAnalysis.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

// Makes the missing parent folders first, since an output stream creates the file but not its
// folders. The temporary stream is destroyed at the end of its statement, so the text is flushed
// and the file closed before the caller goes on.
void WriteFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The support folder a measuring pass reads: a microphone and its choice, the loopback and a
// stored input calibration.
fs::path WritePassSupport()
{
    const fs::path support = CalibrationSupportFolder();
    WriteFile(support / "Microphones" / "VarteloD400X000000.txt", "default microphone\n");
    WriteFile(support / calibration::kLastMicFile, "0");
    WriteFile(support / calibration::kLoopbackFile, "1\n0\ndefault\n1");
    WriteFile(support / calibration::kSystemLoopbackFile, "stored");
    return support;
}

// A pass's timings over `device`: 0.2 s of noise queued for its first recording, `sweep` (0.6 s)
// fed for every one after.
calibration::PassTimings PreparedPassTimings(caltest::FileCaptureDevice& device, const std::vector<int16_t>& sweep)
{
    // The noise is queued here, but it is played only when the hook below runs for recording 0.
    device.queue({caltest::NoiseFrames(0.01, 0.2)});
    calibration::PassTimings timings;
    timings.noiseSeconds = 0.2f;
    timings.sweepSeconds = 0.6f;
    // The hook keeps references to the device and the sweep, so both must outlive the pass that
    // uses these timings. Recording 0 takes the queued noise, and recordings 1, 2 and so on are
    // each fed the whole sweep again.
    timings.beforeRecording = [&device, &sweep](int n) {
        if (n == 0)
            device.next();
        else
            device.feed(sweep);
    };
    return timings;
}

// Times only the span from the Start click to passEnded. Network, engine, setup, window and
// support files are made again for each iteration while the timer is paused.
void CalibrationPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SetTimeScale(0.1);
    kvt_testing::StallWatch watch;
    double worstStall = 0, passSum = 0;
    int runs = 0, measured = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        kvt_testing::AddMixedNetwork(sim, count, 30000);
        const fs::path file = kvt_testing::AppTestHome() / "Bench Studio.kvt";
        kvt_testing::StartEngineAsTheLaunchDoes();
        {
            // One lock covers the signal type, the save and the read back, so no other holder of
            // the engine lock gets in between. The braces release it before the setup is shown.
            EngineLock lock;
            CEngineAPI::ChangeSignalType(false);
            if (!kvt_testing::SaveEngineSetupAs(file)) {
                state.SkipWithError("the setup could not be saved");
                return;
            }
            kvt_bench::ReadSetupIntoEngine(file);
        }
        CQuKSystemController* system = kvt_bench::ShowSetupOnScreen(file);

        const fs::path support = WritePassSupport();
        caltest::FileCaptureDevice device(kvt_testing::AppTestRoot().string());
        // The last argument is the sweep's length and has to agree with sweepSeconds in the
        // timings, 0.6 s in both places.
        const std::vector<int16_t> sweep = caltest::SweepFrames(0.8, 0.25, 0.6);
        const calibration::PassTimings timings = PreparedPassTimings(device, sweep);
        CQuKTunevoController* c = OpenCalibrationWindow(false);
        // A spy counts only the signals sent after it was made, so it is set up before the wait
        // lets events run.
        QSignalSpy ready(c, &CQuKTunevoController::windowReady);
        kvt_testing::WaitUntil([&] { return ready.count() > 0; }, 30000);
        // The timings have to be in place before the Start click below, because they carry the
        // hook that feeds the recordings.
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
        // Counts the newlines of the plot file the pass left in the support folder, one per line:
        // 123 complete lines give 123. The value is overwritten on each run, so the counter shows
        // the last one.
        measured = static_cast<int>(std::count(std::istreambuf_iterator<char>(plot), {}, '\n'));
        c->closeWindow();
        // Objects given to deleteLater() are destroyed here and now, not at some later return to
        // the event loop, so they are gone before the system controller and the worker are taken
        // down.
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

// Real time is used because much of the pass is spent waiting and on other threads, which this
// thread's CPU time would not show.
BENCHMARK(CalibrationPass)->Arg(123)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The recording is written once before the loop, so an iteration covers only the limits, the
// file's analysis and the check of its result.
void SweepAnalysis(benchmark::State& state)
{
    const fs::path path = kvt_testing::AppTestRoot() / "bench_sweep.wav";
    const std::vector<int16_t> frames = caltest::SweepFrames(0.8, 0.25, 4.0);
    unsigned char header[kWaveHeaderBytes];
    // The header is given half the number of 16-bit values: 1000 values are passed as 500.
    EncodeWaveHeader(MakeWaveHeader(caltest::kRate, static_cast<uint32_t>(frames.size() / 2)), header);
    {
        // The inner block closes the stream, so the last buffered samples are in the file before
        // the first analysis opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        for (int16_t v : frames) {
            // Samples go out low byte first, as WAVE files need, whatever the machine's own order.
            // The unsigned copy keeps the shift free of sign bits: -2 becomes 0xFFFE and is
            // written as FE FF.
            const auto u = static_cast<uint16_t>(v);
            const char b[2] = {static_cast<char>(u & 0xff), static_cast<char>(u >> 8)};
            out.write(b, 2);
        }
    }
    for (auto _ : state) {
        // A new structure for each iteration, so nothing found in one analysis can help or disturb
        // the next.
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
    // Serials run from 30000 to 30122. The one edited below, 30061, is the 62nd line, with 61
    // lines on either side of it.
    for (int i = 0; i < 123; ++i) {
        text += calibration::FormatDescriptionLine(
            {std::to_string(30000 + i), "T101X", "0104", 0, -2.5f, "Loudspeaker " + std::to_string(i)});
    }
    WriteFile(folder / calibration::kMaroviFile, text);
    float level = 0.0f;
    for (auto _ : state) {
        // The level moves on each time (0.5, 1.0, 1.5 and so on), so an edit always has a new
        // value to store. The file is kept between iterations, and each edit works on the result
        // of the one before.
        level += 0.5f;
        if (!calibration::EditDescriptionFile(folder, "30061", level))
            state.SkipWithError("marovi.txt could not be edited");
    }
}

BENCHMARK(DescriptionLevelEdit)->Unit(benchmark::kMicrosecond);

void StereoPairWriter(benchmark::State& state)
{
    std::string marovi;
    for (const std::string& position : {std::string(), std::string("_1"), std::string("_2"), std::string("_3")})
        for (int i = 0; i < 123; ++i)
            marovi += calibration::FormatDescriptionLine({std::to_string(30000 + i) + position, "T101X", "0104", 123456,
                                                          -2.5f, "Loudspeaker " + std::to_string(i)});
    // The last 30 loudspeakers measured, paired from the last one back.
    std::vector<std::string> serials;
    // Runs from serial 30122 down to 30093, which is 30 serials for 15 pairs, against the order of
    // the lines in the text.
    for (int i = 122; i > 122 - 30; --i)
        serials.push_back(std::to_string(30000 + i));
    std::size_t lines = 0;
    for (auto _ : state) {
        const calibration::ChosenLines out = calibration::StereoPairLines(marovi, serials, 3);
        if (!out.written || out.damaged != 0)
            state.SkipWithError("the pairs' lines were not found");
        // Counted inside the loop, so this pass over the finished text is part of the measured
        // time.
        lines = static_cast<std::size_t>(std::count(out.text.begin(), out.text.end(), '\n'));
        benchmark::DoNotOptimize(out.text.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}

BENCHMARK(StereoPairWriter)->Unit(benchmark::kMicrosecond);

// The smoothing's input: 65537 points from 0 to 24000 Hz, dips at 60 Hz and 2 kHz, a shelf above
// 8 kHz (compare_smoothing.py makes the same one).
void SmoothingInput(std::vector<float>& f, std::vector<float>& level)
{
    // One more than 65536, so the step is 24000 / 65536, about 0.366 Hz, and the last point falls
    // on 24000 Hz.
    constexpr int n = 65537;
    f.resize(n);
    level.resize(n);
    for (int i = 0; i < n; ++i) {
        f[static_cast<std::size_t>(i)] = static_cast<float>(i * (24000.0 / (n - 1)));
        // Adding 1 keeps the logarithms finite at the first point: at 0 Hz x is 1 and a is
        // log2(1/60), about -5.9.
        const double x = static_cast<double>(f[static_cast<std::size_t>(i)]) + 1.0;
        // Distances in octaves from the two dips. One octave away from the first (x = 120, a = 1)
        // its 12 dB have shrunk to about 4.4 dB. The factor 4 makes the second narrower: one
        // octave away only about 0.1 dB of its 6 dB is left.
        const double a = std::log2(x / 60.0), b = std::log2(x / 2000.0);
        level[static_cast<std::size_t>(i)] =
            static_cast<float>(-12.0 * std::exp(-a * a) - 6.0 * std::exp(-b * b * 4.0) - (x > 8000.0 ? 4.0 : 0.0) +
                               0.5 * std::sin(x / 37.0));
    }
}

void BM_Smoothing65537(benchmark::State& state)
{
    std::vector<float> f, level;
    SmoothingInput(f, level);
    // Sized once before the loop, so the loop times the smoothing and not the allocation. There is
    // room for as many bands as input points.
    std::vector<float> outF(f.size()), outL(f.size());
    calibration::SmoothingRequest request;
    // The request holds bare pointers into f and level, so neither vector may be resized or
    // destroyed while the request is in use.
    request.freq = f.data();
    request.level = level.data();
    request.n = static_cast<int>(f.size());
    int bands = 0;
    for (auto _ : state) {
        bands = calibration::SmoothResponse(request, outF.data(), outL.data(), static_cast<int>(outF.size()));
        benchmark::DoNotOptimize(outL.data());
    }
    state.counters["bands"] = bands;
    // Sample results beside the time: if a change makes the smoothing faster but moves these
    // values, it has changed the result as well as the speed.
    state.counters["band_0"] = outL[0];
    state.counters["band_40"] = outL[40];
    state.counters["band_last"] = outL[static_cast<std::size_t>(bands - 1)];
}

BENCHMARK(BM_Smoothing65537)->Unit(benchmark::kMillisecond);

void BM_PollCycle32768(benchmark::State& state)
{
    const fs::path path = kvt_testing::AppTestRoot() / "bench_tunevo.txt";
    {
        // Closed at the end of the block, so the loop reads a complete file. The first line is the
        // serial, and each line after it holds a frequency and three levels.
        std::ofstream out(path);
        out << "8193\n";
        for (int i = 0; i < calibration::kCurvePoints; ++i)
            out << 10.0 + i * 0.73 << ' ' << -3.0 + std::sin(i / 300.0) * 6 << ' ' << std::cos(i / 500.0) * 4 << ' '
                << std::sin(i / 900.0) << '\n';
    }
    // Kept outside the loop, so successive cycles read into the same object, and the first cycle
    // may cost more than those after it.
    calibration::CurveSet curves;
    QTableWidget list(0, 2);
    CQuKTunevoGraphView graph;
    graph.resize(500, 211);
    QImage image(500, 211, QImage::Format_ARGB32_Premultiplied);
    unsigned points = 0;
    for (auto _ : state) {
        std::string serial;
        calibration::ReadCurveFile(path.string(), curves, &serial);
        // The old row count is the index of the new row: with 7 rows the new one is row 7. The
        // table must be enlarged before setItem, which needs an existing row; the table then owns
        // the item.
        const int row = list.rowCount();
        list.setRowCount(row + 1);
        list.setItem(row, 0, new QTableWidgetItem(QString::fromStdString(serial)));
        list.selectRow(row);
        // Set again after each read, so the graph draws what this cycle has just read.
        graph.setFreq(curves.freq.data());
        graph.setMeas_db(curves.meas.data());
        graph.setFilteredDb(curves.filtered.data());
        graph.setFixedDb(curves.fixed.data());
        graph.setLen(curves.len);
        QPainter painter(&image);
        // render() paints at once into the image, where update() would only ask for a later paint.
        // The list is never shown, so its share of the time is the added row and the selection,
        // without painting.
        graph.render(&painter);
        points = curves.len;
        // Empties the list once it reaches 101 rows, so the cost of a cycle does not depend on how
        // many iterations the benchmark chooses to run.
        if (list.rowCount() > 100)
            list.setRowCount(0);
    }
    state.counters["points"] = points;
}

BENCHMARK(BM_PollCycle32768)->Unit(benchmark::kMillisecond);

void BM_RoomResponseRepaint(benchmark::State& state)
{
    calibration::ResponseFile file;
    std::string text;
    for (int i = 0; i < calibration::kResponsePoints; ++i) {
        // Dividing by one less than the number of points puts the first at 0 Hz and the last at
        // exactly 24000 Hz.
        const double f = 24000.0 * i / (calibration::kResponsePoints - 1);
        text += std::to_string(f) + ' ' + std::to_string(-6 * std::sin(f / 700.0)) + ' ' +
            std::to_string(-5 * std::sin(f / 700.0)) + '\n';
    }
    calibration::ParseResponseText(text.data(), text.size(), true, file);
    // Half the filter's points plus one, the number of bins from 0 Hz up to and including half the
    // sampling rate: a filter of 8 points would have 5.
    std::vector<float> filter(calibration::kFilterPoints / 2 + 1);
    for (std::size_t k = 0; k < filter.size(); ++k)
        filter[k] = static_cast<float>(1.0 + 0.5 * std::sin(static_cast<double>(k) / 90.0));
    CQuKRealResponseView view;
    view.resize(500, 211);
    // File and filter are handed over once before the loop, so parsing and setting the curves stay
    // out of the repaint's time.
    view.setResponseFile(file);
    view.setFilterResponse(filter, false);
    QImage image(500, 211, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        view.render(&painter);
    }
    state.counters["red_points"] = view.measuredCurve().len;
}

BENCHMARK(BM_RoomResponseRepaint)->Unit(benchmark::kMillisecond);

// A result file of the calculation for one loudspeaker kind (each value after a label).
std::string BenchResult(int kind)
{
    // These 3 values and the 11 below come first for every kind. Kind 5 then adds 15, 29 in all.
    // The others add 8, their filters of three values each and one last value: 35 with four
    // filters, 41 for kind 4 with six.
    std::vector<std::string> v = {"measured", kind == 5 ? "0.5" : "0.0100", kind == 5 ? "90.0" : "85.0"};
    for (int i = 0; i < 11; ++i)
        v.push_back("0.25");
    if (kind == 5) {
        for (const char* x : {"35", "-3.0", "3.0", "45", "-4.0", "2.0", "60", "-6.0", "5.0", "80", "-2.0", "1.5",
                              "88.0", "-4.0", "1.25"})
            v.push_back(x);
    } else {
        for (const char* x : {"1000", "-2.0", "8000", "-1.0", "100", "-3.0", "200", "1.5"})
            v.push_back(x);
        // Each filter is a group of three whose first value rises by 100: 250, 350, 450 and so on.
        for (int n = 0; n < (kind == 4 ? 6 : 4); ++n)
            for (const std::string& x : {std::to_string(250 + 100 * n), std::string("-6.0"), std::string("2.5")})
                v.push_back(x);
        v.push_back("80.0");
    }
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i)
        out += "item" + std::to_string(i + 1) + (i % 3 == 2 ? "\n" : " ") + v[i] + (i % 3 == 2 ? "\n" : "\t");
    return out;
}

// The measuring pass runs first with the timer paused. The session's time goes from the Calculate
// click to the main controller's setupLoaded after Finish.
void CalculateToFinish(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SetTimeScale(0.1);
    kvt_testing::StallWatch watch;
    double worstStall = 0, sessionMs = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        kvt_testing::AddMixedNetwork(sim, count, 30000);
        const fs::path file = kvt_testing::AppTestHome() / "Bench Studio.kvt";
        kvt_testing::StartEngineAsTheLaunchDoes();
        {
            EngineLock lock;
            CEngineAPI::ChangeSignalType(false);
            if (!kvt_testing::SaveEngineSetupAs(file)) {
                state.SkipWithError("the setup could not be saved");
                return;
            }
            kvt_bench::ReadSetupIntoEngine(file);
        }
        // An empty handler stands in for leaving the program, so a request to exit during the
        // session cannot end the benchmark process.
        CQuKMainController::SetExitHandler([](int) {});
        auto main = std::make_unique<CQuKMainController>();
        main->SetSetupName(QString::fromStdString(file.string()));
        CQuKSystemController* system = kvt_bench::ShowSetupOnScreen(file);

        const fs::path support = WritePassSupport();
        caltest::FileCaptureDevice device(kvt_testing::AppTestRoot().string());
        const std::vector<int16_t> sweep = caltest::SweepFrames(0.8, 0.25, 0.6);
        const calibration::PassTimings timings = PreparedPassTimings(device, sweep);
        // The pointer becomes null by itself if the controller is deleted along the way, which is
        // why it is tested before its later uses in the row count and the clean-up.
        QPointer<CQuKTunevoController> c = OpenCalibrationWindow(false);
        QSignalSpy ready(c.data(), &CQuKTunevoController::windowReady);
        kvt_testing::WaitUntil([&] { return ready.count() > 0; }, 30000);
        c->setPassTimings(timings);
        QSignalSpy passEnded(c.data(), &CQuKTunevoController::passEnded);
        c->buttonStartClick();
        kvt_testing::WaitUntil([&] { return passEnded.count() > 0; }, 600000);

        // The component's stand-in: each loudspeaker's curves in turn, its results, then done.
        std::string script = "#!/bin/sh\n";
        // The serials start at the same 30000 as the simulated network, so the result files carry
        // the loudspeakers' own names. The six kinds take turns: 30005 gets kind 5 and 30006 kind
        // 0 again.
        for (int i = 0; i < count; ++i) {
            const std::string serial = std::to_string(30000 + i);
            WriteFile(support / (serial + ".txt"), BenchResult(i % 6));
            // The 400 curve lines (50 to 20000 in steps of 50) go to a temporary name, and mv then
            // puts the complete file in place, so a poll never reads a half-written tunevo.txt.
            // The tail call copies the same curve without the serial line.
            script += "{ echo " + serial +
                "; i=1; while [ $i -le 400 ]; do echo \"$((i*50)) -3 -4 -5\"; i=$((i+1)); "
                "done; } > tunevo.tmp\nmv tunevo.tmp tunevo.txt\ntail -n +2 tunevo.txt > " +
                serial + ".tt\n";
        }
        // Written last, so when done.txt exists the curves of all the loudspeakers have been
        // written.
        script += "echo ok > done.txt\n";
        WriteFile(support / "g_marovi.sh", script);
        // A file made by an output stream has no execute permission, and the script needs it to be
        // started as a program.
        fs::permissions(support / "g_marovi.sh", fs::perms::owner_all);
        DialogAnswerer answers;
        QSignalSpy loaded(main.get(), &CQuKMainController::setupLoaded);
        QSignalSpy optimised(c.data(), &CQuKTunevoController::optimisationEnded);
        state.ResumeTiming();

        watch.start();
        const auto started = steady_clock::now();
        // The answer is lined up before the click, so it is ready whenever the sheet comes up
        // during the wait.
        answers.answerNext(1); // the completion sheet
        c->buttonCalculateClick();
        kvt_testing::WaitUntil([&] { return optimised.count() > 0; }, 600000);
        // The first answer has to be used up before the next is lined up, so that the one for
        // Finish cannot go to the completion sheet.
        kvt_testing::WaitUntil([&] { return answers.answeredCount() > 0; }, 10000);
        // Read before Finish, while the window with the list is still there.
        rows = c ? c->window()->findChild<QTableWidget*>("mLoudspeakerList")->rowCount() : 0;
        answers.answerNext(1); // Finish: OK
        c->buttonFinishClick();
        kvt_testing::WaitUntil([&] { return loaded.count() > 0; }, 600000);
        sessionMs += duration<double, std::milli>(steady_clock::now() - started).count();
        worstStall = std::max(worstStall, watch.stopMs());

        state.PauseTiming();
        // Runs the pending deletions first. If the controller was among them, c is now null and
        // the close below is left out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c)
            c->closeWindow();
        system->stopStatusThread();
        system->closeMainWindow();
        EngineWorker::instance().stop(seconds(5));
        // The main controller goes after the worker has been stopped and before the exit handler
        // is taken away, so the empty handler still covers its destruction.
        main.reset();
        CQuKMainController::SetExitHandler({});
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = worstStall;
    // The mean over the iterations; the lower limit of 1 keeps the divisor from being zero.
    state.counters["session_ms"] = sessionMs / std::max<int64_t>(1, state.iterations());
    state.counters["rows"] = rows;
}

BENCHMARK(CalculateToFinish)->Arg(123)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

// Several of these benchmarks build Qt widgets, which need a QApplication to exist first, so a
// plain BENCHMARK_MAIN() would not be enough here.
int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
