// The setup password's gate: every action that would change the stored setup or the network's
// configuration of a setup with a password asks for it first. One table holds, for each gated
// action (its flag), what a wrong password and a cancel do; what a right password does is the
// action's own helper, the same one its direct path (no password) runs, handed in when the gate
// opens.
//
// One gate is pending at a time: a second open while one waits is refused. The pending flag is
// cleared before any of its ends runs, so every flag is clear after each end.
#pragma once

#include <functional>
#include <optional>

enum class GateAction {
    Save, // File > Save of a setup with a password
    SaveAsOverProtected, // Save As onto a file that has a password (checked against that file's slot)
    StartUpLevel, // the current level stored as the setup's start-up level
    SystemSetup, // opening the system setup window
    ChangePassword, // a new password in place of the old one
    RemovePassword,
    SaveBeforeNew, // the save-changes sheet of New answered with save
    SaveBeforeOpen, // ... of Open
    SaveBeforeOpenRecent, // ... of Open Recent
    KnobSettings, // the knob settings window
    RemoveProfile, // the room profile switched off
    SetProfile, // a room profile applied
    AcousticSetup, // the acoustic-setup choice window
    ChannelOrder, // the channel-order window
    SPLReference, // the SPL reference window
    Recall, // the loudspeakers' stored settings recalled into the setup
};

// What a wrong password or a cancel shows and does besides giving the action up.
struct GateEnd {
    const char* title = nullptr; // alert title key; none: no alert
    const char* message = nullptr; // alert message key
    bool critical = false; // a critical alert (else informational)
    bool askAgain = false; // afterwards the question that led to the gate comes back
};

struct GateRule {
    GateAction flag;
    const char* name; // for standard error
    GateEnd onWrong;
    GateEnd onCancel;
};

// The gate table's row of `action`.
const GateRule& KvtGateRule(GateAction action);

// The pending gate. GUI thread.
class KvtPasswordGate {
public:
    // Makes `action` pending with its right-password helper and the way back to the question
    // that led here (used by the rows with askAgain). False, with a line on standard error, while
    // another gate is pending.
    bool open(GateAction action, std::function<void()> onRight, std::function<void()> again = {});
    bool pending() const { return m_flag.has_value(); }
    std::optional<GateAction> flag() const { return m_flag; }

    // The verdicts: the pending row is cleared, then its end runs. `showEnd` shows a row's alert
    // and calls `then` when it is dismissed (the main controller's sheets). Without a pending
    // gate nothing happens.
    using ShowEnd = std::function<void(const GateEnd& end, std::function<void()> then)>;
    void right();
    void wrong(const ShowEnd& showEnd);
    void cancel(const ShowEnd& showEnd);

private:
    void end(bool wrongPassword, const ShowEnd& showEnd);

    std::optional<GateAction> m_flag;
    std::function<void()> m_onRight;
    std::function<void()> m_again;
};
