// Cable and group editing from the system setup window with 123 loudspeakers on the simulated
// network (the real engine): a setup of 12 cables (24 channels) and 24 groups, each holding every
// channel, its setup window open. Timed, each from the click that opens the editor to the setup
// file stored and everything settled: a cable edit (Edit Cable, a new name, OK, the save question
// answered OK) and a group edit (Edit Group, whose tree sends every shown loudspeaker's membership
// again, one loudspeaker taken out, OK, saved).
//
// Reported: the GUI thread's longest stall while each editor opens and while each edit is saved
// (stall_open_cable_ms, stall_save_cable_ms, stall_open_group_ms, stall_save_group_ms; target at
// most 16 ms), the time until the group editor's tree is on screen with every membership sent
// (open_group_ms), and each edit's time to the stored file (cable_edit_ms, group_edit_ms; the
// sheets are answered as soon as they show).
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "DialogAnswerer.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "Translations.h"
#include "ui_CQuKSystemSetupWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

using kvt_testing::StallWatch;

constexpr int kLoudspeakers = 123;
constexpr int kCables = 12;
constexpr int kChannels = 2 * kCables;
constexpr int kGroups = 24;

bool Settled(CQuKSystemController* c)
{
    return EngineWorker::instance().idle() && GuiInboxQueue::instance().size() == 0 && c->setupSettled() &&
        !c->saveInProgress() && c->outlineSettled() && c->level()->settled();
}

QWidget* Visible(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

std::filesystem::file_time_type Stamp(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::last_write_time(file, error);
}

void EditSession(benchmark::State& state)
{
    SetTimeScale(1.0);
    StallWatch watch;
    double stallOpenCable = 0, stallSaveCable = 0, stallOpenGroup = 0, stallSaveGroup = 0;
    double cableSum = 0, groupSum = 0, openGroupSum = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        // The large studio of the setup benchmarks.
        std::vector<int> all;
        for (int k = 1; k <= kChannels; ++k)
            all.push_back(k);
        std::vector<kvt_testing::StudioGroup> groups;
        for (int g = 1; g <= kGroups; ++g)
            groups.push_back({"Group " + std::to_string(g), all});
        kvt_testing::BuildBenchStudio(sim, kLoudspeakers, kCables, groups);
        const std::filesystem::path file = kvt_testing::AppTestHome() / "Editing Bench.kvt";
        CQuKSystemController* c =
            kvt_testing::ShowEngineSetup(file, [&](CQuKSystemController* shown) { return Settled(shown); });
        if (c == nullptr) {
            state.SkipWithError("the setup could not be saved");
            return;
        }
        c->startSystemSetup();
        kvt_testing::WaitUntil(
            [&] { return c->setupWindow() != nullptr && c->setupWindow()->isVisible() && Settled(c); }, 120000);
        Ui::CQuKSystemSetupWindow* ui = c->setupWindow()->ui();
        DialogAnswerer answers;
        state.ResumeTiming();

        // A cable edit: the first cable's channel A renamed and saved.
        CQuKSystemSetupWindow::selectRow(ui->m_pCableTableView, 0);
        kvt_testing::WaitUntil([&] { return Settled(c); }, 120000);
        auto stamp = Stamp(file);
        watch.start();
        auto started = steady_clock::now();
        ui->m_pEditCableButton->click();
        QWidget* editor = nullptr;
        kvt_testing::WaitUntil([&] { return (editor = Visible("m_pCableSingleEditWindow")) != nullptr; }, 120000);
        if (editor == nullptr) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    fprintf(stderr, "visible: %s\n", qPrintable(w->objectName()));
            fprintf(stderr, "edit enabled %d runs %d\n", ui->m_pEditCableButton->isEnabled(), runs);
            state.SkipWithError("the cable editor did not open");
            return;
        }
        auto* field = editor->findChild<QLineEdit*>("m_pSingleModeChannelAField");
        kvt_testing::WaitUntil([&] { return Settled(c); }, 120000);
        stallOpenCable = std::max(stallOpenCable, watch.stopMs());
        watch.start();
        field->setText(QStringLiteral("Left %1").arg(runs));
        answers.answerNext(1);
        editor->findChild<QPushButton*>("m_pSingleOKButton")->click();
        kvt_testing::WaitUntil([&] { return Stamp(file) != stamp && Settled(c); }, 120000);
        cableSum += duration<double, std::milli>(steady_clock::now() - started).count();
        stallSaveCable = std::max(stallSaveCable, watch.stopMs());

        // A group edit: the first group's first loudspeaker taken out and saved.
        CQuKSystemSetupWindow::selectRow(ui->m_pGroupTableView, 0);
        kvt_testing::WaitUntil([&] { return Settled(c); }, 120000);
        stamp = Stamp(file);
        watch.start();
        started = steady_clock::now();
        ui->m_pEditGroupButton->click();
        QTreeView* tree = nullptr;
        kvt_testing::WaitUntil(
            [&] {
                QWidget* w = Visible("m_pGroupEditWindow");
                tree = w != nullptr ? w->findChild<QTreeView*>("m_pOutlineView2") : nullptr;
                return tree != nullptr && tree->model()->rowCount(tree->model()->index(0, 0)) > 0 && Settled(c);
            },
            120000);
        if (tree == nullptr) {
            state.SkipWithError("the group editor did not open");
            return;
        }
        openGroupSum += duration<double, std::milli>(steady_clock::now() - started).count();
        stallOpenGroup = std::max(stallOpenGroup, watch.stopMs());
        watch.start();
        const QModelIndex speaker = tree->model()->index(0, 0, tree->model()->index(0, 0, tree->model()->index(0, 0)));
        const QPoint at = tree->visualRect(speaker).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        kvt_testing::WaitUntil([&] { return Settled(c); }, 120000);
        answers.answerNext(1);
        Visible("m_pGroupEditWindow")->findChild<QPushButton*>("m_pOKButton")->click();
        kvt_testing::WaitUntil([&] { return Stamp(file) != stamp && Settled(c); }, 120000);
        groupSum += duration<double, std::milli>(steady_clock::now() - started).count();
        stallSaveGroup = std::max(stallSaveGroup, watch.stopMs());
        ++runs;

        state.PauseTiming();
        kvt_bench::CloseSetup(c, [&] { return Settled(c); });
        state.ResumeTiming();
    }
    state.counters["stall_open_cable_ms"] = stallOpenCable;
    state.counters["stall_save_cable_ms"] = stallSaveCable;
    state.counters["stall_open_group_ms"] = stallOpenGroup;
    state.counters["stall_save_group_ms"] = stallSaveGroup;
    state.counters["open_group_ms"] = runs > 0 ? openGroupSum / runs : 0;
    state.counters["cable_edit_ms"] = runs > 0 ? cableSum / runs : 0;
    state.counters["group_edit_ms"] = runs > 0 ? groupSum / runs : 0;
}

BENCHMARK(EditSession)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
