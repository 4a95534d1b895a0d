// The phase alignment's GUI work of one sweep step: the level of a 1.2 s recording measured (the
// analysis's low-pass and RMS) and the window with its rows and progress bar repainted. Its
// budget is one 16 ms frame.
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CQuKSyntrelWindow.h"
#include "MeasurementFiles.h"
#include "PhaseAlignment.h"
#include "PreparedRecordings.h"
#include "WaveAnalysis.h"
#include "ui_CQuKSyntrelWindow.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace calibration;

namespace {

void PhaseSweepStep(benchmark::State& state)
{
    const fs::path path = kvt_testing::AppTestRoot() / "sub_rms.wav";
    const std::vector<int16_t> frames = caltest::ToneFrames(0.05, 60.0, 1.2);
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
    CQuKSyntrelWindow window;
    Ui::CQuKSyntrelWindow* ui = window.ui();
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
        step = step == kPhaseLastStep ? kPhaseFirstStep : step + 1;
        ui->mProgressBar->setValue((ui->mProgressBar->value() + 1) % 56);
        ui->mDegree1->setText(QString::number(sweep.resultDegrees()));
        QPainter painter(&image);
        window.render(&painter);
    }
}

BENCHMARK(PhaseSweepStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
