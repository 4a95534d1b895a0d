// The rapid setup wizard on the simulated network with the real engine, reached from the setup
// wizard's introduction page: the preset check against the loudspeakers online, the marking of
// each monitor from the preset's free channels (both ways, and back from the summary), the
// summary, Cancel, a monitor that leaves or joins during marking, and the help pages. The
// channel and group names of the compiled texts fit the engine's slots and stay different.
#include "CQuKRapidWizardConntroller.h"
#include "CQuKWizardResults.h"
#include "EngineCallLog.h"
#include "Screens.h"
#include "WizardEndFixture.h"

#include <QStringListModel>
#include <QTableView>

#include <algorithm>
#include <set>

namespace fs = std::filesystem;
using kvt_testing::WaitUntil;
using RapidPage = CQuKRapidWizardConntroller::Page;

namespace {

constexpr int kStereoWithSub = 3; // two monitors and one subwoofer, two channels per cable
constexpr int kStereo = 2; // two monitors, no subwoofer

// Fixture with the steps the tests share: toPresets() enters from the introduction page, pick()
// chooses a preset, and press() works the buttons of whichever rapid page is current. The page and
// its windows are asked of the controller each time, so no helper holds a pointer that a page
// change could make stale.
class RapidWizard : public WizardEndTest {
protected:
    CQuKRapidWizardConntroller* rapid() const { return wizard()->rapidWizard(); }
    QWidget* rapidPage() const
    {
        // A page that is current but hidden gives null, as after Back to the introduction page, so
        // a result that is not null means the page is really on screen.
        QWidget* w = rapid()->window(rapid()->page());
        return w->isVisible() ? w : nullptr;
    }
    int rapidPagesShown() const
    {
        int n = 0;
        for (RapidPage p : {RapidPage::Preset, RapidPage::Marking, RapidPage::Summary})
            n += rapid()->window(p)->isVisible() ? 1 : 0;
        return n;
    }
    // A missing widget is recorded as a failure but null is still returned, since the function has
    // a value to return and cannot use ASSERT. Callers that dereference the result need their own
    // check.
    template <class T>
    T* on(const char* name) const
    {
        QWidget* page = rapidPage();
        T* w = page != nullptr ? page->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A button of the rapid page on screen; Next and Back of the marking page wait for the tone.
    void press(const char* name)
    {
        // An ASSERT that fails in here leaves only press(), not the test that called it, so the
        // tests check the page again after a press where the next steps depend on it.
        if (rapid()->page() == RapidPage::Marking) {
            ASSERT_TRUE(waitToneEnded());
        }
        QPushButton* button = on<QPushButton>(name);
        ASSERT_NE(button, nullptr);
        // QPushButton::click() does nothing on a disabled button, so without this check a press
        // that had no effect would show up only as a puzzling failure further on.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        button->click();
        settle();
    }
    void toPresets()
    {
        ASSERT_EQ(page(), Page::Intro);
        click("m_pRapidButton");
        ASSERT_EQ(rapid()->page(), RapidPage::Preset);
        ASSERT_NE(rapidPage(), nullptr);
    }
    void pick(int preset)
    {
        QComboBox* list = on<QComboBox>("m_pRapidCablingPop");
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(preset);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the signal is sent by hand after the index is set. The order matters to a slot that
        // reads the index from the list.
        emit list->activated(preset);
        settle();
    }
    QStringList offered() const { return rapid()->listItems(); }
    // Gives -1 both for no selected row and for more than one, so a result of 0 also proves a
    // single selection. The table is looked up in the marking window itself and is found even
    // while that window is hidden.
    int selectedRow() const
    {
        auto* table = rapid()->window(RapidPage::Marking)->findChild<QTableView*>("m_pRapidTable");
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    std::string rid(int who) const { return std::to_string(sim->GetRid(studio[size_t(who)])); }
    // Key 10 becomes the text id "ChannelName10". The id's byte array is a temporary that lives
    // until the end of the full expression, long enough for the qtTrId() call.
    static QString Channel(int key) { return qtTrId(QStringLiteral("ChannelName%1").arg(key).toLatin1().constData()); }
};

TEST_F(RapidWizard, PresetsAreCheckedAgainstTheLoudspeakersOnline)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NO_FATAL_FAILURE(toPresets());
    EXPECT_FALSE(wizard()->window(Page::Intro)->isVisible());
    EXPECT_EQ(rapidPagesShown(), 1);
    EXPECT_EQ(on<QComboBox>("m_pRapidCablingPop")->count(), CQuKRapidWizardConntroller::kPresets);
    EXPECT_TRUE(GrabWindow(rapidPage(), "rapid-preset").isEmpty());

    DialogAnswerer answers;
    // The stereo preset wants no subwoofer; a second subwoofer is one too many for preset 3.
    struct Case {
        int preset;
        bool addSub;
    };
    int answered = 0;
    // The order of the cases matters, because the added subwoofer stays on the network. The stereo
    // preset is tried with one subwoofer online, where it wants none; preset 3 is then tried with
    // two, where it wants one.
    for (const Case& k : {Case{kStereo, false}, Case{kStereoWithSub, true}}) {
        SCOPED_TRACE(k.preset);
        if (k.addSub) {
            sim.addSubwoofer(0x1002);
            ASSERT_TRUE(WaitUntil(
                [&] {
                    EngineLock lock;
                    int two = 0, three = 0, subs = 0;
                    CEngineAPI::GetNumberOfNodes(two, three, subs);
                    return subs == 2;
                },
                10000));
        }
        pick(k.preset);
        EXPECT_EQ(rapid()->rapidIndex(), k.preset);
        answers.answerNext(1);
        // The spy is made anew in each round, so one refusal is expected every time, whereas the
        // answerer outlives the loop and its count runs on to 1 and then 2.
        QSignalSpy refused(rapid(), &CQuKRapidWizardConntroller::presetRefused);
        press("m_pNextButton");
        ASSERT_TRUE(answers.waitForAnswered(++answered));
        EXPECT_EQ(answers.seen().back().objectName, "RapidPresetWarning");
        EXPECT_EQ(refused.count(), 1);
        EXPECT_EQ(rapid()->page(), RapidPage::Preset);
        EXPECT_TRUE(rapid()->window(RapidPage::Preset)->isVisible());
    }
    // Back: the introduction page again, and a new run starts from the first preset.
    press("m_pBackButton");
    // After Back no rapid page may be visible, which also means rapidPage() is null from here on
    // and press() could not be used.
    EXPECT_EQ(rapidPagesShown(), 0);
    EXPECT_EQ(page(), Page::Intro);
    EXPECT_TRUE(wizard()->window(Page::Intro)->isVisible());
    wizard()->startWizardController();
    // The last preset picked was 3, so 0 shows that the new run has reset the choice and not
    // merely kept an untouched default.
    EXPECT_EQ(rapid()->rapidIndex(), 0);
}

// Walks forward to the summary and all the way back, keeping the two monitors' names from the
// first pass to compare with. Which monitor comes first is read from the wizard, not assumed.
TEST_F(RapidWizard, EachMonitorTakesAFreeChannelAndBackOffersItAgain)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NO_FATAL_FAILURE(toPresets());
    pick(kStereoWithSub);
    press("m_pNextButton");
    ASSERT_EQ(rapid()->page(), RapidPage::Marking);
    EXPECT_EQ(rapidPagesShown(), 1);
    EXPECT_EQ(rapid()->presetTitle(), "Rapid Cabling Preset: " + rapid()->presetCaption(kStereoWithSub));
    EXPECT_TRUE(rapid()->presetTitle().startsWith("Rapid Cabling Preset: "));

    // The stereo presets name their channels from keys 10 and 11.
    const QStringList both = {Channel(10), Channel(11)};
    const QString first = rapid()->markingSpeaker();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(offered(), both);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_TRUE(GrabWindow(rapidPage(), "rapid-marking").isEmpty());
    // The second channel for the first monitor; the second monitor is offered only the first.
    ASSERT_TRUE(waitToneEnded());
    auto* table = on<QTableView>("m_pRapidTable");
    // Row 1 is channel key 11, so key 10 is what must remain for the second monitor. Taking the
    // second row shows that the selected channel is used up, and not simply the first in the list.
    table->selectRow(1);
    press("m_pNextButton");
    ASSERT_EQ(rapid()->page(), RapidPage::Marking);
    const QString second = rapid()->markingSpeaker();
    EXPECT_NE(second, first);
    EXPECT_EQ(offered(), QStringList{Channel(10)});
    // A click beside the rows leaves the one row selected.
    table->clearSelection();
    // Nothing runs the event loop between the two lines, so the selection must be restored within
    // clearSelection() itself.
    EXPECT_EQ(selectedRow(), 0);
    // A double click on the row acts as Next.
    ASSERT_TRUE(waitToneEnded());
    // The signal is emitted directly, without a mouse event, so the tone has to be waited for by
    // hand as press() does for the buttons.
    emit table->doubleClicked(table->model()->index(0, 0));
    settle();
    ASSERT_EQ(rapid()->page(), RapidPage::Summary);
    EXPECT_EQ(rapidPagesShown(), 1);
    const QStringList channels = rapid()->summary()->channels();
    const QStringList speakers = rapid()->summary()->loudspeakers();
    // The name is accepted here with or without its mark; the exact marks of each preset are
    // checked by the RapidPreset cases.
    EXPECT_TRUE(channels.contains(Channel(10) + " [BM]") || channels.contains(Channel(10)))
        << channels.join('|').toStdString();
    EXPECT_TRUE(channels.contains(Channel(11) + " [BM]") || channels.contains(Channel(11)))
        << channels.join('|').toStdString();
    EXPECT_GE(speakers.size(), 4) << "two channels, each with its monitor and its subwoofer";
    EXPECT_TRUE(GrabWindow(rapidPage(), "rapid-summary").isEmpty());

    // Back: the last monitor with its channel offered again; Next gives the same summary.
    press("m_pBackButton");
    ASSERT_EQ(rapid()->page(), RapidPage::Marking);
    // Stepping back frees only the channel of the monitor returned to. The first monitor still
    // holds key 11, so key 10 is again the single offer, and Next must lead to the same summary.
    EXPECT_EQ(rapid()->markingSpeaker(), second);
    EXPECT_EQ(offered(), QStringList{Channel(10)});
    press("m_pNextButton");
    ASSERT_EQ(rapid()->page(), RapidPage::Summary);
    EXPECT_EQ(rapid()->summary()->channels(), channels);
    EXPECT_EQ(rapid()->summary()->loudspeakers(), speakers);

    // Back twice: the first monitor with both channels; once more: the preset page.
    press("m_pBackButton");
    // The first Back goes from the summary to the second monitor, the next one to the first
    // monitor. By then both channels have been given back, so the full list is offered.
    press("m_pBackButton");
    ASSERT_EQ(rapid()->page(), RapidPage::Marking);
    EXPECT_EQ(rapid()->markingSpeaker(), first);
    EXPECT_EQ(offered(), both);
    press("m_pBackButton");
    EXPECT_EQ(rapid()->page(), RapidPage::Preset);
    EXPECT_EQ(rapidPagesShown(), 1);
}

TEST_F(RapidWizard, AMonitorThatLeavesIsPassedAndOneThatJoinsStaysWithoutAChannel)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NO_FATAL_FAILURE(toPresets());
    pick(kStereoWithSub);
    press("m_pNextButton");
    ASSERT_EQ(rapid()->page(), RapidPage::Marking);
    auto* unassigned = rapid()->window(RapidPage::Marking)->findChild<QLabel*>("m_pUnassignedText");
    ASSERT_NE(unassigned, nullptr);
    EXPECT_FALSE(unassigned->isVisible());

    // A third monitor joins: after the two channels are taken it is offered none.
    const int extra = sim.addTwoWay(0x2003);
    // The new loudspeaker is appended behind those of addStudio(), so the indexes kLeft and the
    // like keep their meaning.
    studio.push_back(extra);
    ASSERT_TRUE(WaitUntil(
        [&] {
            EngineLock lock;
            int two = 0, three = 0, subs = 0;
            CEngineAPI::GetNumberOfNodes(two, three, subs);
            return two == 3;
        },
        10000));
    QStringList marked;
    // Expected to run twice, once for each channel of the preset, and to stop at the third
    // monitor, whose list is empty. Had the walk gone to the summary instead, the page check after
    // the loop would fail.
    while (rapid()->page() == RapidPage::Marking && !offered().isEmpty()) {
        marked << rapid()->markingSpeaker();
        press("m_pNextButton");
    }
    ASSERT_EQ(rapid()->page(), RapidPage::Marking) << "the joined monitor is walked too";
    const QString late = rapid()->markingSpeaker();
    EXPECT_FALSE(marked.contains(late));
    // With no channel offered there is no row to select, yet Next must still be enabled, as the
    // press that follows requires. Otherwise the walk would be stuck on this monitor.
    EXPECT_EQ(selectedRow(), -1);
    press("m_pNextButton");
    ASSERT_EQ(rapid()->page(), RapidPage::Summary);
    EXPECT_TRUE(unassigned->text().contains(late)) << unassigned->text().toStdString();
    EXPECT_FALSE(rapid()->summary()->loudspeakers().contains(late)) << "the joined monitor plays no channel";

    // Back to the joined monitor, then the first monitor leaves: the walk passes it.
    press("m_pBackButton");
    ASSERT_EQ(rapid()->page(), RapidPage::Marking);
    EXPECT_EQ(rapid()->markingSpeaker(), late);
    EXPECT_FALSE(unassigned->isVisible()) << "the monitor stepped back to is offered a channel again";
    sim->RemoveLoudspeaker(studio[kLeft]);
    ASSERT_TRUE(WaitUntil(
        [&] {
            EngineLock lock;
            int two = 0, three = 0, subs = 0;
            CEngineAPI::GetNumberOfNodes(two, three, subs);
            return two == 2;
        },
        10000));
    // The limit of four steps keeps the loop finite if Back should ever stay on the marking page.
    // The number of steps really needed is left open; only the arrival at the preset page counts.
    for (int step = 0; step < 4 && rapid()->page() == RapidPage::Marking; ++step)
        press("m_pBackButton");
    EXPECT_EQ(rapid()->page(), RapidPage::Preset) << "the page stays usable";
}

TEST_F(RapidWizard, CancelConfirmedOutsideNewEndsKVTAndHelpIsPage29)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NO_FATAL_FAILURE(toPresets());
    for (RapidPage p : {RapidPage::Preset, RapidPage::Marking, RapidPage::Summary}) {
        EXPECT_EQ(main->getHelpPageNumber(rapid()->window(p)), 29);
    }
    // A window that is not one of the rapid pages gets 0 from the rapid controller, which keeps it
    // apart from the page number its own windows return.
    EXPECT_EQ(rapid()->getHelpPageForWindow(wizard()->window(Page::Intro)), 0);
    EXPECT_EQ(GetSharedRapidWizardController(), rapid());
    pick(kStereoWithSub);
    press("m_pNextButton");
    ASSERT_EQ(rapid()->page(), RapidPage::Marking);

    DialogAnswerer answers;
    answers.answerNext(0); // Cancel_String: the run goes on
    press("m_pCancelButton");
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "Wizard_Quit_Conformation");
    EXPECT_TRUE(rapid()->window(RapidPage::Marking)->isVisible());
    EXPECT_FALSE(exitStatus.has_value());
    answers.answerNext(1);
    // The refused Cancel left the marking page in place, so this press goes through the wait for
    // the tone once more.
    press("m_pCancelButton");
    ASSERT_TRUE(answers.waitForAnswered(2));
    // The exit status is awaited, since the end of the run need not come within the click. The
    // status is still empty after the first answer, which proves that only the confirmed Cancel
    // ends the run.
    ASSERT_TRUE(WaitUntil([&] { return exitStatus.has_value(); }));
    EXPECT_EQ(*exitStatus, 0);
    EXPECT_FALSE(wizard()->poll()->isActive());
}

// Guards against settings of the preset surviving in the engine when the user turns from the rapid
// wizard to the manual one. The subwoofer's input bits are read twice, after the choice and again
// on the results page.
TEST_F(RapidWizard, AManualRunAfterARefusedPresetGivesTheSubwooferOnlyTheInputsChosenForIt)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NO_FATAL_FAILURE(toPresets());
    // Preset 5 (a subwoofer on every input of three cables) is laid out, refused, and left.
    DialogAnswerer answers;
    // Preset 5 asks for five monitors and a subwoofer, as its row in kPresetCases says, which is
    // more than the studio has, so Next is refused.
    pick(5);
    answers.answerNext(1);
    press("m_pNextButton");
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "RapidPresetWarning");
    press("m_pBackButton");
    ASSERT_EQ(page(), Page::Intro);

    ASSERT_NO_FATAL_FAILURE(toFirstCable());
    ASSERT_NO_FATAL_FAILURE(toCableList(1));
    click("m_pNextButton");
    ASSERT_EQ(page(), Page::Connection);
    ASSERT_EQ(shownSerial(), serialOf(kSub));
    choose("m_InputCom1", 1);
    EXPECT_EQ(subInputBits(), 0x03) << "channels A and B of input 1, nothing of the preset";
    click("m_pConnectionNext");
    click("m_pConnectionNext");
    click("m_pConnectionNext");
    ASSERT_EQ(page(), Page::Results);
    EXPECT_EQ(subInputBits(), 0x03);
}

// Each preset with the loudspeakers it asks for: every monitor marked with the first channel
// offered, up to the summary. Channel names are keys of "ChannelName%d" with their marks, in the
// preset's channel order.
struct PresetCase {
    int preset;
    int monitors, subwoofers;
    // The mark is later compared with kPlain by address, not by text, so a row has to use the
    // named constants and not a literal of its own.
    std::vector<std::pair<int, const char*>> order; // key, mark
    // Listed in the order of the engine's groups: {4, 1, 5} expects the first group to be named by
    // "GroupName4", the second by "GroupName1" and the third by "GroupName5".
    int groups[3]; // keys of "GroupName%d"
};
constexpr const char* kBM = " [BM]";
constexpr const char* kLFE = " [LFE]";
constexpr const char* kPlain = "";
// The values are the keys of the channel names. Counting on from FL = 1 gives LFE = 9, L = 10 and
// R = 11, the two keys the stereo test uses, so a name inserted in the middle would shift all that
// follow.
enum { FL = 1, FR, C, SL, SR, BC, BL, BR, LFE, L, R, WL, WR };

// In each row the number of monitors equals the number of channels not marked kLFE, because the
// LFE channel is carried by the subwoofer alone. Preset 5 lists six channels for five monitors. A
// new row has to keep this, or the count of offered channels in the marking loop will not fit.
const PresetCase kPresetCases[] = {
    {0, 2, 0, {{L, kPlain}, {R, kPlain}}, {1, 2, 3}},
    {1, 5, 0, {{FL, kPlain}, {C, kPlain}, {FR, kPlain}, {SR, kPlain}, {SL, kPlain}}, {4, 1, 5}},
    {2, 2, 0, {{L, kPlain}, {R, kPlain}}, {1, 2, 3}},
    {3, 2, 1, {{L, kBM}, {R, kBM}}, {1, 2, 3}},
    {4, 5, 0, {{FL, kPlain}, {C, kPlain}, {FR, kPlain}, {SR, kPlain}, {SL, kPlain}}, {4, 1, 5}},
    {5, 5, 1, {{FL, kBM}, {C, kBM}, {FR, kBM}, {SR, kBM}, {SL, kBM}, {LFE, kLFE}}, {4, 1, 5}},
    {6, 6, 1, {{FL, kBM}, {C, kBM}, {FR, kBM}, {SR, kBM}, {BC, kBM}, {SL, kBM}, {LFE, kLFE}}, {4, 1, 5}},
    {7, 7, 1, {{FL, kBM}, {BL, kBM}, {C, kBM}, {BR, kBM}, {FR, kBM}, {SR, kBM}, {SL, kBM}, {LFE, kLFE}}, {4, 1, 5}},
    {8, 5, 1, {{FL, kBM}, {C, kBM}, {FR, kBM}, {SR, kBM}, {SL, kBM}, {LFE, kLFE}}, {4, 1, 5}},
    {9, 7, 1, {{FL, kBM}, {WL, kBM}, {C, kBM}, {WR, kBM}, {FR, kBM}, {SR, kBM}, {SL, kBM}, {LFE, kLFE}}, {4, 1, 5}},
    {10, 2, 0, {{L, kPlain}, {R, kPlain}}, {1, 2, 3}},
    {11, 2, 1, {{L, kBM}, {R, kBM}}, {1, 2, 3}},
    {12, 5, 0, {{FL, kPlain}, {C, kPlain}, {FR, kPlain}, {SR, kPlain}, {SL, kPlain}}, {4, 1, 5}},
    {13, 5, 1, {{FL, kBM}, {C, kBM}, {FR, kBM}, {SR, kPlain}, {SL, kPlain}, {LFE, kLFE}}, {4, 1, 5}},
};

// GoogleTest finds this overload through the type's namespace and uses it in its messages; without
// it a failing case would be printed as raw bytes.
void PrintTo(const PresetCase& k, std::ostream* os) { *os << "preset " << k.preset; }

// Adds GetParam() to the helpers of RapidWizard, so the parameterized tests drive the wizard by
// the same steps as the plain ones.
class RapidPreset : public RapidWizard, public ::testing::WithParamInterface<PresetCase> { };

TEST_P(RapidPreset, MarkingEveryMonitorLaysOutThePresetsChannelsGroupsAndSummary)
{
    const PresetCase& k = GetParam();
    // The studio is built to the case's own numbers in place of addStudio(), with a different id
    // for each loudspeaker, so that the preset check finds exactly what the preset asks for.
    for (int m = 0; m < k.monitors; ++m)
        studio.push_back(sim.addTwoWay(0x2001 + uint32_t(m)));
    for (int s = 0; s < k.subwoofers; ++s)
        studio.push_back(sim.addSubwoofer(0x1001 + uint32_t(s)));
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NO_FATAL_FAILURE(toPresets());
    pick(k.preset);
    press("m_pNextButton");
    ASSERT_EQ(rapid()->page(), RapidPage::Marking);
    EXPECT_EQ(rapid()->presetTitle(), "Rapid Cabling Preset: " + rapid()->presetCaption(k.preset));
    int marked = 0;
    while (rapid()->page() == RapidPage::Marking) {
        // For preset 5 the sizes run 5, 4, 3, 2, 1. The list starts at the number of monitors and
        // not of channels, so an LFE channel among the offers would fail in the first round.
        ASSERT_EQ(offered().size(), k.monitors - marked) << "one free channel fewer for each monitor";
        ASSERT_EQ(selectedRow(), 0);
        press("m_pNextButton");
        ++marked;
        // Ends the loop with a failure if the wizard goes on asking after the last monitor.
        ASSERT_LE(marked, k.monitors);
    }
    ASSERT_EQ(rapid()->page(), RapidPage::Summary);
    EXPECT_EQ(marked, k.monitors);

    std::vector<std::string> expected;
    for (const auto& [key, mark] : k.order)
        expected.push_back(Channel(key).toStdString() + mark);
    std::vector<std::string> order;
    std::vector<std::string> groups;
    {
        EngineLock lock;
        char text[256] = "";
        // The position carries the walk from one call to the next, so it is set once before the
        // loop and must not be reset inside it. The walk ends when the call returns false.
        int position = 0;
        while (CEngineAPI::GetChannelsInOrder(text, position))
            order.emplace_back(text);
        EXPECT_EQ(CEngineAPI::GetNumberOfGroups(), 3);
        // Captions are asked for by an index from 0, while the current group further down is set
        // by a number from 1.
        for (unsigned g = 0; g < 3; ++g) {
            char name[64] = "";
            EXPECT_TRUE(CEngineAPI::GetGroupCaption(name, g));
            groups.emplace_back(name);
        }
    }
    EXPECT_EQ(order, expected);
    {
        // The monitor on channel A of cable 1 (every preset's first channel) takes the default
        // group word 3: groups 1 and 2, not group 3.
        EngineLock lock;
        // The search answers for the current group, so the group is set before each call. For
        // group 3 the expected answer equals the starting value of the flag, and it is the ASSERT
        // on the return value that proves a monitor was found at all.
        for (int g = 1; g <= 3; ++g) {
            CEngineAPI::SetCurrentGroup(g);
            char text[256] = "";
            bool member = false;
            int rid = 0;
            ASSERT_TRUE(CEngineAPI::SearchMonFromGroup(0, text, member, false, rid)) << "group " << g;
            EXPECT_EQ(member, g != 3) << "group " << g << ", " << text;
        }
    }
    std::vector<std::string> expectedGroups;
    for (int key : k.groups)
        expectedGroups.push_back(qtTrId(QStringLiteral("GroupName%1").arg(key).toLatin1().constData()).toStdString());
    EXPECT_EQ(groups, expectedGroups);

    // The summary: every channel of the preset with a loudspeaker on it, an unmanaged one marked
    // " [-]" as the results show it.
    std::set<std::string> summaryChannels;
    // Preset 13 shows both forms: FL keeps its " [BM]", while SR, which has no mark in the
    // engine's order, is expected with " [-]" in the summary.
    for (const auto& [key, mark] : k.order)
        summaryChannels.insert(Channel(key).toStdString() + (mark == kPlain ? " [-]" : mark));
    std::set<std::string> shown;
    // Rows without a channel name are further loudspeakers of the channel above them. Sets are
    // compared, so this checks which channels appear and not their order, which was checked
    // against the engine before.
    for (const QString& channel : rapid()->summary()->channels())
        if (!channel.isEmpty())
            shown.insert(channel.toStdString());
    EXPECT_EQ(shown, summaryChannels);
}

INSTANTIATE_TEST_SUITE_P(Presets, RapidPreset, ::testing::ValuesIn(kPresetCases),
                         [](const ::testing::TestParamInfo<PresetCase>& info) {
                             // The case's own number goes into the test name, so a single preset
                             // can be picked with a filter. GoogleTest wants these names unique
                             // and made of letters, digits and underscores.
                             return "Preset" + std::to_string(info.param.preset);
                         });

struct SaveCase {
    int preset;
    int monitors;
    // Only the number of set bits is used, as the number of channels the subwoofer must be listed
    // under; which bit stands for which channel is not checked.
    int channelMask; // the channels the subwoofer plays
    int inputUse, lfeChannel; // what the subwoofer holds
};

class RapidSave : public RapidWizard, public ::testing::WithParamInterface<SaveCase> {
protected:
    // Brings the wizard to the summary with a subwoofer in the studio, taking the channel selected
    // at each step. The numbers are arguments and not read from GetParam(), because the plain
    // TEST_F of this fixture has no parameter.
    void toSummary(int preset, int monitors)
    {
        for (int m = 0; m < monitors; ++m)
            studio.push_back(sim.addTwoWay(0x2001 + uint32_t(m)));
        sub = sim.addSubwoofer(0x1001);
        studio.push_back(sub);
        ASSERT_NO_FATAL_FAILURE(startWizard());
        ASSERT_NO_FATAL_FAILURE(toPresets());
        pick(preset);
        press("m_pNextButton");
        while (rapid()->page() == RapidPage::Marking)
            press("m_pNextButton");
        ASSERT_EQ(rapid()->page(), RapidPage::Summary);
    }
    int sub = -1;
};

void PrintTo(const SaveCase& k, std::ostream* os) { *os << "preset " << k.preset; }

TEST_P(RapidSave, TheSummarysSaveWritesTheFileAndHandsOverInTheRapidOrder)
{
    const SaveCase& k = GetParam();
    ASSERT_NO_FATAL_FAILURE(toSummary(k.preset, k.monitors));
    // Kept before Next is pressed, because rapidPage() gives null once the hand-over has hidden
    // the page, and the test still has to ask that page whether it is visible.
    QWidget* summaryPage = rapidPage();
    ASSERT_NE(summaryPage, nullptr);
    // The subwoofer's name as the summary shows it, "<model> [<serial>]", under each channel of
    // its channel mask: the preset's bass-managed channels and its LFE channel.
    const QString serial = QString::number(sim->GetUid(sub));
    const QStringList channels = rapid()->summary()->channels(), speakers = rapid()->summary()->loudspeakers();
    std::set<QString> subChannels;
    QString channel;
    for (int row = 0; row < speakers.size(); ++row) {
        // A channel's name stands only in the first of its rows, so the last name seen is carried
        // down to the rows that follow. The channel list may also be shorter than the loudspeaker
        // list, hence the check of the size.
        if (row < channels.size() && !channels[row].isEmpty())
            channel = channels[row];
        const QString model = speakers[row].section(QStringLiteral(", "), 1, 1);
        // A subwoofer of model M and serial S is looked for as "M [S], M, S". Field 1 between the
        // commas gives M, and the whole text is then compared, so a monitor, whose serial differs,
        // never matches.
        if (!model.isEmpty() && speakers[row] == model + " [" + serial + "], " + model + ", " + serial)
            subChannels.insert(channel);
    }
    EXPECT_EQ(int(subChannels.size()), __builtin_popcount(unsigned(k.channelMask))) << speakers.join('|').toStdString();
    for (const QString& c : subChannels) {
        EXPECT_TRUE(c.endsWith(" [BM]") || c.endsWith(" [LFE]")) << c.toStdString();
    }

    DialogAnswerer answers;
    main->setAcousticStepMs(4000);
    // Both spies exist before the press, so a signal sent early in the save or the hand-over is
    // not missed.
    QSignalSpy finished(pending(), &KvtWizardPendingSave::finished);
    QSignalSpy choice(main.get(), &CQuKMainController::acousticChoiceShown);
    SetEngineCallLog(true);
    // Empties the log, so the calls counted below are those made from the press of Next onwards.
    TakeEngineCallLog();
    press("m_pNextButton");
    EXPECT_EQ(pending()->owner(), KvtWizardPendingSave::Owner::RapidSummary);
    QFileDialog* panel = waitPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), summaryPage) << "a sheet on the summary page";
    const fs::path file = SetupFolder() / "Rapid.kvt";
    choose(panel, file);
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }, 30000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    std::vector<std::string> calls;
    for (const EngineCall& call : TakeEngineCalls())
        calls.push_back(call.name);
    SetEngineCallLog(false);

    EXPECT_EQ(Read(file), Read(EngineCopy()));
    EXPECT_FALSE(summaryPage->isVisible());
    EXPECT_EQ(rapidPagesShown(), 0);
    EXPECT_FALSE(wizard()->poll()->isActive());
    EXPECT_EQ(main->setupPath().toStdString(), file.string());
    // The rapid hand-over: the level once, the loudspeakers read again after the wizard is done.
    auto at = [&](const char* name) {
        return std::find(calls.begin(), calls.end(), std::string(name)) - calls.begin();
    };
    const auto defaults = at("SetDefaultsForRapid"), done = at("SetWizardDone"), nodes = at("DefineNodes");
    // A name that was never logged gives calls.size() from at(). These checks come first because a
    // missing call could otherwise pass for a late one, and the counts below use the positions as
    // iterator offsets.
    ASSERT_LT(size_t(defaults), calls.size());
    ASSERT_LT(size_t(done), calls.size());
    ASSERT_LT(size_t(nodes), calls.size());
    EXPECT_LT(defaults, done);
    EXPECT_LT(done, nodes);
    EXPECT_EQ(std::count(calls.begin() + done, calls.end(), std::string("Change_Volume")), 0)
        << "the hand-over's level is sent once, before SetWizardDone";
    // The two counts split the log at SetWizardDone: exactly one level between the defaults and
    // that call, and none from there to the end.
    EXPECT_EQ(std::count(calls.begin() + defaults, calls.begin() + done, std::string("Change_Volume")), 1);

    // What the subwoofer was given by the preset, as it holds it after the hand-over.
    sim->WaitIdle(2000);
    uint8_t bass[3] = {}, lfe[2] = {};
    ASSERT_EQ(sim->GetBassManage(sub, bass), 1);
    ASSERT_EQ(sim->GetLfe(sub, lfe), 1);
    EXPECT_EQ(bass[2], k.inputUse) << "the input use";
    EXPECT_EQ(lfe[1], k.lfeChannel) << "the LFE channel";

    ASSERT_TRUE(WaitUntil([&] { return choice.count() == 1; }, 20000));
    // Read last, so that it also covers the traffic sent between the hand-over and the acoustic
    // choice.
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

// The masks agree with the rows of kPresetCases. Preset 5 has five channels marked [BM] and one
// [LFE], and 63 has six bits set; preset 13 has three and one, and 51 = 32 + 16 + 2 + 1 has four.
INSTANTIATE_TEST_SUITE_P(Presets, RapidSave, ::testing::Values(SaveCase{5, 5, 63, 207, 8}, SaveCase{13, 5, 51, 85, 7}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             return "Preset" + std::to_string(info.param.preset);
                         });

TEST_F(RapidSave, AFailedSaveKeepsTheOldFileAndTheSummaryWithNoHandOver)
{
    ASSERT_NO_FATAL_FAILURE(toSummary(3, 2));
    const fs::path shut = kvt_testing::AppTestHome() / "Shut";
    fs::create_directories(shut);
    const fs::path file = shut / "Kept.kvt";
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the folder is made unwritable.
    std::ofstream(file) << "the old setup";
    DialogAnswerer answers;
    QSignalSpy finished(pending(), &KvtWizardPendingSave::finished);
    QSignalSpy shown(EnsureSystemController(), &CQuKSystemController::setupShown);
    QWidget* summaryPage = rapidPage();
    {
        // The block sets how long the folder stays locked: it has to end before the second save,
        // which is expected to succeed in the same folder.
        UnwritableFolder locked(shut);
        if (!locked.ok())
            GTEST_SKIP() << "no folder here can be made unwritable";
        press("m_pNextButton");
        QFileDialog* panel = waitPanel();
        ASSERT_NE(panel, nullptr);
        choose(panel, file);
        ASSERT_TRUE(dismiss("SaveFailed"));
        ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }, 20000));
    }
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    // The old content shows that the failed save neither truncated nor replaced the file that was
    // chosen.
    EXPECT_EQ(Read(file), "the old setup") << "nothing is removed";
    EXPECT_TRUE(summaryPage->isVisible()) << "the summary stays, to save again";
    EXPECT_EQ(shown.count(), 0) << "no hand-over";
    EXPECT_TRUE(wizard()->poll()->isActive());

    // Saved once the folder takes it.
    press("m_pNextButton");
    QFileDialog* panel = waitPanel();
    ASSERT_NE(panel, nullptr);
    choose(panel, file);
    // The same spy covers both saves, so the count goes on to 2 and the second result is at index
    // 1.
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 2; }, 30000));
    EXPECT_TRUE(finished.at(1).at(0).toBool());
    EXPECT_EQ(Read(file), Read(EngineCopy()));
}

// The compiled texts: twenty channel names and twenty group names, each within its field's
// limits (characters and the engine's slot in UTF-8 bytes, less one), all different as the
// engine stores them; every preset laid out with them keeps each name whole.
TEST_F(RapidWizard, TheNamesOfTheCompiledTextsFitTheirSlotsAndStayDifferent)
{
    // Both limits are needed, since one letter may take several bytes. Twenty letters "ä" are
    // within 29 characters but take 40 bytes in UTF-8: too long for a channel name, just short
    // enough for a group name.
    struct Kind {
        const char* key;
        int characters, bytes;
    };
    for (const Kind& kind : {Kind{"ChannelName%1", 29, 30}, Kind{"GroupName%1", 29, 40}}) {
        SCOPED_TRACE(kind.key);
        std::set<std::string> stored;
        for (int i = 1; i <= CQuKRapidWizardConntroller::kNames; ++i) {
            const QByteArray key = QString::fromLatin1(kind.key).arg(i).toLatin1();
            const QString text = qtTrId(key.constData());
            // qtTrId() returns the id itself when there is no translation, so a text equal to its
            // key means that the entry is missing.
            EXPECT_NE(text, QString::fromLatin1(key)) << "no text for " << key.constData();
            EXPECT_FALSE(text.isEmpty());
            EXPECT_LE(text.size(), kind.characters) << text.toStdString();
            EXPECT_LE(text.toUtf8().size(), kind.bytes) << text.toStdString();
            // The mark begins with these two characters, and the loop over the presets below cuts
            // a shown name at the first " [". A name that held them itself would be cut short
            // there.
            EXPECT_FALSE(text.contains(" [")) << "a display name's mark in a name";
            // The name is cut to the slot before it goes into the set, so two names that differ
            // only beyond the limit would collapse into one entry and fail the count after the
            // loop.
            stored.insert(text.toUtf8().left(kind.bytes).toStdString());
        }
        EXPECT_EQ(stored.size(), size_t(CQuKRapidWizardConntroller::kNames));
    }

    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    std::set<QString> names;
    for (int i = 1; i <= CQuKRapidWizardConntroller::kNames; ++i)
        names.insert(Channel(i));
    // Held to the end of the test, so each layout and the walk that reads it back happen under one
    // lock.
    EngineLock lock;
    for (int preset = 0; preset < CQuKRapidWizardConntroller::kPresets; ++preset) {
        SCOPED_TRACE(preset);
        char table[CQuKRapidWizardConntroller::kNames][CQuKRapidWizardConntroller::kNameSlot];
        // A local copy is handed to the engine, so the wizard's own table is out of reach of the
        // call, and every preset starts from the same names.
        std::memcpy(table, rapid()->channelNames(), sizeof table);
        CEngineAPI::SetRapidSystem(preset, table);
        std::vector<std::string> order;
        char text[256] = "";
        int position = 0;
        while (CEngineAPI::GetChannelsInOrder(text, position))
            order.emplace_back(text);
        EXPECT_FALSE(order.empty());
        std::set<std::string> distinct;
        for (const std::string& shown : order) {
            // A shown "X [BM]" is compared as "X". Without a mark find() gives npos and substr()
            // keeps the whole text. A name cut off by the engine would not be in the set, which is
            // how the test sees that each one stays whole.
            const QString name = QString::fromStdString(shown.substr(0, shown.find(" [")));
            EXPECT_TRUE(names.count(name) == 1 || name == "Spare") << shown;
            // The full text with its mark is what has to be unique here, not the bare name.
            distinct.insert(shown);
        }
        EXPECT_EQ(distinct.size(), order.size()) << "a channel listed twice";
    }
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
