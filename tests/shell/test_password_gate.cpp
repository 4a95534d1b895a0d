// The password gate's table and its one pending flag: a right password runs the action's own
// helper, a wrong one or a cancel ends as the row says (the save-before-load rows bring their
// question back), a second gate is refused while one waits, and no flag is left after any end.
#include "PasswordGate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one verdict caused: the alert messages in the order they were shown, and how often the
// question was asked again.
struct Ends {
    std::vector<std::string> shown;
    int again = 0;
};

// Stands in for the alert: it notes the message and runs the follow-up at once, as if the user had
// dismissed it. The returned function keeps a reference, so the Ends must outlive it.
KvtPasswordGate::ShowEnd Recorder(Ends& ends)
{
    return [&ends](const GateEnd& end, std::function<void()> then) {
        ends.shown.emplace_back(end.message);
        // The follow-up may be empty, and calling an empty std::function throws.
        if (then)
            then();
    };
}

TEST(PasswordGate, EachRowEndsAsItsTableSaysAndLeavesNoFlag)
{
    struct Case {
        GateAction action;
        const char* wrong;
        const char* cancel; // nullptr: no alert
        bool askAgain;
    };
    // One row for each action tried, with the alert expected for a wrong password and for a
    // cancel.
    const Case cases[] = {
        {GateAction::Save, "PasswordSaveWithDiffrentName", nullptr, false},
        {GateAction::SaveAsOverProtected, "PasswordProtectedChangesDiscarded", nullptr, false},
        {GateAction::StartUpLevel, "IncorrectCheckPassword", nullptr, false},
        {GateAction::SystemSetup, "IncorrectCheckPassword", nullptr, false},
        {GateAction::ChangePassword, "IncorrectCheckPassword", "ChangePasswordCancelled", false},
        {GateAction::RemovePassword, "WrongPasswordPasswordNotRemoved", "RemovalPasswordCancelled", false},
        {GateAction::SaveBeforeNew, "PasswordSaveWithDiffrentName", nullptr, true},
        {GateAction::SaveBeforeOpen, "PasswordSaveWithDiffrentName", nullptr, true},
        {GateAction::SaveBeforeOpenRecent, "PasswordSaveWithDiffrentName", nullptr, true},
        {GateAction::KnobSettings, "IncorrectCheckPassword", nullptr, false},
        {GateAction::RemoveProfile, "IncorrectCheckPassword", nullptr, false},
        {GateAction::SetProfile, "IncorrectCheckPassword", nullptr, false},
        {GateAction::AcousticSetup, "IncorrectCheckPassword", nullptr, false},
        {GateAction::ChannelOrder, "IncorrectCheckPassword", nullptr, false},
        {GateAction::SPLReference, "IncorrectCheckPassword", nullptr, false},
        {GateAction::Recall, "IncorrectCheckPassword", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KvtGateRule(c.action).name);
        EXPECT_EQ(KvtGateRule(c.action).flag, c.action) << "the table is in the order of its flags";
        for (int verdict = 0; verdict < 3; ++verdict) { // right, wrong, cancel
            // A new gate for each verdict, so nothing left by one can hide a fault in the next.
            KvtPasswordGate gate;
            int ran = 0;
            Ends ends;
            // The second callback is given for all rows, also those that must not ask again, so an
            // unwanted question would be counted.
            ASSERT_TRUE(gate.open(
                c.action, [&] { ++ran; }, [&] { ++ends.again; }));
            EXPECT_EQ(gate.flag(), c.action);
            if (verdict == 0)
                gate.right();
            else if (verdict == 1)
                gate.wrong(Recorder(ends));
            else
                gate.cancel(Recorder(ends));
            EXPECT_FALSE(gate.pending());
            EXPECT_EQ(ran, verdict == 0 ? 1 : 0);
            const char* alert = verdict == 1 ? c.wrong : verdict == 2 ? c.cancel : nullptr;
            EXPECT_EQ(ends.shown, alert ? std::vector<std::string>{alert} : std::vector<std::string>{});
            // For the three save-before rows a cancel shows no alert and still counts one
            // question, so the gate has to ask again itself and not only through the alert's
            // follow-up.
            EXPECT_EQ(ends.again, verdict != 0 && c.askAgain ? 1 : 0);
        }
    }
}

TEST(PasswordGate, OneGateIsPendingAtATimeAndItsFlagIsClearBeforeItsEndRuns)
{
    KvtPasswordGate gate;
    // Starts as true, so finding false later proves both that the helper ran and that the flag was
    // already clear.
    bool pendingInside = true;
    ASSERT_TRUE(gate.open(GateAction::Save, [&] { pendingInside = gate.pending(); }));
    int second = 0;
    EXPECT_FALSE(gate.open(GateAction::SystemSetup, [&] { ++second; })) << "refused while one waits";
    EXPECT_EQ(gate.flag(), GateAction::Save);
    gate.right();
    EXPECT_FALSE(pendingInside) << "a right-password helper may open the next gate";
    // The refused action must be dropped, not kept and run after the first one ends.
    EXPECT_EQ(second, 0);

    // An end's question may open the gate again at once.
    bool reopened = false;
    ASSERT_TRUE(gate.open(GateAction::SaveBeforeOpenRecent, {},
                          [&] { reopened = gate.open(GateAction::SaveBeforeOpenRecent, {}); }));
    // An empty show function is enough here, because a cancel of this action has no alert.
    gate.cancel({});
    EXPECT_TRUE(reopened);
    // The gate opened from inside the question has no question of its own, so this cancel ends the
    // chain.
    gate.cancel({});
    EXPECT_FALSE(gate.pending());
    // Verdicts without a pending gate do nothing.
    gate.right();
    gate.wrong({});
    EXPECT_FALSE(gate.pending());
}

} // namespace
