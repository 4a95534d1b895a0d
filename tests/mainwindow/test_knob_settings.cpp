// The knob settings window on the simulated network: OK stores the three choices in the setup's
// "PowerMateSettings.plist" (integer keys) and puts them in use at once, so a knob turn with the
// level switched off changes no level; Cancel changes nothing; a setup without the file has every
// function on; a folder that cannot be written gets an error sheet while the choices still apply;
// a load reads the file again. A damaged file counts as missing; a setup name is never cut.
#include "CQuKKnobSettingsWindow.h"
#include "KnobPollThread.h"
#include "KnobSettings.h"
#include "MainMenu.h"
#include "SavingFixture.h"
#include "Screens.h"
#include "TimeScale.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <plist/plist.h>

using kvt_testing::WaitUntil;
namespace fs = std::filesystem;

namespace {

// The tests reach their state through open(), which fills main and file; the other helpers use
// both, so none of them may run before it.
class KnobSettingsTest : public SavingTest {
protected:
    // The switches belong to KvtSystemLevel and not to the fixture, so a choice left on would
    // carry over into the next test of the same process.
    void TearDown() override
    {
        KvtSystemLevel::setMuteDisabledCheckbox(false);
        KvtSystemLevel::setLevelDisabledCheckbox(false);
        KvtSystemLevel::setBypassDisabledCheckbox(false);
        SavingTest::TearDown();
    }
    // Returns null if the shared controller is of another type, so a caller that uses the pointer
    // checks it first.
    CQuKSystemController* open(const std::string& name)
    {
        addStudio();
        main = std::make_unique<CQuKMainController>();
        startEngine();
        file = saveSetup(name);
        load();
        return qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    }
    void load()
    {
        // The spy is connected before loadSetup() so that a signal sent during the call counts
        // too. It is new for each call, so a second load waits for its own signal.
        QSignalSpy shown(main.get(), &CQuKMainController::setupSettingsShown);
        main->loadSetup(QString::fromStdString(file.string()));
        ASSERT_TRUE(WaitUntil([&] { return shown.count() == 1; }, 20000));
    }
    // The settings lie in a folder beside the setup file: a stem of "Knob Room" gives the folder
    // "Knob Room_Tunevo".
    fs::path settingsFile() const
    {
        return file.parent_path() / (file.stem().string() + "_Tunevo") / kKnobSettingsFileName;
    }
    CQuKKnobSettingsWindow* showWindow()
    {
        // A disabled action ignores trigger(), so the menu is validated first.
        main->mainMenu()->validate();
        main->mainMenu()->action(MenuItem::KnobSettings)->trigger();
        CQuKKnobSettingsWindow* w = main->knobSettingsWindow();
        EXPECT_TRUE(WaitUntil([&] { return w->isVisible(); }));
        return w;
    }
    // The order is level, mute, bypass, so {true, false, true} means that level and bypass are
    // switched off and mute still works.
    static std::vector<bool> flags()
    {
        return {KvtSystemLevel::levelDisabled(), KvtSystemLevel::muteDisabled(), KvtSystemLevel::bypassDisabled()};
    }
    // The file's keys as libplist reads them: each an integer.
    static std::map<std::string, uint64_t> keys(const fs::path& path)
    {
        const std::string text = Read(path);
        plist_t root = nullptr;
        // Text that does not parse leaves root null and gives an empty map, which then fails the
        // caller's comparison.
        plist_from_xml(text.data(), static_cast<uint32_t>(text.size()), &root);
        std::map<std::string, uint64_t> out;
        if (root == nullptr)
            return out;
        for (const char* key : {"DisableLevelControl", "DisableMuteControl", "DisableBMBypassControl"}) {
            plist_t node = plist_dict_get_item(root, key);
            // A key that is missing or of another type is left out of the map, so the comparison
            // shows it.
            if (node != nullptr && plist_get_node_type(node) == PLIST_UINT) {
                // 99 is neither of the stored values 0 and 1, so a value that was never filled in
                // stands out.
                uint64_t v = 99;
                plist_get_uint_val(node, &v);
                out[key] = v;
            }
        }
        // Frees the nodes fetched above as well; they belong to the root and must not be freed
        // singly.
        plist_free(root);
        return out;
    }
};

TEST_F(KnobSettingsTest, OkStoresTheChoicesAndTheKnobObeysThem)
{
    CQuKSystemController* c = open("Knob Room");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(fs::exists(settingsFile()));
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false})) << "no file: every function on";

    CQuKKnobSettingsWindow* w = showWindow();
    EXPECT_FALSE(w->levelBox()->isChecked() || w->muteBox()->isChecked() || w->bypassBox()->isChecked());
    EXPECT_TRUE(GrabWindow(w, "knob-settings").isEmpty());
    EXPECT_EQ(main->getHelpPageForWindow(w), 67);
    w->levelBox()->setChecked(true);
    w->bypassBox()->setChecked(true);
    QSignalSpy stored(main.get(), &CQuKMainController::knobSettingsStored);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    // Checked before the wait for the stored signal: the switches must not depend on the file
    // being written.
    EXPECT_EQ(flags(), (std::vector<bool>{true, false, true})) << "in use at once";
    ASSERT_TRUE(WaitUntil([&] { return stored.count() == 1; }));
    EXPECT_TRUE(stored.at(0).at(0).toBool());
    // All three keys are expected, so an unticked choice is stored as 0 and not left out.
    EXPECT_EQ(keys(settingsFile()),
              (std::map<std::string, uint64_t>{
                  {"DisableLevelControl", 1}, {"DisableMuteControl", 0}, {"DisableBMBypassControl", 1}}));

    // The level off: a knob turn changes no level.
    const int before = c->level()->position();
    sim->SetKnobPresent(1);
    // The knob must be open before it is turned, or an unchanged level would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return c->knobThread() != nullptr && c->knobThread()->knobOpen(); }));
    ASSERT_EQ(sim->KnobReport(0, 0x01), SIMNET_OK);
    // The condition never holds, so this waits out the full time and gives a wrongly obeyed turn
    // the chance to show.
    WaitUntil([] { return false; }, ScaledMs(300));
    EXPECT_EQ(c->level()->position(), before);

    // Cancel: the file byte for byte, the choices as they were.
    const std::string bytes = Read(settingsFile());
    w = showWindow();
    EXPECT_TRUE(w->levelBox()->isChecked() && !w->muteBox()->isChecked() && w->bypassBox()->isChecked());
    // Gives Cancel a change to discard; without it the checks below would pass even if Cancel
    // stored the choices.
    w->muteBox()->setChecked(true);
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(Read(settingsFile()), bytes);
    EXPECT_EQ(flags(), (std::vector<bool>{true, false, true}));

    // A load reads the file again; without it every function is on.
    KvtSystemLevel::setLevelDisabledCheckbox(false);
    // The level switch was just cleared in memory while the file still holds 1, so true afterwards
    // can only come from the file.
    load();
    EXPECT_EQ(flags(), (std::vector<bool>{true, false, true}));
    // The switches are still true, false, true here, so the load has to reset them and not merely
    // leave them alone.
    fs::remove(settingsFile());
    load();
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false}));
    sim->SetKnobPresent(0);
}

TEST_F(KnobSettingsTest, AnUnwritableFolderGetsAnErrorSheetAndTheChoicesStillApply)
{
    open("Shut Room");
    const fs::path folder = settingsFile().parent_path();
    // The folder must exist before it is made read-only, and it holds no settings file yet.
    fs::create_directories(folder);
    ReadOnlyFolder readOnly(folder);
    // Permissions do not stop a process with root rights, for example.
    if (!readOnly.ok())
        GTEST_SKIP() << "no folder here can be made unwritable";
    CQuKKnobSettingsWindow* w = showWindow();
    w->muteBox()->setChecked(true);
    QSignalSpy stored(main.get(), &CQuKMainController::knobSettingsStored);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return stored.count() == 1; }));
    EXPECT_FALSE(stored.at(0).at(0).toBool());
    QMessageBox* box = nullptr;
    // The sheet has its own wait because it may appear after the signal.
    ASSERT_TRUE(WaitUntil([&] { return (box = alert("KnobSettingsNotSaved")) != nullptr; }));
    EXPECT_TRUE(box->informativeText().contains(QString::fromStdString(folder.string())));
    box->buttons().first()->click();
    EXPECT_FALSE(fs::exists(settingsFile()));
    EXPECT_EQ(flags(), (std::vector<bool>{false, true, false}));
}

TEST(KnobSettingsFile, DamagedCountsAsMissingAndNamesAreNeverCut)
{
    auto decode = [](const std::string& text) {
        return DecodeKnobSettings(std::vector<uint8_t>(text.begin(), text.end()), "test");
    };
    const auto wrapped = [](const std::string& dict) {
        return "<plist version=\"1.0\"><dict>" + dict + "</dict></plist>";
    };
    KnobSettings all;
    all.levelDisabled = all.muteDisabled = all.bypassDisabled = true;
    // All three are set because false is the default: a field lost on the way would come back
    // false and break the equality.
    EXPECT_EQ(DecodeKnobSettings(EncodeKnobSettings(all), "round trip"), all);
    EXPECT_EQ(decode("not a plist"), KnobSettings{});
    EXPECT_EQ(decode("<plist version=\"1.0\"><array/></plist>"), KnobSettings{}) << "root not a dictionary";
    // A string "1" is not converted to a number; the key counts as absent.
    EXPECT_EQ(decode(wrapped("<key>DisableLevelControl</key><string>1</string>")), KnobSettings{}) << "wrong type";
    KnobSettings mute;
    mute.muteDisabled = true;
    EXPECT_EQ(decode(wrapped("<key>DisableMuteControl</key><integer>1</integer>")), mute) << "the others missing: on";

    EXPECT_EQ(KnobSettingsFolder("/s", "Room A"), fs::path("/s/Room A_Tunevo"));
    // The first four would name no folder of their own or lead to another one. The last is too
    // long: 249 bytes and the 7 of "_Tunevo" make 256, one more than a folder name may have, while
    // 248 just fits.
    for (const std::string& name :
         {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string(249, 'x')})
        EXPECT_FALSE(KnobSettingsFolder("/s", name)) << name.size() << " refused, never cut";
    EXPECT_TRUE(KnobSettingsFolder("/s", std::string(248, 'x'))) << "a folder name of 255 bytes";
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
