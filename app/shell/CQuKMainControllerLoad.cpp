// The loading side of the File menu: the menu bar's items, New (up to the setup wizard's start),
// Open, Open Recent with its quick compare, the load list (Load, Display, Browse, Delete), the one
// load routine and the accessors other windows use.
//
// A load never waits on the GUI thread: the status worker is stopped by looking at it from a
// timer, every engine step is an EngineWorker job (under EngineLock) and the pauses are timers.
#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKFirstLaunchWindow.h"
#include "CQuKLoadListWindow.h"
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "CQuKSystemController.h"
#include "CQuKdBDisplayPanel.h"
#include "EngineWorker.h"
#include "MainMenu.h"
#include "Notifier.h"
#include "PasswordGate.h"
#include "Registry.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "ui_CQuKLoadListWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr std::size_t kPathSlotSize = 304; // the engine's path slots, with the final NUL
constexpr std::size_t kSetupPathMaxBytes = 254; // what a recent-list entry holds
constexpr int kRecentCount = 5;
constexpr int kMaxPrunePerRebuild = 5;
constexpr int kStatusStopBoundMs = 2000; // how long a load waits for the status cycle under way
constexpr int kStatusLookMs = 5;

// How the loads differ; everything else they do alike.
struct LoadVariant {
    CQuKMainController::LoadKind kind;
    bool restoreFieldOnMissing; // the open setup's path back into the selection field
    bool warnBefore; // no loudspeaker: ask on the load list first, then load as AfterWarning
    bool muteBefore; // the level muted before reading
    bool dspBoot; // the loudspeakers' DSPs booted before reading
    bool checkNewWithRead; // CheckNewNodes with the read (not in demo mode)
    bool rereadHistory; // the recent list read from disk before History
    int pauseAfterReadMs;
    int passes; // 0: none; 1: one per loudspeaker counted; 2: and one more
    int pauseAfterShowMs;
    bool dbDisplay; // the dB display's settings of the new setup
    bool warnAfter; // no loudspeaker: the warning on the main window once loaded
    bool dbValueZero; // the dB display set to 0.0 at the end
};

using K = CQuKMainController::LoadKind;
// clang-format off
constexpr std::array<LoadVariant, 6> kLoads{{
    //                field  before mute   boot   check  reread read  passes show  dB     after  zero
    {K::List,         false, true,  false, false, false, false, 0,    0,     0,    true,  false, false},
    {K::Reload,       false, false, true,  false, false, false, 1000, 2,     0,    true,  true,  false},
    {K::AfterWarning, false, false, false, false, true,  false, 0,    1,     0,    false, false, false},
    {K::Open,         false, false, true,  true,  true,  false, 0,    0,     0,    true,  true,  false},
    {K::Recent,       true,  false, true,  false, true,  false, 0,    0,     500,  false, true,  true},
    {K::Document,     false, false, false, false, true,  true,  0,    0,     0,    true,  true,  false},
}};
// clang-format on

const LoadVariant& VariantOf(K kind)
{
    for (const LoadVariant& v : kLoads)
        if (v.kind == kind)
            return v;
    return kLoads[0];
}

// `text` into a path slot; false when it does not fit.
bool ToSlot(const std::string& text, std::array<char, kPathSlotSize>& slot)
{
    slot.fill('\0');
    if (text.size() >= slot.size())
        return false;
    text.copy(slot.data(), text.size());
    return true;
}

struct Counts {
    int total = 0;
    bool demo = false;
};

// On the EngineWorker.
Counts CountLoudspeakers()
{
    Counts c;
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
    c.total = twoWays + threeWays + subwoofers;
    c.demo = CEngineAPI::CheckDemo();
    return c;
}

// Passes of CheckNewNodes and CheckOldNodes, on the EngineWorker.
void CheckPasses(int n)
{
    for (int i = 0; i < n; ++i) {
        CEngineAPI::CheckNewNodes();
        int current = 0;
        CEngineAPI::CheckOldNodes(current);
    }
}

} // namespace

// One load under way.
struct CQuKMainController::LoadRun {
    K kind = K::List;
    QString path;
    std::string bytes; // the path in UTF-8
    bool quickCompare = false;
    bool showWindow = true;
    bool faderTitle = false; // the main window's title becomes "KVT" at the end
    bool dbValueZero = false;
    Counts before;
    Counts after;
    bool readOk = false;
    QElapsedTimer stopAsked;
    const LoadVariant& v() const { return VariantOf(kind); }
};

// ---- Menu bar and wiring ------------------------------------------------------------------------

void CQuKMainController::setupFileMenu()
{
    m_menu =
        std::make_unique<KvtMainMenu>([this](int tag, const QString& title) { return validateMenuItem(tag, title); },
                                      [this](const QString& path, bool quick) { openRecentFile(path, quick); });
    m_menu->setHandler(MenuItem::Open, [this] { openFile(); });
    m_menu->setHandler(MenuItem::Close, [this] { menuClose(); });
    m_menu->setHandler(MenuItem::Quit, [this] { terminateKVT(); });
    m_menu->setHandler(MenuItem::Help, [this] { KVTHelp(); });
    setupSaveMenu();
    attachMenuBar(m_pLoadListWindow.get());

    Ui::CQuKLoadListWindow& list = m_pLoadListWindow->ui();
    connect(list.m_pLoadButton, &QPushButton::clicked, this, &CQuKMainController::loadSetupFromList);
    connect(list.m_pLoadListTable, &QListWidget::itemDoubleClicked, this, [this] { loadSetupFromList(); });
    connect(list.m_pLoadListTable, &QListWidget::itemSelectionChanged, this, &CQuKMainController::selectionChanged);
    connect(list.m_pBrowseButton, &QPushButton::clicked, this, &CQuKMainController::browse);
    connect(list.m_pDeleteButton, &QPushButton::clicked, this, &CQuKMainController::deleteHistoryItem);
    connect(list.m_pDisplayButton, &QPushButton::clicked, this, &CQuKMainController::displayContent);
    connect(list.m_pNewButton, &QPushButton::clicked, this, &CQuKMainController::runWizard);

    connect(&KvtNotifier::instance(), &KvtNotifier::notification, this,
            [this](const QString& name, const QStringList& info) {
                if (name == QLatin1String("NotificationForMainController"))
                    openKVTFile(info.value(0), info.value(1).toInt() != 0);
            });
}

void CQuKMainController::attachMenuBar(QWidget* window)
{
    if (m_menu && window != nullptr)
        m_menu->attach(window);
}

CQuKSystemController* CQuKMainController::ensureSystemController()
{
    CQuKSystemController* c = EnsureSystemController();
    attachMenuBar(c->getMainWindow());
    return c;
}

void CQuKMainController::validateOpenRecent()
{
    if (m_menu)
        m_menu->validate();
}

// ---- Accessors ----------------------------------------------------------------------------------

QString CQuKMainController::GetSetupName() const { return QFileInfo(m_pFilePath).completeBaseName(); }

void CQuKMainController::SetSetupName(const QString& path) { m_pFilePath = path; }

QString CQuKMainController::selectionPath() const { return m_pLoadListWindow->ui().m_pTextSelect->text(); }

// ---- The load list ------------------------------------------------------------------------------

void CQuKMainController::updatedListBox()
{
    auto items = std::make_shared<QStringList>();
    engine(
        [items] {
            // A list file that cannot be read (missing, of the wrong size) leaves the engine's list
            // as it is; that list is shown and kept.
            CEngineAPI::RW_History_List(true);
            int removed = 0;
            for (int i = 0; i < kRecentCount;) {
                std::array<char, kPathSlotSize> entry{};
                CEngineAPI::GetHistoryListItem(entry.data(), i);
                entry.back() = '\0';
                const QString path = QString::fromUtf8(entry.data());
                // A setup that no longer exists leaves the list; the later entries move up.
                if (!path.isEmpty() && !QFileInfo::exists(path) && removed < kMaxPrunePerRebuild) {
                    CEngineAPI::RemoveHistoryListItem(i);
                    ++removed;
                    continue;
                }
                if (!path.isEmpty())
                    items->push_back(path);
                ++i;
            }
            if (removed > 0)
                CEngineAPI::RW_History_List(false);
        },
        [this, items] {
            m_pListItems = *items;
            QListWidget* table = m_pLoadListWindow->ui().m_pLoadListTable;
            table->clear();
            for (const QString& path : m_pListItems) {
                auto* row = new QListWidgetItem(path, table);
                row->setFlags(row->flags() & ~Qt::ItemIsEditable);
            }
            selectionChanged();
            if (m_menu)
                m_menu->setRecentFiles(m_pListItems);
            emit listRebuilt();
        });
}

void CQuKMainController::selectionChanged()
{
    Ui::CQuKLoadListWindow& list = m_pLoadListWindow->ui();
    const QList<QListWidgetItem*> selected = list.m_pLoadListTable->selectedItems();
    list.m_pTextSelect->setText(selected.isEmpty() ? QString() : selected.first()->text());
    const bool listed = list.m_pLoadListTable->count() > 0;
    list.m_pLoadButton->setEnabled(listed);
    list.m_pDisplayButton->setEnabled(!selected.isEmpty() && static_cast<bool>(m_displayContent));
    list.m_pDeleteButton->setEnabled(!selected.isEmpty());
    list.m_pNewButton->setEnabled(static_cast<bool>(m_wizardStarter));
}

void CQuKMainController::showLoadWindow()
{
    if (m_demo) {
        m_pTimer.stop();
    } else {
        m_pTimer.setInterval(ScaledMs(100));
        m_pTimer.start();
    }
    setCurrentWindow(m_pLoadListWindow.get(), true);
    updatedListBox();
    m_bWindowCloseFlag = true;
}

void CQuKMainController::deleteHistoryItem()
{
    QListWidget* table = m_pLoadListWindow->ui().m_pLoadListTable;
    const int row = table->currentRow();
    if (row < 0 || row >= table->count())
        return;
    const QString path = table->item(row)->text();
    // The row's own entry, found by its path: rows added by Browse are not in the engine's list.
    auto found = std::make_shared<bool>(false);
    const std::string bytes = path.toStdString();
    engine(
        [found, bytes] {
            for (int i = 0; i < kRecentCount; ++i) {
                std::array<char, kPathSlotSize> entry{};
                CEngineAPI::GetHistoryListItem(entry.data(), i);
                entry.back() = '\0';
                if (entry[0] != '\0' && bytes == entry.data()) {
                    CEngineAPI::RemoveHistoryListItem(i);
                    CEngineAPI::RW_History_List(false);
                    *found = true;
                    return;
                }
            }
        },
        [this, found, path] {
            if (*found) {
                updatedListBox();
                return;
            }
            QListWidget* rows = m_pLoadListWindow->ui().m_pLoadListTable;
            for (int i = 0; i < rows->count(); ++i)
                if (rows->item(i)->text() == path) {
                    delete rows->takeItem(i);
                    break;
                }
            m_pListItems.removeAll(path);
            selectionChanged();
            emit listRebuilt();
        });
}

void CQuKMainController::setDisplayContentHook(std::function<void(const QString& path)> display)
{
    m_displayContent = std::move(display);
    selectionChanged();
}

void CQuKMainController::displayContent()
{
    if (m_displayContent && !selectionPath().isEmpty())
        m_displayContent(selectionPath());
}

namespace {

// The setup folder, made when missing (its parent and itself, one level each).
QString MakeSetupFolder(const std::string& folder)
{
    if (folder.empty())
        return QDir::homePath();
    std::filesystem::path dir = std::filesystem::path(folder).lexically_normal();
    if (dir.filename().empty())
        dir = dir.parent_path(); // the engine's folder ends in "/"
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directory(dir.parent_path(), ec);
        ec.clear();
        if (!std::filesystem::create_directory(dir, ec) && ec)
            std::fprintf(stderr, "KVT: the setup folder %s could not be made: %s\n", folder.c_str(),
                         ec.message().c_str());
    }
    return QString::fromStdString(dir.string());
}

QFileDialog* MakeSetupPanel(QWidget* window, const QString& folder)
{
    auto* panel = new QFileDialog(window, qtTrId("OpenPanel_Title"), folder,
                                  qtTrId("OpenPanel_Filter") + QStringLiteral(" (*.kvt *.set)"));
    panel->setObjectName("m_pPanel");
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    return panel;
}

} // namespace

void CQuKMainController::browse()
{
    auto folder = std::make_shared<std::string>();
    engine(
        [folder] {
            std::array<char, kPathSlotSize> dir{};
            CEngineAPI::GetSetupDir(dir.data());
            dir.back() = '\0';
            *folder = dir.data();
        },
        [this, folder] {
            QFileDialog* panel = MakeSetupPanel(m_pLoadListWindow.get(), MakeSetupFolder(*folder));
            m_pPanel = panel;
            m_bPanelOpen = true;
            connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
                m_bPanelOpen = false;
                const QStringList files = panel->selectedFiles();
                if (result != QDialog::Accepted || files.isEmpty())
                    return;
                const QString path = QFileInfo(files.first()).absoluteFilePath();
                QListWidget* table = m_pLoadListWindow->ui().m_pLoadListTable;
                if (!m_pListItems.contains(path)) {
                    // Shown only: the engine's list learns it when it is loaded.
                    m_pListItems.prepend(path);
                    auto* row = new QListWidgetItem(path);
                    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
                    table->insertItem(0, row);
                    while (m_pListItems.size() > kRecentCount) {
                        m_pListItems.removeLast();
                        delete table->takeItem(table->count() - 1);
                    }
                }
                for (int i = 0; i < table->count(); ++i)
                    if (table->item(i)->text() == path)
                        table->setCurrentRow(i);
                selectionChanged();
                emit listRebuilt();
            });
            panel->open();
        });
}

// ---- New ----------------------------------------------------------------------------------------

void CQuKMainController::setWizardStarter(std::function<void()> start)
{
    m_wizardStarter = std::move(start);
    if (m_wizardStarter)
        m_menu->setHandler(MenuItem::New, [this] { newFile(); });
    else
        m_menu->setHandler(MenuItem::New, {});
    selectionChanged();
}

void CQuKMainController::newFile()
{
    // StartNewWizard clears the open setup: without a wizard to make the next one, New does nothing.
    if (!m_wizardStarter)
        return;
    CQuKSystemController* c = ensureSystemController();
    c->level()->SaveOptionaldBDisplayLater();
    if (!c->level()->isSaveNeeded()) {
        newRunWizard();
        return;
    }
    askSaveChanges([this] { newRunWizard(); }, GateAction::SaveBeforeNew);
}

void CQuKMainController::rememberDBPanelForNew()
{
    CQuKSystemController* c = ensureSystemController();
    const bool shown = c->level()->valueOfOptionaldBCheckbox() != 0;
    if (shown)
        c->level()->dBDisplayPanel()->hide();
    isOptionaldBPanelShouldDisplay = shown;
    isdBCheckBoxShouldCheck = shown;
}

void CQuKMainController::newRunWizard()
{
    // Every way into the wizard from New (nothing to save, saved, not saved, past the password)
    // comes here: the dB panel is remembered once, on the way.
    rememberDBPanelForNew();
    m_bWasNewMenuItemClicked = true;
    CQuKSystemController* c = ensureSystemController();
    c->stopUpdateTimer();
    c->closeMainWindow();
    c->stopTimer();
    c->level()->resetMuteAndDimButtons();
    auto counts = std::make_shared<Counts>();
    engine(
        [counts] {
            *counts = CountLoudspeakers();
            CEngineAPI::StartNewWizard();
            CEngineAPI::SetWizardFromMain(true);
            CEngineAPI::GroupMode(255, false, false, false);
        },
        [this, counts] {
            if (!counts->demo) {
                m_pTimer.setInterval(ScaledMs(500));
                m_pTimer.start();
            }
            after(600, [this, counts] {
                const int passes = counts->demo ? 0 : counts->total;
                engine([passes] { CheckPasses(passes); }, [this] { runWizard(); });
            });
        });
}

void CQuKMainController::runWizard()
{
    if (!m_wizardStarter)
        return;
    m_bWindowCloseFlag = false;
    m_pTimer.stop();
    auto done = std::make_shared<bool>(false);
    engine([done] { *done = CEngineAPI::CheckWizardDone(); },
           [this, done] {
               if (*done)
                   m_pLoadListWindow->closeNow();
               else
                   m_pFirstLaunchWindow->closeNow();
               m_wizardStarter();
               engine([] { CEngineAPI::SetWizardNew(true); });
           });
}

void CQuKMainController::loadSetUpForNewCancel()
{
    auto open = std::make_shared<QString>();
    engine(
        [open] {
            std::array<char, kPathSlotSize> path{};
            CEngineAPI::SetKVTOpenedFile(path.data());
            path.back() = '\0';
            *open = QString::fromUtf8(path.data());
        },
        [this, open] {
            loadSetup(*open);
            // The dB panel that was up before New comes back with the main window.
            if (isOptionaldBPanelShouldDisplay)
                if (CQuKSystemController* c = ensureSystemController())
                    c->level()->setOptionaldBValueCheckBox(1);
        });
}

// ---- Open and Open Recent -----------------------------------------------------------------------

void CQuKMainController::askSaveChanges(std::function<void()> next, GateAction gate)
{
    m_bPanelOpen = true;
    QMessageBox* box =
        showAlert(mainWindow(), {"KVT", "SaveChangesConfirm", "OK_String", "Don't_Save_String", "Cancel_String"},
                  [this, next = std::move(next), gate](int answer) {
                      m_bPanelOpen = false;
                      if (answer == 0) {
                          next();
                          return;
                      }
                      if (answer != 1) {
                          m_bWasNewMenuItemClicked = m_bWasNewMenuItemClicked && gate != GateAction::SaveBeforeNew;
                          return;
                      }
                      auto protectedSetup = std::make_shared<bool>(false);
                      engine([protectedSetup] { *protectedSetup = CEngineAPI::PasswordSet(); },
                             [this, protectedSetup, next, gate] {
                                 if (!*protectedSetup) {
                                     saveOpenSetupBeforeLoad(next);
                                     return;
                                 }
                                 // Past the password only; a wrong one or a cancel writes
                                 // nothing, keeps the changes and asks the question again.
                                 askPassword(
                                     gate, [this, next] { saveOpenSetupBeforeLoad(next); },
                                     [this, next, gate] { askSaveChanges(next, gate); });
                             });
                  });
    box->setIcon(QMessageBox::Information);
}

void CQuKMainController::openFile()
{
    CQuKSystemController* c = ensureSystemController();
    c->level()->SaveOptionaldBDisplayLater();
    if (c->level()->isSaveNeeded())
        askSaveChanges([this] { promptOpenPanel(); }, GateAction::SaveBeforeOpen);
    else
        promptOpenPanel();
}

void CQuKMainController::promptOpenPanel()
{
    auto folder = std::make_shared<std::string>();
    engine(
        [folder] {
            std::array<char, kPathSlotSize> dir{};
            CEngineAPI::GetSetupDir(dir.data());
            dir.back() = '\0';
            *folder = dir.data();
        },
        [this, folder] {
            QFileDialog* panel = MakeSetupPanel(mainWindow(), MakeSetupFolder(*folder));
            m_pPanel = panel;
            m_bPanelOpen = true;
            connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
                m_bPanelOpen = false;
                const QStringList files = panel->selectedFiles();
                if (result != QDialog::Accepted || files.isEmpty())
                    return;
                m_pLoadListWindow->ui().m_pTextSelect->setText(QFileInfo(files.first()).absoluteFilePath());
                startLoad(LoadKind::Open, selectionPath(), false);
                if (m_loading)
                    m_run->dbValueZero = true;
            });
            panel->open();
        });
}

void CQuKMainController::openRecentFile(const QString& path, bool quickCompare)
{
    m_pLoadListWindow->ui().m_pTextSelect->setText(path);
    CQuKSystemController* c = ensureSystemController();
    c->level()->SaveOptionaldBDisplayLater();
    if (c->level()->isSaveNeeded()) {
        // A load that waits for the sheet runs as an ordinary one.
        askSaveChanges([this, path] { startLoad(LoadKind::Recent, path, false); }, GateAction::SaveBeforeOpenRecent);
        return;
    }
    m_bQuickCompare = quickCompare;
    startLoad(LoadKind::Recent, path, quickCompare);
    m_bQuickCompare = false;
}

void CQuKMainController::openKVTFile(const QString& fileName, bool faderButtonClicked)
{
    auto* c = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    // Another setup may be taken only while the main level window is the one in front and nothing
    // modal is up: an editor's save or cancel would otherwise change the setup loaded under it.
    const bool mainInFront = c != nullptr && c->getMainWindow()->isVisible() && c->window() == c->getMainWindow();
    if (!mainInFront || QApplication::activeModalWidget() != nullptr || m_bPanelOpen || m_loading ||
        mPasswordwindowopen || m_bIsDialogDisplayed) {
        std::fprintf(stderr,
                     "KVT: the remote control's setup %s is not opened: the main level window is not the one "
                     "in front, or a dialog is up\n",
                     fileName.toLocal8Bit().constData());
        return;
    }
    auto load = [this, fileName, faderButtonClicked] {
        m_pLoadListWindow->ui().m_pTextSelect->setText(fileName);
        mainWindowShouldDispaly = false;
        startLoad(LoadKind::Open, fileName, false);
        if (m_loading)
            m_run->faderTitle = faderButtonClicked;
        mainWindowShouldDispaly = true;
    };
    if (c->level()->isSaveNeeded())
        saveOpenSetupBeforeLoad(load); // a failed save shows its error and loads nothing
    else
        load();
}

void CQuKMainController::endPanelIfThere()
{
    if (m_bPanelOpen && m_pPanel) {
        if (auto* dialog = qobject_cast<QDialog*>(m_pPanel.data()))
            dialog->reject();
    } else if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr &&
               modal->parentWidget() != nullptr && modal->parentWidget()->window() == mainWindow()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }
    m_bPanelOpen = false;
}

// ---- Loading ------------------------------------------------------------------------------------

void CQuKMainController::loadSetupFromList() { startLoad(LoadKind::List, selectionPath(), false); }

void CQuKMainController::loadSetup(const QString& path)
{
    if (!path.isEmpty())
        m_pLoadListWindow->ui().m_pTextSelect->setText(path);
    startLoad(LoadKind::Reload, selectionPath(), false);
}

void CQuKMainController::loadSetupForfile(const QString& path) { startLoad(LoadKind::Document, path, false); }

void CQuKMainController::loadRefuse(std::shared_ptr<LoadRun> run, const char* messageKey, const QString& detail)
{
    if (messageKey != nullptr) {
        QMessageBox* box = showAlert(mainWindow(), {"Error_String", messageKey, "OK_String"}, {});
        box->setIcon(QMessageBox::Critical);
        if (!detail.isEmpty())
            box->setInformativeText(qtTrId(messageKey) + QStringLiteral("\n\n") + detail);
    }
    if (run->v().restoreFieldOnMissing)
        m_pLoadListWindow->ui().m_pTextSelect->setText(m_pFilePath);
    // Still at the load list: its poll and its close go on as before the load.
    if (m_currentWindow == m_pLoadListWindow.get() && m_pLoadListWindow->isVisible()) {
        m_bWindowCloseFlag = true;
        if (!m_demo && !m_pTimer.isActive()) {
            m_pTimer.setInterval(ScaledMs(100));
            m_pTimer.start();
        }
    }
    m_loading = false;
    m_run.reset();
    validateOpenRecent();
    // A launch by a document that cannot be loaded goes on as an ordinary launch.
    if (run->kind == LoadKind::Document && !m_setupShown)
        showStartWindow();
    emit loadRefused(run->path);
}

void CQuKMainController::startLoad(LoadKind kind, const QString& path, bool quickCompare)
{
    if (m_loading) {
        std::fprintf(stderr, "KVT: %s is not loaded: another setup is being loaded\n", path.toLocal8Bit().constData());
        emit loadRefused(path);
        return;
    }
    auto run = std::make_shared<LoadRun>();
    run->kind = kind;
    run->path = path;
    run->bytes = path.toStdString();
    run->quickCompare = quickCompare && kind == LoadKind::Recent;
    run->showWindow = kind != LoadKind::Open || mainWindowShouldDispaly;
    run->dbValueZero = run->v().dbValueZero;
    m_loading = true;
    m_run = run;

    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        loadRefuse(run, "File_Not_Found", path);
        return;
    }
    // The engine keeps a setup's path in a recent-list entry of 255 bytes: a longer one is refused
    // before the engine hears of it, never cut.
    if (run->bytes.size() > kSetupPathMaxBytes) {
        loadRefuse(run, "Setup_Path_Too_Long",
                   QStringLiteral("%1 (%2 bytes)").arg(path).arg(static_cast<qulonglong>(run->bytes.size())));
        return;
    }
    auto counts = std::make_shared<Counts>();
    engine([counts] { *counts = CountLoudspeakers(); },
           [this, run, counts] {
               run->before = *counts;
               if (run->v().warnBefore && run->before.total == 0 && !run->before.demo) {
                   m_pTimer.stop();
                   QMessageBox* box =
                       showAlert(m_pLoadListWindow.get(),
                                 {"Warning_String", "CouldNotFindAllLoudspeakers", "OK_String"}, [this, run](int) {
                                     run->kind = LoadKind::AfterWarning;
                                     loadStopStatus(run);
                                 });
                   box->setIcon(QMessageBox::Critical);
                   return;
               }
               loadStopStatus(run);
           });
}

void CQuKMainController::loadStopStatus(std::shared_ptr<LoadRun> run)
{
    m_bWindowCloseFlag = false;
    m_pTimer.stop();
    auto* c = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    if (c == nullptr) {
        loadRead(run);
        return;
    }
    // The engine's tables are not rebuilt under a status cycle: the worker is told to end and
    // looked at until it has, for at most the bound.
    if (!run->stopAsked.isValid()) {
        c->stopTimer();
        run->stopAsked.start();
    }
    if (c->getMPThreadFlag() && run->stopAsked.elapsed() < kStatusStopBoundMs) {
        QTimer::singleShot(kStatusLookMs, this, [this, run] {
            if (!m_exiting)
                loadStopStatus(run);
        });
        return;
    }
    if (!c->stopStatusThread(std::chrono::milliseconds(0))) {
        // stopStatusThread has said on standard error that the thread did not end.
        c->startTimerNoWindow();
        loadRefuse(run, "Setup_Load_Busy", run->path);
        return;
    }
    loadRead(run);
}

void CQuKMainController::loadRead(std::shared_ptr<LoadRun> run)
{
    const LoadVariant v = run->v();
    const bool quick = run->quickCompare;
    const bool demo = run->before.demo;
    engine(
        [run, v, quick, demo] {
            std::array<char, kPathSlotSize> old{}, path{};
            CEngineAPI::SetKVTOpenedFile(old.data());
            old.back() = '\0';
            if (v.muteBefore)
                CEngineAPI::Change_Volume(-140);
            if (v.dspBoot)
                CEngineAPI::Send_DSP_Boot(true);
            ToSlot(run->bytes, path);
            std::array<char, kPathSlotSize> read = path;
            CEngineAPI::SetFileOpen(path.data(), read.data());
            std::fputs("KVT:Reading file\n", stderr);
            run->readOk = CEngineAPI::ReadBinaryFile(true);
            if (!run->readOk) {
                // The engine kept the setup it had: it keeps its own name too, so no later Save
                // writes it over the file that could not be read.
                std::array<char, kPathSlotSize> oldRead = old;
                CEngineAPI::SetFileOpen(old.data(), oldRead.data());
                return;
            }
            if (v.checkNewWithRead && !demo)
                CEngineAPI::CheckNewNodes();
            if (v.rereadHistory)
                CEngineAPI::RW_History_List(true);
            if (!quick) {
                std::fputs("KVT:Updating History\n", stderr);
                CEngineAPI::History();
            }
            std::fputs("KVT:Defining nodes\n", stderr);
            CEngineAPI::DefineNodes();
            std::fputs("KVT:Nodes Defined\n", stderr);
            if (demo)
                CEngineAPI::LoadDemoSetup();
        },
        [this, run, v] {
            if (!run->readOk) {
                std::fprintf(stderr, "KVT: the setup %s could not be read; the open setup stays\n", run->bytes.c_str());
                if (auto* c = qobject_cast<CQuKSystemController*>(GetSharedSystemController()); c && m_setupShown) {
                    // The setup on screen goes on: its status worker and its level again.
                    c->startTimerNoWindow();
                    c->level()->mainSliderAction();
                }
                loadRefuse(run, "Setup_Not_Read", run->path);
                return;
            }
            if (v.pauseAfterReadMs > 0)
                after(v.pauseAfterReadMs, [this, run] { loadShow(run); });
            else
                loadShow(run);
        });
}

void CQuKMainController::loadShow(std::shared_ptr<LoadRun> run)
{
    if (m_pLoadListWindow->isVisible())
        m_pLoadListWindow->closeNow();
    m_bWindowCloseFlag = false;
    CQuKSystemController* c = ensureSystemController();
    SetSetupName(run->path);
    c->resetFlags();
    engine([] { CEngineAPI::Change_Volume(-140); });
    c->setReadPresetsFromFile(true);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(c, &CQuKSystemController::setupShown, this, [this, run, connection] {
        disconnect(*connection);
        const int passes =
            run->v().passes == 0 || run->before.demo ? 0 : run->before.total + (run->v().passes == 2 ? 1 : 0);
        engine([passes] { CheckPasses(passes); },
               [this, run] {
                   if (run->v().pauseAfterShowMs > 0)
                       after(run->v().pauseAfterShowMs, [this, run] { loadFinish(run); });
                   else
                       loadFinish(run);
               });
    });
    c->updateWindow(run->path);
}

void CQuKMainController::loadFinish(std::shared_ptr<LoadRun> run)
{
    CQuKSystemController* c = ensureSystemController();
    if (!run->quickCompare)
        updatedListBox();
    c->level()->setBypass();
    auto counts = std::make_shared<Counts>();
    engine([counts] { *counts = CountLoudspeakers(); },
           [this, run, c, counts] {
               run->after = *counts;
               if (run->showWindow) {
                   c->showMainWindow();
                   setCurrentWindow(c->getMainWindow(), false);
               }
               if (run->v().dbDisplay)
                   c->level()->UpdateOptionaldBDisplay();
               if (run->v().warnAfter && run->after.total == 0 && !run->after.demo) {
                   // Any sheet already on the main window gives way to the warning.
                   if (QWidget* modal = QApplication::activeModalWidget();
                       modal != nullptr && modal->parentWidget() == c->getMainWindow())
                       modal->close();
                   QMessageBox* box = showAlert(c->getMainWindow(),
                                                {"Warning_String", "CouldNotFindAllLoudspeakers", "OK_String"}, {});
                   box->setIcon(QMessageBox::Critical);
               }
               if (run->dbValueZero)
                   c->level()->setdBValueInOptionalWindowWithValue(0.0f);
               if (run->faderTitle)
                   c->getMainWindow()->setWindowTitle(qtTrId("KVT"));
               m_setupShown = true;
               m_loading = false;
               m_run.reset();
               validateOpenRecent();
               emit setupLoaded(run->path);
           });
}

// ---- Saving before a load -----------------------------------------------------------------------

void CQuKMainController::saveOpenSetupBeforeLoad(std::function<void()> next)
{
    // The system controller's one save; only once it is written does the next setup come.
    CQuKSystemController* c = ensureSystemController();
    c->saveFile([next = std::move(next)](bool saved) {
        if (saved && next)
            next();
    });
}
