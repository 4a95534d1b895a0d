// The system setup window on the simulated network: a studio of two two-way monitors and a
// subwoofer online (the left monitor on cable 1A, the right on 1B, the subwoofer on cable 1), and a
// two-way monitor and a subwoofer of the setup that are switched off (cable 2), with four groups.
// Checked: the tables' rows, icon codes and store switches as the loudspeakers answer, the button
// rules, the group drag (the file and the outline follow), the video delay, and the way back.
#include "CQuKMainWindow.h"
#include "CQuKNode.h"
#include "CQuKOutlineView.h"
#include "CQuKSystemSetupWindow.h"
#include "GroupOutlineModel.h"
#include "MainWindowFixture.h"
#include "Screens.h"
#include "SetupTables.h"
#include "StudioSetup.h"
#include "SystemLevel.h"
#include "Translations.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

using kvt_testing::WaitUntil;

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (const QString& text : list)
        *os << " \"" << text.toStdString() << '"';
    *os << " }";
}

namespace {

class SetupWindowTest : public MainWindowTest {
protected:
    enum { kLeft, kRight, kSub, kOffMonitor, kOffSub };

    void TearDown() override
    {
        if (c != nullptr && c->setupWindow() != nullptr && c->window() == c->setupWindow())
            c->backToMainFromSetup();
        if (c != nullptr)
            settle();
        MainWindowTest::TearDown();
    }

    // The studio found and set up with `cables` cables and the groups given, saved, then the
    // monitor and subwoofer of cable 2 switched off before the setup is loaded.
    void loadStudio(int cables = 2,
                    std::vector<kvt_testing::StudioGroup> groups = {
                        {"Studio", {1, 2, 3}}, {"Stereo", {1, 2}}, {"Centre", {3}}, {"Bass", {1}}})
    {
        studio = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002), sim.addSubwoofer(0x1001)};
        if (cables >= 2) {
            studio.push_back(sim.addTwoWay(0x2003));
            studio.push_back(sim.addSubwoofer(0x1002));
        }
        const uint8_t on[4] = {0x01, 0, 0, 0}, off[4] = {0, 0, 0, 0}, subOn[4] = {0x04, 0, 0, 0};
        sim->SetSwitches(studio[kLeft], on);
        sim->SetSwitches(studio[kRight], off);
        sim->SetSwitches(studio[kSub], subOn);
        startEngine();
        std::vector<kvt_testing::StudioMonitor> monitors = {{kLeft, 1, false}, {kRight, 1, true}};
        std::vector<kvt_testing::StudioSubInput> subs = {{kSub, 0, 1, true, true}};
        if (cables >= 2) {
            monitors.push_back({kOffMonitor, 2, false});
            subs.push_back({kOffSub, 0, 2, true, false});
        }
        kvt_testing::BuildStudio(
            cables, [this](int who) { return sim->GetRid(studio[size_t(who)]); }, monitors, subs, groups);
        file = saveSetup("Setup Window");
        for (size_t off = kOffMonitor; off < studio.size(); ++off)
            sim->RemoveLoudspeaker(studio[off]);
        {
            EngineLock lock;
            for (int pass = 0; pass < 20; ++pass) {
                int current = 0, a = 0, b = 0, d = 0;
                CEngineAPI::CheckOldNodes(current);
                CEngineAPI::GetNumberOfNodes(a, b, d);
                if (a + b + d == 3)
                    break;
            }
        }
        c = loadSetup(file);
        InstallTranslations();
        ASSERT_TRUE(settle());
    }

    bool settle(int timeoutMs = 10000)
    {
        return WaitUntil(
            [&] {
                return c->setupSettled() && c->outlineSettled() && c->level()->settled() && !c->saveInProgress() &&
                    EngineWorker::instance().idle();
            },
            timeoutMs);
    }

    // The setup window opened as its button does, once its tables and switches are in.
    void openSetup()
    {
        M<QAbstractButton>("m_pSystemSetupButton")->click();
        ASSERT_TRUE(WaitUntil([&] { return c->window() == c->setupWindow() && c->setupWindow()->isVisible(); }));
        ASSERT_TRUE(settle());
        w = c->setupWindow();
    }

    // A control of the setup window or of the main window by its name.
    template <class T>
    T* S(const char* name) const
    {
        T* widget = c->setupWindow()->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    template <class T>
    T* M(const char* name) const
    {
        T* widget = c->getMainWindow()->findChild<T*>(name);
        if (widget == nullptr) // the fader column's controls are in the setup window's panel
            widget = c->setupWindow()->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    std::vector<std::string> column(const QString& key) const
    {
        std::vector<std::string> values;
        for (int r = 0; r < w->loudspeakerModel()->rowCount(); ++r)
            values.push_back(w->loudspeakerModel()->value(r, key).toStdString());
        return values;
    }
    QStringList groupRows() const { return w->groupModel()->items(); }
    QStringList outlineGroups() const
    {
        QStringList names;
        const CQuKNode* root = c->outlineModel()->rootNode();
        for (int i = 0; i < root->childrenCount(); ++i)
            names.push_back(root->childAtIndexw(i)->itemName());
        return names;
    }
    // The group names in the order the setup file holds them.
    QStringList groupsInFile(const QStringList& names) const
    {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::pair<size_t, QString>> found;
        for (const QString& name : names) {
            const std::string key = name.toStdString();
            const size_t at = bytes.find(key + std::string(1, '\0'));
            if (at != std::string::npos)
                found.emplace_back(at, name);
        }
        std::sort(found.begin(), found.end());
        QStringList order;
        for (const auto& f : found)
            order.push_back(f.second);
        return order;
    }
    int engineVideoDelay() const
    {
        EngineLock lock;
        int ms = -1;
        CEngineAPI::VideoDelay(false, ms);
        return ms;
    }
    bool enabledAsAllowed(QAbstractButton* button) const
    {
        return button->isEnabled() == (w->actionAllowed(button) && w->actionConnected(button));
    }

    std::filesystem::path file;
    CQuKSystemController* c = nullptr;
    CQuKSystemSetupWindow* w = nullptr;
};

TEST_F(SetupWindowTest, OpensWithTheLevelControlsInItsPanelAndClosesBackToTheMainWindow)
{
    loadStudio();
    CQuKMainWindow* main = c->getMainWindow();
    const QSize fullSize = main->size();
    QWidget* faderColumn = M<QWidget>("m_pFaderColumn");
    openSetup();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(main->size(), QSize(205, 580));
    EXPECT_EQ(w->panelContent(), faderColumn);
    EXPECT_TRUE(faderColumn->isVisibleTo(w));
    EXPECT_TRUE(M<QAbstractButton>("m_pMuteAllFaderButton")->isVisibleTo(w));
    EXPECT_TRUE(M<QAbstractButton>("m_pByPassFaderButton")->isVisibleTo(w));
    EXPECT_FALSE(M<QAbstractButton>("m_pBackToMainButton")->isVisibleTo(w));
    EXPECT_EQ(c->getHelpPageForWindow(w), 43);
    EXPECT_EQ(S<QLineEdit>("m_pVideoDelay")->text(), QString::number(engineVideoDelay()));
    EXPECT_TRUE(GrabWindow(w, "setup-window").isEmpty());

    S<QAbstractButton>("m_pBackToMainFromSetupButton")->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(c->window(), main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(main->size(), fullSize);
    EXPECT_EQ(main->size(), QSize(814, 592)) << main->minimumSizeHint().width();
    EXPECT_EQ(faderColumn->parentWidget(), main);
    EXPECT_EQ(w->panelContent(), nullptr);
    EXPECT_TRUE(M<QAbstractButton>("m_pMuteAllButton")->isVisible());
    EXPECT_FALSE(M<QAbstractButton>("m_pMuteAllFaderButton")->isVisible());
    EXPECT_FALSE(M<QAbstractButton>("m_pBackToMainButton")->isVisible());
    EXPECT_EQ(main->windowTitle(), "Vartelo Kovanti - Setup Window.kvt");
    // The window's close box goes back the same way.
    openSetup();
    w->close();
    ASSERT_TRUE(settle());
    EXPECT_EQ(c->window(), main);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(SetupWindowTest, TablesListTheLoudspeakersWithTheirIconsTypesAndStoreSwitches)
{
    loadStudio();
    openSetup();
    ASSERT_EQ(w->loudspeakerModel()->rowCount(), 6) << ::testing::PrintToString(column("LOUD"));
    // Subwoofers first, then the monitors in channel order, then the setup's offline records.
    EXPECT_EQ(column("IMAGE"), (std::vector<std::string>{"ten", "five", "five", "noimage", "three", "two"}));
    EXPECT_EQ(column("STOREDSWITCH"), (std::vector<std::string>{"ON", "ON", "OFF", "", "-", "-"}));
    EXPECT_EQ(w->loudspeakerModel()->value(3, "LOUD"), "Offline Loudspeakers");
    EXPECT_EQ(w->loudspeakerModel()->value(3, "CHANNEL"), "");
    EXPECT_EQ(w->loudspeakerModel()->offlineRow(), 4);
    const auto& rows = w->loudspeakerModel()->rows();
    const std::vector<unsigned> serials = {0x1001, 0x2001, 0x2002, 0, 0x1002, 0x2003};
    const std::vector<int> types = {kSubwooferRowType, kTwoWayRowType, kTwoWayRowType, 0,
                                    kSubwooferRowType, kTwoWayRowType};
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].serial, serials[r]) << "row " << r << ": " << rows[r].loud.toStdString();
        EXPECT_EQ(rows[r].type, types[r]) << "row " << r;
    }
    EXPECT_EQ(w->cableModel()->rowCount(), 2);
    EXPECT_EQ(groupRows(), (QStringList{"Studio", "Stereo", "Centre", "Bass"}));
    // Every row but the header draws its image.
    const QAbstractItemModel* m = w->loudspeakerModel();
    for (int r = 0; r < m->rowCount(); ++r)
        EXPECT_EQ(m->data(m->index(r, 0), Qt::DecorationRole).isNull(), r == 3) << "row " << r;

    // Loudspeakers that do not answer their switch query show "-"; the others still answer.
    // (The status thread rests meanwhile: its polls would spend the faults and lose the two.)
    ASSERT_TRUE(c->stopStatusThread());
    QSignalSpy changed(c, &CQuKSystemController::setupTablesChanged);
    sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER, 10, sim->GetRid(studio[kLeft]));
    sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER, 10, sim->GetRid(studio[kSub]));
    c->AddLoudspeakers();
    ASSERT_TRUE(settle(20000));
    sim->ClearFaults();
    EXPECT_EQ(column("STOREDSWITCH"), (std::vector<std::string>{"-", "-", "OFF", "", "-", "-"}));
    EXPECT_GT(changed.count(), 0);
    c->startTimerNoWindow();

    // A switch turned meanwhile shows with the next fill; a fill asked for while another reads
    // the switches leaves the newer one's answers.
    const uint8_t on[4] = {0x01, 0, 0, 0};
    sim->SetSwitches(studio[kRight], on);
    c->AddLoudspeakers();
    c->AddLoudspeakers();
    ASSERT_TRUE(settle());
    EXPECT_EQ(column("STOREDSWITCH"), (std::vector<std::string>{"ON", "ON", "ON", "", "-", "-"}));
}

TEST_F(SetupWindowTest, ButtonsFollowTheSelectedRow)
{
    loadStudio();
    openSetup();
    struct Case {
        int row;
        const char* what;
        bool input, acoustic, removeReplace, report;
    };
    const Case cases[] = {
        {1, "an online monitor", true, true, false, true},     {0, "an online subwoofer", true, true, false, true},
        {3, "the offline header", false, false, false, false}, {4, "an offline subwoofer", false, false, true, true},
        {5, "an offline monitor", false, false, true, true},
    };
    for (const Case& k : cases) {
        CQuKSystemSetupWindow::selectRow(S<QTableView>("m_pLoudspeakerTableView"), k.row);
        ASSERT_TRUE(settle());
        EXPECT_EQ(w->actionAllowed(S<QAbstractButton>("m_pInputSettingsButton")), k.input) << k.what;
        EXPECT_EQ(w->actionAllowed(S<QAbstractButton>("m_pAcousticSettingsButton")), k.acoustic) << k.what;
        EXPECT_EQ(w->actionAllowed(S<QAbstractButton>("m_pRemovereplaceButton")), k.removeReplace) << k.what;
        EXPECT_EQ(w->actionAllowed(S<QAbstractButton>("m_pDisplayContentButton")), k.report) << k.what;
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(S<QAbstractButton>("m_pInputSettingsButton")),
                                   static_cast<QAbstractButton*>(S<QAbstractButton>("m_pAcousticSettingsButton")),
                                   static_cast<QAbstractButton*>(S<QAbstractButton>("m_pRemovereplaceButton")),
                                   static_cast<QAbstractButton*>(S<QAbstractButton>("m_pDisplayContentButton"))})
            EXPECT_TRUE(enabledAsAllowed(b)) << k.what << ": " << b->objectName().toStdString();
        // The selected loudspeaker is the engine's current one (none for the header).
        EngineLock lock;
        const int current = CEngineAPI::GetCurrentID();
        if (k.row <= 2) {
            EXPECT_EQ(current, sim->GetRid(studio[size_t(k.row == 0 ? kSub : kLeft)])) << k.what;
        } else if (k.row == 3) {
            EXPECT_EQ(current, 0) << k.what;
        }
    }
    // Two cables, two to four groups: both deletable, more can come.
    CQuKSystemSetupWindow::selectRow(S<QTableView>("m_pCableTableView"), 1);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(w->actionAllowed(S<QAbstractButton>("m_pAddCableButton")));
    EXPECT_TRUE(w->actionAllowed(S<QAbstractButton>("m_pAddGroupButton")));
    EXPECT_TRUE(w->actionAllowed(S<QAbstractButton>("m_pCopyGroupButton")));
    EXPECT_TRUE(w->actionAllowed(S<QAbstractButton>("m_pDeleteGroupButton")));
    // Cable 1 carries the online loudspeakers: it cannot go; cable 2 only carries offline ones.
    EXPECT_EQ(w->actionAllowed(S<QAbstractButton>("m_pDeleteCableButton")), [] {
        EngineLock lock;
        return !CEngineAPI::CableInUse(2);
    }());
    CQuKSystemSetupWindow::selectRow(S<QTableView>("m_pCableTableView"), 0);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(w->actionAllowed(S<QAbstractButton>("m_pDeleteCableButton")));
}

TEST_F(SetupWindowTest, WithOneCableDeleteCableStaysOffOnEveryRow)
{
    loadStudio(1, {{"Studio", {1, 2}}});
    openSetup();
    ASSERT_EQ(w->cableModel()->rowCount(), 1);
    EXPECT_FALSE(w->actionAllowed(S<QAbstractButton>("m_pDeleteCableButton")));
    CQuKSystemSetupWindow::selectRow(S<QTableView>("m_pCableTableView"), 0);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(w->actionAllowed(S<QAbstractButton>("m_pDeleteCableButton")));
    EXPECT_FALSE(S<QAbstractButton>("m_pDeleteCableButton")->isEnabled());
    // One group: it cannot be deleted.
    EXPECT_FALSE(w->actionAllowed(S<QAbstractButton>("m_pDeleteGroupButton")));
    // No offline records, no header.
    EXPECT_EQ(column("IMAGE"), (std::vector<std::string>{"ten", "five", "five"}));
}

TEST_F(SetupWindowTest, DraggingAGroupMovesItInTheFileAndTheOutline)
{
    loadStudio();
    openSetup();
    QTableView* table = S<QTableView>("m_pGroupTableView");
    SetupGroupModel* model = w->groupModel();
    auto dropAt = [&](QMimeData* data, int insertion) {
        // Between two rows (the top edge of the row below the gap), or on the table below the rows.
        QPoint at;
        if (insertion < model->rowCount())
            at = table->visualRect(model->index(insertion, 0)).topLeft() + QPoint(8, 1);
        else
            at = table->visualRect(model->index(model->rowCount() - 1, 0)).bottomLeft() + QPoint(8, 12);
        ASSERT_TRUE(table->viewport()->rect().contains(at));
        // As the drag manager hands it over: enter, move, drop.
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &drop);
    };
    struct Case {
        const char* what;
        int from;
        int insertion; // Qt's drop gap; 4: below the last row
        bool ours;
        QStringList after;
    };
    const Case cases[] = {
        {"up to the top", 3, 0, true, {"Bass", "Studio", "Stereo", "Centre"}},
        {"down one row", 0, 2, true, {"Studio", "Bass", "Stereo", "Centre"}},
        {"past the end", 1, 4, true, {"Studio", "Stereo", "Centre", "Bass"}},
        {"from another source", 0, 3, false, {"Studio", "Stereo", "Centre", "Bass"}},
    };
    for (const Case& k : cases) {
        const QStringList before = groupRows();
        const QByteArray fileBefore = [&] {
            QFile f(QString::fromStdString(file.string()));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        std::unique_ptr<QMimeData> foreign;
        QMimeData* data = nullptr;
        if (k.ours) {
            data = model->mimeData({model->index(k.from, 0)});
        } else {
            foreign = std::make_unique<QMimeData>();
            foreign->setData(SetupGroupModel::kMimeType, before[k.from].toUtf8());
            foreign->setText(before[k.from]);
            data = foreign.get();
        }
        ASSERT_NE(data, nullptr) << k.what;
        dropAt(data, k.insertion);
        if (k.ours)
            delete data; // the drag's end
        ASSERT_TRUE(settle()) << k.what;
        EXPECT_EQ(groupRows(), k.after) << k.what;
        EXPECT_EQ(outlineGroups(), k.after) << k.what;
        EXPECT_EQ(groupsInFile(k.after), k.after) << k.what;
        EXPECT_FALSE(c->isSaveNeeded()) << k.what;
        QFile f(QString::fromStdString(file.string()));
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll() == fileBefore, !k.ours) << k.what;
        const int selected = CQuKSystemSetupWindow::selectedRow(table);
        if (k.ours) {
            EXPECT_EQ(model->items().value(selected), before[k.from]) << k.what;
            EngineLock lock;
            EXPECT_EQ(CEngineAPI::GetActiveGroup(), selected + 1) << k.what;
        }
    }
    // A drag of two rows begins no drag.
    EXPECT_EQ(model->mimeData({model->index(0, 0), model->index(1, 0)}), nullptr);
}

TEST_F(SetupWindowTest, AGroupGoneFromTheEndLeavesTheNearestRowSelectedAndActive)
{
    loadStudio();
    openSetup();
    QTableView* table = S<QTableView>("m_pGroupTableView");
    c->selectSetupGroupNear(3);
    ASSERT_TRUE(settle());
    ASSERT_EQ(CQuKSystemSetupWindow::selectedRow(table), 3);
    {
        EngineLock lock;
        CEngineAPI::DeleteGroup(3);
    }
    c->AddGroups();
    ASSERT_TRUE(settle());
    EXPECT_EQ(groupRows(), (QStringList{"Studio", "Stereo", "Centre"}));
    EXPECT_EQ(CQuKSystemSetupWindow::selectedRow(table), 2);
    EngineLock lock;
    EXPECT_EQ(CEngineAPI::GetActiveGroup(), 3);
}

TEST_F(SetupWindowTest, VideoDelayTakesWholeMillisecondsFrom0To127Only)
{
    loadStudio();
    openSetup();
    QLineEdit* field = S<QLineEdit>("m_pVideoDelay");
    QLabel* status = M<QLabel>("m_pVideoDelayField");
    struct Case {
        const char* typed;
        bool written; // a whole number of 0 to 127 ms
    };
    // Each written value differs from the one before it; the engine may lower a delay to what the
    // loudspeakers take, and the window shows what the engine holds.
    const Case cases[] = {{"40", true},  {"0", true},    {"127", true},  {"128", false}, {"200", false},
                          {"-1", false}, {"abc", false}, {"4.5", false}, {"", false},    {" 40 ", true}};
    for (const Case& k : cases) {
        const int before = engineVideoDelay();
        field->setFocus();
        field->setText(QString::fromLatin1(k.typed));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(settle()) << k.typed;
        const int now = engineVideoDelay();
        EXPECT_EQ(now != before, k.written) << '"' << k.typed << "\": " << before << " -> " << now;
        if (k.written) {
            EXPECT_EQ(now, std::min(std::atoi(k.typed), now)) << '"' << k.typed << '"';
        }
        EXPECT_EQ(field->text(), QString::number(now)) << '"' << k.typed << '"';
        EXPECT_EQ(S<QSpinBox>("m_pVideoStepper")->value(), now) << '"' << k.typed << '"';
        EXPECT_EQ(status->text(), QStringLiteral("Video Delay Compensation: %1 ms").arg(now)) << k.typed;
    }
    EXPECT_TRUE(c->isSaveNeeded());
    // The stepper writes its value too.
    QTest::keyClick(S<QSpinBox>("m_pVideoStepper"), Qt::Key_Up);
    ASSERT_TRUE(settle());
    EXPECT_EQ(engineVideoDelay(), 41);
    EXPECT_EQ(field->text(), "41");
    EXPECT_EQ(status->text(), "Video Delay Compensation: 41 ms");
    // Going back writes a typed delay only when it is a whole number in range.
    field->setText("abc");
    c->backToMainFromSetup();
    ASSERT_TRUE(settle());
    EXPECT_EQ(engineVideoDelay(), 41);
    openSetup();
    field->setText("12");
    c->backToMainFromSetup();
    ASSERT_TRUE(settle());
    EXPECT_EQ(engineVideoDelay(), 12);
}

TEST_F(SetupWindowTest, AProtectedSetupKeepsTheWindowClosed)
{
    loadStudio();
    {
        EngineLock lock;
        char password[256] = "studio";
        CEngineAPI::SetPassWord(password);
    }
    M<QAbstractButton>("m_pSystemSetupButton")->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(c->window(), c->getMainWindow());
    EXPECT_FALSE(c->setupWindow()->isVisible());
    {
        EngineLock lock;
        CEngineAPI::ClearPassWord();
    }
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
