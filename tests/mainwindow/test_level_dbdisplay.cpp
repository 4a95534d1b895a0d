// "dBDisplay.plist": the dB display's defaults, a round trip through the file, a save that cannot
// write (the old file stays), damaged files and values of the wrong type, a place on no screen,
// and a setup name that makes no folder name.
#include "CQuKdBDisplayPanel.h"
#include "DbDisplaySettings.h"
#include "LevelWindowFixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <plist/plist.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& file)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DbDisplayTest : public LevelWindowTest {
protected:
    // The setup's own folder: the setup "Studio A.kvt" without its ending, then "_Tunevo".
    fs::path folder() const { return kvt_testing::AppTestHome() / "Documents/Vartelo/KVT/Studio A_Tunevo"; }
    fs::path file() const { return folder() / "dBDisplay.plist"; }

    // The settings read for the setup on screen, applied to a fresh window.
    void reopen()
    {
        // A new window first, so that what a test sees afterwards came from the file and not from
        // the last window's state.
        makeWindow();
        bool read = false;
        // Connected before the read is asked for, so the signal is not missed even when it comes
        // within the call; the wait below covers a read that ends later.
        QObject::connect(level.get(), &KvtSystemLevel::dBDisplaySettingsRead, [&] { read = true; });
        level->UpdateOptionaldBDisplay();
        ASSERT_TRUE(kvt_testing::WaitUntil([&] { return read; }));
    }
    void writeFile(const std::string& xml)
    {
        // A test may write its file before any window has made the folder; a folder that exists
        // already is no error. Opening the file for writing empties it, so nothing of an earlier
        // case is left.
        fs::create_directories(folder());
        std::ofstream(file(), std::ios::binary) << xml;
    }
    // The body goes in unchecked, so a damaged body gives a damaged file although the closing tags
    // are there: "<integ" ends up directly before "</dict>".
    static std::string Plist(const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
    }
    // The defaults are checked in three places: the settings, the check box and the panel. The
    // position is spelled out here, so a changed default in DbDisplaySettings fails too.
    void expectDefaults()
    {
        EXPECT_EQ(level->dBDisplaySettings(), DbDisplaySettings{});
        EXPECT_FALSE(c.m_pOptionaldBValueCheckBox->isChecked());
        EXPECT_FALSE(level->dBDisplayPanel()->isVisible());
        EXPECT_EQ(level->dBDisplayPanel()->pos(), QPoint(100, 500));
    }
};

TEST_F(DbDisplayTest, WithoutAFileTheDefaultsHoldAndASaveWritesThem)
{
    // The capture starts before the window is made, as the message about the missing file is
    // written during the read.
    testing::internal::CaptureStderr();
    reopen();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("dBDisplay.plist"), std::string::npos);
    expectDefaults();
    EXPECT_TRUE(fs::is_directory(folder())); // made when missing

    ASSERT_TRUE(level->SaveOptionaldBDisplay());
    // The file as another reader of property lists sees it.
    const std::string xml = Slurp(file());
    // Null at first, so a parse that yields nothing is caught by the assertion below.
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    ASSERT_NE(root, nullptr) << xml;
    // Each variable starts at a value that the test does not expect (visible is 1 where 0 should
    // come), so a getter that stores nothing makes the test fail.
    uint8_t visible = 1;
    uint64_t x = 0, y = 0;
    double alpha = 0;
    // The types are checked before the values, since libplist's getters take a value only from a
    // node of their own type.
    ASSERT_EQ(plist_get_node_type(plist_dict_get_item(root, "Visible")), PLIST_BOOLEAN);
    ASSERT_EQ(plist_get_node_type(plist_dict_get_item(root, "X")), PLIST_UINT);
    ASSERT_EQ(plist_get_node_type(plist_dict_get_item(root, "Y")), PLIST_UINT);
    ASSERT_EQ(plist_get_node_type(plist_dict_get_item(root, "Transparency")), PLIST_REAL);
    plist_get_bool_val(plist_dict_get_item(root, "Visible"), &visible);
    plist_get_uint_val(plist_dict_get_item(root, "X"), &x);
    plist_get_uint_val(plist_dict_get_item(root, "Y"), &y);
    plist_get_real_val(plist_dict_get_item(root, "Transparency"), &alpha);
    // The items belong to the root and go with it; their values have been copied out by now.
    plist_free(root);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(x, 100u);
    EXPECT_EQ(y, 500u);
    EXPECT_DOUBLE_EQ(alpha, 1.0);
}

TEST_F(DbDisplayTest, SettingsComeBackFromTheFile)
{
    reopen();
    c.m_pOptionaldBValueCheckBox->click();
    level->dBDisplayPanel()->move(240, 130);
    // The slider counts in percent: 45 is stored as 0.45.
    c.m_pTransperencySlider->setValue(45);
    ASSERT_TRUE(level->SaveOptionaldBDisplay());

    // The second window knows the settings only through the file saved above.
    reopen();
    const DbDisplaySettings read = level->dBDisplaySettings();
    EXPECT_TRUE(read.visible);
    EXPECT_EQ(read.x, 240);
    EXPECT_EQ(read.y, 130);
    EXPECT_DOUBLE_EQ(read.transparency, 0.45);
    EXPECT_TRUE(level->dBDisplayPanel()->isVisible());
    // Qt keeps a window's opacity in 255 steps: 0.45 * 255 = 114.75 is held as 114, which reads
    // back as about 0.447, hence the tolerance.
    EXPECT_NEAR(level->dBDisplayPanel()->windowOpacity(), 0.45, 0.01);
}

TEST_F(DbDisplayTest, ASaveThatCannotWriteKeepsTheOldFile)
{
    reopen();
    // This save makes the file that the failing one must leave alone.
    ASSERT_TRUE(level->SaveOptionaldBDisplay());
    const std::string before = Slurp(file());
    // Without a change the second save would write the same text, and an overwritten file would
    // look like a kept one.
    level->dBDisplayPanel()->move(300, 300);

    // A read-only folder; root writes there anyway, so a file-size limit makes the write fail too.
    ASSERT_EQ(::chmod(folder().c_str(), 0555), 0);
    struct rlimit old { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // The signal's default action ends the process; ignored, it lets the write past the limit fail
    // with an error that the save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    // Only the soft limit is lowered. The hard one stays, so the old value can be put back without
    // special rights.
    lim.rlim_cur = 250; // less than the file, more than the line on standard error
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    // The captured standard error goes to a file as well, so the size limit holds for the message
    // too.
    testing::internal::CaptureStderr();
    // Kept in a variable and checked only after the limits are back, so that a failing check does
    // not print under them.
    const bool saved = level->SaveOptionaldBDisplay();
    const std::string err = testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &old);
    // After the limit is lifted, so no write can meet it while the default action is in force
    // again.
    std::signal(SIGXFSZ, oldHandler);
    ::chmod(folder().c_str(), 0755);

    EXPECT_FALSE(saved);
    EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
    EXPECT_EQ(Slurp(file()), before);
    for (const auto& entry : fs::directory_iterator(folder()))
        EXPECT_EQ(entry.path().filename(), "dBDisplay.plist"); // no temporary file left
}

TEST_F(DbDisplayTest, BadFilesGiveTheDefaultsForWhatIsWrong)
{
    struct Case {
        const char* name;
        std::string content;
        // In the order visible, x, y, transparency; empty braces stand for the defaults. Each
        // value is judged by itself: in "wrong types" the Y of 320 is kept while the other three
        // fall back.
        DbDisplaySettings expected;
    } cases[] = {
        {"not a property list", "this is no settings file", {}},
        {"cut short", Plist("<key>Visible</key><true/><key>X</key><integ"), {}},
        {"an array at the top",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>",
         {}},
        {"empty", "", {}},
        {"wrong types",
         Plist("<key>Visible</key><integer>1</integer><key>X</key><string>10</string>"
               "<key>Y</key><integer>320</integer><key>Transparency</key><true/>"),
         {false, 100, 320, 1.0}},
        {"opacity out of range",
         Plist("<key>Visible</key><true/><key>X</key><integer>50</integer><key>Y</key><integer>60</integer>"
               "<key>Transparency</key><real>7.5</real>"),
         {true, 50, 60, 1.0}},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        writeFile(bad.content);
        testing::internal::CaptureStderr();
        reopen();
        const std::string err = testing::internal::GetCapturedStderr();
        // Whatever is wrong with the file, the message has to name it.
        EXPECT_NE(err.find("dBDisplay.plist"), std::string::npos) << err;
        EXPECT_EQ(level->dBDisplaySettings(), bad.expected);
        // The damaged file is left for the next save to replace, never removed first.
        EXPECT_EQ(Slurp(file()), bad.content);
    }
}

TEST_F(DbDisplayTest, APlaceOnNoScreenPutsThePanelOnThePrimaryScreen)
{
    // Both coordinates lie far outside: x to the left, y below.
    writeFile(Plist("<key>Visible</key><true/><key>X</key><integer>-9000</integer><key>Y</key>"
                    "<integer>40000</integer><key>Transparency</key><real>1.0</real>"));
    testing::internal::CaptureStderr();
    reopen();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("on no screen"), std::string::npos);
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    // Only the top left corner has to be on the screen, measured without the window frame.
    EXPECT_TRUE(primary.contains(level->dBDisplayPanel()->geometry().topLeft()))
        << level->dBDisplayPanel()->x() << "," << level->dBDisplayPanel()->y();
    EXPECT_TRUE(level->dBDisplayPanel()->isVisible());
}

TEST_F(DbDisplayTest, ASetupNameThatMakesNoFolderNameKeepsTheSettingsInMemory)
{
    // Without the ending ".kvt" these leave "..", "." and nothing at all.
    for (const char* path : {"/srv/setups/...kvt", "/srv/setups/..kvt", "/srv/setups/.kvt"}) {
        SCOPED_TRACE(path);
        level->setSetupFile(path);
        testing::internal::CaptureStderr();
        bool read = false;
        QObject::connect(level.get(), &KvtSystemLevel::dBDisplaySettingsRead, [&] { read = true; });
        level->UpdateOptionaldBDisplay();
        ASSERT_TRUE(kvt_testing::WaitUntil([&] { return read; }));
        level->dBDisplayPanel()->move(222, 111);
        EXPECT_FALSE(level->SaveOptionaldBDisplay());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("makes no folder name"), std::string::npos);
        // Read again: what was kept in memory.
        read = false;
        // Moved away first, so that only a read that applies the remembered place can bring back
        // 222, 111.
        level->dBDisplayPanel()->move(5, 5);
        level->UpdateOptionaldBDisplay();
        ASSERT_TRUE(kvt_testing::WaitUntil([&] { return read; }));
        EXPECT_EQ(level->dBDisplayPanel()->pos(), QPoint(222, 111));
        // The lambda refers to this pass's own variable, which ends with the loop body; a
        // connection left in place would write to it in the next pass.
        QObject::disconnect(level.get(), &KvtSystemLevel::dBDisplaySettingsRead, nullptr, nullptr);
    }
    // Nothing was made in the setup folder for them.
    const fs::path setups = kvt_testing::AppTestHome() / "Documents/Vartelo/KVT";
    // The folder may not exist at all, and the iterator throws for a missing one.
    if (fs::exists(setups)) {
        for (const auto& entry : fs::directory_iterator(setups))
            EXPECT_EQ(entry.path().filename().string().find("_Tunevo"), std::string::npos) << entry.path();
    }
}

} // namespace

// Widgets need a Qt application before the first window is made, so the tests start through
// RunAppTests.
int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
