// The load list's Display on the simulated network with the real engine: the report of a stored
// setup comes up in its window with the setup's loudspeakers in section order, the connection
// poll rests while it is up (no frame reaches the bus) and resumes after OK, and OK leaves no
// demo node behind. A vanished, damaged or empty file gets its sheet on the load list and never a
// report of the setup the engine held before; the engine holds nothing of either afterwards. The
// report window shows every line, with bytes that are not UTF-8 as replacement characters.
#include "AppFixture.h"
#include "CEngineAPI.h"
#include "CQuKLoadListWindow.h"
#include "CQuKMainController.h"
#include "CQuKReportWindow.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "Registry.h"
#include "Screens.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using kvt_testing::WaitUntil;
namespace fs = std::filesystem;

namespace {

constexpr size_t kSlot = 304;

QMessageBox* Alert(const QString& key)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->objectName() == key)
            return box;
    return nullptr;
}

int Loudspeakers()
{
    EngineLock lock;
    int a = 0, b = 0, c = 0;
    CEngineAPI::GetNumberOfNodes(a, b, c);
    return a + b + c;
}

// The running ID the engine gives the loudspeaker of `serial` (0: none).
int RunningIdOf(uint32_t serial)
{
    EngineLock lock;
    std::string label = "x, y, " + std::to_string(serial);
    return CEngineAPI::GetRunningID(label.data());
}

class SetupReportDisplay : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        InstallTranslations();
        KvtSetReportClock([] { return QDateTime(QDate(2026, 12, 31), QTime(10, 24, 50), Qt::OffsetFromUTC, 3600); });
        CQuKMainController::SetExitHandler([](int) {});
        main_ = std::make_unique<CQuKMainController>();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->deleteLater();
        main_.reset();
        KvtSetReportClock({});
        CQuKMainController::SetExitHandler({});
        AppTest::TearDown();
    }

    fs::path saveSetup(const std::string& name)
    {
        EngineLock lock;
        char folder[kSlot] = "";
        CEngineAPI::GetSetupDir(folder);
        const fs::path dir = folder;
        fs::create_directories(dir);
        const fs::path file = dir / (name + ".kvt");
        std::string path = file.string();
        CEngineAPI::SetFileOpen(path.data(), path.data());
        char user[kSlot] = "", written[kSlot] = "";
        EXPECT_TRUE(CEngineAPI::NewSetupSave(user, written));
        fs::copy_file(written, file, fs::copy_options::overwrite_existing);
        return file;
    }
    // `file` read into the engine as a load does: the setup a report must never show instead.
    void readIntoEngine(const fs::path& file)
    {
        EngineLock lock;
        std::string path = file.string();
        CEngineAPI::SetFileOpen(path.data(), path.data());
        ASSERT_TRUE(CEngineAPI::ReadBinaryFile(true));
        CEngineAPI::History();
        CEngineAPI::DefineNodes();
    }

    CQuKLoadListWindow* list() const { return main_->loadListWindow(); }
    QListWidget* table() const { return list()->findChild<QListWidget*>("m_pLoadListTable"); }
    QPushButton* display() const { return list()->findChild<QPushButton*>("m_pDisplayButton"); }
    CQuKReportWindow* report() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<CQuKReportWindow*>(w); r && r->objectName() == "m_pDisplayContentWindow")
                return r;
        return nullptr;
    }

    void showList()
    {
        QSignalSpy rebuilt(main_.get(), &CQuKMainController::listRebuilt);
        main_->showLoadWindow();
        ASSERT_TRUE(WaitUntil([&] { return rebuilt.count() > 0; }));
    }
    void select(const fs::path& file)
    {
        const QList<QListWidgetItem*> rows =
            table()->findItems(QString::fromStdString(file.string()), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << file;
        table()->setCurrentItem(rows.first());
    }

    std::unique_ptr<CQuKMainController> main_;
};

TEST_F(SetupReportDisplay, ReportOfAStoredSetupWithThePollAtRest)
{
    const int left = sim.addTwoWay(0x2001);
    sim.addTwoWay(0x2002);
    sim.addSubwoofer(0x1001);
    const int gone = sim.addTwoWay(0x2003);
    kvt_testing::StartEngineAsTheLaunchDoes();
    const fs::path file = saveSetup("Studio");
    // One loudspeaker of the file is off: after the report the engine counts the three online.
    sim->RemoveLoudspeaker(gone);
    showList();
    ASSERT_TRUE(WaitUntil([&] { return Loudspeakers() == 3; }));
    EXPECT_FALSE(display()->isEnabled()) << "no row selected";
    select(file);
    ASSERT_TRUE(display()->isEnabled());
    ASSERT_TRUE(main_->isPollTimerActive());

    QTest::mouseClick(display(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return report() != nullptr && report()->isVisible(); }));
    EXPECT_FALSE(list()->isVisible());
    EXPECT_FALSE(main_->isPollTimerActive());
    EXPECT_EQ(main_->currentWindow(), report());
    EXPECT_TRUE(report()->contentText()->isReadOnly());
    EXPECT_EQ(main_->getHelpPageNumber(report()), -1) << "the report window has no page of its own";
    EXPECT_EQ(main_->setupPath().toStdString(), file.string());

    const std::string text = report()->report().toStdString();
    const std::string header = "Vartelo Kovanti setup report\nDate & Time: 2026-12-31 10:24:50 +0100\n\n"
                               "[SETUP FILENAME]\n" +
        file.string() + "\n\n\n[CABLE DEFINITION]\nMode : ";
    EXPECT_EQ(text.rfind(header, 0), 0u) << text.substr(0, 200);
    // The subwoofer first, then the three two-ways in record order (the one that is off too),
    // each after a separator.
    const std::string stars = "\n*************************************************************************\n";
    const size_t sub = text.find(stars + "\n[SUBWOOFER]\n\n[NAME, MODEL, SERIAL]\n");
    const size_t a = text.find(", " + std::to_string(sim->GetUid(left)) + "\n\n[Hardware");
    const size_t c = text.find(", " + std::to_string(0x2003) + "\n\n[Hardware");
    ASSERT_NE(sub, std::string::npos) << text;
    EXPECT_LT(sub, a);
    EXPECT_LT(a, c);
    size_t separators = 0;
    for (size_t at = text.find(stars); at != std::string::npos; at = text.find(stars, at + 1))
        ++separators;
    EXPECT_EQ(separators, 4u);
    // The engine's number formats.
    EXPECT_NE(text.find("[DISTANCE]\n"), std::string::npos);
    EXPECT_NE(text.find(" ms \n\n[ACOUSTIC AXIS]\n0 deg \n\n[PLACEMENT]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[ROLLOFF]\n0dB @ 20Hz\n\n"), std::string::npos) << text;
    EXPECT_TRUE(GrabWindow(report(), "setup-report").isEmpty());

    // No frame reaches the bus while the report is up.
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(2000)));
    const int frames = sim->FrameCount();
    QTest::qWait(300);
    EXPECT_EQ(sim->FrameCount(), frames) << "the poll rests while the report is up";

    QTest::mouseClick(report()->okButton(), Qt::LeftButton);
    EXPECT_FALSE(report()->isVisible());
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(main_->currentWindow(), list());
    EXPECT_TRUE(main_->isPollTimerActive());
    ASSERT_TRUE(WaitUntil([&] { return sim->FrameCount() > frames; })) << "the poll resumes";
    // The demo nodes are gone: the network is found again, without the loudspeaker that is off.
    EXPECT_TRUE(WaitUntil([&] { return Loudspeakers() == 3; }));
    EXPECT_TRUE(WaitUntil([&] { return RunningIdOf(0x2003) == 0; })) << "the switched-off one has no running ID";
    QTest::qWait(100);
    EXPECT_EQ(Loudspeakers(), 3);

    // The close box leaves the report as OK does.
    QTest::mouseClick(display(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return report()->isVisible(); }));
    report()->close();
    EXPECT_TRUE(WaitUntil([&] { return !report()->isVisible(); }));
    EXPECT_TRUE(list()->isVisible());
    EXPECT_TRUE(main_->isPollTimerActive());
}

TEST_F(SetupReportDisplay, ABadFileGetsItsSheetAndLeavesNothingInTheEngine)
{
    sim.addTwoWay(0x2001);
    sim.addSubwoofer(0x1001);
    kvt_testing::StartEngineAsTheLaunchDoes();
    const fs::path good = saveSetup("Studio");
    const fs::path gone = saveSetup("Gone");
    const fs::path damaged = saveSetup("Damaged");
    fs::resize_file(damaged, fs::file_size(damaged) / 2);
    fs::path empty;
    {
        EngineLock lock;
        CEngineAPI::DeleteArrays(true);
    }
    empty = saveSetup("Empty");

    struct Case {
        const char* what;
        fs::path file;
        const char* key;
    };
    const Case cases[] = {
        {"a vanished file", gone, "File_Not_Found."},
        {"a damaged file", damaged, "File_Not_Found."},
        {"a file without loudspeakers", empty, "NOLoudspeakerSubwoofer"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(readIntoEngine(good));
        showList();
        ASSERT_NO_FATAL_FAILURE(select(k.file));
        if (k.file == gone)
            fs::remove(gone);
        QTest::mouseClick(display(), Qt::LeftButton);
        QMessageBox* box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = Alert(k.key)) != nullptr; }));
        EXPECT_EQ(box->parentWidget(), list());
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(2000)));
        EXPECT_TRUE(report() == nullptr || !report()->isVisible()) << "no report of the setup read before";
        EXPECT_TRUE(list()->isVisible());
        EXPECT_TRUE(main_->isPollTimerActive()) << "the poll goes on";
        if (k.file != gone) {
            // The file read is reset out of the engine: the network found again, nothing else.
            EXPECT_TRUE(WaitUntil([&] { return Loudspeakers() == 2; })) << Loudspeakers();
        }
        box->findChild<QAbstractButton*>("defaultButton")->click();
        ASSERT_TRUE(WaitUntil([&] { return Alert(k.key) == nullptr; }));
    }
}

TEST(ReportWindow, ShowsBytesThatAreNotUtf8AsReplacementCharactersAndKeepsEveryLine)
{
    CQuKReportWindow window;
    std::string bytes = "[NAME, MODEL, SERIAL]\nCaf\xC3\xA9 \xFF\xFE Left, T103X, 8193\n\n";
    for (int i = 0; i < 2000; ++i)
        bytes += "line " + std::to_string(i) + "\n";
    bool ready = false;
    window.setReport(bytes, [&] { ready = true; });
    ASSERT_TRUE(WaitUntil([&] { return ready; }));
    const QString text = window.report();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[NAME, MODEL, SERIAL]\nCaf\u00E9 \uFFFD\uFFFD Left, T103X, 8193\n\n")))
        << text.left(80).toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("line 1998\nline 1999\n")));
    EXPECT_EQ(text.count(QLatin1Char('\n')), 2003);
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
