/*
 * Carries out the save that ends a wizard run and hands the saved setup to the main window.
 * start() shows the save panel, savePanelDidEnd() checks the chosen path and whether the file
 * there is protected, and a protected file goes through the password window before save() and
 * handOver(). Jobs for the EngineWorker post their results back to the GUI, with data in
 * shared_ptr holders and a QPointer that tells whether this object still exists. m_pending stays
 * set from start() to end(), which emits finished() with the outcome.
 */
#include "WizardPendingSave.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKSystemController.h"
#include "CQuKWizardController.h"
#include "CQuKWizardPasswordWindow.h"
#include "ControllerWindow.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "PasswordCheck.h"
#include "Registry.h"
#include "TimeScale.h"
#include "WindowPlacement.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <optional>

namespace {

constexpr std::size_t kPathSlot = 304; // the engine's path slots
constexpr int kSetupPathMaxBytes = 254; // a path the recent list can keep
constexpr int kHandOverLevel = -100; // the master level after the hand-over: -50 dB
constexpr int kHandOverPauseMs = 500;

using PasswordSlot = std::array<char, PASSWORD_SLOT_SIZE>;

CQuKMainController* MainController() { return qobject_cast<CQuKMainController*>(GetSharedMainController()); }

// The path in an engine slot; none when it does not fit (refused, never cut).
std::optional<std::array<char, kPathSlot>> PathSlot(const QString& path)
{
    // The limit counts UTF-8 bytes, not characters: 130 letters of two bytes each make 260 and are
    // refused. The slot starts zeroed, so even a path of 254 bytes is followed by a terminating
    // zero.
    const QByteArray bytes = path.toUtf8();
    if (bytes.isEmpty() || bytes.size() > kSetupPathMaxBytes)
        return std::nullopt;
    std::array<char, kPathSlot> slot{};
    std::memcpy(slot.data(), bytes.constData(), std::size_t(bytes.size()));
    return slot;
}

// A chosen name with neither setup extension gets ".kvt" (the panel offers only the two types).
QString WithSetupSuffix(const QString& path)
{
    // Only the last suffix counts: "room" becomes "room.kvt", "room.set" stays as it is, and
    // "room.v2" becomes "room.v2.kvt".
    const QString suffix = QFileInfo(path).suffix();
    return suffix == QLatin1String("kvt") || suffix == QLatin1String("set") ? path : path + QStringLiteral(".kvt");
}

QMessageBox* Alert(QWidget* window, const char* title, const char* message, std::function<void(int)> done = {})
{
    QMessageBox* box = ShowAlertSheet(window, {title, message, "OK_String"}, std::move(done));
    if (box != nullptr)
        box->setIcon(QMessageBox::Critical);
    return box;
}

// What the save's job found after a successful copy.
struct AfterSave {
    bool online = false; // a loudspeaker of any kind
    bool demo = false;
    bool wizardSaved = false;
};

} // namespace

KvtWizardPendingSave::KvtWizardPendingSave(QObject* parent)
    : QObject(parent)
    , m_pOldPassWindow(std::make_unique<CQuKWizardPasswordWindow>())
{
    // OK starts the password check; Cancel and the close box both abandon the save.
    CQuKWizardPasswordWindow* pass = m_pOldPassWindow.get();
    connect(pass, &CQuKWizardPasswordWindow::okClicked, this, &KvtWizardPendingSave::OKPassword);
    connect(pass, &CQuKWizardPasswordWindow::cancelClicked, this, &KvtWizardPendingSave::cancelPassword);
    connect(pass, &CQuKWizardPasswordWindow::closeRequested, this, &KvtWizardPendingSave::cancelPassword);
}

KvtWizardPendingSave::~KvtWizardPendingSave()
{
    // A save cut short by destruction can still hold the stored password, so it is overwritten
    // here as end() would have done.
    if (m_slot)
        m_slot->fill('\0');
}

QFileDialog* KvtWizardPendingSave::panel() const { return qobject_cast<QFileDialog*>(m_pPanel.data()); }

// Closes the run: overwrites and releases the stored password, then emits finished(). m_pending is
// cleared before the signal, so a slot connected to it can call start() again at once.
void KvtWizardPendingSave::end(bool handedOver)
{
    m_pending = false;
    if (m_slot) {
        m_slot->fill('\0');
        m_slot.reset();
    }
    emit finished(handedOver);
}

// ---- The save panel -----------------------------------------------------------------------------

bool KvtWizardPendingSave::start(QWidget* page, Owner owner, std::function<void()> prepare)
{
    // Refused while an earlier save is still on its way to end(); a refusal emits nothing and
    // leaves the running save's page and owner untouched.
    if (m_pending || page == nullptr)
        return false;
    m_pending = true;
    m_page = page;
    m_owner = owner;
    m_pPanelFileName.clear();
    // The job fills this string and the GUI callback reads it; shared ownership lets it outlive
    // start(), which can return before either has run.
    auto folder = std::make_shared<QString>();
    QPointer<KvtWizardPendingSave> self(this);
    EngineWorker::instance().post([self, folder, prepare = std::move(prepare)] {
        if (prepare)
            prepare();
        std::array<char, kPathSlot> dir{};
        CEngineAPI::GetSetupDir(dir.data());
        dir.back() = '\0';
        *folder = QString::fromUtf8(dir.data());
        // A missing setup folder is made; if that fails, the panel shows where it can.
        std::error_code ec;
        // The error_code overload keeps a failed creation from being thrown out of the job.
        if (!folder->isEmpty())
            std::filesystem::create_directories(std::filesystem::path(dir.data()), ec);
        PostToGui([self, folder] {
            if (!self)
                return;
            // The page can be destroyed while the job runs; with no page to put the panel on, the
            // save ends with finished(false).
            if (!self->m_page) {
                self->end(false);
                return;
            }
            // One panel for every save of the process: a file dialog's folder watcher is not
            // made (nor, when the dialog goes, waited for) on the GUI thread at each save.
            QFileDialog* panel = self->panel();
            if (panel == nullptr) {
                panel = new QFileDialog(self->m_page, QString(), *folder);
                panel->setObjectName("m_pPanel");
                panel->setOption(QFileDialog::DontUseNativeDialog);
                panel->setAcceptMode(QFileDialog::AcceptSave);
                panel->setFileMode(QFileDialog::AnyFile);
                panel->setNameFilter(qtTrId("SaveSetupFileFilter") + QStringLiteral(" (*.kvt *.set)"));
                panel->setDefaultSuffix(QStringLiteral("kvt"));
                panel->setWindowModality(Qt::WindowModal);
                self->m_pPanel = panel;
                // Connected once, when the panel is made, so reusing the panel does not stack up
                // handlers. With `save` as the context the connection goes when this object does,
                // which is why the handler can use the raw pointer.
                KvtWizardPendingSave* save = self.data();
                connect(panel, &QFileDialog::finished, save, [save, panel](int result) {
                    const QStringList chosen = panel->selectedFiles();
                    if (result != QDialog::Accepted || chosen.isEmpty()) {
                        save->end(false);
                        return;
                    }
                    save->savePanelDidEnd(chosen.first());
                });
            } else {
                // A reused panel may belong to another page. Passing its window flags along keeps
                // it a dialog; setParent() with the parent alone would turn it into a child widget
                // inside the page.
                if (panel->parentWidget() != self->m_page)
                    panel->setParent(self->m_page, panel->windowFlags());
                panel->setDirectory(*folder);
            }
            panel->selectFile(QStringLiteral("*.kvt"));
            panel->open();
            emit self->panelShown();
        });
    });
    // True means that the job was queued, not that the panel is up: panelShown() reports that, and
    // a page lost in the meantime gives finished(false).
    return true;
}

void KvtWizardPendingSave::savePanelDidEnd(const QString& chosen)
{
    // Already set when the panel led here; a direct call sets it too, so start() is refused until
    // end().
    m_pending = true;
    const QString path = WithSetupSuffix(QFileInfo(chosen).absoluteFilePath());
    const QFileInfo info(path);
    const std::optional<std::array<char, kPathSlot>> slot = PathSlot(path);
    const QString name = info.fileName();
    // Refused are a path that does not fit the slot and one that names an existing folder, such as
    // a folder called "room.kvt". Nothing has been written at this point, so the save ends without
    // waiting for the alert's answer.
    if (!slot || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || info.isDir()) {
        QMessageBox* box = Alert(m_page, "Error_String", "SetupPathRefused");
        if (box != nullptr)
            box->setInformativeText(qtTrId("SetupPathRefused") + QStringLiteral("\n\n") + path);
        end(false);
        return;
    }
    // From here on the path is known to fit a slot; save() depends on that, since it dereferences
    // the result of PathSlot() without a test.
    m_pPanelFileName = path;
    auto stored = std::make_shared<PasswordSlot>();
    auto isProtected = std::make_shared<bool>(false);
    QPointer<KvtWizardPendingSave> self(this);
    EngineWorker::instance().post([self, slot, stored, isProtected] {
        stored->fill('\0');
        // The captured slot is const, so the engine call gets a writable copy.
        std::array<char, kPathSlot> read = *slot;
        *isProtected = CEngineAPI::CheckPassWord2(stored->data(), read.data());
        if (!*isProtected)
            stored->fill('\0');
        PostToGui([self, stored, isProtected] {
            // With this object gone, end() can no longer clear the password, so the callback does
            // it.
            if (!self) {
                stored->fill('\0');
                return;
            }
            // A protected file waits for the password window, its stored password kept in m_slot;
            // an unprotected one is saved straight away.
            if (*isProtected) {
                self->m_slot = stored;
                self->askPassword();
                return;
            }
            self->save(false);
        });
    });
}

// ---- The password window ------------------------------------------------------------------------

void KvtWizardPendingSave::askPassword()
{
    CQuKWizardPasswordWindow* window = m_pOldPassWindow.get();
    // The same window serves each save of this object, so the text and the checking state left by
    // an earlier one are reset before it is shown.
    window->clearPassword();
    window->setChecking(false);
    window->setFile(m_pPanelFileName);
    KvtSizeAndCentre(window);
    window->show();
    window->raise();
    window->activateWindow();
    window->passwordField()->setFocus();
}

void KvtWizardPendingSave::OKPassword()
{
    // Ignored while a check runs and once the slot has been taken: one stored password gives one
    // attempt.
    if (m_checking || !m_slot)
        return;
    CQuKWizardPasswordWindow* window = m_pOldPassWindow.get();
    // The typed text in a slot of the engine's size; longer text is refused (it matches nothing).
    auto typed = std::make_shared<PasswordSlot>();
    typed->fill('\0');
    QByteArray text = window->passwordField()->text().toUtf8();
    // Strictly less, so that a zero byte remains after the text. Longer input still goes through
    // the job, where `fits` is tested first and gives the same refusal as a wrong password.
    const bool fits = std::size_t(text.size()) < PASSWORD_SLOT_SIZE;
    if (fits)
        std::memcpy(typed->data(), text.constData(), std::size_t(text.size()));
    text.fill('\0');
    window->clearPassword();
    m_checking = true;
    window->setChecking(true);
    auto right = std::make_shared<bool>(false);
    // Takes the stored password out of m_slot and leaves null behind: the job now has to overwrite
    // it, and end() finds nothing to clear.
    std::shared_ptr<PasswordSlot> stored = std::exchange(m_slot, nullptr);
    QPointer<KvtWizardPendingSave> self(this);
    EngineWorker::instance().post([self, typed, fits, stored, right] {
        *right = fits && KvtPasswordMatches(stored->data(), typed->data());
        typed->fill('\0');
        stored->fill('\0');
        PostToGui([self, right] {
            if (!self)
                return;
            self->m_checking = false;
            CQuKWizardPasswordWindow* window = self->m_pOldPassWindow.get();
            window->setChecking(false);
            if (*right) {
                window->closeNow();
                self->save(true);
                return;
            }
            // Refused: the file stays as it was, and so does the last page.
            QMessageBox* box = Alert(window, "Error_String", "SavePasswordFailWarning", [self](int) {
                // The save ends when the alert is answered, not when it appears, so m_pending
                // holds off a new start() in between.
                if (!self)
                    return;
                self->m_pOldPassWindow->closeNow();
                self->end(false);
            });
            if (box != nullptr)
                box->setText(qtTrId("SavePasswordFailWarning") + QStringLiteral("\n '") + self->m_pPanelFileName +
                             QStringLiteral("'"));
        });
    });
}

void KvtWizardPendingSave::cancelPassword()
{
    // A running check cannot be cancelled: its callback goes on to save or to refuse, and an end()
    // here would let finished() be emitted a second time.
    if (m_checking)
        return;
    m_pOldPassWindow->clearPassword();
    m_pOldPassWindow->closeNow();
    end(false);
}

// ---- Saving -------------------------------------------------------------------------------------

void KvtWizardPendingSave::save(bool throughPassword)
{
    CQuKMainController* main = MainController();
    CQuKSystemController* system = main != nullptr ? main->ensureSystemController() : EnsureSystemController();
    const std::optional<std::array<char, kPathSlot>> slot = PathSlot(m_pPanelFileName);
    // Written by the second callback and read by the third, which looks at it only after a
    // successful save.
    auto after = std::make_shared<AfterSave>();
    QPointer<KvtWizardPendingSave> self(this);
    system->saveNewSetup(
        [slot] {
            // A new setup has no password.
            CEngineAPI::ClearPassWord();
            // Both path arguments get the same path, each from its own writable copy.
            std::array<char, kPathSlot> user = *slot, read = *slot;
            CEngineAPI::SetFileOpen(user.data(), read.data());
        },
        [after] {
            int twoWays = 0, threeWays = 0, subwoofers = 0;
            CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
            // One loudspeaker of any kind is enough: counts of 0, 0 and 1 give true, three zeros
            // give false.
            after->online = twoWays + threeWays + subwoofers > 0;
            after->demo = CEngineAPI::CheckDemo();
            after->wizardSaved = CEngineAPI::GetWizardSaved();
        },
        [self, after, throughPassword](bool saved, const QString& path, const QString& why) {
            if (!self)
                return;
            if (!saved) {
                // The old file is as it was; the last page stays, with nothing handed over.
                QMessageBox* box = Alert(self->m_page, "Error_String", "SaveFailed");
                if (box != nullptr)
                    box->setInformativeText(qtTrId("SaveFailed") + QStringLiteral("\n\n") +
                                            (path.isEmpty() ? self->m_pPanelFileName : path) + QStringLiteral("\n") +
                                            why);
                self->end(false);
                return;
            }
            if (CQuKMainController* main = MainController())
                main->SetSetupName(self->m_pPanelFileName);
            // A passed password window decides first, whichever wizard owns the page; only without
            // it does the owner choose between Rapid and Manual.
            const HandOver variant = throughPassword   ? HandOver::Password
                : self->m_owner == Owner::RapidSummary ? HandOver::Rapid
                                                       : HandOver::Manual;
            if (!after->online && !after->demo) {
                // Written, but nothing answers: said first. After the password window the
                // hand-over is the manual one.
                const HandOver warned = variant == HandOver::Password ? HandOver::Manual : variant;
                Alert(self->m_page, "Warning_String", "CouldNotFindAllLoudspeakers", [self, warned](int) {
                    if (!self)
                        return;
                    self->closeOwnerPage();
                    self->handOver(warned);
                });
                return;
            }
            self->closeOwnerPage();
            // The page is closed by now, so without the engine's saved mark the run ends with
            // finished(false), although the file has been written.
            if (!after->wizardSaved) {
                self->end(false);
                return;
            }
            self->handOver(variant);
        });
}

void KvtWizardPendingSave::closeOwnerPage()
{
    // Does nothing when the page is already gone; a page that is not a KvtControllerWindow gets
    // the ordinary close().
    if (auto* page = qobject_cast<KvtControllerWindow*>(m_page.data()))
        page->closeNow();
    else if (m_page)
        m_page->close();
}

// ---- The hand-over ------------------------------------------------------------------------------

void KvtWizardPendingSave::handOver(HandOver variant)
{
    if (auto* wizard = qobject_cast<CQuKWizardController*>(GetSharedWizardController()))
        wizard->invalidateTimer();
    CQuKMainController* main = MainController();
    CQuKSystemController* system = main != nullptr ? main->ensureSystemController() : EnsureSystemController();
    system->resetFlags();
    // The Password and Rapid hand-overs close the main window before the new setup is loaded; the
    // Manual one closes it at the very end, after acousticSetup().
    if (variant != HandOver::Manual)
        system->closeMainWindow();
    auto opened = std::make_shared<QString>();
    QPointer<KvtWizardPendingSave> self(this);
    QPointer<CQuKSystemController> target(system);
    EngineWorker::instance().post([self, target, variant, opened] {
        // The buffer goes in zeroed and is read back as the path for updateWindow(); the zero
        // forced into its last byte limits that path to 303 bytes.
        std::array<char, kPathSlot> open{};
        CEngineAPI::SetKVTOpenedFile(open.data());
        open.back() = '\0';
        *opened = QString::fromUtf8(open.data());
        CEngineAPI::Change_Volume(kHandOverLevel);
        CEngineAPI::SetWizardNew(true);
        CEngineAPI::SetWizardDone();
        if (variant == HandOver::Manual)
            CEngineAPI::Change_Volume(kHandOverLevel);
        else
            CEngineAPI::DefineNodes();
        PostToGui([self, target, variant, opened] {
            if (!self)
                return;
            if (!target) {
                self->end(false);
                return;
            }
            // The new setup on the main window (its status polling starts), then the file to the
            // main controller once it is shown, the pause and the acoustic set-up's choice.
            auto shown = std::make_shared<QMetaObject::Connection>();
            *shown =
                connect(target.data(), &CQuKSystemController::setupShown, self.data(), [self, target, variant, shown] {
                    // The handle is shared so that the slot can undo its own connection; otherwise
                    // a later setupShown() would start the hand-over again.
                    QObject::disconnect(*shown);
                    if (!target) {
                        self->end(false);
                        return;
                    }
                    // The main controller saves the setup there once more; the pause follows that save.
                    auto stored = std::make_shared<QMetaObject::Connection>();
                    *stored = connect(target.data(), &CQuKSystemController::saveFinished, self.data(),
                                      [self, target, variant, stored] {
                                          // One use only, as above: a later save of the setup must
                                          // not run the closing steps again.
                                          QObject::disconnect(*stored);
                                          // Having this object as its context, the timer is
                                          // dropped if the object is destroyed during the pause,
                                          // so `self` needs no test inside.
                                          QTimer::singleShot(ScaledMs(kHandOverPauseMs), self.data(),
                                                             [self, target, variant] {
                                                                 if (CQuKMainController* main = MainController())
                                                                     main->acousticSetup();
                                                                 if (variant == HandOver::Manual && target)
                                                                     target->closeMainWindow();
                                                                 // The one place that reports a completed hand-over;
                                                                 // until here m_pending has kept start() refused.
                                                                 self->end(true);
                                                             });
                                      });
                    // Called after saveFinished is connected, so that even a save that finishes at
                    // once is noticed.
                    target->handOverFileOpen(self->m_pPanelFileName);
                });
            // Comes last for the same reason: setupShown must already be connected when the window
            // is updated.
            target->updateWindow(*opened);
        });
    });
}
