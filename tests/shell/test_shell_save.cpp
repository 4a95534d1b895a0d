// Save As and the EQ files on the simulated network: Save As writes the engine's copy at the new
// name (nothing removed first), carries the calibration folder along under the new name, asks
// before it replaces the calibration folder of another setup of that name, refuses a protected
// file until its password is given, and keeps the chosen name marked as changed when it fails;
// EQ files are written at their record's size, read back, and refused when they are not.
#include "CQuKPasswordWindowOld.h"
#include "CalibrationFolderCopy.h"
#include "EqFiles.h"
#include "MainMenu.h"
#include "SavingFixture.h"
#include "Screens.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <set>

using kvt_testing::WaitUntil;
namespace fs = std::filesystem;

namespace {

// Fixture for Save As and the EQ files. Its helpers read the result from the disk and from the
// engine, so the tests do not depend on what the controllers say about their own work.
class SaveAsTest : public SavingTest {
protected:
    CQuKSystemController* open(const std::string& name)
    {
        CQuKSystemController* c = start(name);
        // The main controller is given the path as well, because Save As runs through it and not
        // through the system controller returned here.
        main->SetSetupName(QString::fromStdString(file.string()));
        return c;
    }

    static fs::path setupFolder()
    {
        // The lock covers this one engine call and is released on return, so callers must not hold
        // it for the helper and can take it themselves afterwards.
        EngineLock lock;
        char folder[kPathSlot] = "";
        CEngineAPI::GetSetupDir(folder);
        return folder;
    }

    static void write(const fs::path& path, const std::string& text)
    {
        // Creates missing parent folders, so a test can name a nested file directly. An existing
        // file is overwritten.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Every file below `folder`, by its path relative to it, with its content.
    static std::map<std::string, std::string> tree(const fs::path& folder)
    {
        // A missing folder gives the same empty map as one without files, and empty subfolders do
        // not show. Keys look like "Measurements/left.wav", so two folders can be compared whole,
        // whatever their own names are.
        std::map<std::string, std::string> files;
        if (!fs::exists(folder))
            return files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).string()] = Read(entry.path());
        return files;
    }

    // Names in `folder` left behind by a copy or a save.
    static std::set<std::string> leftovers(const fs::path& folder)
    {
        std::set<std::string> names;
        // Counts names that start with a dot, directly in the folder and not below it. Temporary
        // copies are expected to carry such names.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind('.', 0) == 0)
                names.insert(entry.path().filename().string());
        return names;
    }

    static std::string recentEntry(int i)
    {
        // Index 0 is the entry used last.
        EngineLock lock;
        char entry[kPathSlot] = "";
        CEngineAPI::GetHistoryListItem(entry, i);
        return entry;
    }

    static bool fileProtected(const fs::path& path)
    {
        EngineLock lock;
        char slot[256] = "";
        // A named copy, because the engine takes a writable char pointer that must stay valid
        // during the call.
        std::string p = path.string();
        return CEngineAPI::CheckPassWord2(slot, p.data());
    }
};

TEST_F(SaveAsTest, SaveAsCarriesTheCalibrationFolderAndTheTitleToTheNewName)
{
    CQuKSystemController* c = open("A");
    const fs::path folder = setupFolder();
    // Three names begin with the setup's name, followed by a dot or an underscore, and must change
    // with it. The recording in the subfolder must keep its name.
    write(folder / "A_Tunevo" / "A.bak", "backup of A");
    write(folder / "A_Tunevo" / "A.kvt", "calibrated A");
    write(folder / "A_Tunevo" / "A_tunevo_levels.txt", "levels of A");
    write(folder / "A_Tunevo" / "Measurements" / "left.wav", "a recording");
    // Both the folder and the setup file are recorded before Save As, to show afterwards that the
    // old setup was left alone.
    const auto calibrationOfA = tree(folder / "A_Tunevo");
    const std::string fileA = Read(file);
    {
        // The open setup gets a password in the engine, so the later check that B.kvt is
        // unprotected has something to prove.
        EngineLock lock;
        char secret[] = "Rosewood 7";
        CEngineAPI::SetPassWord(secret);
    }

    QSignalSpy finished(main.get(), &CQuKMainController::saveAsFinished);
    main->saveDocumentAs();
    QFileDialog* panel = nullptr;
    // The panel opens without blocking, so the test waits until it exists and is visible. The
    // pointer is set inside the condition.
    ASSERT_TRUE(WaitUntil([&] { return (panel = main->panel()) != nullptr && panel->isVisible(); }));
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->parentWidget(), c->getMainWindow()) << "a sheet on the main level window";
    // The engine's folder ends with a separator, and parent_path() only takes that off:
    // "/home/Setups/" becomes "/home/Setups", the form in which Qt reports the panel's folder.
    EXPECT_EQ(fs::path(panel->directory().absolutePath().toStdString()),
              fs::path(folder).lexically_normal().parent_path());
    // The name typed over the proposed one, in the setup folder the panel shows.
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "A.kvt") << "the open setup's name is proposed";
    // Typed with the focus in the name field, as a user types: the file the name proposed is
    // no longer the one chosen.
    panel->activateWindow();
    // A widget gets keyboard focus only in the active window, so this wait has to come before
    // setFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    name->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return name->hasFocus(); }));
    // The proposed name is selected so that typing replaces it instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, "B.kvt");
    ASSERT_EQ(panel->selectedFiles().value(0).toStdString(), (folder / "B.kvt").lexically_normal().string());
    // Chosen, as the Save button ends the panel once Qt's own checks have passed.
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);
    // done() above is called through QDialog because QFileDialog declares it protected. Saving
    // goes on after the panel has closed, so its end is taken from the signal.
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    // The new file is compared with the engine's working copy, which is what Save As writes, and
    // not with the old setup's file.
    EXPECT_EQ(Read(folder / "B.kvt"), Read(EngineCopy()));
    EXPECT_EQ(Read(file), fileA) << "the old setup's file is as it was";
    EXPECT_EQ(c->getMainWindow()->windowTitle(), "Vartelo Kovanti - B.kvt");
    EXPECT_EQ(recentEntry(0), (folder / "B.kvt").string());
    EXPECT_FALSE(c->isSaveNeeded());
    EXPECT_FALSE(fileProtected(folder / "B.kvt")) << "the copy carries no password";

    std::map<std::string, std::string> expected;
    for (const auto& [name, content] : calibrationOfA) {
        // Works out the expected name: "A.bak" becomes "B.bak" and "A_tunevo_levels.txt" becomes
        // "B_tunevo_levels.txt", while "Measurements/left.wav" matches neither beginning and
        // stays. substr(1) drops just the old name, which is one letter long.
        std::string renamed = name;
        if (name.rfind("A.", 0) == 0 || name.rfind("A_", 0) == 0)
            renamed = "B" + name.substr(1);
        expected[renamed] = content;
    }
    // Comparing the whole maps also catches a file too many, such as one left under its old name.
    EXPECT_EQ(tree(folder / "B_Tunevo"), expected);
    // Written out by hand as well, since the expected map is computed and a mistake in its rule
    // could hide here.
    EXPECT_TRUE(tree(folder / "B_Tunevo").count("B_tunevo_levels.txt"));
    EXPECT_EQ(tree(folder / "A_Tunevo"), calibrationOfA) << "the old calibration stays";
    // The message is evaluated only when the check fails, so the set then has a first element to
    // show.
    EXPECT_TRUE(leftovers(folder).empty()) << *leftovers(folder).begin();
}

TEST_F(SaveAsTest, AnotherSetupsCalibrationFolderOfTheNewNameIsReplacedOnlyAfterAsking)
{
    CQuKSystemController* c = open("A");
    const fs::path folder = setupFolder();
    write(folder / "A_Tunevo" / "A.kvt", "calibrated A");
    // Foo_Tunevo belongs to another setup, and its notes.txt has no counterpart in A's folder.
    // That file later shows whether the folder was replaced or merely merged.
    write(folder / "Foo_Tunevo" / "Foo.kvt", "the other Foo's calibration");
    write(folder / "Foo_Tunevo" / "notes.txt", "kept");
    const auto theirs = tree(folder / "Foo_Tunevo");
    // The setup is saved outside the setup folder, so no Foo.kvt is in the way. The clash is only
    // over the calibration folder, which stays in the setup folder wherever the file itself goes.
    const fs::path elsewhere = kvt_testing::AppTestHome() / "Elsewhere" / "Foo.kvt";
    fs::create_directories(elsewhere.parent_path());
    QSignalSpy finished(main.get(), &CQuKMainController::saveAsFinished);

    // Cancel: nothing is written anywhere.
    DialogAnswerer answers;
    // The answer is queued before the call that brings up the question. 0 stands for Cancel and 1
    // for OK.
    answers.answerNext(0);
    main->savePanelDidEnd(QString::fromStdString(elsewhere.string()));
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen()[0].objectName, "TunevoFolderReplace");
    // A cancelled Save As emits no signal to wait for, so a short pause gives a wrongly started
    // save the time to show itself.
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(tree(folder / "Foo_Tunevo"), theirs) << "byte for byte";
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(c->getMainWindow()->windowTitle(), "Vartelo Kovanti - A.kvt");
    // The panel state must be released after Cancel, and the second attempt below starts from
    // there.
    EXPECT_FALSE(main->panelOpen());

    // OK: saved, and the folder of that name is now this setup's calibration.
    answers.answerNext(1);
    main->savePanelDidEnd(QString::fromStdString(elsewhere.string()));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(Read(elsewhere), Read(EngineCopy()));
    // notes.txt is gone and A.kvt has arrived as Foo.kvt, so the folder was replaced as a whole
    // and not merged.
    EXPECT_EQ(tree(folder / "Foo_Tunevo"), (std::map<std::string, std::string>{{"Foo.kvt", "calibrated A"}}));
    EXPECT_TRUE(leftovers(folder).empty());
}

TEST_F(SaveAsTest, RefusedAndFailedSaveAsWriteNothingAndLoseNothing)
{
    // A protected file is not replaced while its password has not been given.
    startEngine();
    addStudio();
    const fs::path folder = setupFolder();
    const fs::path locked = folder / "Locked.kvt";
    {
        fs::create_directories(folder);
        EngineLock lock;
        char secret[] = "Rosewood 7";
        // The protected file is made by the engine itself: set a password, name the open file,
        // save, then copy what was written to the place where Save As will meet it.
        CEngineAPI::SetPassWord(secret);
        std::string p = locked.string();
        CEngineAPI::SetFileOpen(p.data(), p.data());
        // The engine fills in both paths. Only the second, that of the file it wrote, is used for
        // the copy.
        char user[kPathSlot] = "", written[kPathSlot] = "";
        ASSERT_TRUE(CEngineAPI::NewSetupSave(user, written));
        fs::copy_file(written, locked);
    }
    // Checks the preparation: if the file carried no password, the refusal below would prove
    // nothing.
    ASSERT_TRUE(fileProtected(locked));
    const std::string lockedBytes = Read(locked);
    CQuKSystemController* c = open("A");
    QSignalSpy finished(main.get(), &CQuKMainController::saveAsFinished);
    main->savePanelDidEnd(QString::fromStdString(locked.string()));
    // Its password is asked for; given up, nothing is replaced.
    CQuKPasswordWindowOld* pass = main->oldPasswordWindow();
    // Choosing the protected file brings up the password window. Cancelling it must end the whole
    // Save As, which shows in the panel state, because finished is not emitted for a refusal.
    ASSERT_TRUE(WaitUntil([&] { return pass->isVisible(); }));
    QTest::mouseClick(pass->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !main->panelOpen(); }));
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(Read(locked), lockedBytes);
    EXPECT_EQ(c->getMainWindow()->windowTitle(), "Vartelo Kovanti - A.kvt");

    // A path the recent list cannot hold is refused before anything is written.
    const std::string longName = std::string(250, 'x') + ".kvt";
    DialogAnswerer answers;
    answers.answerNext(1);
    main->savePanelDidEnd(QString::fromStdString((folder / longName).string()));
    // The count runs over the answerer's whole life, so the later waits in this test ask for 2 and
    // 3, and seen() is indexed the same way from 0.
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen()[0].objectName, "SetupPathRefused");
    EXPECT_FALSE(fs::exists(folder / longName));

    // An unwritable folder: the file there stays; the open setup takes the chosen name, changed.
    const fs::path shut = kvt_testing::AppTestHome() / "Shut";
    write(shut / "C.kvt", "an older C");
    // Keeps the folder unwritable until the end of the test, so the later Save meets the same
    // obstacle.
    ReadOnlyFolder readOnly(shut);
    // Permissions do not stop a privileged user, so the rest is skipped there. The checks above
    // have already run by then.
    if (!readOnly.ok())
        GTEST_SKIP() << "no folder here can be made unwritable";
    answers.answerNext(1);
    main->savePanelDidEnd(QString::fromStdString((shut / "C.kvt").string()));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    // A save that was tried and failed does emit finished, with false, unlike the two refusals
    // above, which emit nothing.
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(answers.waitForAnswered(2));
    EXPECT_EQ(answers.seen()[1].objectName, "SaveFailed");
    EXPECT_EQ(Read(shut / "C.kvt"), "an older C") << "nothing is removed";
    // The title already shows the chosen name although nothing was written, and the changed mark
    // keeps the user from closing the setup as if it were saved.
    EXPECT_EQ(c->getMainWindow()->windowTitle(), "Vartelo Kovanti - C.kvt");
    EXPECT_TRUE(c->isSaveNeeded());
    // A later Save goes to the chosen file, never to the old one.
    const std::string fileA = Read(file);
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    answers.answerNext(1);
    // The folder is still unwritable, so this Save must fail as well. The second alert and the
    // unchanged A.kvt together show that it aimed at C.kvt and did not fall back to the old file.
    c->saveFile();
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }));
    EXPECT_FALSE(saved.at(0).at(0).toBool());
    ASSERT_TRUE(answers.waitForAnswered(3));
    EXPECT_EQ(answers.seen()[2].objectName, "SaveFailed");
    EXPECT_EQ(Read(file), fileA);
}

TEST_F(SaveAsTest, EqFilesAreWrittenAtTheirSizeReadBackAndRefusedWhenTheyAreNot)
{
    CQuKSystemController* c = open("A");
    const fs::path folder = kvt_testing::AppTestHome() / "EQ";
    fs::create_directories(folder);
    QSignalSpy finished(main.get(), &CQuKMainController::eqFileFinished);
    QSignalSpy read(main.get(), &CQuKMainController::eqFileRead);

    // The panel offers the kind's files only.
    main->saveEqFile(kEqTwoWay);
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (panel = main->panel()) != nullptr && panel->isVisible(); }));
    EXPECT_TRUE(panel->nameFilters().join(" ").contains("*.eq2"));
    EXPECT_EQ(panel->defaultSuffix(), "eq2");
    panel->reject();
    EXPECT_FALSE(main->panelOpen());

    const fs::path first = folder / "Monitor.eq2";
    // Called directly with a path, as if the panel had just been accepted. This leaves out the
    // file dialog, which was tested above.
    main->saveEQPanelDidEnd(kEqTwoWay, QString::fromStdString(first.string()));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // A two way record takes exactly 484 bytes, and the reading side below insists on that size.
    EXPECT_EQ(fs::file_size(first), 484u);
    main->openEQPanelDidEnd(kEqTwoWay, QString::fromStdString(first.string()));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 2; }));
    EXPECT_TRUE(finished.at(1).at(0).toBool());
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(read.at(0).at(0).toInt(), kEqTwoWay);
    // Reading stops the status thread for a while, so the test waits until it is running again.
    EXPECT_TRUE(WaitUntil([&] { return c->getMPThreadFlag(); })) << "the status thread runs again";
    const fs::path second = folder / "Again.eq2";
    // The third finished signal: one save, one read, and now this second save.
    main->saveEQPanelDidEnd(kEqTwoWay, QString::fromStdString(second.string()));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 3; }));
    EXPECT_EQ(Read(second), Read(first)) << "what was read is what is written again";

    // Not the kind's size, or no regular file: an alert, nothing read, nothing sent.
    const fs::path sub = folder / "Sub.eq1";
    main->saveEQPanelDidEnd(kEqSubwoofer, QString::fromStdString(sub.string()));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 4; }));
    // Each kind has its own record size: 540 bytes for a subwoofer against 484 for a two way
    // loudspeaker.
    EXPECT_EQ(fs::file_size(sub), 540u);
    // One byte short of the 540 expected. The two way file on the next line is one byte too long,
    // at 485, so both sides of the size check are tried at their limit.
    write(folder / "Short.eq1", std::string(539, '\0'));
    write(folder / "Long.eq2", Read(first) + "x"); // the engine would read its first 484 bytes
    // A folder whose name ends like an EQ file: the suffix alone must not be enough.
    fs::create_directories(folder / "Folder.eq2");
    const struct {
        int kind;
        fs::path path;
        // A part of the alert's text that tells the reasons apart, so a file refused for the wrong
        // reason fails the test.
        const char* says;
    } refused[] = {
        {kEqSubwoofer, folder / "Short.eq1", "539"},
        {kEqTwoWay, folder / "Long.eq2", "more than 484"},
        {kEqTwoWay, folder / "Folder.eq2", "not a regular file"},
        {kEqThreeWay, folder / "Missing.eq3", "cannot be read"},
    };
    DialogAnswerer answers;
    // Four finished signals have come so far: two way saved, read and saved again, then the
    // subwoofer saved. Each refusal adds one, so n is 8 after the loop and the two saves below
    // wait for 9 and 10.
    int n = 4;
    int alerts = 0;
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path.string());
        answers.answerNext(1);
        main->openEQPanelDidEnd(r.kind, QString::fromStdString(r.path.string()));
        ASSERT_TRUE(WaitUntil([&] { return finished.count() == n + 1; }));
        EXPECT_FALSE(finished.at(n).at(0).toBool());
        ++n;
        // Alerts are counted apart from the finished signals, because the successful operations
        // before the loop showed none.
        ASSERT_TRUE(answers.waitForAnswered(++alerts));
        const DialogAnswerer::Seen& shown = answers.seen().back();
        EXPECT_EQ(shown.objectName, "EqFileNotRead");
        EXPECT_TRUE(shown.informativeText.contains(r.says)) << shown.informativeText.toStdString();
        // Still the single read from the round trip above, so the refusal comes before the engine
        // is asked to read.
        EXPECT_EQ(read.count(), 1) << "the engine read nothing";
        EXPECT_TRUE(c->getMPThreadFlag()) << "the status thread was not stopped";
    }
    // The edited records are as they were: written again, byte for byte the files before.
    const fs::path after = folder / "After.eq2", subAfter = folder / "SubAfter.eq1";
    main->saveEQPanelDidEnd(kEqTwoWay, QString::fromStdString(after.string()));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == n + 1; }));
    main->saveEQPanelDidEnd(kEqSubwoofer, QString::fromStdString(subAfter.string()));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == n + 2; }));
    // If a refused file had reached the engine even in part, the record written now would differ
    // from the one written before.
    EXPECT_EQ(Read(after), Read(first));
    EXPECT_EQ(Read(subAfter), Read(sub));
}

TEST_F(SaveAsTest, MenuSaveWritesTheSetupAndSavesBeforeAnotherIsLoaded)
{
    addStudio();
    startEngine();
    const fs::path a = saveSetup("A");
    const fs::path b = saveSetup("B");
    QSignalSpy loaded(main.get(), &CQuKMainController::setupLoaded);
    // Loaded through the main controller, as the user would do it, so that its menu and setup path
    // belong to this file.
    main->loadSetup(QString::fromStdString(a.string()));
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 1; }, 20000));
    // The load has put a system controller into the shared slot. The cast gives null if the slot
    // is empty or holds another class.
    auto* c = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    ASSERT_NE(c, nullptr);
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);

    // File > Save.
    changePreset(c, 1, "-12");
    // Nobody opens the menu in this test, so the items' enabled state has to be brought up to date
    // by hand before Save can be triggered.
    main->mainMenu()->validate();
    QAction* save = main->mainMenu()->action(MenuItem::Save);
    ASSERT_TRUE(save->isEnabled());
    save->trigger();
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }));
    EXPECT_EQ(Read(a), Read(EngineCopy()));
    EXPECT_FALSE(c->isSaveNeeded());

    // A protected setup is not written by Save while its password has not been given (the
    // password window cancelled).
    changePreset(c, 1, "-14");
    {
        // The password is set after the second change, so there is an unsaved edit that the
        // refused Save must neither write nor drop.
        EngineLock lock;
        char secret[] = "Rosewood 7";
        CEngineAPI::SetPassWord(secret);
    }
    const std::string beforeLocked = Read(a);
    save->trigger();
    CQuKPasswordWindowOld* pass = main->oldPasswordWindow();
    ASSERT_TRUE(WaitUntil([&] { return pass->isVisible(); }));
    QTest::mouseClick(pass->cancelButton(), Qt::LeftButton);
    QTest::qWait(100);
    // Still the one save from before. Comparing the bytes as well makes sure that nothing was
    // written without a signal.
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(Read(a), beforeLocked);
    EXPECT_TRUE(c->isSaveNeeded()) << "the changes are kept";
    {
        // The password is taken away again, otherwise the save that comes before the next load
        // would stop at the password window.
        EngineLock lock;
        CEngineAPI::ClearPassWord();
    }

    // Open Recent with changes, answered OK: the open setup is saved, then the other loaded.
    DialogAnswerer answers;
    answers.answerNext(1);
    main->openRecentFile(QString::fromStdString(b.string()), false);
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 2; }, 20000));
    EXPECT_EQ(answers.seen()[0].objectName, "SaveChangesConfirm");
    // Checked without waiting, on purpose: once B is loaded, the save of A must already be over. A
    // save that came later would write B's data or lose A's changes.
    ASSERT_EQ(saved.count(), 2);
    EXPECT_TRUE(saved.at(1).at(0).toBool());
    // The change to -14, refused earlier, has now reached the file.
    EXPECT_NE(Read(a), beforeLocked) << "A was saved before B came";
    EXPECT_EQ(c->getMainWindow()->windowTitle(), "Vartelo Kovanti - B.kvt");
}

TEST_F(SaveAsTest, OtherWindowsSaveToANamedFileAndReloadTheOpenSetup)
{
    addStudio();
    startEngine();
    const fs::path a = saveSetup("A");
    QSignalSpy loaded(main.get(), &CQuKMainController::setupLoaded);
    main->loadSetup(QString::fromStdString(a.string()));
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 1; }, 20000));
    auto* c = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    ASSERT_NE(c, nullptr);

    // A wizard's setup, named by the engine's open file, saved there through the system controller.
    const fs::path named = setupFolder() / "Wizard Result.kvt";
    {
        // Prepares what a wizard leaves behind: the engine's open file already has the new name,
        // but nothing is on disk under it yet.
        EngineLock lock;
        std::string p = named.string();
        CEngineAPI::SetFileOpen(p.data(), p.data());
    }
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    // Both spies exist before the call, since saving and rebuilding the recent list are waited for
    // together and may finish in either order.
    QSignalSpy rebuilt(main.get(), &CQuKMainController::listRebuilt);
    c->setFileOpenInMain(QString::fromStdString(named.string()));
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1 && rebuilt.count() > 0; }));
    EXPECT_EQ(Read(named), Read(EngineCopy()));
    // The new name must reach the main controller and the recent list too, not just the disk.
    EXPECT_EQ(main->setupPath().toStdString(), named.string());
    EXPECT_EQ(main->mainMenu()->recentFiles().value(0).toStdString(), named.string());

    // The open setup read again, dim off first.
    c->getMainWindow()->findChild<QPushButton*>("m_pDimButton")->setChecked(true);
    c->callLoadFile();
    // Checked at once, without waiting: dim must be off by the time callLoadFile() returns, before
    // the setup is read again.
    EXPECT_FALSE(c->getMainWindow()->findChild<QPushButton*>("m_pDimButton")->isChecked());
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 2; }, 20000));
    // The reload takes the file just saved and not A.kvt, which was opened first.
    EXPECT_EQ(loaded.at(1).at(0).toString().toStdString(), named.string());
}

TEST(CalibrationFolderCopy, TheDestinationIsReplacedOnlyByACompleteCopy)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/kvt-tunevo-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    fs::create_directories(root / "Old_Tunevo" / "Measurements");
    std::ofstream(root / "Old_Tunevo" / "Old.kvt") << "old";
    std::ofstream(root / "Old_Tunevo" / "Measurements" / "left.wav") << "wave";
    fs::create_directories(root / "New_Tunevo");
    std::ofstream(root / "New_Tunevo" / "New.kvt") << "earlier";
    auto names = [&] {
        std::set<std::string> found;
        // Folders are listed along with files, so a stray temporary folder would show even if it
        // were empty.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            found.insert(fs::relative(entry.path(), root).string());
        return found;
    };
    const std::set<std::string> before = names();
    {
        // Nothing can be made beside the destination: it stays, and nothing is left behind.
        ReadOnlyFolder readOnly(root);
        // Where permissions have no effect only this part is left out, and the rest still runs.
        // The block ends before the next copy, which needs the parent folder to be writable again.
        if (readOnly.ok()) {
            const KvtFolderCopyResult failed =
                KvtCopyCalibrationFolder(root / "Old_Tunevo", root / "New_Tunevo", "Old", "New");
            EXPECT_FALSE(failed.copied);
            // The reason is what tells a failure from having nothing to copy: both leave copied
            // false, but only a failure gives a text.
            EXPECT_FALSE(failed.why.empty());
            EXPECT_EQ(names(), before);
        }
    }
    const KvtFolderCopyResult copied = KvtCopyCalibrationFolder(root / "Old_Tunevo", root / "New_Tunevo", "Old", "New");
    EXPECT_TRUE(copied.copied) << copied.why;
    EXPECT_TRUE(copied.why.empty());
    // Old.kvt arrives as New.kvt, the subfolder comes along unrenamed, and the source is still
    // complete.
    EXPECT_EQ(names(),
              (std::set<std::string>{"New_Tunevo", "New_Tunevo/New.kvt", "New_Tunevo/Measurements",
                                     "New_Tunevo/Measurements/left.wav", "Old_Tunevo", "Old_Tunevo/Old.kvt",
                                     "Old_Tunevo/Measurements", "Old_Tunevo/Measurements/left.wav"}));
    // New.kvt was there before the copy as well, so its name proves nothing. Its content shows
    // which of the two it is.
    std::ifstream in(root / "New_Tunevo" / "New.kvt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old") << "the earlier folder gave way to the copy";
    // No source folder: nothing happens.
    const KvtFolderCopyResult none = KvtCopyCalibrationFolder(root / "Absent_Tunevo", root / "X_Tunevo", "Absent", "X");
    EXPECT_FALSE(none.copied);
    // No calibration to carry along is not an error, so a caller need not show an alert for it.
    EXPECT_TRUE(none.why.empty());
    EXPECT_FALSE(fs::exists(root / "X_Tunevo"));
    fs::remove_all(root);
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
