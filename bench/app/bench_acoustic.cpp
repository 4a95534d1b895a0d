// The loudspeaker acoustic window.
//
// AcousticGraphPaint: the EQ graph of a three-way (about 6,800 curve points, ten markers, the
// cached reference picture) painted into an image of the view's size; target one 16 ms frame.
// AcousticSession: a setup of 123 loudspeakers on the simulated network (the real engine), the
// setup window open, the acoustic window opened for a monitor as its button does (open_ms, and
// the GUI thread's longest stall while it opens, stall_open_ms), then drag events on a notch
// handle (drag_gui_ms: the values stored, the frames handed to the worker, the markers repainted
// and the 26 fields refreshed, each within one frame; drag_sent_ms: until the drag's frames have
// gone out) and the mouse-up with the curve computed afresh (mouseup_ms: until the new curve is
// painted); every stall's target is at most 16 ms.
#include "AcousticEditor.h"
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKLoudspeakerView.h"
#include "CQuKMainWindow.h"
#include "CQuKMonitorWindow.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "SetupTables.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

using kvt_bench::Ms;
using kvt_testing::StallWatch;

// A response with some shape: a low shelf and a notch.
std::vector<double> Response(double depth)
{
    std::vector<double> r(size_t(kvt_graph::kResponseValues), 1.0);
    for (int bin = 0; bin < kvt_graph::kCurveBins; ++bin) {
        const double hz = bin * kvt_graph::kBinHz;
        const double shelf = 1.0 - 0.3 / (1.0 + std::pow(hz / 200.0, 2));
        const double notch = 1.0 - depth * std::exp(-std::pow(std::log(std::max(hz, 1.0) / 2000.0) * 4, 2));
        r[size_t(bin + 1)] = shelf * notch;
    }
    return r;
}

void AcousticGraphPaint(benchmark::State& state)
{
    CQuKLoudspeakerView view;
    view.resize(752, 228);
    std::vector<CQuKLoudspeakerView::BandValues> bands = {
        {4000, -2, 1},  {8000, 1, 1},  {100, -3, 1}, {300, -1, 1}, {2000, -4, 3},
        {160, -4, 1.3}, {5000, -2, 4}, {400, -6, 2}, {600, -1, 2}, {800, -2, 5},
    };
    view.initialize(true, bands);
    view.apply();
    view.setResponse(Response(0.3)); // the reference picture
    view.setUpDrawing();
    view.setResponse(Response(0.6)); // the present curve over it
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        view.render(painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["curve_points"] = view.curvePoints();
}
BENCHMARK(AcousticGraphPaint)->Unit(benchmark::kMillisecond);

bool Settled(CQuKSystemController* c, CQuKAcousticEditor* e)
{
    return c->setupSettled() && c->outlineSettled() && c->level()->settled() && !c->saveInProgress() &&
        (e == nullptr || e->settled()) && EngineWorker::instance().idle();
}

void AcousticSession(benchmark::State& state)
{
    SetTimeScale(1.0);
    StallWatch watch;
    double openSum = 0, stallOpen = 0, dragGui = 0, dragSent = 0, mouseUp = 0, stallEdit = 0;
    int runs = 0, dragEvents = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto sim = kvt_bench::FreshNetwork(state);
        if (sim == nullptr)
            return;
        kvt_bench::AcousticSetup<CQuKAcousticEditor> s;
        if (!kvt_bench::OpenAcousticSetup(state, *sim, "Acoustic Bench.kvt", SetupIcon::kOnlineMonitor,
                                          "no monitor to open", Settled, s))
            return;
        CQuKSystemController* c = s.c;
        CQuKSystemSetupWindow* w = s.w;
        CQuKAcousticEditor* editor = s.editor;
        auto* button = w->findChild<QAbstractButton*>("m_pAcousticSettingsButton");
        QSignalSpy opened(editor, &CQuKAcousticEditor::monitorShown);
        state.ResumeTiming();

        // Opening, with the status thread running beside it.
        watch.start();
        const auto start = steady_clock::now();
        button->click();
        kvt_testing::WaitUntil([&] { return opened.count() > 0; }, 120000);
        QApplication::processEvents(); // its first paint
        const auto open = steady_clock::now();
        kvt_testing::WaitUntil([&] { return Settled(c, editor); }, 120000);
        stallOpen = std::max(stallOpen, watch.stopMs());
        openSum += Ms(start, open);

        // Drag events on notch 2's handle, then the mouse-up.
        CQuKLoudspeakerView* view = editor->view();
        const kvt_graph::Point h = view->handle(7);
        const QPoint at(int(CQuKLoudspeakerView::kLeft + h.x), int(CQuKLoudspeakerView::kTop + 200 - h.y));
        watch.start();
        {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(view, &press);
        }
        kvt_testing::WaitUntil([&] { return Settled(c, editor); }, 120000);
        constexpr int kMoves = 40;
        QPoint last = at;
        for (int i = 1; i <= kMoves; ++i) {
            last = at + QPoint(-i, (i % 10) - 5);
            const auto t0 = steady_clock::now();
            QMouseEvent move(QEvent::MouseMove, QPointF(last), QPointF(), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            editor->monitorWindow()->repaint(); // the markers over the cached picture, the fields
            const auto t1 = steady_clock::now();
            kvt_testing::WaitUntil([&] { return editor->settled(); }, 120000);
            const auto t2 = steady_clock::now();
            dragGui = std::max(dragGui, Ms(t0, t1));
            dragSent += Ms(t0, t2);
            ++dragEvents;
        }
        const auto up0 = steady_clock::now();
        {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(last), QPointF(), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(view, &release);
        }
        kvt_testing::WaitUntil([&] { return editor->settled(); }, 120000);
        view->repaint();
        mouseUp += Ms(up0, steady_clock::now());
        stallEdit = std::max(stallEdit, watch.stopMs());
        ++runs;

        state.PauseTiming();
        editor->cancelMonitor();
        kvt_testing::WaitUntil([&] { return Settled(c, editor); }, 120000);
        kvt_bench::CloseSetup(c, [&] { return Settled(c, editor); });
        state.ResumeTiming();
    }
    state.counters["open_ms"] = runs > 0 ? openSum / runs : 0;
    state.counters["stall_open_ms"] = stallOpen;
    state.counters["drag_gui_ms"] = dragGui;
    state.counters["drag_sent_ms"] = dragEvents > 0 ? dragSent / dragEvents : 0;
    state.counters["mouseup_ms"] = runs > 0 ? mouseUp / runs : 0;
    state.counters["stall_edit_ms"] = stallEdit;
}
BENCHMARK(AcousticSession)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
