// Saving the open setup and closing the main level window, on the simulated network: a save puts
// the engine's copy in place byte for byte, a failed one keeps the old file and the changes; each
// way of closing the window (fader-only, unchanged, the save question's three answers, the setup
// password right, wrong or given up) as a table of what shows, what is written and whether KVT
// quits with the closing broadcast; the start-up level; the help pages; the window grabs.
#include "SavingFixture.h"
#include "Screens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using kvt_testing::WaitUntil;

namespace {

// The first save gives `after`, the baseline that both failing saves are compared with. The three
// saves share one spy, so the nth save is the one that brings its count to n, and its result is at
// index n-1.
TEST_F(SavingTest, SaveWritesTheEnginesCopyAndAFailedSaveKeepsTheFileAndTheChanges)
{
    CQuKSystemController* c = start();
    const std::string before = Read(file);
    changePreset(c, 2, "-25");
    // The spy must exist before saveFile() is called. Argument 0 of each recorded signal tells
    // whether that save succeeded.
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    c->saveFile();
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }));
    EXPECT_TRUE(saved.at(0).at(0).toBool());
    const std::string after = Read(file);
    EXPECT_EQ(after, Read(EngineCopy())) << "the file is the engine's copy byte for byte";
    EXPECT_NE(after, before) << "the changed preset is in the file";
    EXPECT_FALSE(c->isSaveNeeded());

    // The setup folder cannot be written: the file stays, the changes stay, the user is told.
    changePreset(c, 1, "-15");
    {
        // The block limits readOnly's lifetime to the two saves that must fail. A skip here ends
        // the test after the successful save has already been checked.
        ReadOnlyFolder readOnly(file.parent_path());
        if (!readOnly.ok())
            GTEST_SKIP() << "no folder here can be made unwritable";
        c->saveFile();
        ASSERT_TRUE(WaitUntil([&] { return saved.count() == 2; }));
        EXPECT_FALSE(saved.at(1).at(0).toBool());
        QMessageBox* error = alert("SaveFailed");
        ASSERT_NE(error, nullptr) << "an error sheet shows";
        EXPECT_EQ(error->parentWidget(), c->getMainWindow());
        EXPECT_TRUE(error->informativeText().contains(QString::fromStdString(file.string())));
        EXPECT_EQ(Read(file), after) << "the old file is as it was";
        EXPECT_TRUE(c->isSaveNeeded()) << "the changes are still to be saved";
        // This box is closed first so that the SaveFailed box awaited further down belongs to the
        // next attempt.
        error->close();

        // Quitting asks, and OK with the folder still unwritable stays with the changes.
        DialogAnswerer answers;
        // The answer is queued before the close that brings up the question. OK then starts the
        // third save, which fails like the second, so the window has to stay open.
        answers.answerNext(1);
        c->getMainWindow()->close();
        ASSERT_TRUE(answers.waitForAnswered(1));
        EXPECT_EQ(answers.seen()[0].objectName, "SaveChangesConfirm");
        ASSERT_TRUE(WaitUntil([&] { return saved.count() == 3; }));
        EXPECT_TRUE(WaitUntil([&] { return alert("SaveFailed") != nullptr; }));
        // That nothing happens cannot be waited for, so the event loop runs a little longer to let
        // an unwanted exit show up.
        QTest::qWait(50);
        EXPECT_FALSE(exitStatus.has_value()) << "KVT stays";
        EXPECT_EQ(Read(file), after);
        EXPECT_TRUE(c->getMainWindow()->isVisible());
        if (QMessageBox* box = alert("SaveFailed"))
            box->close();
    }
}

// Says what the user does at the password window. Right and Wrong type a text and press OK, while
// Cancel and CloseBox leave without typing. None means no password is set, and the window is not
// expected.
enum class Password { None, Right, Wrong, Cancel, CloseBox };

// One row of the table: faderOnly, changed, password and answer set up the case, the other fields
// are what must follow. The rows are filled by position, so a field that is moved or inserted
// needs the same change in every row.
struct ClosingCase {
    const char* name;
    bool faderOnly;
    bool changed;
    Password password; // the setup is protected unless None
    // 2 lies outside the real answers: nothing is queued for it, and the test also checks that no
    // dialog was seen.
    int answer; // the save question's answer (1 OK, 0 Don't Save, -1 Cancel); 2: no question
    bool questionShown;
    bool saved; // the file is the engine's new copy
    bool quits; // with Close_KVT's broadcast
    // The name alert() looks the box up by; nullptr skips that step.
    const char* passwordAlert; // the alert over the password window, if any
};

// All rows run in one fixture, one after the other. Each starts the program, prepares the setup,
// closes the window, plays the user's part and compares the outcome, and each must end with KVT
// exited so that the next can start.
TEST_F(SavingTest, ClosingTheMainWindowAsksSavesOrQuitsAsTheTableSays)
{
    // For example, "protected, wrong password" answers OK to the save question, types the wrong
    // text and dismisses the alert. It then expects the main window back, the file unchanged and
    // the changes still pending. The fader-only row has changes too, which shows that closing in
    // that mode asks nothing and loses nothing.
    const ClosingCase cases[] = {
        {"fader-only", true, true, Password::None, 2, false, false, false, nullptr},
        {"unchanged", false, false, Password::None, 2, false, false, true, nullptr},
        {"changed, OK", false, true, Password::None, 1, true, true, true, nullptr},
        {"changed, Don't Save", false, true, Password::None, 0, true, false, true, nullptr},
        {"changed, Cancel", false, true, Password::None, -1, true, false, false, nullptr},
        {"protected, right password", false, true, Password::Right, 1, true, true, true, nullptr},
        {"protected, wrong password", false, true, Password::Wrong, 1, true, false, false,
         "PasswordSaveWithDiffrentName"},
        {"protected, Cancel", false, true, Password::Cancel, 1, true, false, false, nullptr},
        {"protected, close box", false, true, Password::CloseBox, 1, true, false, false, nullptr},
    };
    for (const ClosingCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Later rows check that exitStatus is empty, so they rely on start() not keeping the
        // status of a row that quit.
        CQuKSystemController* c = start();
        if (k.changed)
            changePreset(c, 3, "-45");
        // The password is set before the window is closed, with the engine lock held only for this
        // call. SetPassWord is given a writable array, not a string literal.
        if (k.password != Password::None) {
            EngineLock lock;
            char secret[] = "Rosewood 7";
            CEngineAPI::SetPassWord(secret);
        }
        if (k.faderOnly)
            c->getMainWindow()->findChild<QPushButton*>("m_pFaderOnlyButton")->click();
        // File and broadcast count are taken after all preparation, so any difference found later
        // comes from closing the window. The count runs on across rows, hence the comparison with
        // broadcasts + 1 instead of 1.
        const std::string before = Read(file);
        const size_t broadcasts = closingBroadcasts();

        // A new answerer for each row starts with an empty seen() list, so index 0 is this row's
        // question.
        DialogAnswerer answers;
        if (k.answer != 2)
            answers.answerNext(k.answer);
        c->getMainWindow()->close();
        if (k.questionShown) {
            ASSERT_TRUE(answers.waitForAnswered(1));
            EXPECT_EQ(answers.seen()[0].objectName, "SaveChangesConfirm");
            EXPECT_TRUE(answers.seen()[0].windowModal) << "a sheet on the main window";
        }
        // Each protected row answers OK to the save question first; the password window is
        // expected only after that.
        if (k.password != Password::None) {
            CQuKExitPasswordWindow* pass = c->exitPasswordWindow();
            ASSERT_TRUE(WaitUntil([&] { return pass->isVisible(); }));
            // The field must be empty in every row, whatever was typed in an earlier one.
            EXPECT_TRUE(pass->passwordField()->text().isEmpty());
            switch (k.password) {
            case Password::Right:
            case Password::Wrong:
                // The wrong text is the beginning of the right one, so a check that compared only
                // the leading characters would fail this row.
                QTest::keyClicks(pass->passwordField(), k.password == Password::Right ? "Rosewood 7" : "Rosewood");
                // The button checks follow the click without a wait, because the buttons may be
                // enabled again once the result is back.
                QTest::mouseClick(pass->okButton(), Qt::LeftButton);
                // The hash is checked on the EngineWorker; the buttons are off meanwhile.
                EXPECT_FALSE(pass->okButton()->isEnabled());
                EXPECT_FALSE(pass->cancelButton()->isEnabled());
                break;
            case Password::Cancel: QTest::mouseClick(pass->cancelButton(), Qt::LeftButton); break;
            // Only CloseBox gets here, since None is excluded by the enclosing condition.
            default: pass->close(); break;
            }
            if (k.passwordAlert != nullptr) {
                QMessageBox* box = nullptr;
                // The condition also stores the box it finds, so `box` is set once the wait
                // succeeds.
                ASSERT_TRUE(WaitUntil([&] { return (box = alert(k.passwordAlert)) != nullptr; }));
                EXPECT_EQ(box->parentWidget(), pass) << "a sheet on the password window";
                EXPECT_EQ(box->windowModality(), Qt::WindowModal);
                // The password window is expected to go away only after its alert has been
                // dismissed.
                box->findChild<QPushButton*>("defaultButton")->click();
            }
            if (!k.quits) {
                EXPECT_TRUE(WaitUntil([&] { return !pass->isVisible(); })) << "back to the main window";
            }
        }
        if (k.quits) {
            // Quitting can include the password check and the save, so this wait has a longer
            // limit of its own.
            ASSERT_TRUE(WaitUntil([&] { return exitStatus.has_value(); }, 10000));
            EXPECT_EQ(*exitStatus, 0);
            EXPECT_EQ(closingBroadcasts(), broadcasts + 1);
        } else {
            QTest::qWait(100);
            EXPECT_FALSE(exitStatus.has_value());
            EXPECT_EQ(closingBroadcasts(), broadcasts);
            EXPECT_TRUE(c->getMainWindow()->isVisible());
            EXPECT_EQ(c->window(), c->getMainWindow());
            // Rows that quit are not checked for this. The rows that stay all have changes, so a
            // save must still be needed.
            EXPECT_EQ(c->isSaveNeeded(), k.changed) << "the changes are kept";
        }
        if (k.saved) {
            EXPECT_EQ(Read(file), Read(EngineCopy()));
        } else {
            EXPECT_EQ(Read(file), before) << "the file is as it was";
        }
        if (k.answer == 2) {
            EXPECT_TRUE(answers.seen().empty());
        }
        if (k.faderOnly) {
            EXPECT_FALSE(c->getMainWindow()->isFaderOnly()) << "back to the whole window";
            EXPECT_EQ(c->getMainWindow()->windowTitle(), "Vartelo Kovanti - Studio A.kvt");
        }
        // Rows that stayed open are ended here; those that quit already have a status and must not
        // exit twice.
        if (!exitStatus)
            main->exitKVT(true, 0); // the next case starts afresh
    }
}

TEST_F(SavingTest, QuitAndCloseWithTheMainWindowUpAskAboutTheChanges)
{
    CQuKSystemController* c = start();
    c->setWindow(c->getMainWindow());
    changePreset(c, 2, "-33");
    const std::string before = Read(file);
    DialogAnswerer answers;
    // File > Quit and File > Close: the save question, answered Cancel; nothing is lost.
    for (auto way : {&CQuKMainController::terminateKVT, &CQuKMainController::menuClose}) {
        answers.answerNext(-1);
        (main.get()->*way)();
        // answeredCount() is read after the command has been called, so this relies on the
        // question being answered during the wait. An answer given inside the command would
        // already be counted, and the wait would be for one more.
        ASSERT_TRUE(answers.waitForAnswered(answers.answeredCount() + 1));
        EXPECT_EQ(answers.seen().back().objectName, "SaveChangesConfirm");
        QTest::qWait(50);
        EXPECT_FALSE(exitStatus.has_value());
        EXPECT_TRUE(c->isSaveNeeded());
    }
    EXPECT_EQ(Read(file), before);
    // Quit with the changes saved quits at once.
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    c->saveFile();
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }));
    main->terminateKVT();
    ASSERT_TRUE(WaitUntil([&] { return exitStatus.has_value(); }));
    EXPECT_EQ(*exitStatus, 0);
    // Still the two questions from the loop: quitting after the save asked nothing.
    EXPECT_EQ(answers.seen().size(), 2u);
}

TEST_F(SavingTest, StartUpLevelIsStoredOnlyAfterOk)
{
    CQuKSystemController* c = start();
    // The lambda holds the engine lock just for this read, so it is free again before the
    // controller goes on working.
    const int original = [&] {
        EngineLock lock;
        return CEngineAPI::GetKVTStartUpVolume();
    }();
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    c->level()->setLevel(-50);
    c->level()->mainSliderAction();

    // Cancel: neither now nor with the next save.
    DialogAnswerer answers;
    // 0 is this question's Cancel, unlike the save question, where 0 is Don't Save and -1 is
    // Cancel.
    answers.answerNext(0);
    c->setStartUpLevel();
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen()[0].objectName, "SetStartUpLevel");
    EXPECT_FALSE(c->startUpLevelSet());
    // An ordinary save after the Cancel shows that the refused -50 is not picked up later either.
    c->saveFile();
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }));
    {
        EngineLock lock;
        EXPECT_EQ(CEngineAPI::GetKVTStartUpVolume(), original) << "a Cancel stores nothing";
    }

    // OK: stored and saved at once, and by later saves.
    answers.answerNext(1);
    c->setStartUpLevel();
    ASSERT_TRUE(answers.waitForAnswered(2));
    // The second save comes from setStartUpLevel() itself, as saveFile() is not called here.
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 2; }));
    EXPECT_TRUE(saved.at(1).at(0).toBool());
    EXPECT_TRUE(c->startUpLevelSet());
    EXPECT_FALSE(c->isSaveNeeded());
    // Once a start-up level has been accepted, a plain save stores the current level: -44 is never
    // confirmed in a question, yet it must be in the file.
    c->level()->setLevel(-44);
    c->level()->mainSliderAction();
    c->saveFile();
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 3; }));
    EXPECT_EQ(startUpLevelInFile(file), -44);
}

TEST_F(SavingTest, HelpPagesTitleAndMenuRule)
{
    CQuKSystemController* c = start();
    CQuKMainWindow* window = c->getMainWindow();
    EXPECT_EQ(c->getHelpPageForWindow(window), 39);
    // The help page depends on the window's mode as well as on the window: 39 for the whole
    // window, 65 for fader-only.
    window->findChild<QPushButton*>("m_pFaderOnlyButton")->click();
    EXPECT_EQ(c->getHelpPageForWindow(window), 65);
    window->findChild<QPushButton*>("m_pBackToMainButton")->click();
    EXPECT_EQ(c->getHelpPageForWindow(c->exitPasswordWindow()), 0) << "not one of the manual's windows";

    // The title shows only the last part of the path, while fileToBeLoaded() keeps all of it.
    c->setWindowTitle("/elsewhere/Mix Room.set");
    EXPECT_EQ(window->windowTitle(), "Vartelo Kovanti - Mix Room.set");
    EXPECT_EQ(c->fileToBeLoaded(), "/elsewhere/Mix Room.set");

    EXPECT_TRUE(c->validateMenuItem(1));
    EXPECT_FALSE(c->validateMenuItem(5)) << "no acoustic-settings button yet";
    DialogAnswerer answers; // the question stays up
    c->setStartUpLevel();
    // No answer is queued, so the test waits for the question to be seen, not answered, and closes
    // it by hand below.
    ASSERT_TRUE(answers.waitForSeen(1));
    EXPECT_FALSE(c->validateMenuItem(1)) << "a sheet is up on the main window";
    alert("SetStartUpLevel")->close();
    ASSERT_TRUE(WaitUntil([&] { return alert("SetStartUpLevel") == nullptr; }));
    EXPECT_TRUE(c->validateMenuItem(1));
}

TEST_F(SavingTest, GrabsOfTheSaveQuestionAndTheExitPasswordWindow)
{
    CQuKSystemController* c = start();
    changePreset(c, 1, "-20");
    {
        EngineLock lock;
        char secret[] = "Rosewood 7";
        CEngineAPI::SetPassWord(secret);
    }
    DialogAnswerer answers; // left open
    c->getMainWindow()->close();
    ASSERT_TRUE(answers.waitForSeen(1));
    QMessageBox* question = alert("SaveChangesConfirm");
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(GrabWindow(question, "save-question").isEmpty());
    // Here the answer is queued while the question is already up, after its grab, and it must
    // still be given to that open box.
    answers.answerNext(1);
    ASSERT_TRUE(WaitUntil([&] { return c->exitPasswordWindow()->isVisible(); }));
    EXPECT_TRUE(GrabWindow(c->exitPasswordWindow(), "exit-password").isEmpty());
    QTest::mouseClick(c->exitPasswordWindow()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(c->exitPasswordWindow()->isVisible());
    // Leaving the password window with Cancel gives up the save but keeps the changes.
    EXPECT_TRUE(c->isSaveNeeded());
}

} // namespace

// Inside the tests `main` is the fixture's main controller, which hides this function's name.
int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
