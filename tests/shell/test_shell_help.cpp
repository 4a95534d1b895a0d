// Help and the controller registry: the manual opens at the page of the front window in the
// viewer chosen (the PDFViewer setting first, else a known viewer on PATH, else xdg-open without a
// page), started with an argument list; the three alerts; menu items stay disabled while a help
// alert is up; registry slots refuse a wrong class, empty themselves when their controller goes,
// and are written on the GUI thread only.
#include "CQuKAcousticController.h"
#include "CQuKFirstLaunchWindow.h"
#include "CQuKLoudSpeakerOnlineWindow.h"
#include "CQuKMainController.h"
#include "EngineCallLog.h"
#include "EngineStandIn.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "LoadEngine.h"
#include "PdfViewer.h"
#include "Registry.h"
#include "ShellTestSupport.h"
#include "TimeScale.h"
#include "Translations.h"
#include "WindowController.h"

#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using shell_test::Answer;
using shell_test::WaitForAlert;
using shell_test::WaitUntil;

// An acoustic-settings wizard that has no help page for any window.
class NoPagesAcousticController : public CQuKAcousticController {
    Q_OBJECT
public:
    // Returns -1 for whatever window it is asked about. With this controller in the shared slot,
    // KVTHelp has a controller that knows no page and shows the "NoHelp" alert, which is different
    // from having no controller at all.
    int getHelpPageForWindow(const QWidget*) const override { return -1; }
};

namespace {

// Fixture for the viewer tests: a temporary home, a stub manual and a PATH that holds nothing but
// the fake viewers a test puts there. PATH, the PDFViewer setting and the shared controller slot
// outlive a single test, so SetUp and TearDown both see to them.
class ShellHelp : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallEngineStandIn();
        ClearStandInResults();
        SetTimeScale(0.05);
        CQuKMainController::SetExitHandler([](int) {});
        bin_ = home_.root() / "bin";
        fs::create_directories(bin_);
        record_ = home_.root() / "viewer-args.txt";
        manual_ = home_.root() / "Manual.pdf";
        // A header line is enough here, because the fake viewers only record the manual's path and
        // never open it.
        std::ofstream(manual_) << "%PDF-1.4\n";
        SetManualFile(QString::fromStdString(manual_.string()));
        // An unset PATH is kept as an empty string, since a std::string must not be built from a
        // null pointer. PATH is then replaced rather than extended, so a viewer installed on the
        // machine can never be the one chosen.
        oldPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        ::setenv("PATH", bin_.c_str(), 1);
        QSettings().remove("PDFViewer");
    }
    void TearDown() override
    {
        // The controller is destroyed first, while the engine worker still runs, and the shared
        // slot is emptied so that the next test does not start with a controller from this one.
        controller_.reset();
        SetSharedAcousticController(nullptr);
        EngineWorker::instance().stop(std::chrono::milliseconds(2000));
        ::setenv("PATH", oldPath_.c_str(), 1);
        SetManualFile({});
        QSettings().remove("PDFViewer");
        CQuKMainController::SetExitHandler({});
    }
    // A viewer program that writes its arguments to the record file.
    fs::path FakeViewer(const std::string& name)
    {
        const fs::path p = bin_ / name;
        // The script records its own name without the folder and its arguments joined by spaces,
        // for example "evince -i 60 /path/Manual.pdf". It writes to a .tmp file and then renames
        // it, so Recorded() never reads a half-written line. mv needs its full path because PATH
        // holds only the fake viewers.
        std::ofstream(p) << "#!/bin/sh\necho \"${0##*/} $*\" > '" << record_.string() << ".tmp'\n/bin/mv '"
                         << record_.string() << ".tmp' '" << record_.string() << "'\n";
        // Without the execute permission the script could not be started as a program.
        fs::permissions(p, fs::perms::owner_all);
        return p;
    }
    std::string Recorded()
    {
        // The viewer is a separate process, so its record may come some time after the click. If
        // none comes within 5 seconds, the read fails and an empty line is returned, which matches
        // no expected text.
        WaitUntil([&] { return fs::exists(record_); }, 5000);
        std::ifstream in(record_);
        std::string line;
        std::getline(in, line);
        // Removed so that a second help request in the same test waits for its own record instead
        // of finding the first one.
        fs::remove(record_);
        return line;
    }
    void StartOnline()
    {
        // Both results must be in place before the controller launches, since they decide what the
        // launch finds.
        SetStandInResult("PCIF_Online", 1);
        SetStandInResult("Check_Interface", 1);
        controller_ = std::make_unique<CQuKMainController>();
        // Connected before the launch call, so the signal is counted even if it is emitted during
        // that call.
        QSignalSpy ended(controller_.get(), &CQuKMainController::startSequenceEnded);
        controller_->applicationDidFinishLaunching();
        ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }));
    }
    static QPushButton* Button(QWidget* window, const char* name) { return window->findChild<QPushButton*>(name); }

    shell_test::TempHomeFolder home_;
    fs::path bin_, record_, manual_;
    std::string oldPath_;
    std::unique_ptr<CQuKMainController> controller_;
};

TEST_F(ShellHelp, ViewerChoiceAndItsPageArgument)
{
    const QString manual = QString::fromStdString(manual_.string());
    struct Case {
        std::vector<std::string> onPath;
        const char* setting;
        int page;
        QStringList expected; // program name first
    };
    // Read from top to bottom, the cases fix the order: evince wins over okular, okular over
    // zathura, and zathura over xdg-open. Each viewer has its own page option (-i, -p, -P).
    // xdg-open gets the manual alone even for page 60, and page 0 leaves the option out for evince
    // too.
    const std::vector<Case> cases = {
        {{"evince", "okular", "xdg-open"}, nullptr, 60, {"evince", "-i", "60", manual}},
        {{"okular", "zathura"}, nullptr, 60, {"okular", "-p", "60", manual}},
        {{"zathura", "xdg-open"}, nullptr, 35, {"zathura", "-P", "35", manual}},
        {{"xdg-open"}, nullptr, 60, {"xdg-open", manual}},
        {{"evince"}, nullptr, 0, {"evince", manual}},
        // The setting comes first, by name on PATH or by path.
        {{"evince", "okular"}, "okular", 60, {"okular", "-p", "60", manual}},
        {{"zathura"}, "@evince", 35, {"evince", "-i", "35", manual}},
        // A setting that names no program is passed over.
        {{"zathura"}, "no-such-viewer", 60, {"zathura", "-P", "60", manual}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.join(' ').toStdString());
        // Rebuilt for each case, otherwise a viewer from the case before would still be on PATH
        // and could win.
        fs::remove_all(bin_);
        fs::create_directories(bin_);
        for (const std::string& name : c.onPath)
            FakeViewer(name);
        QString setting = c.setting != nullptr ? QString::fromLatin1(c.setting) : QString();
        // A leading '@' marks a setting given as a path. The script is made in bin_ and then moved
        // to another folder, so "@evince" with zathura on PATH can only be found through the
        // setting's full path.
        if (setting.startsWith('@')) {
            const fs::path elsewhere = home_.root() / "viewers";
            fs::create_directories(elsewhere);
            const fs::path p = FakeViewer(setting.mid(1).toStdString());
            fs::rename(p, elsewhere / p.filename());
            setting = QString::fromStdString((elsewhere / p.filename()).string());
        }
        if (setting.isEmpty())
            QSettings().remove("PDFViewer");
        else
            QSettings().setValue("PDFViewer", setting);
        ::testing::internal::CaptureStderr();
        // Standard error is captured around the call because the warning about a setting that
        // names no program goes there, and not into the result.
        const std::optional<PdfViewerLaunch> launch = ChoosePdfViewer(manual, c.page);
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(launch.has_value());
        // Only the file name is compared, as the program may be given with its folder. The
        // arguments are compared as a list, so a manual path with spaces would still have to be
        // one argument.
        EXPECT_EQ(QFileInfo(launch->program).fileName(), c.expected.front());
        EXPECT_EQ(launch->arguments, c.expected.mid(1));
        if (c.setting != nullptr && QString(c.setting) == "no-such-viewer") {
            EXPECT_NE(err.find("no-such-viewer"), std::string::npos) << err;
        }
    }
    // With no viewer on PATH and a useless setting, there is not even xdg-open to fall back on, so
    // no launch is returned.
    fs::remove_all(bin_);
    fs::create_directories(bin_);
    QSettings().setValue("PDFViewer", "no-such-viewer");
    EXPECT_FALSE(ChoosePdfViewer(manual, 60).has_value());
}

TEST_F(ShellHelp, ManualOpensAtTheFrontWindowsPage)
{
    QSettings().setValue("PDFViewer", QString::fromStdString(FakeViewer("evince").string()));
    fs::remove(bin_ / "evince.keep");
    StartOnline();
    CQuKLoudSpeakerOnlineWindow* online = controller_->loudSpeakerOnlineWindow();
    ASSERT_TRUE(online->isVisible());
    QTest::mouseClick(Button(online, "m_pHelpButton"), Qt::LeftButton);
    // The page follows the window whose button was clicked: 60 for this one and 35 for the first
    // launch window below.
    EXPECT_EQ(Recorded(), "evince -i 60 " + manual_.string());

    QTest::mouseClick(Button(online, "m_pNextButton"), Qt::LeftButton);
    CQuKFirstLaunchWindow* first = controller_->firstLaunchWindow();
    ASSERT_TRUE(WaitUntil([&] { return first->isVisible(); }));
    QTest::mouseClick(Button(first, "m_pHelpButton"), Qt::LeftButton);
    EXPECT_EQ(Recorded(), "evince -i 35 " + manual_.string());
}

TEST_F(ShellHelp, WindowNoControllerKnowsOpensTheManualWithoutAPage)
{
    QSettings().setValue("PDFViewer", QString::fromStdString(FakeViewer("evince").string()));
    controller_ = std::make_unique<CQuKMainController>();
    controller_->applicationDidFinishLaunching(); // the launch window is the front window now
    // No controller sits in the acoustic slot here, so the manual opens without a page option. A
    // registered controller that answers -1 leads to the "NoHelp" alert instead.
    controller_->KVTHelp();
    EXPECT_EQ(Recorded(), "evince " + manual_.string());
}

// The alerts, each with its title and message; menu items are disabled while one is up.
struct HelpAlert {
    const char* name;
    // Takes the base fixture because ShellHelpAlert is declared only after this struct and itself
    // needs the struct as its parameter type.
    std::function<void(ShellHelp&)> arrange;
    const char* title;
    // A translation key like the title, but also the name by which the test finds the alert and
    // recognises the case that needs the controller without pages.
    const char* message;
};

class ShellHelpAlert : public ShellHelp, public ::testing::WithParamInterface<HelpAlert> {
public:
    void Arrange() { GetParam().arrange(*this); }
    using ShellHelp::FakeViewer;
    // Opens the protected folder path to the arrange functions, which are not members of the
    // fixture.
    fs::path& bin() { return bin_; }
};

TEST_P(ShellHelpAlert, ShowsItsAlertAndNothingElse)
{
    // Made before Arrange(), so that the "NoViewer" case can take it away again. In the other two
    // cases a working viewer is there, and the alert must have another cause.
    FakeViewer("evince");
    Arrange();
    controller_ = std::make_unique<CQuKMainController>();
    controller_->applicationDidFinishLaunching();
    NoPagesAcousticController noPages;
    if (std::string(GetParam().message) == "NoHelp")
        SetSharedAcousticController(&noPages);
    // Checked before the alert too, so the refusal further down is known to come from the alert
    // and not from an item that was disabled all along.
    EXPECT_TRUE(controller_->validateMenuItem(4, "About KVT"));
    controller_->KVTHelp();
    QMessageBox* box = WaitForAlert(GetParam().message, 2000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), qtTrId(GetParam().title));
    EXPECT_EQ(box->informativeText(), qtTrId(GetParam().message));
    EXPECT_FALSE(controller_->validateMenuItem(4, "About KVT")) << "menu items wait for the alert";
    Answer(box, "defaultButton");
    // The items may come back only after the event loop has handled the closed alert, hence the
    // wait.
    EXPECT_TRUE(WaitUntil([&] { return controller_->validateMenuItem(4, "About KVT"); }, 2000));
    EXPECT_FALSE(fs::exists(record_)) << "no viewer was started";
    // noPages lives on this function's stack, so the slot is emptied before it goes out of scope.
    SetSharedAcousticController(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Alerts, ShellHelpAlert,
                         ::testing::Values(HelpAlert{"NoManual",
                                                     [](ShellHelp&) { SetManualFile("/nonexistent/Manual.pdf"); },
                                                     "FileNotFound", "HelpNotFound"},
                                           HelpAlert{"NoViewer",
                                                     [](ShellHelp& t) {
                                                         // The cast holds because Arrange() passes its own
                                                         // object, which is a ShellHelpAlert.
                                                         auto& self = static_cast<ShellHelpAlert&>(t);
                                                         // Both ways to a viewer are closed: PATH leads to an
                                                         // empty folder and the setting names a file that
                                                         // does not exist.
                                                         fs::remove_all(self.bin());
                                                         fs::create_directories(self.bin());
                                                         QSettings().setValue("PDFViewer", "/nonexistent/evince");
                                                     },
                                                     "Information_String", "NoPDFViewer"},
                                           HelpAlert{"NoPage", [](ShellHelp&) {}, "KVT", "NoHelp"}),
                         [](const ::testing::TestParamInfo<HelpAlert>& info) { return std::string(info.param.name); });

TEST(ControllerRegistry, SlotsHoldTheirClassOnlyAndEmptyWhenTheControllerGoes)
{
    // Allocated with new because its deletion halfway through is part of the test.
    auto* acoustic = new NoPagesAcousticController;
    SetSharedAcousticController(acoustic);
    EXPECT_EQ(GetSharedAcousticController(), acoustic);
    ::testing::internal::CaptureStderr();
    SetSharedWizardController(acoustic); // not a setup wizard
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("CQuKWizardController"), std::string::npos);
    EXPECT_EQ(GetSharedWizardController(), nullptr);
    delete acoustic;
    EXPECT_EQ(GetSharedAcousticController(), nullptr);
}

TEST(ControllerRegistry, ASlotEmptiedFromAnotherThreadChangesOnTheGuiThread)
{
    NoPagesAcousticController acoustic;
    SetSharedAcousticController(&acoustic);
    // The thread is joined before the check, so the request has surely been made by then, and the
    // old value shows that it is still waiting for the GUI thread.
    std::thread other([] { SetSharedAcousticController(nullptr); });
    other.join();
    EXPECT_EQ(GetSharedAcousticController(), &acoustic) << "not yet: the GUI thread has not run its inbox";
    // Waiting runs this thread's event loop, which lets the inbox deliver the change.
    EXPECT_TRUE(WaitUntil([] { return GetSharedAcousticController() == nullptr; }, 2000));
}

} // namespace

// The .moc file is included after main because a Q_OBJECT class is declared in this source file
// and not in a header.
int main(int argc, char** argv) { return shell_test::RunStandInTests(argc, argv); }

#include "test_shell_help.moc"
