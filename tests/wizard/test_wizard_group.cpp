// The setup wizard's group page on the simulated network (two two-way monitors and a subwoofer on
// one cable "L, R", digital with two channels per cable): the tree it opens on, what a click on a
// loudspeaker or a channel leaves in the engine and in the virtual loudspeakers, group names,
// the page's buttons as one table, the 32-group limit, a loudspeaker that leaves, and the grab.
#include "CQuKGroupNode.h"
#include "CQuKWizardResults.h"
#include "Screens.h"
#include "SimNet.h"
#include "WizardEndFixture.h"

#include <QTreeView>

namespace fs = std::filesystem;
using kvt_testing::WaitUntil;

namespace {

class WizardGroup : public WizardEndTest {
protected:
    CQuKGroupController* groupPage() const { return wizard()->groupPage(); }
    CQuKGroupNode* root() const { return groupPage()->tree()->rootNode(); }
    // The rows under the root: each channel's label with its loudspeakers' labels and types.
    struct Row {
        QString label;
        int type;
    };
    std::vector<std::pair<QString, std::vector<Row>>> tree() const
    {
        std::vector<std::pair<QString, std::vector<Row>>> rows;
        for (int c = 0; c < root()->childrenCount(); ++c) {
            const CQuKGroupNode* channel = root()->childAtIndx(c);
            EXPECT_EQ(channel->itemType(), CQuKGroupNode::ChannelNode);
            std::vector<Row> speakers;
            for (int i = 0; i < channel->childrenCount(); ++i)
                speakers.push_back({channel->childAtIndx(i)->itemName(), channel->childAtIndx(i)->itemType()});
            rows.emplace_back(channel->itemName(), speakers);
        }
        return rows;
    }
    // The row of `node` clicked as the user clicks it, then its job's result awaited.
    void clickRow(const CQuKGroupNode* node)
    {
        QTreeView* view = groupPage()->tree()->outlineView();
        const QModelIndex index = groupPage()->tree()->model()->indexOf(node);
        ASSERT_TRUE(index.isValid());
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        QSignalSpy sent(groupPage()->tree(), &CQuKGroupEditController::membershipSent);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_TRUE(WaitUntil([&] { return sent.count() == 1; })) << node->itemName().toStdString();
        sim->WaitIdle(1000);
    }
    // The loudspeaker `who`'s row under channel `c` (0: L, 1: R).
    CQuKGroupNode* speakerRow(int c, int who) const
    {
        const CQuKGroupNode* channel = root()->childAtIndx(c);
        for (int i = 0; channel != nullptr && i < channel->childrenCount(); ++i)
            if (channel->childAtIndx(i)->itemName().endsWith(QLatin1Char(' ') + QString::fromStdString(serialOf(who))))
                return channel->childAtIndx(i);
        ADD_FAILURE() << "no row of " << serialOf(who) << " under channel " << c;
        return nullptr;
    }
    // Whether the engine holds monitor `who` as a member of the current group for channel
    // position `position`.
    bool engineMember(int position, int who) const
    {
        EngineLock lock;
        char label[256] = "";
        bool member = false;
        for (int rid = 2; CEngineAPI::SearchMonFromGroup(position, label, member, false, rid);) {
            if (QString::fromUtf8(label).endsWith(QLatin1Char(' ') + QString::fromStdString(serialOf(who))))
                return member;
            member = false;
        }
        ADD_FAILURE() << serialOf(who) << " carries no channel at " << position;
        return false;
    }
    QPushButton* button(const char* name) const { return groupPage()->findChild<QPushButton*>(QLatin1String(name)); }
    // The channel state the subwoofer's first input plays (bit 0 channel A, bit 1 channel B).
    int subGroupInput() const
    {
        sim->WaitIdle(1000);
        uint8_t input[2] = {};
        EXPECT_EQ(sim->GetInput(studio[kSub], 1, input), 1);
        return input[1];
    }
    int engineGroup() const
    {
        EngineLock lock;
        return CEngineAPI::GetCurrentGroup();
    }
};

TEST_F(WizardGroup, OpensOnGroupOneWithEveryLoudspeakerAMemberForEachChannelItCarries)
{
    ASSERT_NO_FATAL_FAILURE(toGroupPage());
    EXPECT_EQ(text("m_pGroupNo"), "1/1");
    EXPECT_EQ(text("m_pGroupName"), "Group 1");
    EXPECT_EQ(root()->itemName(), "Group 1");
    EXPECT_EQ(root()->itemType(), CQuKGroupNode::GroupRoot);
    EXPECT_TRUE(button("m_pAddButton")->isEnabled());
    EXPECT_TRUE(button("m_pFinishButton")->isVisible());
    EXPECT_FALSE(button("m_pNextButton")->isVisible());

    // Channel order; under each channel its subwoofer, then its monitor. Cables 2 to 12 carry
    // nothing and have no row.
    const auto rows = tree();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, "L [BM]");
    EXPECT_EQ(rows[1].first, "R [BM]");
    const std::vector<std::pair<int, int>> expected[2] = {{{kSub, CQuKGroupNode::SubMember}, {kLeft, 3}},
                                                          {{kSub, CQuKGroupNode::SubMember}, {kRight, 3}}};
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(rows[size_t(c)].second.size(), 2u) << c;
        for (size_t i = 0; i < 2; ++i) {
            const Row& row = rows[size_t(c)].second[i];
            EXPECT_EQ(row.type, expected[c][i].second) << row.label.toStdString();
            // "<name>, <model>, <serial>"
            const QStringList parts = row.label.split(QStringLiteral(", "));
            ASSERT_EQ(parts.size(), 3) << row.label.toStdString();
            EXPECT_EQ(parts[2].toStdString(), serialOf(expected[c][i].first));
        }
    }
    // Members in the engine and in the loudspeakers: the build sent every membership again.
    EXPECT_TRUE(engineMember(0, kLeft));
    EXPECT_TRUE(engineMember(1, kRight));
    EXPECT_EQ(monitorSelection(kLeft), 1);
    EXPECT_EQ(monitorSelection(kRight), 2);
    EXPECT_EQ(subGroupInput(), 0x03);
    // Fully expanded, no row can collapse.
    QTreeView* view = groupPage()->tree()->outlineView();
    EXPECT_TRUE(view->isExpanded(groupPage()->tree()->model()->indexOf(root()->childAtIndx(0))));
    EXPECT_FALSE(view->itemsExpandable());
    EXPECT_EQ(wizard()->getHelpPageForWindow(groupPage()), 32);
    EXPECT_TRUE(GrabWindow(groupPage(), "wizard-group").isEmpty());
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

TEST_F(WizardGroup, ClicksChangeMembershipInTheEngineAndTheLoudspeakersAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(toGroupPage());
    // A monitor row: out of group 1 for channel L, and it plays nothing; back in.
    clickRow(speakerRow(0, kLeft));
    EXPECT_EQ(speakerRow(0, kLeft)->itemType(), CQuKGroupNode::MonNotMember);
    EXPECT_FALSE(engineMember(0, kLeft));
    EXPECT_EQ(monitorSelection(kLeft), 0);
    EXPECT_TRUE(engineMember(1, kRight)) << "the other monitor keeps its channel";
    clickRow(speakerRow(0, kLeft));
    EXPECT_EQ(speakerRow(0, kLeft)->itemType(), CQuKGroupNode::MonMember);
    EXPECT_TRUE(engineMember(0, kLeft));
    EXPECT_EQ(monitorSelection(kLeft), 1);

    // The subwoofer under R only: its channel B goes, channel A stays.
    clickRow(speakerRow(1, kSub));
    EXPECT_EQ(speakerRow(1, kSub)->itemType(), CQuKGroupNode::SubNotMember);
    EXPECT_EQ(speakerRow(0, kSub)->itemType(), CQuKGroupNode::SubMember);
    EXPECT_EQ(subGroupInput(), 0x01);

    // A channel row partly of members: all out; again: all in.
    clickRow(root()->childAtIndx(1));
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(root()->childAtIndx(1)->childAtIndx(i)->itemType(), 0) << i;
    EXPECT_FALSE(engineMember(1, kRight));
    EXPECT_EQ(monitorSelection(kRight), 0);
    EXPECT_EQ(subGroupInput(), 0x01);
    clickRow(root()->childAtIndx(1));
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(root()->childAtIndx(1)->childAtIndx(i)->itemType(), 0) << i;
    EXPECT_TRUE(engineMember(1, kRight));
    EXPECT_EQ(monitorSelection(kRight), 2);
    EXPECT_EQ(subGroupInput(), 0x03);
    // The group row does nothing: no job, no change.
    {
        QTreeView* view = groupPage()->tree()->outlineView();
        QSignalSpy sent(groupPage()->tree(), &CQuKGroupEditController::membershipSent);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(groupPage()->tree()->model()->indexOf(root())).center());
        QTest::qWait(50);
        EXPECT_EQ(sent.count(), 0);
        EXPECT_FALSE(groupPage()->tree()->busy());
    }

    // A membership of group 2 is its own: group 1 keeps the left monitor out.
    clickRow(speakerRow(0, kLeft));
    click("m_pAddButton");
    ASSERT_TRUE(waitBuilt());
    EXPECT_EQ(text("m_pGroupName"), "Group 2");
    EXPECT_EQ(speakerRow(0, kLeft)->itemType(), CQuKGroupNode::MonMember) << "a new group has every member";
    EXPECT_EQ(monitorSelection(kLeft), 1);
    click("m_pBackButton");
    ASSERT_TRUE(waitBuilt());
    EXPECT_EQ(text("m_pGroupNo"), "1/2");
    EXPECT_EQ(speakerRow(0, kLeft)->itemType(), CQuKGroupNode::MonNotMember) << "group 1 as it was left";
    EXPECT_EQ(monitorSelection(kLeft), 0) << "the build sent group 1's membership again";
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

TEST_F(WizardGroup, TheButtonsAlwaysLeaveAWayOn)
{
    ASSERT_NO_FATAL_FAILURE(toGroupPage());
    DialogAnswerer answers;
    struct Step {
        const char* button;
        const char* number; // after the step
        bool next, finish; // shown after the step
    };
    const Step steps[] = {
        {"m_pAddButton", "2/2", false, true},
        {"m_pAddButton", "3/3", false, true},
        {"m_pBackButton", "2/3", true, false},
        {"m_pBackButton", "1/3", true, false},
        // On from group 1 of 3: not the last, so Next stays (no page without both buttons).
        {"m_pNextButton", "2/3", true, false},
        {"m_pNextButton", "3/3", false, true},
        {"m_pBackButton", "2/3", true, false},
        {"m_pNextButton", "3/3", false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " to " + s.number);
        click(s.button);
        ASSERT_TRUE(waitBuilt());
        settle();
        EXPECT_EQ(text("m_pGroupNo"), s.number);
        EXPECT_EQ(button("m_pNextButton")->isVisible(), s.next);
        EXPECT_EQ(button("m_pFinishButton")->isVisible(), s.finish);
        EXPECT_EQ(engineGroup(), s.number[0] - '0') << "the engine's current group";
    }

    // Back at group 1 asks; Cancel keeps the page, OK returns to a fresh results page.
    for (int i = 0; i < 2; ++i) {
        click("m_pBackButton");
        ASSERT_TRUE(waitBuilt());
    }
    EXPECT_EQ(text("m_pGroupNo"), "1/3");
    answers.answerNext(0);
    click("m_pBackButton");
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen()[0].objectName, "GroupDefinationBackWarning");
    EXPECT_TRUE(answers.seen()[0].windowModal);
    EXPECT_EQ(page(), Page::Group);
    EXPECT_EQ(text("m_pGroupNo"), "1/3");
    EXPECT_EQ(root()->childrenCount(), 2) << "the tree is kept";
    answers.answerNext(1);
    click("m_pBackButton");
    ASSERT_TRUE(answers.waitForAnswered(2));
    settle();
    EXPECT_EQ(page(), Page::Results);
    EXPECT_EQ(pagesShown(), 1);
    EXPECT_FALSE(groupPage()->isVisible());
    EXPECT_GT(wizard()->results()->rowCount(), 0);
    EXPECT_EQ(root()->childrenCount(), 0) << "the groups' tree is dropped";
    // In again: the groups start over at 1 of 1.
    click("m_pNextButton");
    ASSERT_EQ(page(), Page::Group);
    ASSERT_TRUE(waitBuilt());
    EXPECT_EQ(text("m_pGroupNo"), "1/1");
    EXPECT_TRUE(button("m_pFinishButton")->isVisible());
    EXPECT_FALSE(button("m_pNextButton")->isVisible());
}

TEST_F(WizardGroup, AddStopsAtThirtyTwoGroups)
{
    ASSERT_NO_FATAL_FAILURE(toGroupPage());
    for (int g = 2; g <= 32; ++g) {
        click("m_pAddButton");
        ASSERT_TRUE(waitBuilt()) << g;
    }
    EXPECT_EQ(text("m_pGroupNo"), "32/32");
    EXPECT_FALSE(button("m_pAddButton")->isEnabled());
    EXPECT_FALSE(groupPage()->newGroup(true)) << "no 33rd group";
    // Nor from an earlier group.
    click("m_pBackButton");
    ASSERT_TRUE(waitBuilt());
    EXPECT_FALSE(button("m_pAddButton")->isEnabled());
    EXPECT_FALSE(groupPage()->newGroup(true));
    EXPECT_EQ(text("m_pGroupNo"), "31/32");
    EngineLock lock;
    EXPECT_EQ(CEngineAPI::GetNumberOfGroups(), 32);
}

TEST_F(WizardGroup, NamesAreStoredWholeOrRefusedWithTheStoredOneBack)
{
    ASSERT_NO_FATAL_FAILURE(toGroupPage());
    QLineEdit* name = child<QLineEdit>("m_pGroupName");
    QSignalSpy stored(groupPage()->tree(), &CQuKGroupEditController::nameStored);
    auto storedName = [] {
        EngineLock lock;
        char buffer[41] = "";
        CEngineAPI::GetGroupName(buffer);
        return QString::fromUtf8(buffer);
    };
    // Typed and ended with Return: stored for the current group.
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Mix");
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return stored.count() == 1; }));
    EXPECT_EQ(storedName(), "Mix");
    EXPECT_EQ(root()->itemName(), "Mix");

    // Group 2 may not take the name of group 1: the engine's name comes back.
    click("m_pAddButton");
    ASSERT_TRUE(waitBuilt());
    EXPECT_EQ(text("m_pGroupName"), "Group 2");
    name->selectAll();
    QTest::keyClicks(name, "Mix");
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return stored.count() == 2; }));
    EXPECT_EQ(storedName(), "Group 2");
    EXPECT_EQ(text("m_pGroupName"), "Group 2");
    EXPECT_EQ(root()->itemName(), "Group 2");

    // Over 40 bytes (20 two-byte letters and a 30th character are refused as typed).
    name->clear();
    for (int i = 0; i < 21; ++i)
        name->insert(QString(QChar(0x00E4)));
    EXPECT_EQ(name->text(), QString(20, QChar(0x00E4)));
    name->selectAll();
    QTest::keyClicks(name, QString(30, QLatin1Char('a')));
    EXPECT_EQ(name->text(), QString(29, QLatin1Char('a')));
}

TEST_F(WizardGroup, ALoudspeakerThatLeftChangesNothingWhenItsRowIsClicked)
{
    ASSERT_NO_FATAL_FAILURE(toGroupPage());
    CQuKGroupNode* row = speakerRow(1, kRight);
    ASSERT_EQ(row->itemType(), CQuKGroupNode::MonMember);
    sim->RemoveLoudspeaker(studio[kRight]);
    ASSERT_TRUE(WaitUntil(
        [] {
            EngineLock lock;
            int two = 0, three = 0, subs = 0;
            CEngineAPI::GetNumberOfNodes(two, three, subs);
            return two == 1;
        },
        20000));
    // Nothing is stored or sent for it, so the row does not change either.
    clickRow(row);
    EXPECT_EQ(row->itemType(), CQuKGroupNode::MonMember) << "the row shows what the engine holds";
    // The page goes on: the channel row changes the loudspeakers still there.
    clickRow(root()->childAtIndx(1));
    EXPECT_EQ(speakerRow(1, kSub)->itemType(), CQuKGroupNode::SubNotMember);
    EXPECT_EQ(subGroupInput() & 0x02, 0x00);
    EXPECT_EQ(row->itemType(), CQuKGroupNode::MonMember);
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
