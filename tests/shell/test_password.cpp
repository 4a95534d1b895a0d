// The setup password on the simulated network with the real engine: every gated action runs only
// past the right password (nothing reaches the loudspeakers before it), a wrong one or a cancel
// ends as the gate table says; Save writes the file only past it; the save before Open Recent
// brings its question back instead of losing the changes; Save As over a protected file takes that
// file's own password in both slot forms; setting, changing and removing the password save the
// setup at once, and a failed save leaves the file and reports no success.
#include "CQuKKnobSettingsWindow.h"
#include "CQuKPasswordWindowNew.h"
#include "CQuKPasswordWindowOld.h"
#include "CQuKSystemSetupWindow.h"
#include "PasswordCheck.h"
#include "PasswordGate.h"
#include "SavingFixture.h"
#include "Screens.h"
#include "SupportFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using kvt_testing::WaitUntil;
namespace fs = std::filesystem;

namespace {

// The near misses typed further down differ from this in one respect each: "Rosewood" lacks the
// ending and "rosewood 7" has another case, so a check that compared loosely would let one of them
// through.
constexpr const char* kSecret = "Rosewood 7";
constexpr uint8_t kDspCommand = 0x10; // the DSP parameter frames of the shelves

// A round in these tests has three steps that must come in this order: start an action, answer the
// password window with answerPassword, then clear the alert that follows with dismiss. The file
// helpers read what is on disk, while protect changes the setup held by the engine, so a test can
// tell the two apart.
class PasswordTest : public SavingTest {
protected:
    // Opens a setup and gives it kSecret in the engine. Nothing is saved here, so a test that
    // needs the password in the file itself has to save first.
    CQuKSystemController* protect(const std::string& name)
    {
        CQuKSystemController* c = start(name);
        main->SetSetupName(QString::fromStdString(file.string()));
        EngineLock lock;
        // A local copy, because the engine call is handed a writable buffer and the constant must
        // not be written to.
        std::string secret = kSecret;
        CEngineAPI::SetPassWord(secret.data());
        return c;
    }

    // The old-password window answered: `text` typed and OK, or Cancel when it is null.
    void answerPassword(const char* text)
    {
        CQuKPasswordWindowOld* w = main->oldPasswordWindow();
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own checks.
        ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }, 60000)) << "the old-password window";
        // The same window serves each question, so text left from an earlier attempt would show up
        // here.
        EXPECT_TRUE(w->passwordField()->text().isEmpty());
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        // Only a null pointer means Cancel; an empty string would press OK with nothing typed.
        if (text == nullptr) {
            QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
            return;
        }
        QTest::keyClicks(w->passwordField(), QString::fromUtf8(text));
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
        EXPECT_TRUE(w->passwordField()->text().isEmpty()) << "the typed text is gone at once";
    }

    // The alert `key` dismissed with the button of `answer` (1 default, 0 alternate, -1 other).
    bool dismiss(const QString& key, int answer = 1)
    {
        // The waiting lambda stores the box it found here, so the search for the button works on
        // the very box that ended the wait.
        QMessageBox* box = nullptr;
        // A check or a new password costs the key derivation, slow in a sanitizer's build.
        if (!WaitUntil([&] { return (box = alert(key)) != nullptr; }, 60000))
            return false;
        const char* name = answer == 1 ? "defaultButton" : answer == 0 ? "alternateButton" : "otherButton";
        for (QAbstractButton* b : box->buttons())
            if (b->objectName() == QLatin1String(name)) {
                // Returns straight after the click, since the click may close the box whose
                // buttons are being walked.
                b->click();
                return true;
            }
        // The alert came but has no such button; it is left standing and the caller's check fails.
        return false;
    }

    // No alert of ours is up after a short run.
    bool noAlert()
    {
        // Runs the event loop for a moment so that an alert already on its way can appear. It
        // shows only that none came within 50 ms, so callers with engine work running also wait
        // for the worker to be idle.
        QTest::qWait(50);
        // Top-level widgets include hidden ones, and a closed box can still be in the list, hence
        // the test for visibility.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible())
                return false;
        return true;
    }

    // Only PROFILE2 is defined, and that is the number the room profile row asks for.
    static void writeProfiles()
    {
        const fs::path folder = CalibrationSupportFolder();
        fs::create_directories(folder);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the function returns.
        std::ofstream(folder / "Profile.plist") << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>PROFILE2</key><dict><key>Name</key><string>Studio</string><key>F1</key><integer>1500</integer>
<key>G1</key><integer>-25</integer><key>F2</key><integer>9000</integer><key>G2</key><integer>30</integer></dict>
</dict></plist>)";
    }

    // Waits for the network to go quiet before counting, or frames still under way would be
    // missed. The count runs from the beginning of the simulation, so it means something only when
    // compared with an earlier one.
    size_t dspFrames() const
    {
        sim->WaitIdle(1000);
        return sim.framesWith(kDspCommand).size();
    }

    // Asks about the file on disk and not about the open setup; the slot text that comes back with
    // the answer is dropped here and used in slotOf.
    static bool protectedFile(const fs::path& path)
    {
        EngineLock lock;
        char slot[256] = "";
        std::string p = path.string();
        return CEngineAPI::CheckPassWord2(slot, p.data());
    }
    static std::string slotOf(const fs::path& path)
    {
        EngineLock lock;
        char slot[256] = "";
        std::string p = path.string();
        CEngineAPI::CheckPassWord2(slot, p.data());
        // The length is bounded by the buffer, so a slot that fills all 256 bytes without a
        // terminator is still read only to its end.
        return std::string(slot, strnlen(slot, sizeof slot));
    }
};

// Each row goes through three rounds: a wrong password, a cancel, then the right one. The right
// one has to be last, because afterwards ran() may stay true and the refusal checks would fail.
// The order of the rows matters too: the profile has to be in use before the row that takes it
// away.
TEST_F(PasswordTest, GatedActionsRunOnlyPastTheRightPassword)
{
    writeProfiles();
    CQuKSystemController* c = protect("Gates");
    struct Row {
        const char* name;
        std::function<void()> start;
        const char* wrongAlert;
        // After a right password: what comes next answered, then whether the action ran.
        std::function<bool()> ranAfterRight;
        std::function<bool()> ran; // whether it has run (false after wrong or cancel)
        // Closes what the action opened, so that the next row starts from the main window.
        std::function<void()> undo;
    };
    // The room profile row measures against this count, so it also demands that the rows before it
    // send no DSP frames even when their password is right.
    const size_t framesAtStart = dspFrames();
    std::vector<Row> rows = {
        {"Save",
         [&] {
             // Makes a change in each round so that there is something to save; the row then takes
             // "no save needed" as the sign that the save ran.
             changePreset(c, 1, "-12");
             main->saveDocument();
         },
         "PasswordSaveWithDiffrentName", [&] { return WaitUntil([&] { return !c->isSaveNeeded(); }); },
         [&] { return !c->isSaveNeeded(); }, [] {}},
        {"start-up level", [&] { main->setKVTStartUpLevel(); }, "IncorrectCheckPassword",
         [&] { return dismiss("SetStartUpLevel") && WaitUntil([&] { return c->startUpLevelSet(); }); },
         [&] { return c->startUpLevelSet(); }, [] {}},
        {"system setup window", [&] { c->systemSetup(); }, "IncorrectCheckPassword",
         [&] { return WaitUntil([&] { return c->setupWindow()->isVisible() && c->setupSettled(); }, 10000); },
         [&] { return c->setupWindow()->isVisible(); }, [&] { c->backToMainFromSetup(); }},
        {"knob settings", [&] { main->configurePowerMateControls(); }, "IncorrectCheckPassword",
         [&] { return WaitUntil([&] { return main->knobSettingsWindow()->isVisible(); }); },
         [&] { return main->knobSettingsWindow()->isVisible(); },
         [&] { QTest::mouseClick(main->knobSettingsWindow()->cancelButton(), Qt::LeftButton); }},
        {"room profile", [&] { main->setRoomProfile1(2); }, "IncorrectCheckPassword",
         [&] { return dismiss("SetTilt") && dismiss("Set2Tilt") && main->roomProfileInUse() == 2; },
         [&] { return main->roomProfileInUse() == 2 || dspFrames() > framesAtStart; }, [] {}},
        {"room profile off", [&] { main->removeRoomProfile(); }, "IncorrectCheckPassword",
         [&] { return dismiss("RemoveTilt") && dismiss("Remove2Tilt") && main->roomProfileInUse() == 0; },
         [&] { return false; }, [] {}},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* typed : {"Rosewood", static_cast<const char*>(nullptr), kSecret}) {
            // This compares pointers, not text. It works because the list holds kSecret itself,
            // while null and "Rosewood" are other pointers.
            const bool right = typed == kSecret;
            // Taken anew in each round, so frames sent by an earlier row that did run are not held
            // against this one.
            const size_t frames = dspFrames();
            row.start();
            answerPassword(typed);
            if (right) {
                EXPECT_TRUE(row.ranAfterRight());
                // Only the right password leaves something to undo; the other two rounds must not
                // have opened anything.
                row.undo();
            } else {
                if (typed != nullptr)
                    EXPECT_TRUE(dismiss(row.wrongAlert)) << "wrong: " << row.wrongAlert;
                else
                    EXPECT_TRUE(noAlert()) << "a cancel gives the action up without a word";
                // An action that slipped past the gate could still be running on the engine's
                // worker, so the checks below wait until it has nothing left to do.
                ASSERT_TRUE(WaitUntil([&] { return EngineWorker::instance().idle(); }, 60000));
                EXPECT_FALSE(row.ran());
                // For "room profile off" ran() is a constant, so in that row this frame count is
                // what shows that the action did not run.
                EXPECT_EQ(dspFrames(), frames) << "nothing reached the loudspeakers";
                EXPECT_FALSE(main->oldPasswordWindow()->isVisible()) << "retried by starting the action again";
            }
            EXPECT_FALSE(main->passwordGate().pending()) << "no flag after the end";
            // The next round must find no alert and no engine work left over, or dismiss could
            // take an old alert for the new one.
            ASSERT_TRUE(WaitUntil([&] { return EngineWorker::instance().idle() && noAlert(); }, 60000));
        }
    }
}

// First a plain save with a wrong password, then two actions that would throw the changes away,
// each with a cancel and a wrong password, and last the right password. The change made at the
// start stays unsaved until that last step, so all refusals are checked against the same bytes.
TEST_F(PasswordTest, SaveWritesOnlyPastThePasswordAndOpenRecentAsksAgainInsteadOfDropping)
{
    CQuKSystemController* c = protect("Saved");
    const fs::path other = saveSetup("Other");
    {
        EngineLock lock; // saveSetup cleared it; the open setup is protected again
        std::string secret = kSecret;
        CEngineAPI::SetPassWord(secret.data());
        std::string p = file.string();
        // Names the protected setup as the open file again, after saveSetup has worked on the
        // other one.
        CEngineAPI::SetFileOpen(p.data(), p.data());
    }
    changePreset(c, 1, "-12");
    // Read after the change but before any save, so it is the old state of the file that each
    // refused attempt must leave alone.
    const std::string before = Read(file);

    // Wrong: nothing written, the changes kept.
    main->saveDocument();
    answerPassword("rosewood 7");
    ASSERT_TRUE(dismiss("PasswordSaveWithDiffrentName"));
    EXPECT_EQ(Read(file), before) << "byte for byte";
    EXPECT_TRUE(c->isSaveNeeded());

    // Open Recent and New with "save", then Cancel or a wrong password: the question comes back.
    QSignalSpy loaded(main.get(), &CQuKMainController::setupLoaded);
    // Looks for the class name's beginning, so a visible window of whatever class starting with
    // "CQuKWizard" counts and the test needs no wizard header.
    auto wizardShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && QByteArray(w->metaObject()->className()).startsWith("CQuKWizard"))
                return true;
        return false;
    };
    // Both would replace the open setup, so both first ask whether to save it.
    const std::function<void()> actions[] = {
        [&] { main->openRecentFile(QString::fromStdString(other.string()), false); },
        [&] { main->newFile(); },
    };
    for (const auto& action : actions) {
        for (const char* typed : {static_cast<const char*>(nullptr), "wrong"}) {
            action();
            // The default button chooses to save, and it is this save that opens the password
            // question.
            ASSERT_TRUE(dismiss("SaveChangesConfirm", 1));
            answerPassword(typed);
            // A wrong password puts its own alert before the question; a cancel goes back to the
            // question directly.
            if (typed != nullptr) {
                ASSERT_TRUE(dismiss("PasswordSaveWithDiffrentName"));
            }
            ASSERT_TRUE(dismiss("SaveChangesConfirm", -1)) << "the question returns; Cancel keeps all";
            // Gives a load or a wizard that was started by mistake time to show itself before the
            // checks say there is none.
            QTest::qWait(100);
            EXPECT_EQ(loaded.count(), 0) << "nothing loaded";
            EXPECT_FALSE(wizardShown()) << "no wizard started";
            EXPECT_EQ(Read(file), before);
            EXPECT_TRUE(c->isSaveNeeded());
        }
    }

    // Right: the file is the engine's copy.
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    main->saveDocument();
    answerPassword(kSecret);
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }, 60000));
    // A save leaves the file equal to the copy the engine wrote, so comparing the two covers the
    // whole content, password slot included.
    EXPECT_EQ(Read(file), Read(EngineCopy()));
    EXPECT_FALSE(c->isSaveNeeded());
    EXPECT_TRUE(protectedFile(file));
}

// The password asked for belongs to the file about to be replaced, while the password written
// belongs to the open setup. The first two targets are saved over from an unprotected setup and
// the third from a protected one, which separates the two roles.
TEST_F(PasswordTest, SaveAsOverAProtectedFileTakesThatFilesOwnPasswordInBothSlotForms)
{
    CQuKSystemController* c = start("Open");
    main->SetSetupName(QString::fromStdString(file.string()));
    const fs::path folder = file.parent_path();
    // Our saved file (hashed slot) and an older file with the plain slot "secret".
    const fs::path hashed = folder / "Hashed.kvt", plain = folder / "Plain.kvt";
    {
        EngineLock lock;
        std::string secret = "secret";
        CEngineAPI::SetPassWord(secret.data());
        std::string p = hashed.string();
        CEngineAPI::SetFileOpen(p.data(), p.data());
        // The engine fills these buffers; the second comes back with the path of the file it
        // wrote, which is then copied into place.
        char user[kPathSlot] = "", written[kPathSlot] = "";
        ASSERT_TRUE(CEngineAPI::NewSetupSave(user, written));
        // copy_file without options fails when the target exists, so the name must be new in this
        // folder.
        fs::copy_file(written, hashed);
        // Puts the engine back to the unprotected first setup; otherwise the copies saved below
        // would carry "secret" along.
        CEngineAPI::ClearPassWord();
        std::string o = file.string();
        CEngineAPI::SetFileOpen(o.data(), o.data());
    }
    std::string plainBytes = Read(file);
    // The slot covers bytes 3608 to 3863, so the file must reach past them for the edits below to
    // stay inside the string.
    ASSERT_GT(plainBytes.size(), 3608u + 256u);
    plainBytes[41] = 1; // password_set
    // Clears the whole slot first, so that nothing stands behind the six letters put in next and
    // zero bytes end the text.
    std::fill(plainBytes.begin() + 3608, plainBytes.begin() + 3608 + 256, '\0');
    // Six bytes replace six, which keeps the file's length and the place of everything after the
    // slot.
    plainBytes.replace(3608, 6, "secret");
    std::ofstream(plain, std::ios::binary) << plainBytes;
    // Kept now, because the first successful save replaces this file and its slot.
    const std::string hashedSlot = slotOf(hashed);
    // A search from the end limited to position 0 finds the text only at the very beginning, so
    // this tests for a prefix.
    ASSERT_EQ(hashedSlot.rfind("$pbkdf2-sha256$", 0), 0u);
    ASSERT_EQ(slotOf(plain), "secret");

    QSignalSpy finished(main.get(), &CQuKMainController::saveAsFinished);
    // The spy keeps its signals over all targets, so each wait expects one more than the saves
    // already counted.
    int saves = 0;
    for (const fs::path& target : {hashed, plain}) {
        SCOPED_TRACE(target.filename().string());
        // Differs from the right password only in the case of its first letter.
        std::vector<std::string> refused = {"Secret"};
        if (target == hashed)
            refused.push_back(hashedSlot); // the slot's own text is no password
        for (const std::string& typed : refused) {
            const std::string bytes = Read(target);
            // Called directly with the path, in place of a file panel that a user would close.
            main->savePanelDidEnd(QString::fromStdString(target.string()));
            answerPassword(typed.c_str());
            ASSERT_TRUE(dismiss("PasswordProtectedChangesDiscarded"));
            EXPECT_EQ(Read(target), bytes);
            // The refused attempt must also end the panel's state, since the next attempt begins
            // right after it.
            EXPECT_FALSE(main->panelOpen());
        }
        main->savePanelDidEnd(QString::fromStdString(target.string()));
        answerPassword("secret");
        ASSERT_TRUE(WaitUntil([&] { return finished.count() == saves + 1; }, 60000));
        ++saves;
        EXPECT_TRUE(finished.last().at(0).toBool());
        EXPECT_EQ(Read(target), Read(EngineCopy()));
        EXPECT_FALSE(protectedFile(target)) << "the copy keeps the open setup's state: no password";
    }
    // The plain file was the last target of the loop, so the open setup now goes by its name.
    EXPECT_EQ(c->getMainWindow()->windowTitle(), "Vartelo Kovanti - Plain.kvt");

    // A protected open setup over a protected file: the copy keeps the open setup's password.
    const fs::path third = folder / "Third.kvt";
    std::ofstream(third, std::ios::binary) << plainBytes; // the plain slot "secret"
    {
        EngineLock lock;
        // Different from the target's password on purpose, so the checks at the end can tell which
        // of the two was written.
        std::string own = "Maple 3";
        CEngineAPI::SetPassWord(own.data());
    }
    main->savePanelDidEnd(QString::fromStdString(third.string()));
    answerPassword("secret");
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == saves + 1; }, 60000));
    EXPECT_TRUE(finished.last().at(0).toBool());
    EXPECT_TRUE(protectedFile(third));
    // Goes through the matcher, since a hashed slot cannot be compared with the typed text
    // directly.
    EXPECT_TRUE(KvtPasswordMatches(slotOf(third).c_str(), "Maple 3")) << "the open setup's own password";
    EXPECT_FALSE(KvtPasswordMatches(slotOf(third).c_str(), "secret"));
}

// Walks one setup through its states: no password, refused attempts, set, changed, a change whose
// save fails, and removed. Each part relies on the password left by the one before.
TEST_F(PasswordTest, SettingChangingAndRemovingThePasswordSaveTheSetupAtOnce)
{
    CQuKSystemController* c = start("Lock");
    main->SetSetupName(QString::fromStdString(file.string()));
    CQuKPasswordWindowNew* w = main->newPasswordWindow();
    QSignalSpy saved(main.get(), &CQuKMainController::passwordSaved);
    // Waits for the window, checks that both fields begin empty, then fills them and presses OK.
    // The alert that follows is left to the caller.
    auto typeNew = [&](const QString& a, const QString& b) {
        ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }, 60000)) << "the new-password window";
        EXPECT_TRUE(w->firstField()->text().isEmpty() && w->secondField()->text().isEmpty());
        w->firstField()->setText(a); // QTest types ASCII only
        w->secondField()->setText(b);
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
    };

    // Removing without a password.
    main->removePassword();
    ASSERT_TRUE(dismiss("NoPasswordSet"));

    // Unequal, empty or too long: refused, the file unchanged.
    const std::string unprotected = Read(file);
    // The limit counts bytes, not characters: this is 256 characters of one byte each, and the
    // last pair below is 128 characters that take two bytes each in UTF-8, so 128 x 2 = 256 is
    // refused as well.
    const QString tooLong(256, QLatin1Char('x'));
    for (const auto& [a, b] :
         std::vector<std::pair<QString, QString>>{{"one", "two"},
                                                  {"", ""},
                                                  {tooLong, tooLong},
                                                  {QString(128, QChar(0x00E9)), QString(128, QChar(0x00E9))}}) {
        main->setPassword();
        typeNew(a, b);
        ASSERT_TRUE(dismiss("PasswordNotChangedError")) << a.size();
        EXPECT_EQ(Read(file), unprotected);
        EXPECT_FALSE(protectedFile(file));
    }

    // Set: saved at once, hashed, no password text in the file.
    main->setPassword();
    // Waits here as well as in typeNew, because the title has to be read before OK is pressed.
    ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }, 60000));
    EXPECT_EQ(w->windowTitle(), qtTrId("SetSystemSetupPassword"));
    typeNew(kSecret, kSecret);
    ASSERT_TRUE(dismiss("PasswordNowBeenSet"));
    // Four refused pairs and this success make five signals; a refusal reports too, and only the
    // argument tells them apart.
    ASSERT_EQ(saved.count(), 5);
    EXPECT_TRUE(saved.last().at(0).toBool());
    EXPECT_EQ(slotOf(file).rfind("$pbkdf2-sha256$", 0), 0u);
    EXPECT_EQ(Read(file).find(kSecret), std::string::npos);
    EXPECT_EQ(Read(file), Read(EngineCopy()));

    // Change: a wrong old password is an informational sheet and no new-password window.
    main->setPassword();
    // With a password set, the way to the new-password window leads through this question and then
    // through the old password.
    ASSERT_TRUE(dismiss("AlreadyPasswordProtected"));
    answerPassword("Rosewood");
    QMessageBox* box = nullptr;
    // Finds the box without closing it, so that its icon can be read before dismiss takes it away.
    ASSERT_TRUE(WaitUntil([&] { return (box = alert("IncorrectCheckPassword")) != nullptr; }));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    ASSERT_TRUE(dismiss("IncorrectCheckPassword"));
    EXPECT_FALSE(w->isVisible());
    main->setPassword();
    ASSERT_TRUE(dismiss("AlreadyPasswordProtected"));
    answerPassword(nullptr);
    // Unlike the actions of the first test, a cancel here is answered with an alert of its own.
    ASSERT_TRUE(dismiss("ChangePasswordCancelled"));
    main->setPassword();
    ASSERT_TRUE(dismiss("AlreadyPasswordProtected"));
    answerPassword(kSecret);
    ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }, 60000));
    EXPECT_EQ(w->windowTitle(), "Change System Setup Password");
    typeNew("Maple 3", "Maple 3");
    ASSERT_TRUE(dismiss("PasswordNowChanged"));
    {
        // Asks the engine itself, so the change is shown in the open setup and not just in the
        // file.
        EngineLock lock;
        std::string now = "Maple 3", old = kSecret;
        EXPECT_TRUE(CEngineAPI::CheckPassWord(now.data()));
        EXPECT_FALSE(CEngineAPI::CheckPassWord(old.data()));
    }
    EXPECT_EQ(Read(file), Read(EngineCopy()));

    // A read-only folder: the error sheet, no success, the file as it was.
    const std::string changed = Read(file);
    {
        ReadOnlyFolder readOnly(file.parent_path());
        // This part may be skipped, so it has to leave the password as it found it; the removal
        // below types "Maple 3" either way.
        if (readOnly.ok()) {
            main->setPassword();
            ASSERT_TRUE(dismiss("AlreadyPasswordProtected"));
            answerPassword("Maple 3");
            typeNew("Birch 1", "Birch 1");
            ASSERT_TRUE(dismiss("SaveFailed"));
            EXPECT_FALSE(saved.last().at(0).toBool());
            EXPECT_EQ(alert("PasswordNowChanged"), nullptr);
            EXPECT_EQ(Read(file), changed);
            // The new password stays in the engine as an unsaved change although the file kept the
            // old one.
            EXPECT_TRUE(c->isSaveNeeded());
            // Taken only after the last step in the windows, so those steps run without the lock;
            // it then covers putting the old password back.
            EngineLock lock;
            std::string old = "Maple 3";
            CEngineAPI::SetPassWord(old.data());
        }
    }

    // Remove: wrong, cancelled, then right (slot zero, flag 0, saved).
    for (const char* typed : {"Maple", static_cast<const char*>(nullptr)}) {
        main->removePassword();
        ASSERT_TRUE(dismiss("WantToRemovePassword"));
        answerPassword(typed);
        ASSERT_TRUE(dismiss(typed ? "WrongPasswordPasswordNotRemoved" : "RemovalPasswordCancelled"));
        // Checked on disk after both refusals, so a removal that was saved by mistake would be
        // seen.
        EXPECT_TRUE(protectedFile(file));
    }
    main->removePassword();
    ASSERT_TRUE(dismiss("WantToRemovePassword"));
    answerPassword("Maple 3");
    ASSERT_TRUE(dismiss("PasswordRemoved"));
    EXPECT_FALSE(protectedFile(file));
    const std::string bytes = Read(file);
    EXPECT_EQ(bytes[41], '\0');
    // The whole slot must be zero, not just its first byte, so that no part of the old hash is
    // left behind.
    EXPECT_EQ(bytes.substr(3608, 256), std::string(256, '\0'));
    EXPECT_FALSE(main->passwordGate().pending());
}

TEST_F(PasswordTest, GrabsOfThePasswordWindows)
{
    protect("Grabs");
    // Any gated action would do; this one is merely a way to bring up the old-password window.
    main->setKVTStartUpLevel();
    CQuKPasswordWindowOld* old = main->oldPasswordWindow();
    ASSERT_TRUE(WaitUntil([&] { return old->isVisible(); }));
    EXPECT_TRUE(GrabWindow(old, "old-password").isEmpty());
    EXPECT_EQ(old->passwordField()->echoMode(), QLineEdit::Password);
    // Ends the pending gate, which has to be free before the next password action.
    QTest::mouseClick(old->cancelButton(), Qt::LeftButton);
    {
        EngineLock lock;
        // Without a password setPassword opens the new-password window directly, with no question
        // and no old password before it.
        CEngineAPI::ClearPassWord();
    }
    main->setPassword();
    CQuKPasswordWindowNew* w = main->newPasswordWindow();
    ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }, 60000));
    EXPECT_TRUE(GrabWindow(w, "new-password").isEmpty());
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(noAlert()) << "a cancelled new password says nothing";
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
