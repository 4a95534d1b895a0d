// The setup password: the gate in front of every action that would change a protected setup, the
// old- and new-password windows, and setting, changing and removing the password.
//
// A check costs the engine's key derivation (a few hundred milliseconds): it runs on the
// EngineWorker while the window's buttons are off. Typed text is copied into a slot of the
// engine's size, never cut (longer text matches nothing, or is refused as a new password),
// never logged, and wiped once it has been used. A new or removed password is saved at once by
// the system controller's one save, which puts the engine's copy in place over the setup's file
// safely: on failure the old file stays and an error sheet shows instead of the success message.
#include "CQuKMainController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKPasswordWindowNew.h"
#include "CQuKPasswordWindowOld.h"
#include "CQuKSystemController.h"
#include "MainMenu.h"
#include "PasswordCheck.h"
#include "PasswordGate.h"
#include "Registry.h"
#include "WindowPlacement.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>

namespace {

using PasswordSlot = std::array<char, PASSWORD_SLOT_SIZE>;

CQuKSystemController* System() { return qobject_cast<CQuKSystemController*>(GetSharedSystemController()); }

// The field's text in a zeroed slot; false when it does not fit (255 bytes of UTF-8 at most).
// The field is emptied and the text's copies wiped.
bool TakeTyped(QLineEdit* field, PasswordSlot& slot)
{
    slot.fill('\0');
    QByteArray typed = field->text().toUtf8();
    const bool fits = static_cast<std::size_t>(typed.size()) < PASSWORD_SLOT_SIZE;
    if (fits)
        std::memcpy(slot.data(), typed.constData(), static_cast<std::size_t>(typed.size()));
    typed.fill('\0');
    field->clear();
    return fits;
}

} // namespace

// ---- The gate -----------------------------------------------------------------------------------

bool CQuKMainController::askPassword(GateAction action, std::function<void()> onRight, std::function<void()> again,
                                     std::shared_ptr<const std::array<char, 256>> otherFile)
{
    if (!m_gate->open(action, std::move(onRight), std::move(again)))
        return false;
    m_gateSlot = std::move(otherFile);
    CQuKPasswordWindowOld* window = m_pOldPassWindow.get();
    window->clearPassword();
    window->setChecking(false);
    KvtSizeAndCentre(window);
    mPasswordwindowopen = true;
    m_menu->validate();
    window->show();
    window->raise();
    window->activateWindow();
    window->passwordField()->setFocus();
    return true;
}

void CQuKMainController::gated(GateAction action, std::function<void()> helper)
{
    auto protectedSetup = std::make_shared<bool>(false);
    engine([protectedSetup] { *protectedSetup = CEngineAPI::PasswordSet(); },
           [this, protectedSetup, action, helper = std::move(helper)]() mutable {
               if (*protectedSetup)
                   askPassword(action, std::move(helper));
               else if (helper)
                   helper();
           });
}

void CQuKMainController::oldPassOK()
{
    if (m_passwordChecking || !m_gate->pending())
        return;
    CQuKPasswordWindowOld* window = m_pOldPassWindow.get();
    auto typed = std::make_shared<PasswordSlot>();
    const bool fits = TakeTyped(window->passwordField(), *typed);
    m_passwordChecking = true;
    window->setChecking(true);
    auto right = std::make_shared<bool>(false);
    std::shared_ptr<const std::array<char, 256>> other = m_gateSlot;
    engine(
        [typed, fits, other, right] {
            if (fits)
                *right =
                    other ? KvtPasswordMatches(other->data(), typed->data()) : CEngineAPI::CheckPassWord(typed->data());
            typed->fill('\0');
        },
        [this, right] {
            m_passwordChecking = false;
            m_pOldPassWindow->setChecking(false);
            m_pOldPassWindow->closeNow();
            mPasswordwindowopen = false;
            m_gateSlot.reset();
            validateOpenRecent();
            if (*right) {
                m_gate->right();
                return;
            }
            m_gate->wrong([this](const GateEnd& end, std::function<void()> then) {
                showGateEnd(end.title, end.message, end.critical, std::move(then));
            });
        });
}

void CQuKMainController::oldPassCancel()
{
    if (m_passwordChecking)
        return;
    m_pOldPassWindow->clearPassword();
    m_pOldPassWindow->closeNow();
    mPasswordwindowopen = false;
    m_gateSlot.reset();
    validateOpenRecent();
    m_gate->cancel([this](const GateEnd& end, std::function<void()> then) {
        showGateEnd(end.title, end.message, end.critical, std::move(then));
    });
}

void CQuKMainController::showGateEnd(const char* title, const char* message, bool critical, std::function<void()> then)
{
    m_bIsDialogDisplayed = true;
    QPointer<CQuKMainController> self(this);
    QMessageBox* box = showAlert(mainWindow(), {title, message, "OK_String"}, [self, then = std::move(then)](int) {
        if (!self)
            return;
        self->m_bIsDialogDisplayed = false;
        self->validateOpenRecent();
        if (then)
            then();
    });
    box->setIcon(critical ? QMessageBox::Critical : QMessageBox::Information);
}

// ---- Setting, changing and removing the password ------------------------------------------------

void CQuKMainController::setPassword()
{
    if (System() == nullptr)
        return;
    auto protectedSetup = std::make_shared<bool>(false);
    engine([protectedSetup] { *protectedSetup = CEngineAPI::PasswordSet(); },
           [this, protectedSetup] {
               if (!*protectedSetup) {
                   openNewPasswordWindow(false);
                   return;
               }
               m_bIsDialogDisplayed = true;
               showAlert(mainWindow(), {"Confirm_String", "AlreadyPasswordProtected", "OK_String", "Cancel_String"},
                         [this](int answer) {
                             m_bIsDialogDisplayed = false;
                             if (answer == 1)
                                 askPassword(GateAction::ChangePassword, [this] { openNewPasswordWindow(true); });
                         });
           });
}

void CQuKMainController::openNewPasswordWindow(bool change)
{
    m_bChangeSystemPassword = change;
    CQuKPasswordWindowNew* window = m_pNewPassWindow.get();
    window->clearPasswords();
    window->setChecking(false);
    window->setWindowTitle(change ? QStringLiteral("Change System Setup Password") : qtTrId("SetSystemSetupPassword"));
    KvtSizeAndCentre(window);
    mPasswordwindowopen = true;
    m_menu->validate();
    window->show();
    window->raise();
    window->activateWindow();
    window->firstField()->setFocus();
}

void CQuKMainController::newPassOK()
{
    if (m_passwordChecking)
        return;
    validateOpenRecent();
    CQuKPasswordWindowNew* window = m_pNewPassWindow.get();
    auto first = std::make_shared<PasswordSlot>();
    PasswordSlot second{};
    const bool firstFits = TakeTyped(window->firstField(), *first);
    const bool secondFits = TakeTyped(window->secondField(), second);
    // Equal, not empty and no longer than the engine's slot takes (never cut).
    const bool usable = firstFits && secondFits && (*first)[0] != '\0' && *first == second;
    second.fill('\0');
    const bool change = m_bChangeSystemPassword;
    m_bChangeSystemPassword = false;
    if (!usable) {
        first->fill('\0');
        window->closeNow();
        mPasswordwindowopen = false;
        showGateEnd("Information_String", "PasswordNotChangedError", false, [this] { emit passwordSaved(false); });
        return;
    }
    m_passwordChecking = true;
    window->setChecking(true);
    auto inPlace = std::make_shared<bool>(false);
    engine(
        [first, inPlace] {
            CEngineAPI::SetPassWord(first->data());
            // The engine says nothing when it could not set it (it keeps the old one): asked back.
            *inPlace = CEngineAPI::PasswordSet() && CEngineAPI::CheckPassWord(first->data());
            first->fill('\0');
        },
        [this, inPlace, change] {
            m_passwordChecking = false;
            m_pNewPassWindow->setChecking(false);
            m_pNewPassWindow->closeNow();
            mPasswordwindowopen = false;
            if (!*inPlace) {
                showGateEnd("Information_String", "PasswordNotChangedError", false,
                            [this] { emit passwordSaved(false); });
                return;
            }
            savePasswordChange(change ? "PasswordNowChanged" : "PasswordNowBeenSet");
        });
}

void CQuKMainController::newPassCancel()
{
    if (m_passwordChecking)
        return;
    validateOpenRecent();
    m_pNewPassWindow->clearPasswords();
    m_pNewPassWindow->closeNow();
    mPasswordwindowopen = false;
    if (m_bChangeSystemPassword) {
        m_bChangeSystemPassword = false;
        showGateEnd("Information_String", "ChangePasswordCancelled", false, {});
    }
}

void CQuKMainController::savePasswordChange(const char* successKey)
{
    CQuKSystemController* system = System();
    if (system == nullptr)
        return;
    // The one save: a failure shows its own error sheet, leaves the old file and keeps the
    // setup marked as changed; only a save in place is reported as done.
    QPointer<CQuKMainController> self(this);
    system->saveFile([self, successKey](bool saved) {
        if (!self)
            return;
        if (saved)
            self->showGateEnd("Information_String", successKey, false, {});
        emit self->passwordSaved(saved);
    });
}

void CQuKMainController::removePassword()
{
    if (System() == nullptr)
        return;
    auto protectedSetup = std::make_shared<bool>(false);
    engine([protectedSetup] { *protectedSetup = CEngineAPI::PasswordSet(); },
           [this, protectedSetup] {
               if (!*protectedSetup) {
                   showGateEnd("Information_String", "NoPasswordSet", false, {});
                   return;
               }
               m_bIsDialogDisplayed = true;
               showAlert(mainWindow(), {"Confirm_String", "WantToRemovePassword", "OK_String", "Cancel_String"},
                         [this](int answer) {
                             m_bIsDialogDisplayed = false;
                             if (answer != 1)
                                 return;
                             askPassword(GateAction::RemovePassword, [this] {
                                 engine([] { CEngineAPI::ClearPassWord(); },
                                        [this] { savePasswordChange("PasswordRemoved"); });
                             });
                         });
           });
}

// ---- The other gated actions of the menu --------------------------------------------------------

void CQuKMainController::setKVTStartUpLevel()
{
    m_bIsDialogDisplayed = false;
    QPointer<CQuKSystemController> system(System());
    if (!system)
        return;
    gated(GateAction::StartUpLevel, [this, system] {
        if (!system)
            return;
        // The question's end clears the flag (setDialogFalse).
        m_bIsDialogDisplayed = true;
        system->setStartUpLevel();
    });
}

void CQuKMainController::KVTSystemSetup()
{
    if (CQuKSystemController* system = System())
        system->systemSetup();
}
