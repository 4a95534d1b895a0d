// The end of a setup wizard run on the simulated network: the save panel on the last page, the
// file written through the one safe save, the password window in front of a protected file, the
// refusals and failures that lose nothing and keep the page, the warning when nothing answers,
// and the hand-over to the system window and the acoustic set-up's choice.
#include "CQuKAcousticSetupChoiceWindow.h"
#include "CQuKMainWindow.h"
#include "CQuKWizardPasswordWindow.h"
#include "Screens.h"
#include "SimNet.h"
#include "WizardEndFixture.h"

#include <cmath>

namespace fs = std::filesystem;
using kvt_testing::WaitUntil;

namespace {

// Each test brings the wizard to its group page, starts the save there and answers whatever comes
// up: the file panel, the password window or a warning. The end of a save is read from the
// finished signal of pending(), whose first argument is true only when the setup was saved and
// handed over. A saved file is compared byte for byte with EngineCopy(), and w.bin in the system
// folder shows whether a hand-over took place.
class WizardSave : public WizardEndTest {
protected:
    // The group page's Finish; the page is returned.
    QWidget* finish()
    {
        EXPECT_TRUE(waitBuilt());
        // Taken before the click, because callers check later whether this very page stayed
        // visible or was hidden.
        QWidget* last = wizard()->currentWindow();
        EXPECT_EQ(page(), Page::Group);
        click("m_pFinishButton");
        EXPECT_TRUE(pending()->pending());
        return last;
    }
    // The save started, `file` chosen in its panel.
    QWidget* saveAs(const fs::path& file)
    {
        QWidget* last = finish();
        QFileDialog* panel = waitPanel();
        // A fatal assertion can't be used in a function that returns a value, so the missing panel
        // is recorded here and the null check below keeps choose() from running on it.
        EXPECT_NE(panel, nullptr);
        if (panel != nullptr)
            choose(panel, file);
        return last;
    }
    CQuKWizardPasswordWindow* passwordWindow() const { return pending()->passwordWindow(); }
    // The password window up, `typed` entered and OK.
    void answerPassword(const char* typed)
    {
        // A fatal failure leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test too.
        ASSERT_TRUE(WaitUntil([&] { return passwordWindow()->isVisible(); }));
        EXPECT_EQ(passwordWindow()->windowModality(), Qt::ApplicationModal);
        passwordWindow()->passwordField()->setText(QString::fromUtf8(typed));
        passwordWindow()->okButton()->click();
    }
    static int32_t FractionOf(float dB)
    {
        // Turns decibels into a linear gain on a full scale of 8388607 (2^23 - 1), cut to a whole
        // number. 0 dB gives 8388607, and -50 dB gives 0.0031623 of it, 26527. Results are
        // compared exactly, so a change in the rounding or in the float steps can fail the test.
        return static_cast<int32_t>(static_cast<float>(std::pow(10.0, dB / 20.0)) * 8388607.0f);
    }
    // Null while there is no shared controller or it is of another type, so check it before use.
    CQuKSystemController* system() const { return qobject_cast<CQuKSystemController*>(GetSharedSystemController()); }

    // A setup file protected by "secret": hashed as the engine stores it, or in the older plain
    // slot. Written with the engine's own save, before the wizard's.
    void writeProtected(const fs::path& file, bool plainSlot)
    {
        {
            // One lock spans setting the password, saving and clearing it, so that no other holder
            // of the lock meets the temporary password. The block releases it before the file is
            // edited.
            EngineLock lock;
            std::string secret = "secret";
            CEngineAPI::SetPassWord(secret.data());
            std::string p = file.string();
            CEngineAPI::SetFileOpen(p.data(), p.data());
            char user[304] = "", written[304] = "";
            ASSERT_TRUE(CEngineAPI::NewSetupSave(user, written));
            // The engine reports in `written` where it put the setup, and that file is copied to
            // the path under test.
            fs::copy_file(written, file, fs::copy_options::overwrite_existing);
            // The password was meant for this file alone. The wizard's own save comes later and is
            // expected to give an unprotected file.
            CEngineAPI::ClearPassWord();
        }
        if (plainSlot) {
            std::string bytes = Read(file);
            // The slot covers bytes 3608 to 3863, so the edits below need a file longer than 3864
            // bytes to stay inside it.
            ASSERT_GT(bytes.size(), 3608u + 256u);
            bytes[41] = 1; // password_set
            // The whole slot is zeroed first. The hash is longer than the six characters put in
            // next, and its tail would otherwise remain behind them.
            std::fill(bytes.begin() + 3608, bytes.begin() + 3608 + 256, '\0');
            bytes.replace(3608, 6, "secret");
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
            ASSERT_EQ(SlotOf(file), "secret");
        } else {
            // rfind with position 0 can match only at the very start, which makes this a prefix
            // test.
            ASSERT_EQ(SlotOf(file).rfind("$pbkdf2-sha256$", 0), 0u);
        }
        ASSERT_TRUE(Protected(file));
    }

    // A protected file: refused for a password that differs in case, then replaced.
    void replaceProtected(bool plainSlot)
    {
        ASSERT_NO_FATAL_FAILURE(toGroupPage());
        DialogAnswerer answers;
        const fs::path file = SetupFolder() / "Protected.kvt";
        fs::create_directories(file.parent_path());
        ASSERT_NO_FATAL_FAILURE(writeProtected(file, plainSlot));
        const std::string before = Read(file);
        QSignalSpy finished(pending(), &KvtWizardPendingSave::finished);

        // A password that differs only in case, and one longer than the 255-byte slot.
        const std::string refused[] = {"Secret", std::string(300, 's')};
        QWidget* last = nullptr;
        // Counts the ends already seen. Each attempt waits for one more signal and then reads the
        // entry at index `ends`, so after the two refusals it is 2 and the last save waits for a
        // count of 3.
        int ends = 0;
        for (const std::string& typed : refused) {
            last = saveAs(file);
            ASSERT_NO_FATAL_FAILURE(answerPassword(typed.c_str()));
            QString text;
            ASSERT_TRUE(dismiss("SavePasswordFailWarning", &text));
            EXPECT_EQ(text, qtTrId("SavePasswordFailWarning") + "\n '" + QString::fromStdString(file.string()) + "'");
            ASSERT_TRUE(WaitUntil([&] { return finished.count() == ends + 1; }));
            EXPECT_FALSE(finished.at(ends++).at(0).toBool());
            EXPECT_EQ(Read(file), before) << "untouched";
            EXPECT_FALSE(passwordWindow()->isVisible());
            EXPECT_TRUE(last->isVisible()) << "the last page stays, to save again";
            EXPECT_TRUE(passwordWindow()->passwordField()->text().isEmpty()) << "nothing typed is kept";
        }

        // The returned page isn't needed: a refused save keeps the last page, so `last` from the
        // loop is still the page that must now disappear.
        saveAs(file);
        ASSERT_NO_FATAL_FAILURE(answerPassword("secret"));
        ASSERT_TRUE(WaitUntil([&] { return finished.count() == ends + 1; }, 60000));
        EXPECT_TRUE(finished.last().at(0).toBool());
        EXPECT_EQ(Read(file), Read(EngineCopy()));
        EXPECT_FALSE(Protected(file)) << "a new setup has no password";
        EXPECT_FALSE(last->isVisible());
        EXPECT_EQ(main->setupPath().toStdString(), file.string());
    }
};

TEST_F(WizardSave, TheFileIsTheEnginesCopyAndTheSetupIsHandedOverToTheSystemWindow)
{
    ASSERT_NO_FATAL_FAILURE(toGroupPage());
    DialogAnswerer answers;
    // The acoustic set-up's own pause held long, so the hand-over's level can be read before
    // the choice mutes the system.
    main->setAcousticStepMs(4000);
    // A spy records only what is emitted after it is made, so both are set up before Finish is
    // clicked.
    QSignalSpy finished(pending(), &KvtWizardPendingSave::finished);
    QSignalSpy choice(main.get(), &CQuKMainController::acousticChoiceShown);
    // With no w.bin beforehand, the one found after the save must come from this hand-over.
    ASSERT_FALSE(fs::exists(SystemFolder() / "w.bin"));

    QWidget* last = finish();
    QFileDialog* panel = waitPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->parentWidget(), last) << "a sheet on the last page";
    // Compares the folders themselves rather than their spelling, so a symbolic link in one of the
    // paths makes no difference.
    EXPECT_TRUE(fs::equivalent(fs::path(panel->directory().absolutePath().toStdString()), SetupFolder()));
    EXPECT_EQ(panel->findChild<QLineEdit*>("fileNameEdit")->text(), "*.kvt");
    EXPECT_NE(panel->nameFilters().join(";").indexOf("(*.kvt *.set)"), -1);
    const fs::path file = SetupFolder() / "Studio.kvt";
    choose(panel, SetupFolder() / "Studio"); // the type is added
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }, 20000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    const std::string bytes = Read(file);
    EXPECT_EQ(bytes, Read(EngineCopy()));
    EXPECT_EQ(bytes.substr(0, 8), "KVT_1001");
    EXPECT_EQ(Read(SystemFolder() / "w.bin"), std::string(1, '\x01'));
    sim->WaitIdle(1000);
    // A level step is half a decibel, so step -100 is -50 dB and each loudspeaker should hold
    // 26527.
    for (int h : studio)
        EXPECT_EQ(sim->GetVolume(h), FractionOf(-50.0f)) << "level step -100, loudspeaker " << h;
    {
        EngineLock lock;
        EXPECT_TRUE(CEngineAPI::GetWizardNew());
        EXPECT_EQ(CEngineAPI::GetPresetLevel(0), -60) << "the new setup's default levels";
        EXPECT_FALSE(CEngineAPI::PasswordSet());
    }
    EXPECT_FALSE(last->isVisible());
    EXPECT_FALSE(wizard()->poll()->isActive()) << "the wizard's poll stops at the hand-over";
    ASSERT_NE(system(), nullptr);
    EXPECT_EQ(system()->getMainWindow()->windowTitle(), "Vartelo Kovanti - Studio.kvt");
    EXPECT_EQ(main->setupPath().toStdString(), file.string());

    // The acoustic set-up's choice follows.
    ASSERT_TRUE(WaitUntil([&] { return choice.count() == 1; }, 20000));
    EXPECT_TRUE(main->acousticChoiceWindow()->isVisible());
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

TEST_F(WizardSave, AHashedProtectedFileIsReplacedOnlyPastItsOwnPassword) { replaceProtected(false); }

TEST_F(WizardSave, AnOlderPlainProtectedFileIsReplacedOnlyPastItsOwnPassword) { replaceProtected(true); }

TEST_F(WizardSave, RefusedPathsAndFailedSavesLoseNothingAndKeepTheLastPage)
{
    ASSERT_NO_FATAL_FAILURE(toGroupPage());
    DialogAnswerer answers;
    QSignalSpy finished(pending(), &KvtWizardPendingSave::finished);
    // A spy needs an existing object, so the system controller is made now, before any setup is
    // shown. The count must stay 0 through all the refused saves.
    QSignalSpy shown(EnsureSystemController(), &CQuKSystemController::setupShown);
    const fs::path shut = kvt_testing::AppTestHome() / "Shut";
    fs::create_directories(shut);
    std::ofstream(shut / "Old.kvt") << "an older setup";
    const fs::path folderAsFile = SetupFolder() / "Taken.kvt";
    fs::create_directories(folderAsFile);
    // One save that must fail: the path chosen, the sheet expected, and whether the folder is made
    // unwritable for that attempt.
    struct Case {
        fs::path path;
        const char* sheet;
        bool unwritable;
    };
    // The first two are turned down as paths: a file name of 254 characters, and a folder that
    // already has the name. The third is an acceptable path whose writing fails.
    const std::vector<Case> cases = {
        {SetupFolder() / (std::string(250, 'x') + ".kvt"), "SetupPathRefused", false},
        {folderAsFile, "SetupPathRefused", false},
        {shut / "Old.kvt", "SaveFailed", true},
    };
    QWidget* last = wizard()->currentWindow();
    int ends = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Lives for one pass of the loop, so the folder's protection has ended before the last
        // save writes to the same place.
        std::optional<UnwritableFolder> readOnly;
        if (c.unwritable) {
            readOnly.emplace(shut);
            // Permissions may not bind the user running the tests, root for example. The skip
            // leaves the whole test, so the checks after the loop aren't run either.
            if (!readOnly->ok())
                GTEST_SKIP() << "no folder here can be made unwritable";
        }
        saveAs(c.path);
        QString informative;
        ASSERT_TRUE(dismiss(c.sheet, nullptr, &informative));
        EXPECT_NE(informative.indexOf(QString::fromStdString(c.path.filename().string())), -1)
            << informative.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return finished.count() == ends + 1; }));
        EXPECT_FALSE(finished.at(ends++).at(0).toBool());
        EXPECT_TRUE(last->isVisible());
        EXPECT_EQ(wizard()->currentWindow(), last);
    }
    EXPECT_EQ(Read(shut / "Old.kvt"), "an older setup") << "nothing is removed";
    EXPECT_TRUE(fs::is_directory(folderAsFile));
    EXPECT_FALSE(fs::exists(SystemFolder() / "w.bin")) << "no hand-over";
    EXPECT_EQ(shown.count(), 0);
    EXPECT_TRUE(wizard()->poll()->isActive());

    // The page is still usable: saved, and handed over.
    saveAs(shut / "Old.kvt");
    // Three failures came before, so this waits for the fourth signal.
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == ends + 1; }, 20000));
    EXPECT_TRUE(finished.last().at(0).toBool());
    EXPECT_EQ(Read(shut / "Old.kvt"), Read(EngineCopy()));
}

TEST_F(WizardSave, WithNothingOnlineTheFileIsWrittenTheWarningShownThenTheSetupHandedOver)
{
    ASSERT_NO_FATAL_FAILURE(toGroupPage());
    DialogAnswerer answers;
    for (int h : studio)
        sim->RemoveLoudspeaker(h);
    // The wizard's poll notices that they left.
    ASSERT_TRUE(WaitUntil(
        [] {
            // Taken anew for each reading, which leaves the engine free between readings for the
            // poll that has to notice the change.
            EngineLock lock;
            int two = 0, three = 0, subs = 0;
            CEngineAPI::GetNumberOfNodes(two, three, subs);
            return two + three + subs == 0;
        },
        20000));
    QSignalSpy finished(pending(), &KvtWizardPendingSave::finished);
    const fs::path file = SetupFolder() / "Silent.kvt";
    QWidget* last = saveAs(file);
    // The checks from here to the dismissal rely on the warning staying open: the file must be
    // complete by then, while the finished signal and w.bin must still be absent.
    ASSERT_TRUE(WaitUntil([&] { return alert("CouldNotFindAllLoudspeakers") != nullptr; }, 20000));
    EXPECT_EQ(alert("CouldNotFindAllLoudspeakers")->parentWidget(), last);
    EXPECT_EQ(Read(file), Read(EngineCopy())) << "written before the warning";
    EXPECT_EQ(finished.count(), 0) << "the hand-over waits for the warning's end";
    EXPECT_FALSE(fs::exists(SystemFolder() / "w.bin"));
    ASSERT_TRUE(dismiss("CouldNotFindAllLoudspeakers"));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }, 20000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(last->isVisible());
    EXPECT_EQ(Read(SystemFolder() / "w.bin"), std::string(1, '\x01'));
}

TEST_F(WizardSave, ThePasswordWindowIsGrabbedWithNothingCutOff)
{
    ASSERT_NO_FATAL_FAILURE(toGroupPage());
    DialogAnswerer answers;
    const fs::path file = SetupFolder() / "Locked.kvt";
    fs::create_directories(file.parent_path());
    ASSERT_NO_FATAL_FAILURE(writeProtected(file, false));
    saveAs(file);
    ASSERT_TRUE(WaitUntil([&] { return passwordWindow()->isVisible(); }));
    EXPECT_TRUE(GrabWindow(passwordWindow(), "wizard-password").isEmpty());
    // Cancel: nothing saved, the page stays.
    QSignalSpy finished(pending(), &KvtWizardPendingSave::finished);
    const std::string before = Read(file);
    // The save is still waiting for the password window's answer, so a spy made just before this
    // click misses nothing.
    passwordWindow()->cancelButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(Read(file), before);
    EXPECT_TRUE(wizard()->currentWindow()->isVisible());
}

} // namespace

// The tests open Qt widgets, which need an application object, so they start through RunAppTests
// and not through a plain GoogleTest main.
int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
