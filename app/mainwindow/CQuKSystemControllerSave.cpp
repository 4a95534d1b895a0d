// The system controller around the open setup's file: the one save, save-needed, the start-up
// level, what closing each window does (the save question and the password asked before the
// changes are saved on the way out), the title, the menu rule and the calls other windows make.
//
// The engine writes its copy of the setup into its own folder; the copy is put in place over the
// setup's file with SafeFile on the EngineWorker, so the GUI thread never waits for the disk and
// a failed save leaves the old file as it was.
#include "CQuKSystemController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKExitPasswordWindow.h"
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "PasswordCheck.h"
#include "Registry.h"
#include "SafeFile.h"
#include "SystemLevel.h"
#include "WindowPlacement.h"
#include "ui_CQuKMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The engine's path slots: 304 bytes with the final NUL (it returns at most 256).
constexpr std::size_t kPathSlot = 304;
constexpr int kAcousticSettingsTag = 5;

CQuKMainController* MainController() { return qobject_cast<CQuKMainController*>(GetSharedMainController()); }

// What a save did, on the EngineWorker.
struct SaveResult {
    bool saved = false;
    QString path; // the setup's file
    QString why; // on failure, in words
};

// The engine's copy written and put in place over the open setup's file.
void SaveJob(const std::array<int, 3>& presets, bool withPresets, std::optional<int> startUp, SaveResult& result)
{
    if (withPresets)
        for (int i = 0; i < 3; ++i)
            CEngineAPI::SetPresetLevel(i, presets[i]);
    if (startUp)
        CEngineAPI::SetKVTStartUpVolume(*startUp);
    std::array<char, kPathSlot> user{}, written{};
    if (!CEngineAPI::NewSetupSave(user.data(), written.data())) {
        result.why = QStringLiteral("The engine could not write its copy of the setup.");
        return;
    }
    user.back() = written.back() = '\0';
    result.path = QString::fromUtf8(user.data());
    if (user[0] == '\0' || written[0] == '\0') {
        result.why = QStringLiteral("No setup file is open.");
        return;
    }
    if (!KvtSafePutFileInPlace(written.data(), user.data())) {
        result.why = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    result.saved = true;
}

} // namespace

void CQuKSystemController::initSaving()
{
    m_pSystemControllerOldPassWindow = std::make_unique<CQuKExitPasswordWindow>();
    CQuKExitPasswordWindow* pass = m_pSystemControllerOldPassWindow.get();
    connect(pass, &CQuKExitPasswordWindow::okClicked, this, &CQuKSystemController::oldPasswordOk);
    connect(pass, &CQuKExitPasswordWindow::cancelClicked, this, &CQuKSystemController::oldPasswordCancel);
    connect(pass, &CQuKExitPasswordWindow::closeRequested, this,
            [this] { windowShouldClose(m_pSystemControllerOldPassWindow.get()); });
    connect(m_pMainWindow.get(), &KvtControllerWindow::closeRequested, this,
            [this] { windowShouldClose(m_pMainWindow.get()); });
}

// ---- Saving -------------------------------------------------------------------------------------

bool CQuKSystemController::isSaveNeeded() const { return m_pLevel->isSaveNeeded(); }
void CQuKSystemController::resetSave() { m_pLevel->resetSave(); }
void CQuKSystemController::setNeedsDialog() { m_pLevel->setNeedsDialog(); }
void CQuKSystemController::Profile_Set() { m_pLevel->setNeedsDialog(); }

void CQuKSystemController::saveFile(std::function<void(bool saved)> done) { writeSetup(true, {}, {}, std::move(done)); }

void CQuKSystemController::saveFileWith(std::function<void()> before, std::function<void()> afterSaved,
                                        std::function<void(bool saved)> done)
{
    writeSetup(true, std::move(before), std::move(afterSaved), std::move(done));
}

void CQuKSystemController::writeSetup(bool presets, std::function<void()> before, std::function<void()> afterSaved,
                                      std::function<void(bool saved)> done)
{
    Ui::CQuKMainWindow* ui = m_pMainWindow->ui();
    const std::array<int, 3> positions{ui->m_pSlider1->value(), ui->m_pSlider2->value(), ui->m_pSlider3->value()};
    const std::optional<int> startUp =
        m_flags.m_bStatupLevelSet ? std::optional<int>(m_pLevel->position()) : std::nullopt;
    ++m_savesInFlight;
    auto result = std::make_shared<SaveResult>();
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self, positions, presets, startUp, result, before = std::move(before),
                                   afterSaved = std::move(afterSaved), done = std::move(done)]() mutable {
        if (before)
            before();
        SaveJob(positions, presets, startUp, *result);
        if (result->saved && afterSaved)
            afterSaved();
        PostToGui([self, result, done = std::move(done)] {
            if (!self)
                return;
            --self->m_savesInFlight;
            if (result->saved) {
                self->resetSave();
                emit self->saveFinished(true);
                if (done)
                    done(true);
                return;
            }
            // The old file stays; so does save-needed, and the user is told.
            std::fprintf(stderr, "KVT: the setup was not saved to \"%s\": %s\n", result->path.toLocal8Bit().constData(),
                         result->why.toLocal8Bit().constData());
            self->setNeedsDialog();
            // On the window the user works in (the setup window or an editor of it, too).
            QWidget* front =
                self->window() != nullptr && self->window()->isVisible() ? self->window() : self->m_pMainWindow.get();
            QMessageBox* box = ShowAlertSheet(front, {"Error_String", "SaveFailed", "OK_String"});
            box->setIcon(QMessageBox::Critical);
            box->setInformativeText(qtTrId("SaveFailed") + QStringLiteral("\n\n") +
                                    (result->path.isEmpty() ? QString() : result->path + QStringLiteral("\n")) +
                                    result->why);
            emit self->saveFinished(false);
            if (done)
                done(false);
        });
    });
}

// ---- The start-up level -------------------------------------------------------------------------

void CQuKSystemController::setStartUpLevel()
{
    QPointer<CQuKSystemController> self(this);
    ShowAlertSheet(m_pMainWindow.get(), {"Confirm_String", "SetStartUpLevel", "OK_String", "Cancel_String"},
                   [self](int answer) {
                       if (self)
                           self->sheetDidEndSetStartUpLevel(answer);
                   });
}

void CQuKSystemController::sheetDidEndSetStartUpLevel(int answer)
{
    // Only an OK makes the level the start-up level, for this save and the later ones.
    if (answer == 1)
        setStartUpLevelPassword();
    if (CQuKMainController* main = MainController())
        main->setDialogFalse();
}

void CQuKSystemController::setStartUpLevelPassword()
{
    m_flags.m_bStatupLevelSet = true;
    writeSetup(false, {}, {}, {});
}

// ---- Closing windows ----------------------------------------------------------------------------

bool CQuKSystemController::windowShouldClose(QWidget* window)
{
    if (window == nullptr)
        return false;
    if (window == m_pSystemControllerOldPassWindow.get()) {
        if (!m_bPasswordChecking)
            oldPasswordCancel();
        return false;
    }
    if (window != m_pMainWindow.get())
        return true; // the windows later parts build answer for themselves
    m_pLevel->SaveOptionaldBDisplayLater(); // on the EngineWorker, before any quit below
    if (KvtSystemLevel::faderBool()) {
        m_pLevel->backToMain();
        return false;
    }
    // A question already up, or a save under way, answers first.
    if (m_bExitQuestionUp || saveInProgress())
        return false;
    if (!isSaveNeeded()) {
        quitKVT();
        return false;
    }
    m_bExitQuestionUp = true;
    if (CQuKMainController* main = MainController())
        main->setDialogDisplayed();
    QPointer<CQuKSystemController> self(this);
    QMessageBox* box = ShowAlertSheet(m_pMainWindow.get(),
                                      {"KVT", "SaveChangesConfirm", "OK_String", "Don't_Save_String", "Cancel_String"},
                                      [self](int answer) {
                                          if (self)
                                              self->sheetDidEndSaveExit(answer);
                                      });
    box->setIcon(QMessageBox::Information);
    // Escape and the close box keep the changes and stay.
    for (QAbstractButton* button : box->buttons())
        if (button->objectName() == QLatin1String("otherButton"))
            box->setEscapeButton(button);
    return false;
}

void CQuKSystemController::sheetDidEndSaveExit(int answer)
{
    if (CQuKMainController* main = MainController())
        main->setDialogFalse();
    switch (answer) {
    case 0: // Don't Save: the changes are discarded
        quitKVT();
        return;
    case 1: break;
    default: // Cancel
        m_bExitQuestionUp = false;
        return;
    }
    auto protectedSetup = std::make_shared<bool>(false);
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self, protectedSetup] {
        *protectedSetup = CEngineAPI::PasswordSet();
        PostToGui([self, protectedSetup] {
            if (!self)
                return;
            if (!*protectedSetup) {
                self->saveThenQuit();
                return;
            }
            CQuKExitPasswordWindow* pass = self->m_pSystemControllerOldPassWindow.get();
            pass->clearPassword();
            pass->setChecking(false);
            KvtSizeAndCentre(pass);
            self->setWindow(pass);
            pass->show();
            pass->raise();
            pass->activateWindow();
            pass->passwordField()->setFocus();
        });
    });
}

void CQuKSystemController::saveThenQuit()
{
    QPointer<CQuKSystemController> self(this);
    saveFile([self](bool saved) {
        if (!self)
            return;
        if (saved) {
            self->quitKVT();
            return;
        }
        // Not saved: the error sheet shows, and KVT stays with the changes.
        self->m_bExitQuestionUp = false;
    });
}

void CQuKSystemController::oldPasswordOk()
{
    if (m_bPasswordChecking)
        return;
    CQuKExitPasswordWindow* pass = m_pSystemControllerOldPassWindow.get();
    // The typed text goes to the engine in a slot of its size; longer text matches no password.
    auto slot = std::make_shared<std::array<char, PASSWORD_SLOT_SIZE>>();
    slot->fill('\0');
    QByteArray typed = pass->passwordField()->text().toUtf8();
    const bool fits = static_cast<std::size_t>(typed.size()) < PASSWORD_SLOT_SIZE;
    if (fits)
        std::memcpy(slot->data(), typed.constData(), static_cast<std::size_t>(typed.size()));
    typed.fill('\0');
    pass->clearPassword();
    // The hash takes a few hundred milliseconds: the EngineWorker checks it, the buttons are off.
    m_bPasswordChecking = true;
    pass->setChecking(true);
    auto right = std::make_shared<bool>(false);
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self, slot, fits, right] {
        *right = fits && CEngineAPI::CheckPassWord(slot->data());
        slot->fill('\0');
        PostToGui([self, right] {
            if (!self)
                return;
            self->m_bPasswordChecking = false;
            CQuKExitPasswordWindow* window = self->m_pSystemControllerOldPassWindow.get();
            window->setChecking(false);
            if (*right) {
                window->closeNow();
                self->setWindow(self->m_pMainWindow.get());
                self->saveThenQuit();
                return;
            }
            QMessageBox* box = ShowAlertSheet(window, {"Error_String", "PasswordSaveWithDiffrentName", "OK_String"},
                                              [self](int answer) {
                                                  if (self)
                                                      self->sheetDidEndPassExit(answer);
                                              });
            box->setIcon(QMessageBox::Critical);
        });
    });
}

void CQuKSystemController::sheetDidEndPassExit(int) { backFromExitPassword(); }

void CQuKSystemController::oldPasswordCancel()
{
    if (m_bPasswordChecking)
        return;
    backFromExitPassword();
}

void CQuKSystemController::backFromExitPassword()
{
    // Nothing saved, nothing lost: back to the main window with the changes kept.
    CQuKExitPasswordWindow* pass = m_pSystemControllerOldPassWindow.get();
    pass->clearPassword();
    pass->closeNow();
    m_bExitQuestionUp = false;
    setWindow(m_pMainWindow.get());
    m_pMainWindow->raise();
    m_pMainWindow->activateWindow();
}

void CQuKSystemController::quitKVT()
{
    // The quit stops the EngineWorker, dropping jobs not yet begun: it comes after the jobs
    // posted before it (the dB display's settings among them). Meanwhile a close asks nothing.
    m_bExitQuestionUp = true;
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self] {
        PostToGui([self] {
            if (!self)
                return;
            self->m_bExitQuestionUp = false;
            if (CQuKMainController* main = MainController())
                main->exitKVT(true, 0);
            else
                std::fputs("KVT: no main controller to quit through\n", stderr);
        });
    });
}

// ---- Title, menus and the calls of other windows ------------------------------------------------

void CQuKSystemController::setWindowTitle(const QString& path)
{
    m_pFileToBeLoaded = path;
    m_pLevel->setSetupFile(path);
}

bool CQuKSystemController::validateMenuItem(int tag) const
{
    if (saveInProgress() || m_bExitQuestionUp)
        return false;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        const QWidget* front = window();
        if (modal->windowModality() == Qt::WindowModal && modal->parentWidget() != nullptr && front != nullptr &&
            modal->parentWidget()->window() == front)
            return false;
    }
    // The acoustic-settings button comes with the acoustic editor; until then it is off.
    if (tag == kAcousticSettingsTag)
        return false;
    return true;
}

void CQuKSystemController::setFileOpenInMain(const QString& path)
{
    if (CQuKMainController* main = MainController()) {
        main->setFileOpenForMain(path);
        main->SetSetupName(path);
    }
}

void CQuKSystemController::callLoadFile()
{
    m_pMainWindow->ui()->m_pDimButton->setChecked(false);
    // The selection field's setup; the open one when a rebuilt load list has left it empty.
    if (CQuKMainController* main = MainController())
        main->loadSetup(main->selectionPath().isEmpty() ? main->setupPath() : QString());
}

// ---- The setup wizard's save of a new setup -----------------------------------------------------

void CQuKSystemController::saveNewSetup(std::function<void()> before, std::function<void()> afterSaved,
                                        std::function<void(bool, const QString&, const QString&)> done)
{
    ++m_savesInFlight;
    auto result = std::make_shared<SaveResult>();
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post(
        [self, result, before = std::move(before), afterSaved = std::move(afterSaved), done = std::move(done)] {
            if (before)
                before();
            SaveJob({}, false, std::nullopt, *result);
            if (result->saved && afterSaved)
                afterSaved();
            PostToGui([self, result, done] {
                if (self) {
                    --self->m_savesInFlight;
                    if (result->saved)
                        self->resetSave();
                }
                if (!result->saved)
                    std::fprintf(stderr, "KVT: the new setup was not saved to \"%s\": %s\n",
                                 result->path.toLocal8Bit().constData(), result->why.toLocal8Bit().constData());
                if (done)
                    done(result->saved, result->path, result->why);
            });
        });
}
