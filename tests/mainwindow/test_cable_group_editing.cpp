// Cable and group editing from the system setup window, on the simulated network: two two-way
// monitors and a subwoofer online, set up on three cables (cable 1 carries the left and right
// monitors, cable 2 the subwoofer, cable 3 nobody) with the groups "Studio" (every channel) and
// "Stereo" (cable 1's channels). Each case edits through the buttons and the editors' fields,
// answers the sheets, and then reads the setup file back through the engine: its cables (names
// with their type marks) and groups, or its bytes where nothing may have changed.
#include "CQuKCableDualEditWindow.h"
#include "CQuKCableSingleEditWindow.h"
#include "CQuKGroupEditController.h"
#include "CQuKMyTableView.h"
#include "CQuKSystemSetupWindow.h"
#include "DialogAnswerer.h"
#include "MainWindowFixture.h"
#include "Screens.h"
#include "SetupTables.h"
#include "StudioSetup.h"
#include "Translations.h"
#include "ui_CQuKCableDualEditWindow.h"
#include "ui_CQuKCableSingleEditWindow.h"
#include "ui_CQuKSystemSetupWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include <fstream>
#include <iterator>

using kvt_testing::WaitUntil;

namespace {

// These values index `studio`, so they must keep the order in which openStudio adds the
// loudspeakers: kLeft is 0, kRight 1 and kSub 2. Reordering one list without the other would put
// the subwoofer where a monitor is meant.
enum { kLeft, kRight, kSub };

// Opened in binary so that the bytes compare exactly. A file that cannot be opened reads as an
// empty string.
std::string FileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Matches on object name and on type: a widget with the name but another class is passed over and
// the search goes on. Visibility is not looked at, so the editor finders below test it themselves.
template <class W>
W* TopLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            if (auto* window = qobject_cast<W*>(w))
                return window;
    return nullptr;
}

// What the setup file holds, as the engine reads it back.
struct FileContents {
    std::vector<std::string> cables; // "A, B [markA, markB]" or "name [mark]"
    std::vector<std::string> groups;
    // One string per group, in the order of `groups`, as Members() builds it.
    std::vector<std::string> members; // per group: per channel position the member flags, "|" between
};

// The order of use is openStudio, then the case's steps, then readBack. `c` and `ui` are null
// until openStudio has run, and readBack swaps the engine's setup for the file's, so edits belong
// before it.
class CableGroupEditing : public MainWindowTest {
public:
    // The studio found, set up and saved, loaded, and the setup window opened.
    void openStudio(bool oneChannel, int cables, int groups)
    {
        studio = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002), sim.addSubwoofer(0x1001)};
        startEngine();
        // Turns kLeft, kRight or kSub into the id the engine knows the loudspeaker by. The studio
        // builders take this instead of the simulator's handles.
        const auto ridOf = [this](int who) { return sim->GetRid(studio[size_t(who)]); };
        std::vector<kvt_testing::StudioGroup> all = {{"Studio", {}}, {"Stereo", {1, 2}}};
        // "Studio" takes the channel numbers from 1 up: three two-channel cables give 1 to 6,
        // three one-channel cables give 1 to 3. "Stereo" keeps 1 and 2, which are both channels of
        // cable 1 in the first case and cables 1 and 2 in the second.
        for (int k = 1; k <= (oneChannel ? cables : 2 * cables); ++k)
            all[0].channels.push_back(k);
        // Cuts the list from the end: 1 leaves "Studio" alone, 2 keeps both. A number above 2
        // would add groups without a name or channels.
        all.resize(size_t(groups));
        if (oneChannel) {
            BuildOneChannelStudio(cables, ridOf, all);
        } else {
            kvt_testing::BuildStudio(cables, ridOf, {{kLeft, 1, false}, {kRight, 1, true}}, {{kSub, 0, 2, true, false}},
                                     all);
        }
        // The cases compare titles with qtTrId(), which gives back the bare id while no
        // translation is installed.
        InstallTranslations();
        file = saveSetup("Editing");
        c = loadSetup(file);
        ASSERT_TRUE(waitCycles(c, 2));
        c->startSystemSetup();
        ASSERT_TRUE(WaitUntil([&] { return c->setupWindow() != nullptr && c->setupWindow()->isVisible(); }));
        ASSERT_TRUE(settle());
        ui = c->setupWindow()->ui();
        // Taken only once the setup window has settled, so that whatever opening it may write is
        // part of the starting point and is not counted as the case's edit.
        before = FileBytes(file);
    }

    // Analog: one channel a cable; the monitors on cables 1 and 2, the subwoofer's input on 1.
    static void BuildOneChannelStudio(int cables, const std::function<int(int)>& ridOf,
                                      const std::vector<kvt_testing::StudioGroup>& groups)
    {
        // The engine works on a current loudspeaker and a current group that the calls below set
        // one after the other, so the lock is held from the first step to the last.
        EngineLock lock;
        CEngineAPI::StartNewWizard();
        CEngineAPI::CheckNewNodes();
        CEngineAPI::StartWizard(false);
        CEngineAPI::ChangeSignalType(true);
        CEngineAPI::StartCableAdd();
        for (int k = 1; k <= cables; ++k) {
            CEngineAPI::AddNewCable();
            char ta = 0, tb = 0;
            CEngineAPI::GetChannelType(ta, tb);
            char a[64] = "", b[64] = "";
            CEngineAPI::DefineAudioCable(a, b);
        }
        // The right monitor goes on cable 2, so a one-channel studio needs at least two cables.
        for (int who : {kLeft, kRight}) {
            CEngineAPI::SetCurrentID(ridOf(who));
            CEngineAPI::SetMonCable(who == kLeft ? 1 : 2);
            CEngineAPI::SetMonChan(true, false);
        }
        // Feeding the subwoofer from cable 1 is what later gives that cable its "BM" mark in the
        // one-channel cases.
        CEngineAPI::SetCurrentID(ridOf(kSub));
        CEngineAPI::SetCable(0, 1);
        CEngineAPI::ToggleSubwooferInput(true, true, 0);
        CEngineAPI::SetCurrentID(0);
        CEngineAPI::SetNumberOfGroups(int(groups.size()));
        for (size_t g = 0; g < groups.size(); ++g) {
            // The engine counts groups from 1 while the vector counts from 0: g = 0 is group 1.
            CEngineAPI::SetCurrentGroup(int(g) + 1);
            std::string name = groups[g].name;
            CEngineAPI::StoreGroupName(name.data());
            // Channels are listed from 1 and searched from 0, so channel 2 is asked for as 1. The
            // inner loops have no step of their own: the search moves `rid` on and returns false
            // at the end. They pass true where Members(), which only reads the flags, passes
            // false.
            for (int channel : groups[g].channels) {
                char label[256] = "";
                bool member = false;
                for (int rid = 2; CEngineAPI::SearchSubsFromGroup(channel - 1, label, member, true, rid);) { }
                for (int rid = 2; CEngineAPI::SearchMonFromGroup(channel - 1, label, member, true, rid);) { }
            }
        }
        CEngineAPI::SetDefaultsLevels();
    }

    // Waits until nothing is under way: no engine work, no message queued for the GUI, no save,
    // and the setup window and outline settled. The conditions must all hold at the same look,
    // since a finished engine job may still have its answer in the inbox. Returns false on
    // time-out, and needs `c`, so it can be called only after the load.
    bool settle(int timeoutMs = 10000)
    {
        return WaitUntil(
            [&] {
                return EngineWorker::instance().idle() && GuiInboxQueue::instance().size() == 0 && c->setupSettled() &&
                    !c->saveInProgress() && c->outlineSettled();
            },
            timeoutMs);
    }

    // The engine's membership of group `g` (1-based): per channel position, '1' or '0' for each
    // loudspeaker that carries it, subwoofers first.
    static std::string Members(int g)
    {
        // Moves the engine's current group and does not put it back; EngineContents does that. The
        // lock must already be held.
        CEngineAPI::SetCurrentGroup(g);
        std::string flags;
        // CheckCablesForGroup moves `position` on and hands out the channel in `out`, which
        // already counts from 0 and goes into the searches without the -1 used when building.
        int position = 0, out = 0;
        while (CEngineAPI::CheckCablesForGroup(position, out)) {
            char label[256] = "";
            bool member = false;
            for (int rid = 2; CEngineAPI::SearchSubsFromGroup(out, label, member, false, rid);)
                flags += member ? '1' : '0';
            for (int rid = 2; CEngineAPI::SearchMonFromGroup(out, label, member, false, rid);)
                flags += member ? '1' : '0';
            // Closes the channel even when no loudspeaker carries it, so positions stay comparable
            // between groups. A channel with a member subwoofer, a member monitor and a monitor
            // left out gives "110|".
            flags += '|';
        }
        return flags;
    }

    // The engine as it stands.
    static FileContents EngineContents()
    {
        // Takes no lock itself: engineNow and readBack hold it around the call, so names, groups
        // and members come from one state of the engine.
        FileContents f;
        char text[256] = "";
        // The number of cables is not asked for; the index runs until the engine has no further
        // entry. The groups are read in the same way.
        for (unsigned i = 0; CEngineAPI::GetAllChannelNames(text, i); ++i)
            f.cables.emplace_back(text);
        for (unsigned i = 0; CEngineAPI::GetGroupCaption(text, i); ++i)
            f.groups.emplace_back(text);
        // Remembered because Members() changes it for each group, and the window on screen goes on
        // working with the engine after engineNow().
        const int current = CEngineAPI::GetCurrentGroup();
        for (int g = 1; g <= int(f.groups.size()); ++g)
            f.members.push_back(Members(g));
        // Put back only if it is not beyond the last group.
        if (current <= int(f.groups.size()))
            CEngineAPI::SetCurrentGroup(current);
        return f;
    }

    // The setup file read back by the engine (the setup on screen is replaced by it).
    FileContents readBack()
    {
        // Stopped before the lock is taken, the same order as in loadSetup: a thread waiting for
        // the lock could not end while this one holds it and waits for the thread.
        EXPECT_TRUE(c->stopStatusThread());
        EngineLock lock;
        std::string path = file.string();
        // The engine takes the path as a writable char buffer, hence the local string.
        // ReadBinaryFile has no path argument, so this has to come first.
        CEngineAPI::SetFileOpen(path.data(), path.data());
        EXPECT_TRUE(CEngineAPI::ReadBinaryFile(true));
        CEngineAPI::History();
        CEngineAPI::DefineNodes();
        return EngineContents();
    }

    // Reads the engine without loading anything and leaves the status thread running, so it can be
    // used before and after the edit while the window stays in use.
    FileContents engineNow()
    {
        EngineLock lock;
        return EngineContents();
    }

    // A failed ASSERT in this and the other helpers leaves only the helper, not the case that
    // called it. The test body therefore looks at HasFatalFailure() once the steps are over.
    void select(QTableView* table, int row)
    {
        CQuKSystemSetupWindow::selectRow(table, row);
        ASSERT_TRUE(settle());
    }
    // Only visibility is asserted. A disabled button swallows the click without acting, which is
    // why the refusal cases go through clickForced.
    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A button whose rule disables it, enabled as a stale state would leave it, then clicked: the
    // action itself must refuse.
    void clickForced(QAbstractButton* button)
    {
        // The assertion proves that the forced state took hold. Without it the click would do
        // nothing, and the case would fail later by waiting for a sheet that never comes.
        c->setupWindow()->allowAction(button, true);
        ASSERT_TRUE(button->isEnabled());
        click(button);
    }
    // The user's double click on a row: it is selected by the first click.
    void doubleClick(QAbstractItemView* view, const QModelIndex& index)
    {
        // visualRect is in viewport coordinates, so the clicks go to the viewport and not to the
        // view. The row has to be laid out on screen, since a hidden index has an empty rectangle.
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // Lets the selection made by the first click finish before the double click acts on it.
        ASSERT_TRUE(settle());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(settle());
    }
    // Typed key by key because setText() would go past the field's validator. Text that is too
    // long leaves the part accepted so far: 35 letters into a field for 29 leave 29.
    static void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        field->del();
        QTest::keyClicks(field, text);
    }

    // The class names read the other way round: CQuKCableSingleEditWindow has the fields for two
    // channels, CQuKCableDualEditWindow the one field for one. A hidden window counts as no
    // editor, so null also means that it was closed.
    CQuKCableSingleEditWindow* twoChannelEditor()
    {
        auto* w = TopLevel<CQuKCableSingleEditWindow>("m_pCableSingleEditWindow");
        return w != nullptr && w->isVisible() ? w : nullptr;
    }
    CQuKCableDualEditWindow* oneChannelEditor()
    {
        auto* w = TopLevel<CQuKCableDualEditWindow>("m_pCableDualEditWindow");
        return w != nullptr && w->isVisible() ? w : nullptr;
    }
    QWidget* groupEditor()
    {
        QWidget* w = TopLevel<QWidget>("m_pGroupEditWindow");
        return w != nullptr && w->isVisible() ? w : nullptr;
    }
    // Polls one of the finders above until it gives a window, then settles so that the fields are
    // filled before a case reads them. On time-out it records a failure and returns null, so the
    // cases check the result before using it.
    template <class W>
    W* waitFor(W* (CableGroupEditing::*find)())
    {
        W* w = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (w = (this->*find)()) != nullptr; }));
        EXPECT_TRUE(settle());
        return w;
    }
    // The sign carries the membership: positive for a member, negative for a loudspeaker left out,
    // with the same absolute value for both.
    int typeOf(QTreeView* tree, const QModelIndex& index)
    {
        auto* model = static_cast<CQuKGroupTreeModel*>(tree->model());
        return model->nodeOf(index)->itemType();
    }
    // This and the two helpers below use groupEditor() without a null check, so they may be called
    // only while the editor is on screen, after waitFor().
    QLineEdit* groupName() { return groupEditor()->findChild<QLineEdit*>("m_pGroupName"); }
    QTreeView* groupTree() { return groupEditor()->findChild<QTreeView*>("m_pOutlineView2"); }
    void groupButton(const char* name) { click(groupEditor()->findChild<QPushButton*>(name)); }

    CQuKSystemController* c = nullptr;
    Ui::CQuKSystemSetupWindow* ui = nullptr;
    std::filesystem::path file;
    std::string before;
    DialogAnswerer answers;
};

// One edit and what it must leave behind. The later fields have defaults, so a case that must
// change nothing ends at `unchanged`, while one that saves goes on with the expected contents.
struct EditCase {
    const char* name;
    bool oneChannel;
    int cables;
    int groups;
    std::function<void(CableGroupEditing&)> steps;
    // There must be as many answers as sheets, because the test waits until that number has been
    // answered. In the cases below 1 accepts, 0 declines to save and -1 declines a deletion.
    std::vector<int> answers; // the sheets' answers, in order
    std::vector<std::string> alerts; // their message keys, in order
    // When true, `cables_` and `groups_` are not looked at, and the engine's contents must also be
    // as they were before the steps.
    bool unchanged = false; // the file byte for byte
    std::vector<std::string> cables_ = {}; // else what the file holds
    std::vector<std::string> groups_ = {};
    // Runs last, after the file was read back, so it may look at the windows and at both contents
    // but should not edit. Left empty, it is skipped.
    std::function<void(CableGroupEditing&, const FileContents& was, const FileContents& now)> check = {};
};

// As the file holds them: cable 2 feeds the subwoofer, so its channel A is bass managed.
const std::vector<std::string> kCables = {"Channel 1A, Channel 1B [-, -]", "Channel 2A, Channel 2B [BM, -]",
                                          "Channel 3A, Channel 3B [-, -]"};
const std::vector<std::string> kGroups = {"Studio", "Stereo"};

class CableGroupCases : public CableGroupEditing, public ::testing::WithParamInterface<EditCase> { };

// The two-channel editor's fields and matrices.
QLineEdit* FieldA(CQuKCableSingleEditWindow* w) { return w->ui()->m_pSingleModeChannelAField; }
QLineEdit* FieldB(CQuKCableSingleEditWindow* w) { return w->ui()->m_pSingleModeChannelBField; }

// The entries copy from kCables and kGroups while the program starts. Objects in one source file
// are initialised in the order they are written, so those two must stay above this array.
const EditCase kCases[] = {
    {"AddCableSaved",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.click(t.ui->m_pAddCableButton);
         auto* w = t.waitFor(&CableGroupEditing::twoChannelEditor);
         ASSERT_NE(w, nullptr);
         // Three cables exist, so the new one is number 4, and its default name follows as
         // "Channel 4A".
         EXPECT_EQ(w->ui()->m_pSingleCableBox->title(), qtTrId("Cable_Box").arg(4));
         EXPECT_EQ(FieldA(w)->text(), "Channel 4A");
         EXPECT_TRUE(w->ui()->m_pSingleChannelBSelectNormal->isChecked());
         EXPECT_EQ(GrabWindow(w, "cable_editor_two_channels"), QStringList());
         t.type(FieldA(w), "Kick");
         t.type(FieldB(w), "Snare");
         t.click(w->ui()->m_pSingleChannelBSelectLfe);
         // The type change has to be through before OK is clicked. Channel A is never touched,
         // hence the expected marks "[-, LFE]".
         ASSERT_TRUE(t.settle());
         t.click(w->ui()->m_pSingleOKButton);
     },
     {1},
     {"SaveNewAudioCable"},
     false,
     {kCables[0], kCables[1], kCables[2], "Kick, Snare [-, LFE]"},
     kGroups,
     [](CableGroupEditing& t, const FileContents&, const FileContents&) {
         EXPECT_EQ(t.twoChannelEditor(), nullptr);
         EXPECT_EQ(t.c->window(), t.c->setupWindow());
         EXPECT_EQ(t.c->setupWindow()->cableModel()->rowCount(), 4);
     }},
    {"AddCableNotSaved",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.click(t.ui->m_pAddCableButton);
         auto* w = t.waitFor(&CableGroupEditing::twoChannelEditor);
         ASSERT_NE(w, nullptr);
         t.type(FieldA(w), "Kick");
         // Declining the save must leave the engine without the new cable too, not just the file:
         // the test compares both.
         t.click(w->ui()->m_pSingleOKButton);
     },
     {0},
     {"SaveNewAudioCable"},
     true},
    {"AddCableCancelled",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.click(t.ui->m_pAddCableButton);
         auto* w = t.waitFor(&CableGroupEditing::twoChannelEditor);
         ASSERT_NE(w, nullptr);
         t.click(w->ui()->m_pSingleCancelButton);
     },
     {},
     {},
     true},
    {"AddCableClosed",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.click(t.ui->m_pAddCableButton);
         auto* w = t.waitFor(&CableGroupEditing::twoChannelEditor);
         ASSERT_NE(w, nullptr);
         w->close(); // the close box: Cancel
     },
     {},
     {},
     true},
    {"ThirteenthCableRefused",
     false,
     12,
     2,
     [](CableGroupEditing& t) {
         // Twelve cables are the most a setup takes here, so the button is already off; the forced
         // click then shows that the action refuses as well.
         EXPECT_FALSE(t.ui->m_pAddCableButton->isEnabled());
         t.clickForced(t.ui->m_pAddCableButton);
     },
     {1},
     {"CablesCannotBeAdded"},
     true},
    {"EditCableSaved",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         // Rows count from 0, so row 1 is cable 2, the one that feeds the subwoofer. Only its
         // names change below, and the "BM" mark must survive the save.
         t.select(t.ui->m_pCableTableView, 1);
         t.click(t.ui->m_pEditCableButton);
         auto* w = t.waitFor(&CableGroupEditing::twoChannelEditor);
         ASSERT_NE(w, nullptr);
         EXPECT_EQ(w->ui()->m_pSingleCableBox->title(), qtTrId("Cable_Box").arg(2));
         EXPECT_EQ(FieldA(w)->text(), "Channel 2A");
         EXPECT_EQ(FieldB(w)->text(), "Channel 2B");
         // Past 29 characters a name is refused, typed or pasted, never cut.
         t.type(FieldA(w), QString(35, QLatin1Char('x')));
         EXPECT_EQ(FieldA(w)->text(), QString(29, QLatin1Char('x')));
         FieldB(w)->selectAll();
         QApplication::clipboard()->setText(QString(30, QLatin1Char('y')));
         FieldB(w)->paste();
         // A paste is a single insertion, so 30 letters are refused as a whole and the old name
         // stays, whereas typing stops after the 29th letter.
         EXPECT_EQ(FieldB(w)->text(), "Channel 2B");
         t.type(FieldA(w), "Sub Left");
         t.type(FieldB(w), "Sub Right");
         t.click(w->ui()->m_pSingleOKButton);
     },
     {1},
     {"SaveNewAudioCable"},
     false,
     {kCables[0], "Sub Left, Sub Right [BM, -]", kCables[2]},
     kGroups},
    {"EditCableDoubleClickedNotSaved",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pCableTableView, 0);
         t.doubleClick(t.ui->m_pCableTableView, t.ui->m_pCableTableView->model()->index(0, 0));
         auto* w = t.waitFor(&CableGroupEditing::twoChannelEditor);
         ASSERT_NE(w, nullptr);
         EXPECT_EQ(FieldA(w)->text(), "Channel 1A");
         t.type(FieldA(w), "Left");
         t.click(w->ui()->m_pSingleOKButton);
     },
     {0},
     {"SaveNewAudioCable"},
     true},
    {"EditCableCancelled",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pCableTableView, 2);
         t.click(t.ui->m_pEditCableButton);
         auto* w = t.waitFor(&CableGroupEditing::twoChannelEditor);
         ASSERT_NE(w, nullptr);
         t.type(FieldA(w), "Spare");
         t.click(w->ui()->m_pSingleChannelASelectNotInUse);
         // Waits for the type change to be worked off first, so that Cancel has to take back a
         // change already made and not one still queued.
         ASSERT_TRUE(t.settle());
         t.click(w->ui()->m_pSingleCancelButton);
     },
     {},
     {},
     true},
    {"EqualChannelNames",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pCableTableView, 0);
         t.click(t.ui->m_pEditCableButton);
         auto* w = t.waitFor(&CableGroupEditing::twoChannelEditor);
         ASSERT_NE(w, nullptr);
         t.type(FieldA(w), "Same");
         t.type(FieldB(w), "Same");
         t.click(w->ui()->m_pSingleOKButton);
         // Waits for the sheet to be seen, not for its answer. Both fields must already show their
         // stored names by then. The save question still follows, which makes two answers, and the
         // file keeps the old names.
         ASSERT_TRUE(t.answers.waitForSeen(1));
         EXPECT_EQ(FieldA(w)->text(), "Channel 1A");
         EXPECT_EQ(FieldB(w)->text(), "Channel 1B");
     },
     {1, 1},
     {"NameIgnoredAlert", "SaveNewAudioCable"},
     false,
     kCables,
     kGroups},
    {"ChannelNameOfAnotherCable",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pCableTableView, 0);
         t.click(t.ui->m_pEditCableButton);
         auto* w = t.waitFor(&CableGroupEditing::twoChannelEditor);
         ASSERT_NE(w, nullptr);
         t.type(FieldB(w), "Channel 2A");
         t.click(w->ui()->m_pSingleOKButton);
         ASSERT_TRUE(t.answers.waitForAnswered(1));
         // Gives a wrongly asked save question time to appear. It would then show up as a second
         // entry in the list of alerts.
         ASSERT_TRUE(t.settle());
         // No save question: the editor stays, with the stored names.
         EXPECT_EQ(t.twoChannelEditor(), w);
         EXPECT_EQ(FieldB(w)->text(), "Channel 1B");
         t.click(w->ui()->m_pSingleCancelButton);
     },
     {1},
     {"NameIgnoredAlert"},
     true},
    {"DeleteCableSavedAtOnce",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         // Row 2 is cable 3, which feeds nobody and may therefore be deleted. The confirmation is
         // the only sheet: the deletion is stored without a save question.
         t.select(t.ui->m_pCableTableView, 2);
         ASSERT_TRUE(t.ui->m_pDeleteCableButton->isEnabled());
         t.click(t.ui->m_pDeleteCableButton);
     },
     {1},
     {"DeleteAudioCableWarning"},
     false,
     {kCables[0], kCables[1]},
     kGroups,
     [](CableGroupEditing& t, const FileContents&, const FileContents&) {
         // Stored: quitting now asks nothing and loses nothing.
         EXPECT_FALSE(t.c->isSaveNeeded());
     }},
    {"DeleteCableNotConfirmed",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pCableTableView, 2);
         t.click(t.ui->m_pDeleteCableButton);
     },
     {-1},
     {"DeleteAudioCableWarning"},
     true},
    {"DeleteCableInUseRefused",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         // Cable 2 feeds the subwoofer, so both the button's rule and the action behind it must
         // refuse.
         t.select(t.ui->m_pCableTableView, 1);
         EXPECT_FALSE(t.ui->m_pDeleteCableButton->isEnabled());
         t.clickForced(t.ui->m_pDeleteCableButton);
     },
     {1},
     {"CannotDeleteCableInUse"},
     true},
    {"AddOneChannelCableSaved",
     true,
     3,
     2,
     [](CableGroupEditing& t) {
         t.click(t.ui->m_pAddCableButton);
         auto* w = t.waitFor(&CableGroupEditing::oneChannelEditor);
         ASSERT_NE(w, nullptr);
         EXPECT_EQ(w->ui()->m_pDualCableBox->title(), qtTrId("Cable_Box").arg(4));
         EXPECT_EQ(GrabWindow(w, "cable_editor_one_channel"), QStringList());
         t.type(w->ui()->m_pDualModeField, "Sub Feed");
         t.click(w->ui()->m_pDualChannelSelectLfe);
         ASSERT_TRUE(t.settle());
         t.click(w->ui()->m_pDualOKButton);
     },
     {1},
     {"SaveNewAudioCable"},
     false,
     {"Channel 1A [BM]", "Channel 2A [-]", "Channel 3A [-]", "Sub Feed [LFE]"},
     kGroups},
    {"OneChannelNameOfAnotherCable",
     true,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pCableTableView, 2);
         t.click(t.ui->m_pEditCableButton);
         auto* w = t.waitFor(&CableGroupEditing::oneChannelEditor);
         ASSERT_NE(w, nullptr);
         t.type(w->ui()->m_pDualModeField, "Channel 1A");
         t.click(w->ui()->m_pDualOKButton);
         ASSERT_TRUE(t.answers.waitForAnswered(1));
         ASSERT_TRUE(t.settle());
         EXPECT_EQ(w->ui()->m_pDualModeField->text(), "Channel 3A");
         t.click(w->ui()->m_pDualCancelButton);
     },
     {1},
     {"NameIgnoredAlert"},
     true},
    {"AddGroupSaved",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.click(t.ui->m_pAddGroupButton);
         ASSERT_NE(t.waitFor(&CableGroupEditing::groupEditor), nullptr);
         // With two groups present the suggested name takes the next number, 3. A copied group
         // gets the same suggestion, not the name of its source.
         EXPECT_EQ(t.groupName()->text(), "Group 3");
         // 20 two-byte letters are 40 bytes; one more is refused.
         t.type(t.groupName(), QString(21, QChar(0xC4)));
         EXPECT_EQ(t.groupName()->text(), QString(20, QChar(0xC4)));
         t.type(t.groupName(), "Drums");
         t.groupButton("m_pOKButton");
     },
     {1},
     {"SaveNewGroup"},
     false,
     kCables,
     {"Studio", "Stereo", "Drums"},
     [](CableGroupEditing& t, const FileContents&, const FileContents& now) {
         EXPECT_EQ(t.groupEditor(), nullptr);
         // A new group starts with every loudspeaker a member, like "Studio".
         ASSERT_EQ(now.members.size(), 3u);
         EXPECT_EQ(now.members[2], now.members[0]);
     }},
    {"AddGroupCancelled",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.click(t.ui->m_pAddGroupButton);
         ASSERT_NE(t.waitFor(&CableGroupEditing::groupEditor), nullptr);
         t.groupButton("m_pCancelButton");
     },
     {},
     {},
     true},
    {"CopyGroupSaved",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pGroupTableView, 1);
         t.click(t.ui->m_pCopyGroupButton);
         ASSERT_NE(t.waitFor(&CableGroupEditing::groupEditor), nullptr);
         EXPECT_EQ(t.groupName()->text(), "Group 3");
         t.groupButton("m_pOKButton");
     },
     {1},
     {"SaveNewGroup"},
     false,
     kCables,
     {"Studio", "Stereo", "Group 3"},
     [](CableGroupEditing&, const FileContents&, const FileContents& now) {
         // Stops the check before an index past the end if the new group is not there.
         ASSERT_EQ(now.members.size(), 3u);
         EXPECT_EQ(now.members[2], now.members[1]);
         // "Stereo" differs from "Studio", so this rules out a copy that merely started with every
         // loudspeaker, as an added group does.
         EXPECT_NE(now.members[2], now.members[0]);
     }},
    {"CopyGroupNotSaved",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pGroupTableView, 0);
         t.click(t.ui->m_pCopyGroupButton);
         ASSERT_NE(t.waitFor(&CableGroupEditing::groupEditor), nullptr);
         t.groupButton("m_pOKButton");
     },
     {0},
     {"SaveNewGroup"},
     true},
    {"EditGroupMembershipSaved",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pGroupTableView, 0);
         t.click(t.ui->m_pEditGroupButton);
         ASSERT_NE(t.waitFor(&CableGroupEditing::groupEditor), nullptr);
         EXPECT_EQ(t.groupName()->text(), "Studio");
         QTreeView* tree = t.groupTree();
         // The tree is walked down three levels: the group's root, its first channel, then the
         // first loudspeaker under that channel.
         const QModelIndex root = tree->model()->index(0, 0);
         const QModelIndex channel = tree->model()->index(0, 0, root);
         const QModelIndex speaker = tree->model()->index(0, 0, channel);
         ASSERT_TRUE(speaker.isValid());
         EXPECT_EQ(GrabWindow(t.groupEditor(), "group_editor"), QStringList());
         const int type = t.typeOf(tree, speaker);
         EXPECT_GT(type, 0);
         t.doubleClick(tree, speaker);
         EXPECT_EQ(t.typeOf(tree, speaker), -type); // shown as no member now
         t.type(t.groupName(), "Everything");
         t.groupButton("m_pOKButton");
     },
     {1},
     {"SaveNewGroup"},
     false,
     kCables,
     {"Everything", "Stereo"},
     [](CableGroupEditing&, const FileContents& was, const FileContents& now) {
         ASSERT_EQ(now.members.size(), 2u);
         std::string expected = was.members[0];
         // Only the first flag is turned: "11|" would become "01|". This relies on the tree
         // listing channels and loudspeakers in the order Members() does.
         expected[0] = '0'; // the first loudspeaker of the first channel
         EXPECT_EQ(now.members[0], expected);
         EXPECT_EQ(now.members[1], was.members[1]);
     }},
    {"EditGroupCancelled",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pGroupTableView, 1);
         t.click(t.ui->m_pEditGroupButton);
         ASSERT_NE(t.waitFor(&CableGroupEditing::groupEditor), nullptr);
         QTreeView* tree = t.groupTree();
         // The channel itself is double-clicked here, which switches the loudspeakers under it
         // together instead of one at a time.
         const QModelIndex channel = tree->model()->index(0, 0, tree->model()->index(0, 0));
         t.doubleClick(tree, channel);
         // Stereo's first channel had members: now it has none.
         for (int i = 0; i < tree->model()->rowCount(channel); ++i)
             EXPECT_LT(t.typeOf(tree, tree->model()->index(i, 0, channel)), 0);
         t.type(t.groupName(), "Pair");
         t.groupButton("m_pCancelButton");
         ASSERT_TRUE(t.settle());
     },
     {},
     {},
     true},
    {"DuplicateGroupName",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pGroupTableView, 1);
         t.click(t.ui->m_pEditGroupButton);
         ASSERT_NE(t.waitFor(&CableGroupEditing::groupEditor), nullptr);
         // The order differs from the cable editors: the save question comes first and the refusal
         // of the name after it. The file is saved all the same, with "Stereo" still under its old
         // name.
         t.type(t.groupName(), "Studio");
         t.groupButton("m_pOKButton");
     },
     {1, 1},
     {"SaveNewGroup", "NameIgnoredAlert"},
     false,
     kCables,
     kGroups},
    {"DeleteGroupSaved",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pGroupTableView, 0);
         t.click(t.ui->m_pDeleteGroupButton);
     },
     {1},
     {"SureDeleteThisGroup"},
     false,
     kCables,
     {"Stereo"},
     [](CableGroupEditing& t, const FileContents&, const FileContents&) {
         // The nearest row is selected.
         EXPECT_EQ(CQuKSystemSetupWindow::selectedRow(t.ui->m_pGroupTableView), 0);
     }},
    {"DeleteGroupNotConfirmed",
     false,
     3,
     2,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pGroupTableView, 1);
         t.click(t.ui->m_pDeleteGroupButton);
     },
     {-1},
     {"SureDeleteThisGroup"},
     true},
    {"DeleteLastGroupRefused",
     false,
     3,
     1,
     [](CableGroupEditing& t) {
         t.select(t.ui->m_pGroupTableView, 0);
         EXPECT_FALSE(t.ui->m_pDeleteGroupButton->isEnabled());
         t.clickForced(t.ui->m_pDeleteGroupButton);
     },
     {1},
     {"AtleastOneGroup"},
     true},
};

// Runs one case: open, note the engine's contents, edit, then compare sheets, engine and file. The
// order matters because the last read replaces the setup that the window works on.
TEST_P(CableGroupCases, FileHoldsTheEdit)
{
    const EditCase& e = GetParam();
    openStudio(e.oneChannel, e.cables, e.groups);
    ASSERT_FALSE(HasFatalFailure());
    const FileContents was = engineNow();
    // Queued before the steps run, since a step may bring up its sheet at once and may itself wait
    // for the answer.
    for (int code : e.answers)
        answers.answerNext(code);
    e.steps(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(answers.waitForAnswered(int(e.answers.size())));
    ASSERT_TRUE(settle());
    std::vector<std::string> alerts;
    // Compares all sheets seen, so one too many, one missing or a wrong order fails the case.
    for (const DialogAnswerer::Seen& seen : answers.seen())
        alerts.push_back(seen.objectName.toStdString());
    EXPECT_EQ(alerts, e.alerts);
    EXPECT_EQ(c->window(), c->setupWindow());
    // Has to come before readBack(), after which the engine holds the file's contents and no
    // longer the result of the edit.
    const FileContents afterEdit = engineNow();
    if (e.unchanged) {
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two
        // binary files.
        EXPECT_TRUE(FileBytes(file) == before) << "the setup file changed";
        EXPECT_EQ(afterEdit.cables, was.cables);
        EXPECT_EQ(afterEdit.groups, was.groups);
        EXPECT_EQ(afterEdit.members, was.members);
    }
    // Read for unchanged cases as well, so that `check` can be handed valid contents in either
    // case.
    const FileContents now = readBack();
    if (!e.unchanged) {
        EXPECT_EQ(now.cables, e.cables_);
        EXPECT_EQ(now.groups, e.groups_);
    }
    if (e.check)
        e.check(*this, was, now);
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Edits, CableGroupCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
