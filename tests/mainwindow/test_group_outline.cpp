// The main window's group and channel outline on the simulated network: a studio of three two-way
// monitors and a subwoofer on two cables (channel 1 the left monitor, 2 the right, 3 the centre
// monitor and the subwoofer; channel 4 carried by nobody), with the groups "Studio" (channels 1-4)
// and "Stereo" (1 and 2). Clicks go to the outline's cells; the checks read what the loudspeakers
// received and what the outline shows.
#include "CQuKGroupOutlineView.h"
#include "CQuKMainWindow.h"
#include "CQuKOutlineView.h"
#include "CQuKSelectedText.h"
#include "GroupOutlineModel.h"
#include "MainWindowFixture.h"
#include "Screens.h"
#include "StudioSetup.h"
#include "SystemLevel.h"
#include "Translations.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStandardItemModel>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using kvt_testing::WaitUntil;

namespace {

class GroupOutlineTest : public MainWindowTest {
protected:
    enum { kLeft, kRight, kCentre, kSub };

    // The studio found, set up and loaded; the main window shown on its first group.
    CQuKSystemController* loadStudio()
    {
        studio = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002), sim.addTwoWay(0x2003), sim.addSubwoofer(0x1001)};
        startEngine();
        kvt_testing::BuildStudio(2, [this](int who) { return rid(who); },
                                 {{kLeft, 1, false}, {kRight, 1, true}, {kCentre, 2, false}},
                                 {{kSub, 0, 2, true, false}}, {{"Studio", {1, 2, 3, 4}}, {"Stereo", {1, 2}}});
        c = loadSetup(saveSetup("Outline"));
        view = c->outlineView();
        model = c->outlineModel();
        // The first status cycles see the loudspeakers the setup found again; then the network rests.
        EXPECT_TRUE(waitCycles(c, 2));
        EXPECT_TRUE(settle());
        return c;
    }
    int rid(int which) const { return sim->GetRid(studio[size_t(which)]); }
    // The channel state of the loudspeaker's last input setting (a monitor's input 0; the
    // subwoofer's input 1 of 4, as the bus numbers them).
    int input(int which) const
    {
        uint8_t out[2] = {};
        return sim->GetInput(studio[size_t(which)], which == kSub ? 1 : 0, out) == 1 ? out[1] : -1;
    }
    bool settle()
    {
        return WaitUntil(
            [&] { return c->outlineSettled() && c->level()->settled() && EngineWorker::instance().idle(); });
    }
    QModelIndex group(int g, int column = GroupOutlineModel::NameColumn) const
    {
        return model->index(g, column, model->index(0, 0));
    }
    QModelIndex channel(int g, int k, int column) const { return model->index(k, column, group(g)); }
    std::vector<std::string> rows(int g) const
    {
        std::vector<std::string> names;
        for (int k = 0; k < model->rowCount(group(g)); ++k)
            names.push_back(channel(g, k, 0).data().toString().toStdString());
        return names;
    }
    void click(const QModelIndex& index)
    {
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    bool checked(const QModelIndex& index) const { return index.data(Qt::CheckStateRole).toInt() == Qt::Checked; }
    std::string shown(int g, int column) const
    {
        std::string s;
        for (int k = 0; k < model->rowCount(group(g)); ++k)
            s += checked(channel(g, k, column)) ? '1' : '0';
        return s;
    }

    CQuKSystemController* c = nullptr;
    CQuKOutlineView* view = nullptr;
    GroupOutlineModel* model = nullptr;
};

// What the main window sends after a solo or mute: the states (input and group settings), then
// the level again (the status thread's polls may come in between).
bool EndsWithTheLevel(const std::vector<simnet::SimFrame>& frames)
{
    size_t lastState = 0;
    bool states = false;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].cid() == 0x0D || frames[i].cid() == 0x2B) {
            lastState = i;
            states = true;
        }
    for (size_t i = lastState; states && i < frames.size(); ++i)
        if (frames[i].cid() == 0x1F)
            return true;
    return false;
}

TEST_F(GroupOutlineTest, ASoloClearsTheMutesAndUnsoloingTheLastClearsAll)
{
    loadStudio();
    InstallTranslations();
    // Channel 2A is on the centre monitor and the subwoofer: listed once; 2B has no loudspeaker.
    EXPECT_EQ(rows(0), (std::vector<std::string>{"Channel 1A", "Channel 1B", "Channel 2A [BM]"}));
    EXPECT_EQ(model->rowCount(group(1)), 2);
    EXPECT_TRUE(view->isExpanded(group(0)));
    EXPECT_FALSE(view->isExpanded(group(1)));
    EXPECT_EQ(c->getMainWindow()->findChild<QLabel*>("m_pGroupSelected")->text(), "Studio");
    EXPECT_EQ(model->headerData(GroupOutlineModel::SoloColumn, Qt::Horizontal, GroupOutlineModel::IdentifierRole),
              "But1");

    for (int k = 0; k < 3; ++k)
        click(channel(0, k, GroupOutlineModel::MuteColumn));
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown(0, GroupOutlineModel::MuteColumn), "111");
    EXPECT_EQ((std::vector<int>{input(kLeft), input(kRight), input(kCentre), input(kSub)}),
              (std::vector<int>{0, 0, 0, 0}));

    // Solo channel 2: the mutes go, only the right monitor (channel 1B) plays.
    int from = sim->FrameCount();
    click(channel(0, 1, GroupOutlineModel::SoloColumn));
    EXPECT_EQ(shown(0, GroupOutlineModel::SoloColumn), "010") << "shown before the engine has it";
    EXPECT_EQ(shown(0, GroupOutlineModel::MuteColumn), "000");
    ASSERT_TRUE(settle());
    EXPECT_EQ((std::vector<int>{input(kLeft), input(kRight), input(kCentre), input(kSub)}),
              (std::vector<int>{0, 2, 0, 0}))
        << sim.dump(from);
    EXPECT_TRUE(EndsWithTheLevel(sim.frames(from))) << sim.dump(from);
    const QStringList cutOff = GrabWindow(c->getMainWindow(), "mainwindow_outline");
    EXPECT_TRUE(cutOff.isEmpty()) << cutOff.join("; ").toStdString();

    // Un-solo the last soloed channel: every channel plays again, the solo column shows none.
    from = sim->FrameCount();
    click(channel(0, 1, GroupOutlineModel::SoloColumn));
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown(0, GroupOutlineModel::SoloColumn), "000");
    EXPECT_EQ((std::vector<int>{input(kLeft), input(kRight), input(kCentre), input(kSub)}),
              (std::vector<int>{1, 2, 1, 1}))
        << sim.dump(from);
    EXPECT_TRUE(EndsWithTheLevel(sim.frames(from))) << sim.dump(from);
}

TEST_F(GroupOutlineTest, AfterALossARowStillReachesTheChannelItShows)
{
    loadStudio();
    // Channel 3 muted; then the only loudspeaker of channel 1 leaves and every row below moves up.
    click(channel(0, 2, GroupOutlineModel::MuteColumn));
    ASSERT_TRUE(settle());
    ASSERT_EQ(input(kCentre), 0);
    sim->RemoveLoudspeaker(studio[kLeft]);
    ASSERT_TRUE(WaitUntil([&] { return rows(0) == std::vector<std::string>{"Channel 1B", "Channel 2A [BM]"}; }, 10000));
    ASSERT_TRUE(settle());
    // The mute stays with channel 3, now the second row.
    EXPECT_EQ(shown(0, GroupOutlineModel::MuteColumn), "01");
    EXPECT_EQ(input(kCentre), 0);
    EXPECT_EQ(input(kRight), 2);

    // A mute on the first row, channel 2, reaches the right monitor.
    const int from = sim->FrameCount();
    click(channel(0, 0, GroupOutlineModel::MuteColumn));
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown(0, GroupOutlineModel::MuteColumn), "11");
    EXPECT_EQ(input(kRight), 0) << sim.dump(from);
    EXPECT_EQ(input(kCentre), 0) << sim.dump(from);
}

TEST_F(GroupOutlineTest, SelectingAnotherGroupCollapsesThePreviousOneAndMakesItActive)
{
    loadStudio();
    click(channel(0, 0, GroupOutlineModel::MuteColumn));
    ASSERT_TRUE(settle());
    ASSERT_EQ(input(kLeft), 0);

    click(group(1));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(view->isExpanded(group(0)));
    EXPECT_TRUE(view->isExpanded(group(1)));
    EXPECT_EQ(view->visualRect(group(1)).top(), view->visualRect(group(0)).bottom() + 1) << "the row below Studio";
    EXPECT_EQ(c->getMainWindow()->findChild<QLabel*>("m_pGroupSelected")->text(), "Stereo");
    EXPECT_EQ(rows(1), (std::vector<std::string>{"Channel 1A", "Channel 1B"}));
    {
        EngineLock lock;
        EXPECT_EQ(CEngineAPI::GetActiveGroup(), 2);
    }
    // The new group plays without the old group's mute; the centre monitor is not in it.
    EXPECT_EQ(input(kLeft), 1);
    EXPECT_EQ(sim->GetGroupCode(studio[kLeft]), 4);
    EXPECT_NE(sim->GetGroupCode(studio[kCentre]), 4);

    // The top row is never selected; a double click on a group acts as one click, so the group
    // opens and stays open.
    click(model->index(0, 0));
    EXPECT_EQ(view->selectionModel()->selectedRows().value(0), group(1));
    view->scrollTo(group(0));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(group(0)).center());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(view->isExpanded(group(0)));
    EXPECT_FALSE(view->isExpanded(group(1)));
    {
        EngineLock lock;
        EXPECT_EQ(CEngineAPI::GetActiveGroup(), 1);
    }
    EXPECT_EQ(sim->GetGroupCode(studio[kCentre]), 4);
}

TEST_F(GroupOutlineTest, ASetupWithoutGroupsShowsOnlyTheTopRow)
{
    loadStudio(); // a setup with groups first, so the window has something to forget
    addStudio();
    startEngine();
    {
        EngineLock lock;
        CEngineAPI::StartNewWizard();
        CEngineAPI::CheckNewNodes();
        ASSERT_EQ(CEngineAPI::GetNumberOfGroups(), 0);
    }
    c = loadSetup(saveSetup("No groups"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Groups");
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
    EXPECT_TRUE(c->getMainWindow()->findChild<QLabel*>("m_pGroupSelected")->text().isEmpty());
    click(model->index(0, 0));
    EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty()) << "the top row is never selected";
    // Nothing to solo or mute: no engine call at all.
    const int from = sim->FrameCount();
    c->soloViewClick(CQuKSystemController::OutlineSender::Click);
    c->muteViewClick(CQuKSystemController::OutlineSender::Click);
    ASSERT_TRUE(settle());
    for (const simnet::SimFrame& f : sim.frames(from))
        EXPECT_TRUE(f.cid() != 0x0D && f.cid() != 0x2B) << sim.dump(from);
}

TEST_F(GroupOutlineTest, TheKnobsGroupChangeSelectsTheGroupBelowOrAbove)
{
    loadStudio();
    c->level()->changeGroupUpDown(+1); // above the first group: nothing
    ASSERT_TRUE(settle());
    EXPECT_TRUE(view->isExpanded(group(0)));
    c->level()->changeGroupUpDown(-1);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(view->isExpanded(group(1)));
    EXPECT_FALSE(view->isExpanded(group(0)));
    {
        EngineLock lock;
        EXPECT_EQ(CEngineAPI::GetActiveGroup(), 2);
    }
    EXPECT_NE(sim->GetGroupCode(studio[kCentre]), 4);
    c->level()->changeGroupUpDown(-1); // below the last group: nothing
    c->level()->changeGroupUpDown(+1);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(view->isExpanded(group(0)));
    {
        EngineLock lock;
        EXPECT_EQ(CEngineAPI::GetActiveGroup(), 1);
    }
    EXPECT_EQ(sim->GetGroupCode(studio[kCentre]), 4);
}

std::atomic<int> gDimVolumes{0};
void (*gRealDimVolume)(bool, int) = nullptr;
void CountedDimVolume(bool dim, int position)
{
    ++gDimVolumes;
    gRealDimVolume(dim, position);
}

TEST_F(GroupOutlineTest, InDemoModeOnlyTheLevelGoesOut)
{
    EngineTable table = kvt_testing::RealEngineTable();
    gRealDimVolume = table.DimVolume;
    table.DimVolume = &CountedDimVolume;
    BindEngineTable(table);
    loadStudio();
    {
        EngineLock lock;
        CEngineAPI::SetDemoMode(true);
    }
    const int from = sim->FrameCount();
    const int levels = gDimVolumes.load();
    click(channel(0, 0, GroupOutlineModel::MuteColumn));
    click(channel(0, 1, GroupOutlineModel::SoloColumn));
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown(0, GroupOutlineModel::SoloColumn), "010");
    click(group(1));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(view->isExpanded(group(1)));
    EXPECT_GT(gDimVolumes.load(), levels) << "the level is sent again";
    const auto frames = sim.frames(from);
    for (const simnet::SimFrame& f : frames)
        EXPECT_EQ(f.cid(), 0x1F) << sim.dump(from);
}

TEST_F(GroupOutlineTest, KeysStepTheLevelRecallPresetsAndLeaveTheSelection)
{
    loadStudio();
    view->setFocus();
    click(channel(0, 1, GroupOutlineModel::NameColumn));
    const QModelIndex selected = view->selectionModel()->selectedRows().value(0);
    ASSERT_EQ(selected, channel(0, 1, 0));
    auto* slider = c->getMainWindow()->findChild<QSlider*>("m_pMainSlider");
    const int before = slider->value();
    c->level()->resetSave();

    QTest::keyClick(view, Qt::Key_PageUp);
    ASSERT_TRUE(settle());
    EXPECT_EQ(slider->value(), before + 1);
    QTest::keyClick(view, Qt::Key_PageDown);
    QTest::keyClick(view, Qt::Key_PageDown);
    ASSERT_TRUE(settle());
    EXPECT_EQ(slider->value(), before - 1);
    EXPECT_FALSE(c->level()->isSaveNeeded());

    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(view, key);
    EXPECT_EQ(view->selectionModel()->selectedRows().value(0), selected) << "arrows without Shift do nothing";

    QTest::keyClick(view, Qt::Key_2, Qt::ShiftModifier);
    ASSERT_TRUE(settle());
    EXPECT_EQ(slider->value(), c->getMainWindow()->findChild<QSlider*>("m_pSlider2")->value());
    EXPECT_EQ(view->selectionModel()->selectedRows().value(0), selected);
    // The physical key counts: Shift+3 on a German keyboard gives a section sign (scan code 12).
    QKeyEvent section(QEvent::KeyPress, Qt::Key_section, Qt::ShiftModifier, 12, 0, 0, QStringLiteral("\u00A7"));
    QApplication::sendEvent(view, &section);
    ASSERT_TRUE(settle());
    EXPECT_EQ(slider->value(), c->getMainWindow()->findChild<QSlider*>("m_pSlider3")->value());

    // A level action borders the selection text; a click in the outline takes the border away.
    auto* text = c->getMainWindow()->findChild<CQuKSelectedText*>("m_pSelectedTextCont");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isBordered());
    click(channel(0, 0, GroupOutlineModel::NameColumn));
    EXPECT_FALSE(text->isBordered());
}

TEST(GroupOutlineViews, TheWizardsOutlineTakesADoubleClickAsOneClick)
{
    QStandardItemModel model;
    auto* group = new QStandardItem("Studio");
    group->appendRow(new QStandardItem("Channel 1A"));
    model.appendRow(group);
    CQuKGroupOutlineView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    const QPoint at = view.visualRect(model.index(0, 0)).center();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(view.isExpanded(model.index(0, 0))) << "a double click does not open the group";
    EXPECT_EQ(view.findChild<QLineEdit*>(), nullptr) << "nor edit its name";
    EXPECT_EQ(view.currentIndex(), model.index(0, 0)) << "it selects, as one click does";
}

// A group of 30 channels with names that are not UTF-8, from an engine that says so.
int FakeGroups() { return 1; }
void FakeGroupName(char* buffer) { std::strcpy(buffer, "Caf\xC3\xA9 \xFF\xFE Room"); }
bool FakeCables(int& position, int& out)
{
    if (position >= 30)
        return false;
    out = position++;
    return true;
}
void FakeChannelName(int position, char* out)
{
    // The last byte of a three-byte character missing.
    std::snprintf(out, 64, "Ch %d \xE2\x82", position + 1);
}
bool FakeNoSub(int, char*, bool&, bool, int& rid)
{
    rid = 2;
    return false;
}
bool FakeMonitor(int, char* text, bool& member, bool, int& rid)
{
    if (rid > 2)
        return false;
    std::strcpy(text, "D412X");
    member = true;
    rid = 3;
    return true;
}
int FakeTag(char* text) { return std::atoi(text + 3) - 1; }

TEST_F(GroupOutlineTest, AGroupOfMoreThan24ChannelsShowsTheFirst24WithWholeCharacters)
{
    EngineTable table = kvt_testing::RealEngineTable();
    table.GetNumberOfGroups = &FakeGroups;
    table.GetGroupName = &FakeGroupName;
    table.CheckCablesForGroup = &FakeCables;
    table.GetChannelNameForGroup = &FakeChannelName;
    table.SearchSubsFromGroup = &FakeNoSub;
    table.SearchMonFromGroup = &FakeMonitor;
    table.GetTagForChannel = &FakeTag;
    BindEngineTable(table);
    c = EnsureSystemController();
    view = c->outlineView();
    model = c->outlineModel();
    QSignalSpy rebuilt(c, &CQuKSystemController::outlineRebuilt);
    testing::internal::CaptureStderr();
    c->Update_Groups_LastExpanded();
    ASSERT_TRUE(WaitUntil([&] { return rebuilt.count() > 0; }));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(settle());
    EXPECT_EQ(group(0).data().toString(), QString::fromUtf8("Caf\xC3\xA9 ") + QChar(0xFFFD) + QChar(0xFFFD) + " Room");
    ASSERT_EQ(model->rowCount(group(0)), 24);
    const QString last = channel(0, 23, 0).data().toString();
    EXPECT_TRUE(last.startsWith("Ch 24 ") && last.endsWith(QChar(0xFFFD))) << last.toStdString();
    EXPECT_NE(err.find("30 channels; the outline shows the first 24"), std::string::npos) << err;
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
