// The subwoofer acoustic window on a setup of 123 loudspeakers on the simulated network (the
// real engine), the setup window open: the window opened for a subwoofer as its button does
// (open_ms, and the GUI thread's longest stall while it opens, stall_open_ms); selection changes
// in the graph, each with the curve computed again through the engine and the window painted into
// an image of its size (select_ms, the slowest round trip through the worker; select_compute_ms,
// the slowest response read, curve and paint without the worker's queue); drag events on a notch handle (drag_gui_ms: the
// values stored, the notch handed to the worker, the markers and the twelve fields repainted;
// drag_sent_ms: until the notch has gone out) and the mouse-up (stall_edit_ms over all of it).
// Each target is one 16 ms frame.
#include "AcousticEditor.h"
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKMainWindow.h"
#include "CQuKSubWooferView.h"
#include "CQuKSubWooferWindow.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "SetupTables.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "SubwooferEditor.h"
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

bool Settled(CQuKSystemController* c, CQuKSubwooferEditor* e)
{
    return c->setupSettled() && c->outlineSettled() && c->level()->settled() && !c->saveInProgress() &&
        (e == nullptr || e->settled()) && EngineWorker::instance().idle();
}

void SubwooferSession(benchmark::State& state)
{
    SetTimeScale(1.0);
    StallWatch watch;
    double openSum = 0, stallOpen = 0, select = 0, selectCompute = 0, dragGui = 0, dragSent = 0, stallEdit = 0;
    int runs = 0, dragEvents = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto sim = kvt_bench::FreshNetwork(state);
        if (sim == nullptr)
            return;
        kvt_bench::AcousticSetup<CQuKSubwooferEditor> s;
        if (!kvt_bench::OpenAcousticSetup(state, *sim, "Subwoofer Bench.kvt", SetupIcon::kOnlineSubwoofer,
                                          "no subwoofer to open", Settled, s))
            return;
        CQuKSystemController* c = s.c;
        CQuKSystemSetupWindow* w = s.w;
        CQuKSubwooferEditor* editor = s.editor;
        auto* button = w->findChild<QAbstractButton*>("m_pAcousticSettingsButton");
        QSignalSpy opened(editor, &CQuKSubwooferEditor::subwooferShown);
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

        // Selection changes: the curve computed again through the engine and the window painted
        // into an image of its size.
        CQuKSubWooferView* view = editor->view();
        QImage image(editor->window()->size(), QImage::Format_RGB32);
        watch.start();
        for (int i = 0; i < 8; ++i) {
            const auto t0 = steady_clock::now();
            view->setSelectedNotch(i % 4 + 1);
            kvt_testing::WaitUntil([&] { return editor->settled(); }, 120000);
            QApplication::processEvents();
            editor->window()->render(&image);
            select = std::max(select, Ms(t0, steady_clock::now()));
        }
        // The same without the wait for the worker (which may queue behind the status thread's
        // bus exchange): the engine's response read, the curve rebuilt, the window painted. The
        // GUI thread waits for the engine's lock here itself, so the stall watch pauses.
        stallEdit = std::max(stallEdit, watch.stopMs());
        for (int i = 0; i < 8; ++i) {
            std::vector<double> response(size_t(kvt_subgraph::kResponseValues), 0.0);
            const auto t0 = steady_clock::now();
            {
                EngineLock lock;
                CEngineAPI::GetSubResponseData(response.data());
            }
            view->setResponse(response);
            editor->window()->render(&image);
            selectCompute = std::max(selectCompute, Ms(t0, steady_clock::now()));
        }
        kvt_testing::WaitUntil([&] { return editor->settled(); }, 120000);
        watch.start();
        // Drag events on notch 1's handle: values stored, the notch handed to the worker, the
        // markers and the twelve fields repainted; then the mouse-up.
        const kvt_graph::Point h = view->handle(0);
        const QPoint at(int(CQuKSubWooferView::kLeft + h.x), int(CQuKSubWooferView::kTop + 200 - h.y));
        {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(view, &press);
        }
        kvt_testing::WaitUntil([&] { return Settled(c, editor); }, 120000);
        constexpr int kMoves = 40;
        QPoint last = at;
        for (int i = 1; i <= kMoves; ++i) {
            last = at + QPoint(i % 20 - 10, (i % 10) - 5);
            const auto t0 = steady_clock::now();
            QMouseEvent move(QEvent::MouseMove, QPointF(last), QPointF(), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            editor->window()->repaint();
            const auto t1 = steady_clock::now();
            kvt_testing::WaitUntil([&] { return editor->settled(); }, 120000);
            const auto t2 = steady_clock::now();
            dragGui = std::max(dragGui, Ms(t0, t1));
            dragSent += Ms(t0, t2);
            ++dragEvents;
        }
        {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(last), QPointF(), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(view, &release);
        }
        kvt_testing::WaitUntil([&] { return editor->settled(); }, 120000);
        stallEdit = std::max(stallEdit, watch.stopMs());
        ++runs;

        state.PauseTiming();
        editor->cancelWoofer();
        kvt_testing::WaitUntil([&] { return Settled(c, editor); }, 120000);
        kvt_bench::CloseSetup(c, [&] { return Settled(c, editor); });
        state.ResumeTiming();
    }
    state.counters["open_ms"] = runs > 0 ? openSum / runs : 0;
    state.counters["stall_open_ms"] = stallOpen;
    state.counters["select_ms"] = select;
    state.counters["select_compute_ms"] = selectCompute;
    state.counters["drag_gui_ms"] = dragGui;
    state.counters["drag_sent_ms"] = dragEvents > 0 ? dragSent / dragEvents : 0;
    state.counters["stall_edit_ms"] = stallEdit;
}
BENCHMARK(SubwooferSession)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
