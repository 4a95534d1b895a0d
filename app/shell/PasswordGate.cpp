/*
 * Holds one action back until the setup's password is settled, and takes from a fixed table what a
 * wrong or cancelled entry leads to. open stores the action with its callbacks; right runs it,
 * while wrong and cancel share end, which may show a message, repeat the earlier question or do
 * neither. m_flag tells whether an action is waiting, and without one these calls do nothing.
 */
#include "PasswordGate.h"

#include <array>
#include <cstdio>

namespace {

// Neither a message nor a repeated question: the waiting action is simply dropped.
constexpr GateEnd kNothing{};
constexpr GateEnd kWrongPassword{"Error_String", "IncorrectCheckPassword", true, false};
constexpr GateEnd kNotSaved{"Error_String", "PasswordSaveWithDiffrentName", true, false};
// The save before another setup comes: nothing is written and the changes stay, so the
// save-changes question comes back and discarding them stays the user's own choice.
constexpr GateEnd kNotSavedAskAgain{"Error_String", "PasswordSaveWithDiffrentName", true, true};
constexpr GateEnd kAskAgain{nullptr, nullptr, false, true};

// The table, in the order of GateAction.
const std::array<GateRule, 16> kRules{{
    {GateAction::Save, "Save", kNotSaved, kNothing},
    {GateAction::SaveAsOverProtected,
     "Save As over a protected file",
     {"Error_String", "PasswordProtectedChangesDiscarded", true, false},
     kNothing},
    {GateAction::StartUpLevel, "the start-up level", kWrongPassword, kNothing},
    {GateAction::SystemSetup, "the system setup window", kWrongPassword, kNothing},
    {GateAction::ChangePassword,
     "the password change",
     {"Information_String", "IncorrectCheckPassword", false, false},
     {"Information_String", "ChangePasswordCancelled", false, false}},
    {GateAction::RemovePassword,
     "the password removal",
     {"Information_String", "WrongPasswordPasswordNotRemoved", false, false},
     {"Information_String", "RemovalPasswordCancelled", false, false}},
    {GateAction::SaveBeforeNew, "the save before New", kNotSavedAskAgain, kAskAgain},
    {GateAction::SaveBeforeOpen, "the save before Open", kNotSavedAskAgain, kAskAgain},
    {GateAction::SaveBeforeOpenRecent, "the save before Open Recent", kNotSavedAskAgain, kAskAgain},
    {GateAction::KnobSettings, "the knob settings", kWrongPassword, kNothing},
    {GateAction::RemoveProfile, "switching the room profile off", kWrongPassword, kNothing},
    {GateAction::SetProfile, "the room profile", kWrongPassword, kNothing},
    {GateAction::AcousticSetup, "the acoustic set-up", kWrongPassword, kNothing},
    {GateAction::ChannelOrder, "the channel order", kWrongPassword, kNothing},
    {GateAction::SPLReference, "the SPL reference", kWrongPassword, kNothing},
    {GateAction::Recall, "the recall of the loudspeakers' settings", kWrongPassword, kNothing},
}};

} // namespace

// Indexes by the enumerator's value, so a row out of place would give an action another one's
// rule.
const GateRule& KvtGateRule(GateAction action) { return kRules[static_cast<std::size_t>(action)]; }

// When an action is already waiting, the new one is refused: its callbacks are not kept, and the
// waiting one is untouched.
bool KvtPasswordGate::open(GateAction action, std::function<void()> onRight, std::function<void()> again)
{
    if (m_flag) {
        std::fprintf(stderr, "KVT: %s waits for the setup's password; %s is not started\n", KvtGateRule(*m_flag).name,
                     KvtGateRule(action).name);
        return false;
    }
    m_flag = action;
    m_onRight = std::move(onRight);
    m_again = std::move(again);
    return true;
}

void KvtPasswordGate::right()
{
    if (!m_flag)
        return;
    // Moved out and the gate cleared before the call, so that the action can itself open the gate
    // again.
    std::function<void()> action = std::move(m_onRight);
    m_flag.reset();
    m_onRight = {};
    m_again = {};
    if (action)
        action();
}

void KvtPasswordGate::wrong(const ShowEnd& showEnd) { end(true, showEnd); }

void KvtPasswordGate::cancel(const ShowEnd& showEnd) { end(false, showEnd); }

void KvtPasswordGate::end(bool wrongPassword, const ShowEnd& showEnd)
{
    if (!m_flag)
        return;
    // Refers to the static table, so it stays valid after m_flag is reset below.
    const GateRule& rule = KvtGateRule(*m_flag);
    const GateEnd& how = wrongPassword ? rule.onWrong : rule.onCancel;
    std::function<void()> then = how.askAgain ? std::move(m_again) : std::function<void()>();
    m_flag.reset();
    m_onRight = {};
    m_again = {};
    // With a message, showEnd receives the follow-up and has to run it. Without one it runs here:
    // cancelling SaveBeforeNew shows nothing and calls `again` directly, whereas a wrong password
    // there passes `again` to showEnd.
    if (how.message != nullptr && showEnd) {
        showEnd(how, std::move(then));
        return;
    }
    if (then)
        then();
}
