// The File menu's loads on the simulated network with the real engine: each way of loading makes
// its engine calls in order, silences the loudspeakers while it loads and warns when no
// loudspeaker answers (before or after the load); a damaged setup, a path too long and a missing
// file change nothing; the recent list drops vanished files, keeps its order through a quick
// compare, moves an item chosen by the mouse to the top, and Delete removes the row's own entry;
// a remote open is taken only with the main level window in front.
#include "AppFixture.h"
#include "CEngineAPI.h"
#include "CQuKLoadListWindow.h"
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "CQuKSystemController.h"
#include "EngineCallLog.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "MainMenu.h"
#include "Notifier.h"
#include "Registry.h"
#include "Screens.h"
#include "Translations.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

using kvt_testing::WaitUntil;
namespace fs = std::filesystem;

namespace {

constexpr size_t kSlot = 304;
constexpr size_t kRecentEntry = 255;
constexpr uint8_t kVolumeFraction = 0x1F;

using Kind = CQuKMainController::LoadKind;

std::string EngineText(void (*get)(char*))
{
    char text[kSlot] = "";
    EngineLock lock;
    get(text);
    text[kSlot - 1] = '\0';
    return text;
}

std::vector<char> Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entries of a "res.bin".
std::vector<std::string> RecentEntries(const fs::path& file)
{
    const std::vector<char> data = Bytes(file);
    std::vector<std::string> entries;
    for (size_t at = 0; at + kRecentEntry <= data.size() && entries.size() < 5; at += kRecentEntry) {
        const std::string entry(data.data() + at, strnlen(data.data() + at, kRecentEntry));
        if (!entry.empty())
            entries.push_back(entry);
    }
    return entries;
}

// The visible alert whose message key is `key`.
QMessageBox* Alert(const QString& key)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->objectName() == key)
            return box;
    return nullptr;
}

// The file typed into the panel's name field, then its Open button (the panel reads its folder in
// the background, so a selection made at once may not be known to it yet).
void Choose(QFileDialog* panel, const fs::path& file)
{
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(file.string()));
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);
}

class FileMenuLoads : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        InstallTranslations();
        CQuKMainController::SetExitHandler([](int) {});
        main_ = std::make_unique<CQuKMainController>();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->deleteLater();
        if (auto* c = qobject_cast<CQuKSystemController*>(GetSharedSystemController())) {
            EXPECT_TRUE(c->stopStatusThread());
            c->closeMainWindow();
        }
        main_.reset();
        CQuKMainController::SetExitHandler({});
        AppTest::TearDown();
    }

    // Two two-ways and a subwoofer, found as the launch finds them.
    void studio()
    {
        handles_ = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002), sim.addSubwoofer(0x1001)};
        kvt_testing::StartEngineAsTheLaunchDoes();
    }
    // Every loudspeaker switched off, and the engine has seen them go.
    void silenceNetwork()
    {
        for (int h : handles_)
            sim->RemoveLoudspeaker(h);
        EngineLock lock;
        for (int pass = 0; pass < 20; ++pass) {
            int current = 0, a = 0, b = 0, c = 0;
            CEngineAPI::CheckOldNodes(current);
            CEngineAPI::GetNumberOfNodes(a, b, c);
            if (a + b + c == 0)
                return;
        }
        ADD_FAILURE() << "the engine still counts loudspeakers";
    }
    std::vector<int> handles_;

    fs::path setupFolder() const { return EngineText(CEngineAPI::GetSetupDir); }
    fs::path resBin() const { return fs::path(EngineText(CEngineAPI::GetSystemDir)) / "res.bin"; }

    // The network found now, saved as "<name>.kvt" in the setup folder (the engine's History puts it
    // first in the recent list).
    fs::path saveSetup(const std::string& name)
    {
        const fs::path dir = setupFolder();
        fs::create_directories(dir);
        const fs::path file = dir / (name + ".kvt");
        EngineLock lock;
        std::string path = file.string();
        CEngineAPI::SetFileOpen(path.data(), path.data());
        char user[kSlot] = "", written[kSlot] = "";
        EXPECT_TRUE(CEngineAPI::NewSetupSave(user, written));
        fs::copy_file(written, file, fs::copy_options::overwrite_existing);
        return file;
    }

    CQuKLoadListWindow* list() const { return main_->loadListWindow(); }
    QListWidget* table() const { return list()->findChild<QListWidget*>("m_pLoadListTable"); }

    void showList()
    {
        QSignalSpy rebuilt(main_.get(), &CQuKMainController::listRebuilt);
        main_->showLoadWindow();
        ASSERT_TRUE(WaitUntil([&] { return rebuilt.count() > 0; }));
    }

    // Runs `load` and waits until it has put `file` on screen (true) or was refused (false).
    bool load(const std::function<void()>& start, const fs::path& file, int timeoutMs = 15000)
    {
        QSignalSpy loaded(main_.get(), &CQuKMainController::setupLoaded);
        QSignalSpy refused(main_.get(), &CQuKMainController::loadRefused);
        start();
        WaitUntil([&] { return loaded.count() + refused.count() > 0; }, timeoutMs);
        return loaded.count() > 0 && loaded.at(0).at(0).toString() == QString::fromStdString(file.string());
    }

    // The load of `file` in the way `kind` names, with another setup on screen already where that
    // way needs one (Open's remote notification, Open Recent).
    void startLoad(Kind kind, const fs::path& file)
    {
        const QString path = QString::fromStdString(file.string());
        switch (kind) {
        case Kind::List:
        case Kind::AfterWarning: {
            showList();
            const QList<QListWidgetItem*> rows = table()->findItems(path, Qt::MatchExactly);
            ASSERT_EQ(rows.size(), 1) << file;
            table()->setCurrentItem(rows.first());
            QTest::mouseClick(list()->findChild<QPushButton*>("m_pLoadButton"), Qt::LeftButton);
            break;
        }
        case Kind::Reload: main_->loadSetup(path); break;
        case Kind::Open: KvtNotifier::instance().post("NotificationForMainController", {path, "0"}); break;
        case Kind::Recent: {
            QAction* item = nullptr;
            for (QAction* a : main_->mainMenu()->recentActions())
                if (a->text() == path)
                    item = a;
            ASSERT_NE(item, nullptr) << file;
            main_->mainMenu()->validate();
            ASSERT_TRUE(item->isEnabled()) << "the recent item with the main level window in front";
            item->trigger();
            break;
        }
        case Kind::Document: main_->loadSetupForfile(path); break;
        }
    }

    std::unique_ptr<CQuKMainController> main_;
};

// Runs first in this program: no system controller exists yet.
TEST_F(FileMenuLoads, OpenFromTheLoadListMakesTheSetupFolderAndTheSystemController)
{
    ASSERT_EQ(GetSharedSystemController(), nullptr) << "this test must run before any load";
    studio();
    const fs::path elsewhere = kvt_testing::AppTestHome() / "Elsewhere";
    fs::create_directories(elsewhere);
    const fs::path file = saveSetup("Studio");
    fs::rename(file, elsewhere / "Studio.kvt");
    fs::remove_all(setupFolder().parent_path().parent_path()); // ".../Vartelo" and below
    showList();
    list()->activateWindow();

    // Open is on at the load list; Save, New and the recent items are not.
    KvtMainMenu* menu = main_->mainMenu();
    menu->validate();
    EXPECT_TRUE(menu->action(MenuItem::Open)->isEnabled());
    EXPECT_FALSE(menu->action(MenuItem::New)->isEnabled()) << "no setup wizard to start";
    EXPECT_FALSE(menu->action(MenuItem::Save)->isEnabled());
    EXPECT_FALSE(menu->openRecentMenu()->menuAction()->isEnabled());
    EXPECT_NE(list()->findChild<QMenuBar*>("m_pMenuBar"), nullptr);

    menu->action(MenuItem::Open)->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                panel = d;
        return panel != nullptr;
    }));
    EXPECT_TRUE(fs::is_directory(setupFolder())) << "the setup folder is made for the panel";
    EXPECT_EQ(panel->directory().absolutePath(), QDir(QString::fromStdString(setupFolder().string())).absolutePath());
    EXPECT_NE(GetSharedSystemController(), nullptr) << "Open makes the system controller";
    const fs::path chosen = elsewhere / "Studio.kvt";
    ASSERT_TRUE(load([&] { Choose(panel, chosen); }, chosen));
    auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    EXPECT_EQ(system->getMainWindow()->windowTitle(), "Vartelo Kovanti - Studio.kvt");
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(RecentEntries(resBin()).front(), chosen.string());
}

// The loads' engine calls that say what each does, in order (the status worker's and the recent
// list's calls left out).
std::vector<std::string> LoadCalls(const std::vector<std::string>& log)
{
    std::vector<std::string> calls;
    for (const std::string& call : log) {
        for (const char* name : {"SetFileOpen(", "ReadBinaryFile(", "History(", "DefineNodes(", "Change_Volume(",
                                 "Send_DSP_Boot(", "LoadDemoSetup("}) {
            if (call.rfind(name, 0) == 0)
                calls.push_back(call);
        }
    }
    return calls;
}

struct LoadCase {
    const char* name;
    Kind kind;
    bool needsSetupOnScreen;
    std::vector<std::string> calls; // "@" stands for the path
    bool warnsBefore;
};

const std::vector<LoadCase>& LoadCases()
{
    static const std::vector<LoadCase> cases = {
        {"load list",
         Kind::List,
         false,
         {"SetFileOpen(@, @)", "ReadBinaryFile(true)", "History()", "DefineNodes()", "Change_Volume(-140)"},
         true},
        {"reload",
         Kind::Reload,
         false,
         {"Change_Volume(-140)", "SetFileOpen(@, @)", "ReadBinaryFile(true)", "History()", "DefineNodes()",
          "Change_Volume(-140)"},
         false},
        {"open",
         Kind::Open,
         true,
         {"Change_Volume(-140)", "Send_DSP_Boot(true)", "SetFileOpen(@, @)", "ReadBinaryFile(true)", "History()",
          "DefineNodes()", "Change_Volume(-140)"},
         false},
        {"open recent",
         Kind::Recent,
         true,
         {"Change_Volume(-140)", "SetFileOpen(@, @)", "ReadBinaryFile(true)", "History()", "DefineNodes()",
          "Change_Volume(-140)"},
         false},
        {"document",
         Kind::Document,
         false,
         {"SetFileOpen(@, @)", "ReadBinaryFile(true)", "History()", "DefineNodes()", "Change_Volume(-140)"},
         false},
    };
    return cases;
}

std::vector<std::string> WithPath(std::vector<std::string> calls, const fs::path& file)
{
    const std::string quoted = "\"" + file.string() + "\"";
    for (std::string& call : calls)
        for (size_t at; (at = call.find('@')) != std::string::npos;)
            call.replace(at, 1, quoted);
    return calls;
}

TEST_F(FileMenuLoads, EachLoadMakesItsEngineCallsInOrderAndSilencesTheLoudspeakers)
{
    studio();
    const fs::path before = saveSetup("Before");
    const fs::path target = saveSetup("Studio");
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.name);
        if (c.needsSetupOnScreen) {
            ASSERT_TRUE(load([&] { main_->loadSetup(QString::fromStdString(before.string())); }, before));
        }
        const int framesAt = sim->FrameCount();
        SetEngineCallLog(true);
        TakeEngineCallLog();
        ASSERT_TRUE(load([&] { startLoad(c.kind, target); }, target));
        const std::vector<std::string> log = TakeEngineCallLog();
        SetEngineCallLog(false);
        EXPECT_EQ(LoadCalls(log), WithPath(c.calls, target));

        // The loudspeakers were silenced while the setup loaded.
        bool silence = false;
        for (const simnet::SimFrame& f : sim.framesWith(kVolumeFraction, framesAt))
            silence = silence || simnet::Hex(f.data()) == "00 00 00";
        EXPECT_TRUE(silence) << sim.dump(framesAt);

        auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getMainWindow()->windowTitle(), "Vartelo Kovanti - Studio.kvt");
        EXPECT_TRUE(system->getMainWindow()->isVisible());
        EXPECT_EQ(main_->GetSetupName(), "Studio");
        EXPECT_EQ(EngineText(CEngineAPI::SetKVTOpenedFile), target.string());
        EXPECT_EQ(Alert("CouldNotFindAllLoudspeakers"), nullptr);
        EXPECT_NE(system->getMainWindow()->findChild<QMenuBar*>("m_pMenuBar"), nullptr) << "the window's menu bar";
    }
}

TEST_F(FileMenuLoads, NoLoudspeakerIsWarnedOfBeforeTheListsLoadAndAfterEveryOther)
{
    // A setup saved while the studio answered, loaded with the network silent.
    studio();
    const fs::path before = saveSetup("Before");
    const fs::path target = saveSetup("Studio");
    silenceNetwork();
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.name);
        if (c.needsSetupOnScreen) {
            ASSERT_TRUE(load([&] { main_->loadSetup(QString::fromStdString(before.string())); }, before));
            if (QMessageBox* box = Alert("CouldNotFindAllLoudspeakers"))
                box->done(0);
            ASSERT_TRUE(WaitUntil([] { return Alert("CouldNotFindAllLoudspeakers") == nullptr; }));
        }
        {
            // Nothing answers now: the counts the loads take are 0.
            QSignalSpy loaded(main_.get(), &CQuKMainController::setupLoaded);
            SetEngineCallLog(true);
            TakeEngineCallLog();
            startLoad(c.kind, target);
            if (c.warnsBefore) {
                ASSERT_TRUE(WaitUntil([] { return Alert("CouldNotFindAllLoudspeakers") != nullptr; }));
                QMessageBox* box = Alert("CouldNotFindAllLoudspeakers");
                EXPECT_EQ(box->parentWidget(), list()) << "asked on the load list";
                EXPECT_TRUE(LoadCalls(TakeEngineCallLog()).empty()) << "nothing read before the answer";
                EXPECT_EQ(loaded.count(), 0);
                box->done(0);
            }
            ASSERT_TRUE(WaitUntil([&] { return loaded.count() > 0; }, 15000));
            const std::vector<std::string> calls = LoadCalls(TakeEngineCallLog());
            SetEngineCallLog(false);
            EXPECT_NE(std::find(calls.begin(), calls.end(), "ReadBinaryFile(true)"), calls.end());
            auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
            if (c.warnsBefore) {
                EXPECT_EQ(Alert("CouldNotFindAllLoudspeakers"), nullptr) << "no second warning";
            } else {
                QMessageBox* after = Alert("CouldNotFindAllLoudspeakers");
                ASSERT_NE(after, nullptr) << "warned once loaded";
                EXPECT_EQ(after->parentWidget(), system->getMainWindow());
                after->done(0);
                ASSERT_TRUE(WaitUntil([] { return Alert("CouldNotFindAllLoudspeakers") == nullptr; }));
            }
            EXPECT_EQ(system->getMainWindow()->windowTitle(), "Vartelo Kovanti - Studio.kvt");
        }
    }
}

TEST_F(FileMenuLoads, ADamagedFileAMissingOneAndAPathTooLongChangeNothing)
{
    studio();
    const fs::path good = saveSetup("Studio");
    ASSERT_TRUE(load([&] { main_->loadSetup(QString::fromStdString(good.string())); }, good));
    auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    const QString title = system->getMainWindow()->windowTitle();

    const fs::path damaged = setupFolder() / "Damaged.kvt";
    std::ofstream(damaged, std::ios::binary) << "KVT_1001 but nothing after the marker";
    fs::path deep = setupFolder();
    while (deep.string().size() < 260)
        deep /= "a_rather_long_folder_name";
    fs::create_directories(deep);
    const fs::path tooLong = deep / "Studio.kvt";
    fs::copy_file(good, tooLong);
    const fs::path missing = setupFolder() / "Gone.kvt";

    struct Bad {
        fs::path file;
        const char* alert;
        bool engineHearsOfIt;
    };
    for (const Bad& bad : {Bad{damaged, "Setup_Not_Read", true}, Bad{tooLong, "Setup_Path_Too_Long", false},
                           Bad{missing, "File_Not_Found", false}}) {
        SCOPED_TRACE(bad.file.string());
        const std::vector<char> recent = Bytes(resBin());
        SetEngineCallLog(true);
        TakeEngineCallLog();
        EXPECT_FALSE(load([&] { main_->loadSetup(QString::fromStdString(bad.file.string())); }, bad.file));
        const std::vector<std::string> calls = LoadCalls(TakeEngineCallLog());
        SetEngineCallLog(false);
        ASSERT_NE(Alert(bad.alert), nullptr);
        EXPECT_EQ(Alert(bad.alert)->parentWidget(), system->getMainWindow());
        Alert(bad.alert)->done(0);
        ASSERT_TRUE(WaitUntil([&] { return Alert(bad.alert) == nullptr; }));
        const bool setFileOpen = std::any_of(calls.begin(), calls.end(),
                                             [](const std::string& s) { return s.rfind("SetFileOpen(", 0) == 0; });
        EXPECT_EQ(setFileOpen, bad.engineHearsOfIt);
        EXPECT_EQ(system->getMainWindow()->windowTitle(), title);
        EXPECT_EQ(Bytes(resBin()), recent) << "the recent list is as it was";
        // The engine still names the open setup, so a later Save writes it where it came from.
        EXPECT_EQ(EngineText(CEngineAPI::SetKVTOpenedFile), good.string());
        EXPECT_EQ(main_->GetSetupName(), "Studio");
        EXPECT_FALSE(main_->isLoading());
    }
    // At the load list, a refused load leaves its poll running.
    showList();
    table()->clearSelection();
    EXPECT_FALSE(
        load([&] { QTest::mouseClick(list()->findChild<QPushButton*>("m_pLoadButton"), Qt::LeftButton); }, damaged));
    ASSERT_NE(Alert("File_Not_Found"), nullptr) << "no row chosen: nothing to load";
    Alert("File_Not_Found")->done(0);
    EXPECT_TRUE(main_->isPollTimerActive());

    // The setup on screen goes on: its status worker runs again.
    EXPECT_TRUE(WaitUntil([&] { return system->getMPThreadFlag(); }));
}

TEST_F(FileMenuLoads, RecentListPrunesVanishedFilesAndQuickCompareKeepsItsOrder)
{
    studio();
    std::vector<fs::path> setups;
    for (const char* name : {"S0", "S1", "S2", "S3", "S4"})
        setups.push_back(saveSetup(name));
    // Entries 0 and 1 (S4, S3) vanish from the disk.
    fs::remove(setups[4]);
    fs::remove(setups[3]);
    showList();
    const std::vector<std::string> kept = {setups[2].string(), setups[1].string(), setups[0].string()};
    EXPECT_EQ(RecentEntries(resBin()), kept);
    ASSERT_EQ(table()->count(), 3);
    const std::vector<QAction*>& items = main_->mainMenu()->recentActions();
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->text().toStdString(), kept[i]);
        EXPECT_EQ(items[i]->shortcut(), QKeySequence(Qt::SHIFT | (Qt::Key_F1 + int(i))));
        EXPECT_EQ(KvtMainMenu::tagOf(items[i]), 10);
    }
    EXPECT_EQ(KvtMainMenu::tagOf(main_->mainMenu()->action(MenuItem::OpenRecent)), 1);
    EXPECT_FALSE(items[0]->isEnabled()) << "no recent item before a setup is loaded";
    EXPECT_TRUE(GrabWindow(list(), "load-list-recent").isEmpty());

    // A list file of the wrong size: the engine's list stays, and so does the load list.
    const std::vector<char> good = Bytes(resBin());
    std::ofstream(resBin(), std::ios::binary | std::ios::trunc) << "too short";
    showList();
    EXPECT_EQ(table()->count(), 3);
    EXPECT_EQ(main_->mainMenu()->recentActions().size(), 3u);
    std::ofstream(resBin(), std::ios::binary | std::ios::trunc).write(good.data(), std::streamsize(good.size()));

    // Load the first, then Shift+F3: entry 2 loads, the list stays byte for byte.
    table()->setCurrentRow(0);
    ASSERT_TRUE(
        load([&] { QTest::mouseClick(list()->findChild<QPushButton*>("m_pLoadButton"), Qt::LeftButton); }, setups[2]));
    auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    CQuKMainWindow* window = system->getMainWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const std::vector<char> recent = Bytes(resBin());
    ASSERT_TRUE(load([&] { QTest::keyClick(window, Qt::Key_F3, Qt::ShiftModifier); }, setups[0]));
    // The Shift key let go, as a hand does after the key.
    QTest::keyRelease(window, Qt::Key_Shift);
    EXPECT_EQ(window->windowTitle(), "Vartelo Kovanti - S0.kvt");
    EXPECT_EQ(Bytes(resBin()), recent);
    EXPECT_EQ(main_->mainMenu()->recentFiles(),
              (QStringList{QString::fromStdString(kept[0]), QString::fromStdString(kept[1]),
                           QString::fromStdString(kept[2])}));

    // Titled "KVT" (the remote control's fader window), the main window takes no recent key.
    {
        const QString title = window->windowTitle();
        window->setWindowTitle(qtTrId("KVT"));
        QSignalSpy loaded(main_.get(), &CQuKMainController::setupLoaded);
        QTest::keyClick(window, Qt::Key_F2, Qt::ShiftModifier);
        QTest::keyRelease(window, Qt::Key_Shift);
        QTest::qWait(100);
        EXPECT_EQ(loaded.count(), 0);
        EXPECT_FALSE(main_->isLoading());
        window->setWindowTitle(title);
    }

    // The same item chosen with the mouse loads it and moves it to the top.
    QSignalSpy rebuilt(main_.get(), &CQuKMainController::listRebuilt);
    QAction* third = main_->mainMenu()->recentActions()[2];
    main_->mainMenu()->validate(); // as the menu does when it opens
    ASSERT_TRUE(third->isEnabled());
    ASSERT_TRUE(load([&] { third->trigger(); }, setups[0]));
    ASSERT_TRUE(WaitUntil([&] { return rebuilt.count() > 0; }));
    EXPECT_EQ(RecentEntries(resBin()), (std::vector<std::string>{kept[2], kept[0], kept[1]}));
    EXPECT_EQ(main_->mainMenu()->recentFiles().value(0).toStdString(), kept[2]);

    // The main level window with its menu bar, and the File menu open on it.
    EXPECT_TRUE(GrabWindow(window, "mainwindow-menubar").isEmpty());
    QMenu* file = main_->mainMenu()->fileMenu();
    file->popup(window->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(WaitUntil([&] { return file->isVisible(); }));
    EXPECT_TRUE(main_->mainMenu()->action(MenuItem::Open)->isEnabled());
    EXPECT_TRUE(main_->mainMenu()->action(MenuItem::Save)->isEnabled());
    EXPECT_TRUE(main_->mainMenu()->action(MenuItem::SaveAs)->isEnabled());
    EXPECT_FALSE(main_->mainMenu()->action(MenuItem::SaveEq2)->isEnabled()) << "no acoustic window yet";
    EXPECT_TRUE(main_->mainMenu()->openRecentMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(GrabWindow(file, "file-menu").isEmpty());
    file->hide();
}

TEST_F(FileMenuLoads, DeleteAfterBrowseRemovesTheRowsOwnEntry)
{
    studio();
    const fs::path s0 = saveSetup("S0"), s1 = saveSetup("S1"), s2 = saveSetup("S2");
    const fs::path other = saveSetup("Other");
    {
        // "Other" is not in the engine's list: Browse adds it as a row only.
        EngineLock lock;
        CEngineAPI::RemoveHistoryListItem(0);
        CEngineAPI::RW_History_List(false);
    }
    showList();
    ASSERT_EQ(table()->count(), 3); // S2, S1, S0
    QTest::mouseClick(list()->findChild<QPushButton*>("m_pBrowseButton"), Qt::LeftButton);
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                panel = d;
        return panel != nullptr;
    }));
    EXPECT_EQ(panel->directory().absolutePath(), QDir(QString::fromStdString(setupFolder().string())).absolutePath());
    EXPECT_TRUE(panel->nameFilters().join(" ").contains("*.kvt"));
    EXPECT_TRUE(panel->nameFilters().join(" ").contains("*.set"));
    QSignalSpy rebuilt(main_.get(), &CQuKMainController::listRebuilt);
    Choose(panel, other);
    ASSERT_TRUE(WaitUntil([&] { return rebuilt.count() > 0; }));
    ASSERT_EQ(table()->count(), 4);
    EXPECT_EQ(table()->item(0)->text().toStdString(), other.string());
    EXPECT_EQ(list()->findChild<QLineEdit*>("m_pTextSelect")->text().toStdString(), other.string());

    // Display is off without a report to show; with one, it gets the chosen setup.
    auto* display = list()->findChild<QPushButton*>("m_pDisplayButton");
    main_->setDisplayContentHook({});
    EXPECT_FALSE(display->isEnabled());
    QString shown;
    main_->setDisplayContentHook([&](const QString& path) { shown = path; });
    ASSERT_TRUE(display->isEnabled());
    QTest::mouseClick(display, Qt::LeftButton);
    EXPECT_EQ(shown.toStdString(), other.string());
    main_->setDisplayContentHook({});

    // Row 2 is S1, the engine's entry 1.
    table()->setCurrentRow(2);
    ASSERT_EQ(table()->item(2)->text().toStdString(), s1.string());
    QTest::mouseClick(list()->findChild<QPushButton*>("m_pDeleteButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return rebuilt.count() > 1; }));
    EXPECT_EQ(RecentEntries(resBin()), (std::vector<std::string>{s2.string(), s0.string()}));
    EXPECT_TRUE(fs::exists(s1)) << "the file itself stays";
}

TEST_F(FileMenuLoads, RemoteOpenIsTakenOnlyWithTheMainLevelWindowInFront)
{
    studio();
    const fs::path first = saveSetup("First"), second = saveSetup("Second");
    const QString path = QString::fromStdString(second.string());

    // The load list in front: not taken.
    showList();
    QSignalSpy refusedOrLoaded(main_.get(), &CQuKMainController::setupLoaded);
    ::testing::internal::CaptureStderr();
    KvtNotifier::instance().post("NotificationForMainController", {path, "0"});
    QTest::qWait(50);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(refusedOrLoaded.count(), 0);
    EXPECT_NE(err.find("is not opened"), std::string::npos) << err;

    // The main level window in front with a dialog up: not taken either.
    ASSERT_TRUE(load([&] { main_->loadSetup(QString::fromStdString(first.string())); }, first));
    auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    auto* sheet = new QMessageBox(system->getMainWindow());
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == sheet; }));
    ::testing::internal::CaptureStderr();
    KvtNotifier::instance().post("NotificationForMainController", {path, "0"});
    QTest::qWait(50);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is not opened"), std::string::npos) << err;
    EXPECT_EQ(system->getMainWindow()->windowTitle(), "Vartelo Kovanti - First.kvt");
    sheet->done(0);
    sheet->deleteLater();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));

    // Nothing in the way: loaded, and the fader button's open titles the window "KVT".
    ASSERT_TRUE(load([&] { KvtNotifier::instance().post("NotificationForMainController", {path, "1"}); }, second));
    EXPECT_EQ(main_->GetSetupName(), "Second");
    EXPECT_EQ(system->getMainWindow()->windowTitle(), qtTrId("KVT"));
}

TEST_F(FileMenuLoads, AnOpenPanelEndedFromOutsideLoadsNothing)
{
    studio();
    const fs::path first = saveSetup("First");
    saveSetup("Second");
    ASSERT_TRUE(load([&] { main_->loadSetup(QString::fromStdString(first.string())); }, first));
    main_->mainMenu()->validate();
    ASSERT_TRUE(main_->mainMenu()->action(MenuItem::Open)->isEnabled());
    main_->mainMenu()->action(MenuItem::Open)->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                panel = d;
        return panel != nullptr;
    }));
    EXPECT_TRUE(main_->panelOpen());
    main_->mainMenu()->validate();
    EXPECT_FALSE(main_->mainMenu()->action(MenuItem::Open)->isEnabled()) << "menu items wait for the panel";

    QSignalSpy loaded(main_.get(), &CQuKMainController::setupLoaded);
    QPointer<QFileDialog> watched(panel); // the panel goes once it has ended
    main_->endPanelIfThere(); // as a loudspeaker lost under the panel does
    ASSERT_TRUE(WaitUntil([&] { return watched.isNull() || !watched->isVisible(); }));
    QTest::qWait(50);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_FALSE(main_->panelOpen());
    EXPECT_EQ(main_->GetSetupName(), "First");
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
