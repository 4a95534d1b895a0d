// The phase alignment.
//
// PhaseSweepStep: the GUI work of one sweep step: the level of a 1.2 s recording measured (the
// analysis's low-pass and RMS) and the window with its rows and progress bar repainted. Its
// budget is one 16 ms frame.
// ScriptedAlignment: a whole calibration of two subwoofers with their partners on the simulated
// network (the setup loaded and on screen, the calibration window and the phase-alignment window
// opened as the button does), 0.1 s recordings from ALSA's file plug-in, the pauses and the step
// period at 5 ms. Reported: the GUI thread's longest stall over the run (stall_ms, target at most
// 16 ms), the run's time (run_ms) and the phase found (degrees, 105 with these recordings).
#include "../app/LoadedSetupBench.h"
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKSyntrelController.h"
#include "CQuKSyntrelWindow.h"
#include "CQuKSystemController.h"
#include "CQuKTunevoController.h"
#include "CQuKTunevoWindow.h"
#include "CalibrationPaths.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "MeasurementFiles.h"
#include "PhaseAlignment.h"
#include "PreparedRecordings.h"
#include "Registry.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "SupportFolder.h"
#include "WaveAnalysis.h"
#include "ui_CQuKSyntrelWindow.h"
#include "ui_CQuKTunevoWindow.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;
using namespace calibration;

namespace {

// The recording is written and the window prepared before the timed loop, so an iteration holds
// just the file's analysis, the sweep update and the repaint.
void PhaseSweepStep(benchmark::State& state)
{
    const fs::path path = kvt_testing::AppTestRoot() / "sub_rms.wav";
    const std::vector<int16_t> frames = caltest::ToneFrames(0.05, 60.0, 1.2);
    // The vector holds two samples per frame, which is why the header gets half its size as the
    // frame count.
    unsigned char header[kWaveHeaderBytes];
    EncodeWaveHeader(MakeWaveHeader(caltest::kRate, static_cast<uint32_t>(frames.size() / 2)), header);
    {
        // The inner scope closes the stream, so the whole file is on disk before the first
        // measurement opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        for (int16_t v : frames) {
            const auto u = static_cast<uint16_t>(v);
            // WAV samples are little-endian: -2 becomes 0xFFFE and is written as FE, then FF.
            const char b[2] = {static_cast<char>(u & 0xff), static_cast<char>(u >> 8)};
            out.write(b, 2);
        }
    }
    CQuKSyntrelWindow window;
    Ui::CQuKSyntrelWindow* ui = window.ui();
    // Hidden widgets are neither painted by render nor counted by adjustSize, so the rows must be
    // visible before the image takes its size from the window.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->mSubwoofer1, ui->mCrossOver1, ui->mChannel1,
                                                      ui->mLoudspeaker1, ui->mDegree1, ui->mSubwoofer2, ui->mCrossOver2,
                                                      ui->mChannel2, ui->mLoudspeaker2})
        w->setVisible(true);
    ui->mSubwoofer1->setText("S931X [4097], S931X, 4097");
    ui->mProgressBar->setRange(0, 56);
    window.adjustSize();
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    PhaseSweep sweep;
    sweep.reset();
    int step = kPhaseFirstStep;
    SyncPuls sync;
    SetSyncPulsLimits(sync, 0.0, 0.0, 1.0f);
    for (auto _ : state) {
        float rms = 0.0f, peak = 0.0f;
        if (MeasureWaveLevel(sync, path.c_str(), 4, rms, peak) != kWaveLevelMeasured)
            state.SkipWithError("the prepared recording gave no level");
        sweep.add(step, rms);
        // After the last step the sweep starts over without a reset, so the loop can run for
        // however many iterations the library picks.
        step = step == kPhaseLastStep ? kPhaseFirstStep : step + 1;
        // From 55 the value returns to 0 (56 % 56), so the bar changes in each pass and has
        // something new to draw.
        ui->mProgressBar->setValue((ui->mProgressBar->value() + 1) % 56);
        ui->mDegree1->setText(QString::number(sweep.resultDegrees()));
        // The painter ends with the loop body. An image takes one active painter at a time, so it
        // must be gone before the next pass makes another.
        QPainter painter(&image);
        window.render(&painter);
    }
}

BENCHMARK(PhaseSweepStep)->Unit(benchmark::kMillisecond);

// Setup and teardown run with the timer paused. What is measured lies between the click on
// Calibrate and the calibrationEnded signal.
void ScriptedAlignment(benchmark::State& state)
{
    using namespace std::chrono;
    // The length serves both the prepared tones and the controller's recordSeconds, which keeps
    // the two equal.
    constexpr double kTone = 60.0, kSeconds = 0.1;
    auto tone = [&](double amplitude) { return caltest::ToneFrames(amplitude, kTone, kSeconds); };
    kvt_testing::StallWatch watch;
    double worstStall = 0, runSum = 0;
    int runs = 0, degrees = 0;
    bool completed = false;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        // The order matters: BuildStudio's callback uses its argument as an index here, 0 and 1
        // being the subwoofers, 2 and 3 the two-ways.
        const int handles[] = {sim.addSubwoofer(0x1001), sim.addSubwoofer(0x1002), sim.addTwoWay(0x2001),
                               sim.addTwoWay(0x2002)};
        kvt_testing::StartEngineAsTheLaunchDoes();
        kvt_testing::BuildStudio(1, [&](int who) { return sim->GetRid(handles[who]); }, {{2, 1, false}, {3, 1, true}},
                                 {{0, 0, 1, true, false}, {1, 0, 1, false, true}}, {{"Studio", {1, 2}}});
        const fs::path file = kvt_testing::AppTestHome() / "Bench Studio.kvt";
        {
            EngineLock lock;
            if (!kvt_testing::SaveEngineSetupAs(file)) {
                state.SkipWithError("the setup could not be saved");
                return;
            }
            kvt_bench::ReadSetupIntoEngine(file);
        }
        CQuKSystemController* system = kvt_bench::ShowSetupOnScreen(file);

        const fs::path support = CalibrationSupportFolder();
        fs::create_directories(support);
        std::ofstream(support / kLoopbackFile) << "1\n0\ndefault\n1";
        caltest::FileCaptureDevice device(kvt_testing::AppTestRoot().string());
        // The queue is matched by position: one quiet recording, then for each row two at 0.1 and
        // one per phase step. A change in the number of recordings the calibration takes must be
        // mirrored here.
        std::vector<std::vector<int16_t>> recordings{tone(0.001)};
        for (int row = 0; row < 2; ++row) {
            recordings.push_back(tone(0.1));
            recordings.push_back(tone(0.1));
            // The level has a single dip: steps -6 and -4 give 0.052, step 0 gives 0.06, but step
            // -5 only 0.01. The expected 105 degrees belong to this pattern.
            for (int step = kPhaseFirstStep; step <= kPhaseLastStep; ++step)
                recordings.push_back(tone(step == -5 ? 0.01 : 0.05 + 0.002 * std::abs(step + 5)));
        }
        device.queue(recordings);

        CQuKTunevoController* tunevo = OpenCalibrationWindow(false);
        QSignalSpy ready(tunevo, &CQuKTunevoController::windowReady);
        kvt_testing::WaitUntil([&] { return ready.count() > 0; }, 30000);
        tunevo->startSyntrelWindow();
        kvt_testing::WaitUntil([&] { return tunevo->syntrelController() != nullptr; }, 10000);
        CQuKSyntrelController* s = tunevo->syntrelController();
        QWidget* window = s != nullptr ? s->window() : nullptr;
        // Joins name and row, so "mLoudspeaker" and 2 find mLoudspeaker2. It dereferences window
        // and must not be called while that is null.
        auto box = [window](const char* name, int row) {
            return window->findChild<QComboBox*>(QString("%1%2").arg(name).arg(row));
        };
        // The null test comes first and keeps box from running without a window. More than one
        // entry is awaited because index 1 is selected below.
        if (s == nullptr || !kvt_testing::WaitUntil([&] { return box("mLoudspeaker", 2)->count() > 1; }, 10000)) {
            state.SkipWithError("the phase-alignment window did not fill its rows");
            return;
        }
        EngineWorker::instance().waitIdle(seconds(5));
        CQuKSyntrelController::Timings t;
        t.countdownStepMs = 5;
        t.subPauseMs = 5;
        t.phasePauseMs = 5;
        t.partnerPauseMs = 5;
        t.recordSeconds = static_cast<float>(kSeconds);
        t.pollMs = 5;
        // Called ahead of a recording to move the device on to the next queued one. It holds
        // device by reference, so the windows are closed before this pass ends.
        t.beforeRecording = [&device] { device.next(); };
        s->setTimings(t);
        for (int row = 1; row <= 2; ++row) {
            box("mChannel", row)->setCurrentIndex(1);
            box("mLoudspeaker", row)->setCurrentIndex(1);
        }
        // The partner chosen last plays its identification sound, which Calibrate waits for.
        EngineWorker::instance().waitIdle(seconds(5));
        {
            // The wait above comes first so that a sound start still queued cannot run after this
            // stop.
            EngineLock lock;
            CEngineAPI::StopSound();
        }
        // A spy records only what is emitted after its creation, so both exist before the click.
        QSignalSpy ended(s, &CQuKSyntrelController::calibrationEnded);
        QSignalSpy sheets(s, &CQuKSyntrelController::sheetShown);
        state.ResumeTiming();

        // Started after the windows are open, so stalls from building them do not count.
        watch.start();
        const auto started = steady_clock::now();
        s->window()->ui()->mCalibrate->click();
        kvt_testing::WaitUntil([&] { return ended.count() > 0; }, 120000);
        runSum += duration<double, std::milli>(steady_clock::now() - started).count();
        worstStall = std::max(worstStall, watch.stopMs());
        ++runs;

        state.PauseTiming();
        // The empty check guards ended[0]: after a timeout there is no signal, and the run counts
        // as not completed.
        completed = !ended.isEmpty() && ended[0][0].toBool();
        if (!completed)
            std::fprintf(stderr, "the calibration did not complete: ended %d, bookmark %d, measure %d, fed %d\n",
                         static_cast<int>(ended.count()), s->bookmark(), s->measure(), device.fed());
        for (const QList<QVariant>& sheet : sheets)
            std::fprintf(stderr, "sheet %s\n", qPrintable(sheet[0].toString()));
        // Read before closeWindow, while the field still exists; text that is no number gives 0.
        degrees = window->findChild<QLineEdit*>("mDegree2")->text().toInt();
        tunevo->closeWindow();
        kvt_testing::WaitUntil([] { return GetSharedTunevoController() == nullptr; }, 10000);
        // Objects handed to deleteLater are destroyed here at once, ahead of the main window and
        // engine worker being shut down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        system->stopStatusThread();
        system->closeMainWindow();
        EngineWorker::instance().stop(seconds(5));
        // The next pass opens with PauseTiming, which needs a running timer.
        state.ResumeTiming();
    }
    if (!completed) {
        state.SkipWithError("the calibration did not complete");
        return;
    }
    state.counters["stall_ms"] = worstStall;
    state.counters["run_ms"] = runs > 0 ? runSum / runs : 0;
    state.counters["degrees"] = degrees;
}

// Real time is used because the run consists largely of waiting, which CPU time would leave out.
BENCHMARK(ScriptedAlignment)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
