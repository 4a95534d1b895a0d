// The saving side of the File menu: Save, Save As (the setup's calibration folder follows it to
// the new name) and the EQ files of the loudspeaker being edited.
//
// The engine writes every file into its own folder; the copy is put in place with SafeFile. All
// engine and file work is an EngineWorker job: the GUI thread never waits for the disk.
#include "CQuKMainController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKLoadListWindow.h"
#include "CQuKMainWindow.h"
#include "CQuKSystemController.h"
#include "CalibrationFolderCopy.h"
#include "EngineWorker.h"
#include "EqFiles.h"
#include "GuiInbox.h"
#include "MainMenu.h"
#include "PasswordCheck.h"
#include "PasswordGate.h"
#include "Registry.h"
#include "SafeFile.h"
#include "TimeScale.h"
#include "ui_CQuKLoadListWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr std::size_t kPathSlot = 304;
// A setup path the recent list can keep: at most 254 bytes.
constexpr int kSetupPathMaxBytes = 254;
// The engine reads an EQ file only after the status thread has been quiet this long.
constexpr int kEqReadPauseMs = 1000;

CQuKSystemController* SystemController() { return qobject_cast<CQuKSystemController*>(GetSharedSystemController()); }

// A sheet is up on `window`.
bool HasSheet(const QWidget* window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return window != nullptr && modal != nullptr && modal->windowModality() == Qt::WindowModal &&
        modal->parentWidget() != nullptr && modal->parentWidget()->window() == window;
}

QString EngineSetupFolder()
{
    std::array<char, kPathSlot> folder{};
    CEngineAPI::GetSetupDir(folder.data());
    folder.back() = '\0';
    return QString::fromUtf8(folder.data());
}

// The path in an engine slot; none when it does not fit (refused, never cut).
std::optional<std::array<char, kPathSlot>> PathSlot(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    if (bytes.isEmpty() || bytes.size() > kSetupPathMaxBytes)
        return std::nullopt;
    std::array<char, kPathSlot> slot{};
    std::memcpy(slot.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return slot;
}

// What Save As did, on the EngineWorker.
struct SaveAsResult {
    bool saved = false;
    QString why;
    KvtFolderCopyResult folder;
};

} // namespace

QFileDialog* CQuKMainController::panel() const { return qobject_cast<QFileDialog*>(m_pPanel.data()); }

void CQuKMainController::setupSaveMenu()
{
    m_menu->setHandler(MenuItem::Save, [this] { saveDocument(); });
    m_menu->setHandler(MenuItem::SaveAs, [this] { saveDocumentAs(); });
    const std::array<std::pair<MenuItem, MenuItem>, 3> eq{{{MenuItem::SaveEq1, MenuItem::OpenEq1},
                                                           {MenuItem::SaveEq2, MenuItem::OpenEq2},
                                                           {MenuItem::SaveEq3, MenuItem::OpenEq3}}};
    for (int kind = kEqSubwoofer; kind <= kEqThreeWay; ++kind) {
        m_menu->setHandler(eq[kind - 1].first, [this, kind] { saveEqFile(kind); });
        m_menu->setHandler(eq[kind - 1].second, [this, kind] { loadSettings(kind); });
    }
}

// ---- Save ---------------------------------------------------------------------------------------

void CQuKMainController::saveDocument()
{
    CQuKSystemController* system = SystemController();
    if (system == nullptr || !system->getMainWindow()->isVisible() || system->saveInProgress())
        return;
    auto protectedSetup = std::make_shared<bool>(false);
    QPointer<CQuKSystemController> target(system);
    engine([protectedSetup] { *protectedSetup = CEngineAPI::PasswordSet(); },
           [target, protectedSetup] {
               if (!target)
                   return;
               // A protected setup is written only once its password has been given.
               if (*protectedSetup) {
                   if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
                       main->askPassword(GateAction::Save, [target] {
                           if (target)
                               target->saveFile();
                       });
                   return;
               }
               target->saveFile();
           });
}

void CQuKMainController::setFileOpenForMain(const QString& path)
{
    m_pLoadListWindow->ui().m_pTextSelect->setText(path);
    if (CQuKSystemController* system = SystemController())
        system->saveFile([this](bool) { updatedListBox(); });
}

// ---- Save As ------------------------------------------------------------------------------------

void CQuKMainController::saveDocumentAs()
{
    CQuKSystemController* system = ensureSystemController();
    CQuKMainWindow* window = system->getMainWindow();
    if (!window->isVisible() || system->window() != window || m_bPanelOpen || system->saveInProgress())
        return;
    m_bPanelOpen = true;
    auto folder = std::make_shared<QString>();
    engine(
        [folder] {
            *folder = EngineSetupFolder();
            std::error_code ec;
            if (!folder->isEmpty())
                std::filesystem::create_directories(folder->toStdString(), ec);
        },
        [this, folder, window = QPointer<CQuKMainWindow>(window)] {
            if (!window) {
                m_bPanelOpen = false;
                return;
            }
            auto* panel = new QFileDialog(window, QString(), *folder);
            panel->setObjectName("m_pPanel");
            panel->setAttribute(Qt::WA_DeleteOnClose);
            panel->setOption(QFileDialog::DontUseNativeDialog);
            panel->setAcceptMode(QFileDialog::AcceptSave);
            panel->setFileMode(QFileDialog::AnyFile);
            panel->setNameFilter(qtTrId("SaveSetupFileFilter") + QStringLiteral(" (*.kvt *.set)"));
            panel->setDefaultSuffix(QStringLiteral("kvt"));
            panel->selectFile(QFileInfo(setupPath()).fileName());
            panel->setWindowModality(Qt::WindowModal);
            m_pPanel = panel;
            connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
                const QStringList chosen = panel->selectedFiles();
                if (result != QDialog::Accepted || chosen.isEmpty()) {
                    m_bPanelOpen = false;
                    return;
                }
                savePanelDidEnd(chosen.first());
            });
            panel->open();
        });
}

void CQuKMainController::savePanelDidEnd(const QString& chosen)
{
    m_bPanelOpen = true;
    CQuKSystemController* system = ensureSystemController();
    QWidget* window = system->getMainWindow();
    const QString path = QFileInfo(chosen).absoluteFilePath();
    const QFileInfo info(path);
    const std::optional<std::array<char, kPathSlot>> slot = PathSlot(path);
    if (!slot || info.fileName().isEmpty() || info.fileName() == QLatin1String(".") ||
        info.fileName() == QLatin1String("..") || info.isDir()) {
        m_bPanelOpen = false;
        QMessageBox* box = showAlert(window, {"Error_String", "SetupPathRefused", "OK_String"}, {});
        box->setInformativeText(qtTrId("SetupPathRefused") + QStringLiteral("\n\n") + path);
        return;
    }
    const bool existed = info.exists();
    const QString oldName = GetSetupName();
    const QString newName = info.completeBaseName();
    auto state = std::make_shared<std::pair<bool, QString>>(false, QString());
    // The chosen file's password slot, checked by the gate (the engine's own check is of the open
    // setup's password only).
    auto stored = std::make_shared<std::array<char, PASSWORD_SLOT_SIZE>>();
    engine(
        [slot, existed, state, stored] {
            stored->fill('\0');
            if (existed) {
                std::array<char, kPathSlot> read = *slot;
                state->first = CEngineAPI::CheckPassWord2(stored->data(), read.data());
            }
            state->second = EngineSetupFolder();
        },
        [this, path, slot, existed, oldName, newName, state, stored] {
            // A protected file is replaced only once its password has been given; the copy then
            // keeps the open setup's password state.
            if (state->first) {
                m_bPanelOpen = false;
                askPassword(
                    GateAction::SaveAsOverProtected,
                    [this, path, slot, existed, oldName, newName, state] {
                        m_bPanelOpen = true;
                        saveAsChecked(path, *slot, existed, oldName, newName, state->second, true);
                    },
                    {}, stored);
                return;
            }
            saveAsChecked(path, *slot, existed, oldName, newName, state->second, false);
        });
}

void CQuKMainController::saveAsChecked(const QString& path, const std::array<char, 304>& slotIn, bool existed,
                                       const QString& oldName, const QString& newName, const QString& setupFolder,
                                       bool keepPassword)
{
    const std::array<char, 304>& slot = slotIn;
    const std::filesystem::path folder = setupFolder.toStdString();
    const bool carry = !setupFolder.isEmpty() && newName != oldName && !oldName.isEmpty() &&
        std::filesystem::is_directory(KvtCalibrationFolder(folder, oldName.toStdString()));
    const bool theirs =
        carry && !existed && std::filesystem::exists(KvtCalibrationFolder(folder, newName.toStdString()));
    if (!theirs) {
        saveAsTo(path, slot, carry ? oldName : QString(), folder, keepPassword);
        return;
    }
    // The new name's calibration folder belongs to another setup of that name: asked.
    CQuKSystemController* system = ensureSystemController();
    QMessageBox* box =
        showAlert(system->getMainWindow(), {"Confirm_String", "TunevoFolderReplace", "OK_String", "Cancel_String"},
                  [this, path, slot, oldName, folder, keepPassword](int answer) {
                      if (answer != 1) {
                          m_bPanelOpen = false;
                          return;
                      }
                      saveAsTo(path, slot, oldName, folder, keepPassword);
                  });
    box->setInformativeText(qtTrId("TunevoFolderReplace") + QStringLiteral("\n\n") +
                            QString::fromStdString(KvtCalibrationFolder(folder, newName.toStdString()).string()));
}

void CQuKMainController::saveAsTo(const QString& path, const std::array<char, 304>& slot, const QString& carryFrom,
                                  const std::filesystem::path& setupFolder, bool keepPassword)
{
    CQuKSystemController* system = ensureSystemController();
    m_pLoadListWindow->ui().m_pTextSelect->setText(path);
    SetSetupName(path);
    auto folderCopy = std::make_shared<KvtFolderCopyResult>();
    const std::string oldName = carryFrom.toStdString();
    const std::string newName = QFileInfo(path).completeBaseName().toStdString();
    // The presets and the start-up level go with the copy, as with Save; the engine is pointed at
    // the new file in the same job.
    system->saveFileWith(
        [slot, keepPassword] {
            CEngineAPI::SetSaveCopy();
            // A copy to a new file carries no password: the old setup's stays with the old file.
            // Over a protected file, once its password was given, the open setup's state stays.
            if (!keepPassword)
                CEngineAPI::ClearPassWord();
            std::array<char, kPathSlot> user = slot, read = slot;
            CEngineAPI::SetFileOpen(user.data(), read.data());
        },
        [folderCopy, oldName, newName, setupFolder] {
            if (!oldName.empty())
                *folderCopy = KvtCopyCalibrationFolder(KvtCalibrationFolder(setupFolder, oldName),
                                                       KvtCalibrationFolder(setupFolder, newName), oldName, newName);
        },
        [this, path, folderCopy](bool saved) {
            m_bPanelOpen = false;
            CQuKSystemController* system = SystemController();
            if (system == nullptr)
                return;
            // Saved or not, the open setup is the chosen file now (the old file keeps its
            // password); unsaved, it stays marked as changed.
            system->setWindowTitle(path);
            if (saved) {
                updatedListBox();
                if (!folderCopy->why.empty()) {
                    QMessageBox* box =
                        showAlert(system->getMainWindow(), {"Error_String", "TunevoCopyFailed", "OK_String"}, {});
                    box->setIcon(QMessageBox::Warning);
                    box->setInformativeText(qtTrId("TunevoCopyFailed") + QStringLiteral("\n\n") +
                                            QString::fromStdString(folderCopy->why));
                }
            }
            emit saveAsFinished(saved);
        });
}

// ---- EQ files -----------------------------------------------------------------------------------

QFileDialog* CQuKMainController::openEqPanel(int kind, bool save)
{
    CQuKSystemController* system = ensureSystemController();
    // On the acoustic window whose loudspeaker the file is for, when it is in front.
    QWidget* window = system->window() != nullptr ? system->window() : system->getMainWindow();
    const char* suffix = KvtEqFileSuffix(kind);
    if (suffix == nullptr || HasSheet(window) || m_bPanelOpen)
        return nullptr;
    m_bPanelOpen = true;
    auto* panel = new QFileDialog(window);
    panel->setObjectName("m_pPanel");
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    panel->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    panel->setNameFilter(QStringLiteral("%1 (*.%2)").arg(qtTrId("EqFileFilter"), QLatin1String(suffix)));
    panel->setDefaultSuffix(QLatin1String(suffix));
    panel->setWindowModality(Qt::WindowModal);
    m_pPanel = panel;
    connect(panel, &QFileDialog::finished, this, [this, panel, kind, save](int result) {
        const QStringList chosen = panel->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty()) {
            m_bPanelOpen = false;
            return;
        }
        if (save)
            saveEQPanelDidEnd(kind, chosen.first());
        else
            openEQPanelDidEnd(kind, chosen.first());
    });
    // The panel opens in the setup folder, once the engine has said where that is.
    auto folder = std::make_shared<QString>();
    QPointer<QFileDialog> guard(panel);
    engine([folder] { *folder = EngineSetupFolder(); },
           [guard, folder] {
               if (!guard)
                   return;
               if (!folder->isEmpty())
                   guard->setDirectory(*folder);
               guard->open();
           });
    return panel;
}

void CQuKMainController::saveEqFile(int kind) { openEqPanel(kind, true); }

void CQuKMainController::loadSettings(int kind) { openEqPanel(kind, false); }

void CQuKMainController::eqFileAlert(const char* message, const QString& path, const QString& detail)
{
    m_bPanelOpen = false;
    CQuKSystemController* system = SystemController();
    // On the window the panel was on: the acoustic window in front, else the main level window.
    QWidget* window = mainWindow();
    if (system != nullptr)
        window = system->window() != nullptr ? system->window() : system->getMainWindow();
    QMessageBox* box = showAlert(window, {"Error_String", message, "OK_String"}, {});
    box->setIcon(QMessageBox::Warning);
    box->setInformativeText(qtTrId(message) + QStringLiteral("\n\n") + path + QStringLiteral("\n") + detail);
    emit eqFileFinished(false);
}

void CQuKMainController::saveEQPanelDidEnd(int kind, const QString& path)
{
    const std::optional<std::array<char, kPathSlot>> slot = PathSlot(path);
    if (!slot || KvtEqFileSize(kind) == 0) {
        eqFileAlert("EqFileNotWritten", path, qtTrId("SetupPathRefused"));
        return;
    }
    m_bPanelOpen = true;
    auto state = std::make_shared<KvtEqFileState>();
    engine(
        [kind, slot, state] {
            std::array<char, kPathSlot> target = *slot;
            CEngineAPI::RWSpeakerSetup(false, static_cast<char>(kind), target.data());
            // The engine says nothing of a failed write: the file is looked at.
            *state = KvtCheckEqFile(kind, target.data());
        },
        [this, kind, path, state] {
            if (state->check != KvtEqFileCheck::Ok) {
                eqFileAlert("EqFileNotWritten", path, QString::fromStdString(KvtEqFileProblem(kind, *state)));
                return;
            }
            m_bPanelOpen = false;
            emit eqFileFinished(true);
        });
}

void CQuKMainController::openEQPanelDidEnd(int kind, const QString& path)
{
    const std::optional<std::array<char, kPathSlot>> slot = PathSlot(path);
    if (!slot || KvtEqFileSize(kind) == 0) {
        eqFileAlert("EqFileNotRead", path, qtTrId("SetupPathRefused"));
        return;
    }
    m_bPanelOpen = true;
    // The file is looked at before anything stops or reaches the engine.
    auto state = std::make_shared<KvtEqFileState>();
    engine([kind, slot, state] { *state = KvtCheckEqFile(kind, slot->data()); },
           [this, kind, path, slot, state] {
               if (state->check != KvtEqFileCheck::Ok) {
                   eqFileAlert("EqFileNotRead", path, QString::fromStdString(KvtEqFileProblem(kind, *state)));
                   return;
               }
               CQuKSystemController* system = ensureSystemController();
               system->stopTimer();
               after(kEqReadPauseMs, [this, kind, slot] {
                   engine(
                       [kind, slot] {
                           std::array<char, kPathSlot> source = *slot;
                           CEngineAPI::RWSpeakerSetup(true, static_cast<char>(kind), source.data());
                       },
                       [this, kind] {
                           m_bPanelOpen = false;
                           // The acoustic window refilled from the engine's record; the status
                           // thread runs again once it is.
                           if (CQuKSystemController* system = SystemController())
                               system->loadSettings();
                           emit eqFileRead(kind);
                           emit eqFileFinished(true);
                       });
               });
           });
}
