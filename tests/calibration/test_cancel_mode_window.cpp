// The cancel-mode dialog of Calculate and its stage, on the simulated network (two subwoofers and
// a monitor, digital, measured once): the window keeps its box hidden and off, so the tests turn
// the box on themselves. The dialog's lists, the unit conversion both ways, the same subwoofer
// refused, Add with and without a choice, Return pressing Add and then OK, distances that are
// no distance refused at OK, "cancelsub.txt" byte for byte, and the real bin/zerowoof1 started
// beside the application in the support folder (the stand-in runtime logs its arguments) with
// a distance edited after Add, under a decimal-comma locale; Cancel, and OK without a
// "marovi.txt", starting nothing; a lost loudspeaker ending the calibration through its alert on
// the dialog; help page -1; the grabs.
#include "CQuKCancelModeController.h"
#include "CQuKStereoEqController.h"
#include "CQuKTunevoController.h"
#include "CQuKTunevoWindow.h"
#include "CalibrationPaths.h"
#include "ComponentStart.h"
#include "DialogAnswerer.h"
#include "MainWindowFixture.h"
#include "OptimisationStage.h"
#include "PreparedRecordings.h"
#include "Registry.h"
#include "Screens.h"
#include "SupportFolder.h"
#include "Translations.h"
#include "ui_CQuKCancelModeWindow.h"
#include "ui_CQuKStereoEqWindow.h"
#include "ui_CQuKTunevoWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using kvt_testing::WaitUntil;
using namespace calibration;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The line of "marovi.txt" whose recording is `file`.
std::string LineOf(const std::string& marovi, const std::string& file)
{
    std::istringstream in(marovi);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(file + "\t", 0) == 0)
            return line + "\n";
    return {};
}

// The arguments the stand-in runtime's mclRunMain was given, from its log (values
// percent-encoded).
std::vector<std::string> RunMainArguments(const std::string& log)
{
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name, word;
        words >> name;
        if (name != "mclRunMain")
            continue;
        std::vector<std::string> args;
        while (words >> word) {
            if (word.rfind("arg=", 0) != 0)
                continue;
            std::string value;
            for (std::size_t i = 4; i < word.size(); ++i) {
                if (word[i] == '%' && i + 2 < word.size()) {
                    value += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    value += word[i];
                }
            }
            args.push_back(value);
        }
        return args;
    }
    return {};
}

fs::path TestFolder() { return fs::canonical("/proc/self/exe").parent_path(); }

// A decimal-comma locale made for this test in `folder` (the machine may have none installed):
// true when the process now writes "2,54" for 2.54.
bool UseDecimalCommaLocale(const fs::path& folder)
{
    fs::create_directories(folder);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0 && !fs::exists(folder / "de_DE.UTF-8"))
        return false;
    setenv("LOCPATH", folder.c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1); // the component inherits it too
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        return false;
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 2.54);
    return std::string(text) == "2,54";
}

class CancelModeTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        InstallTranslations(); // the texts set in code read as the user sees them
        device = std::make_unique<caltest::FileCaptureDevice>(kvt_testing::AppTestRoot().string());
        support = CalibrationSupportFolder();
        fs::create_directories(support);
        timings.noiseSeconds = 0.3f;
        timings.sweepSeconds = 1.0f;
        timings.beforeRecording = [this](int) { device->next(); };
        KvtSetLauncherFolder(QString::fromStdString((TestFolder() / KVT_TEST_BIN_FROM_TESTS).lexically_normal()));
    }
    void TearDown() override
    {
        if (auto* c = qobject_cast<CQuKTunevoController*>(GetSharedTunevoController())) {
            c->closeWindow();
            WaitUntil([] { return GetSharedTunevoController() == nullptr; });
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::setlocale(LC_ALL, "C");
        for (const char* name : {"LC_ALL", "LOCPATH", "KVT_MCR_LIBRARY", "KVT_STANDIN_LOG"})
            unsetenv(name);
        KvtSetLauncherFolder({});
        MainWindowTest::TearDown();
    }

    // Two subwoofers and a monitor, digital, "Studio" loaded, each measured once; Calculate's
    // component a stand-in that is done at once.
    CQuKTunevoController* openMeasured(bool secondMonitor = false)
    {
        sub1 = sim.addSubwoofer(0x1001);
        sub2 = sim.addSubwoofer(0x1002);
        monitor = sim.addTwoWay(0x2001);
        if (secondMonitor)
            sim.addTwoWay(0x2002);
        startEngine();
        {
            EngineLock lock;
            CEngineAPI::ChangeSignalType(false); // digital
        }
        system = loadSetup(saveSetup("Studio"));
        Write(support / "Microphones" / "VarteloD400X000000.txt", "default microphone\n");
        Write(support / kLastMicFile, "0");
        Write(support / kLoopbackFile, "1\n0\ndefault\n1");
        Write(support / kSystemLoopbackFile, "stored");
        CQuKTunevoController* c = OpenCalibrationWindow(false);
        QSignalSpy ready(c, &CQuKTunevoController::windowReady);
        EXPECT_TRUE(WaitUntil([&] { return ready.count() > 0; }, 10000));
        c->setPassTimings(timings);
        const auto quiet = caltest::NoiseFrames(0.01, 0.3);
        const auto sweep = caltest::SweepFrames(0.8, 0.25, 1.0);
        device->queue({quiet, sweep, sweep, sweep, sweep});
        QSignalSpy ended(c, &CQuKTunevoController::passEnded);
        QTest::mouseClick(c->window()->ui()->mPrimaryButton, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 60000)) << c->logText().toStdString();
        c->setStageTimings(50, 300);
        const fs::path script = support / "g_marovi.sh";
        Write(script, "#!/bin/sh\necho \"$@\" > marovi.log\necho ok > done.txt\n");
        fs::permissions(script, fs::perms::owner_all);
        return c;
    }
    // Calculate with the cancel-mode box turned on: the dialog with its lists filled.
    CQuKCancelModeController* openDialog(CQuKTunevoController* c)
    {
        c->window()->ui()->mSubwooferCancelModeEq->setChecked(true);
        c->buttonCalculateClick();
        CQuKCancelModeController* d = c->cancelModeController();
        EXPECT_NE(d, nullptr);
        if (d != nullptr) {
            EXPECT_TRUE(WaitUntil([&] { return ui(d)->mComboMainSubwoofer->count() == 3; }, 5000))
                << "Select and the two subwoofers";
        }
        return d;
    }
    static Ui::CQuKCancelModeWindow* ui(CQuKCancelModeController* d) { return d->window()->ui(); }
    static void typeDistance(CQuKCancelModeController* d, const QString& text)
    {
        QLineEdit* field = ui(d)->mTextboxDistance;
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    std::unique_ptr<caltest::FileCaptureDevice> device;
    fs::path support;
    PassTimings timings;
    DialogAnswerer answers;
    CQuKSystemController* system = nullptr;
    int sub1 = 0, sub2 = 0, monitor = 0;
};

TEST_F(CancelModeTest, TwoSubwoofersAndTheirDistanceReachTheLauncherBesideTheApplication)
{
    CQuKTunevoController* c = openMeasured();
    QCheckBox* box = c->window()->ui()->mSubwooferCancelModeEq;
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->isChecked()) << "the window keeps the cancel-mode stage off";

    CQuKCancelModeController* d = openDialog(c);
    ASSERT_NE(d, nullptr);
    Ui::CQuKCancelModeWindow* w = ui(d);
    EXPECT_TRUE(d->window()->isVisible());
    EXPECT_EQ(GetSharedCancelModeController(), d);
    EXPECT_EQ(c->getHelpPageForWindow(d->window()), -1);
    EXPECT_EQ(system->getHelpPageForWindow(d->window()), -1) << "no page of the manual";
    EXPECT_FALSE(c->optimisationRunning()) << "nothing starts before OK";
    EXPECT_EQ(w->mTextboxDistance->text(), "0.00");
    EXPECT_EQ(w->mComboDistance->currentIndex(), CQuKCancelModeController::kMetres);
    EXPECT_FALSE(w->mButtonOK->isEnabled());
    EXPECT_FALSE(w->mButtonAdd->isEnabled());
    EXPECT_TRUE(w->mComboMainSubwoofer->itemText(1).endsWith(", 4097"))
        << w->mComboMainSubwoofer->itemText(1).toStdString();
    EXPECT_TRUE(w->mComboMainSubwoofer->itemText(2).endsWith(", 4098"));

    // 3 m in inches and back.
    typeDistance(d, "3");
    w->mComboDistance->setCurrentIndex(CQuKCancelModeController::kInches);
    EXPECT_EQ(w->mTextboxDistance->text(), "118.11");
    w->mComboDistance->setCurrentIndex(CQuKCancelModeController::kMetres);
    EXPECT_EQ(w->mTextboxDistance->text(), "3.00");

    // Add with the lists on Select is refused but still hands the distance over.
    answers.answerNext(1);
    QTest::mouseClick(w->mButtonAdd, Qt::LeftButton); // disabled: nothing
    d->addButtonClick();
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "Selection not possible");
    EXPECT_FLOAT_EQ(c->cancelDistance(), 3.0f);
    EXPECT_FALSE(w->mButtonOK->isEnabled());

    // The same subwoofer in both lists: refused, the list just changed back on Select.
    answers.answerNext(1);
    w->mComboMainSubwoofer->setCurrentIndex(1);
    w->mComboCancelModeSubwoofer->setCurrentIndex(1);
    ASSERT_TRUE(answers.waitForAnswered(2));
    EXPECT_EQ(answers.seen().back().objectName, "You cannot select the same loudspeaker in both list");
    EXPECT_EQ(w->mComboCancelModeSubwoofer->currentIndex(), 0);
    EXPECT_EQ(w->mComboMainSubwoofer->currentIndex(), 1);
    EXPECT_FALSE(w->mButtonAdd->isEnabled());

    // 4098 the main subwoofer, 4097 in cancel mode, 50 inches: Return now presses Add.
    w->mComboMainSubwoofer->setCurrentIndex(2);
    w->mComboCancelModeSubwoofer->setCurrentIndex(1);
    ASSERT_TRUE(w->mButtonAdd->isEnabled());
    EXPECT_TRUE(w->mButtonAdd->isDefault());
    EXPECT_FALSE(w->mButtonOK->isDefault());
    w->mComboDistance->setCurrentIndex(CQuKCancelModeController::kInches);
    typeDistance(d, "50");
    GrabWindow(d->window(), "CancelMode");
    QTest::keyClick(w->mTextboxDistance, Qt::Key_Return);
    EXPECT_EQ(d->mainSerial(), "4098");
    EXPECT_EQ(d->cancelSerial(), "4097");
    EXPECT_FLOAT_EQ(c->cancelDistance(), 1.27f) << "50 inches in metres";
    EXPECT_EQ(w->mComboMainSubwoofer->currentIndex(), 0);
    EXPECT_EQ(w->mComboCancelModeSubwoofer->currentIndex(), 0);
    EXPECT_TRUE(w->mButtonOK->isEnabled());
    EXPECT_TRUE(w->mButtonOK->isDefault()) << "Return presses OK again";
    EXPECT_FALSE(w->mButtonAdd->isDefault());
    const QString chosen = w->mChosenLabel->text();
    EXPECT_LT(chosen.indexOf("4098"), chosen.indexOf("4097")) << "the pair taken is shown, main first";
    EXPECT_GE(chosen.indexOf("4098"), 0);
    GrabWindow(d->window(), "CancelMode_added");

    // Texts that are no distance are refused at OK: the field is marked, nothing is written.
    for (const char* bad : {"abc", "-1", "nan", "1e40", "", "2,54", "inf"}) {
        SCOPED_TRACE(bad);
        typeDistance(d, QString::fromLatin1(bad));
        QTest::mouseClick(w->mButtonOK, Qt::LeftButton);
        EXPECT_TRUE(d->window()->isVisible());
        EXPECT_TRUE(w->mTextboxDistance->property("invalid").toBool());
        EXPECT_FALSE(fs::exists(support / "cancelsub.txt"));
        EXPECT_FALSE(c->optimisationRunning());
    }
    // 100 inches typed after Add: that is what reaches the component, under a decimal-comma
    // locale, its log written in its working folder.
    typeDistance(d, "100");
    EXPECT_FALSE(w->mTextboxDistance->property("invalid").toBool()) << "an edit clears the mark";
    const bool comma = UseDecimalCommaLocale(kvt_testing::AppTestRoot() / "locale");
    if (!comma)
        std::cerr << "no decimal-comma locale could be made here; the run is in the C locale\n";
    setenv("KVT_MCR_LIBRARY",
           (TestFolder() / KVT_TEST_STANDINS_FROM_TESTS / "libmcr_standin.so").lexically_normal().c_str(), 1);
    setenv("KVT_STANDIN_LOG", "zerowoof1.log", 1);
    fs::remove(support / "zerowoof1.log");
    QSignalSpy ended(c, &CQuKTunevoController::optimisationEnded);
    answers.answerNext(1);
    QTest::keyClick(w->mTextboxDistance, Qt::Key_Return);
    EXPECT_FALSE(d->window()->isVisible());
    EXPECT_EQ(GetSharedCancelModeController(), nullptr);
    EXPECT_FLOAT_EQ(c->cancelDistance(), 2.54f);
    const std::string marovi = Read(support / kMaroviFile);
    ASSERT_FALSE(LineOf(marovi, "4098.wav").empty()) << marovi;
    EXPECT_EQ(Read(support / "cancelsub.txt"), LineOf(marovi, "4098.wav") + LineOf(marovi, "4097.wav"))
        << "the main subwoofer's line, then the cancel-mode subwoofer's";

    // The marovi stage, then bin/zerowoof1; the stand-in runtime writes no result, so the test
    // ends the stage once the launcher has run.
    ASSERT_TRUE(WaitUntil(
        [&] { return Read(support / "zerowoof1.log").find("mclTerminateApplication") != std::string::npos; }, 30000))
        << c->logText().toStdString();
    EXPECT_EQ(c->window()->ui()->mLoudspeakerList->item(c->window()->ui()->mLoudspeakerList->rowCount() - 1, 1)->text(),
              qtTrId("Subwoofer Cancel Mode EQ's"));
    Write(support / kDoneFile, "ok");
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 30000)) << c->logText().toStdString();
    EXPECT_EQ(ended[0][0].toInt(), static_cast<int>(KvtOptimisationStage::End::Done));
    EXPECT_EQ(Read(support / "marovi.log"), "3 1\n");
    const std::string launcher = (TestFolder() / KVT_TEST_BIN_FROM_TESTS / "zerowoof1").lexically_normal().string();
    EXPECT_EQ(RunMainArguments(Read(support / "zerowoof1.log")), (std::vector<std::string>{launcher, "1", "2.54"}));
    EXPECT_EQ(c->lastComponentArguments(), (QStringList{"1", "2.54"}));
    EXPECT_TRUE(c->logText().contains(qtTrId("Optimizing Subwoofer Cancel Mode EQ's.")));
    QTableWidget* list = c->window()->ui()->mLoudspeakerList;
    for (int row = 0; row < list->rowCount(); ++row)
        EXPECT_NE(list->item(row, 1)->text(), qtTrId("Subwoofer Cancel Mode EQ's")) << "the stage row is gone";
}

TEST_F(CancelModeTest, CancelOrNoDescriptionStartsNothingAndALostLoudspeakerEndsTheCalibration)
{
    CQuKTunevoController* c = openMeasured();
    CQuKCancelModeController* d = openDialog(c);
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(ui(d)->mButtonCancel, Qt::LeftButton);
    EXPECT_FALSE(d->window()->isVisible());
    EXPECT_EQ(GetSharedCancelModeController(), nullptr);
    EXPECT_FALSE(c->optimisationRunning());
    EXPECT_FALSE(fs::exists(support / "marovi.log")) << "no component was started";
    EXPECT_FALSE(fs::exists(support / "cancelsub.txt"));
    EXPECT_TRUE(c->window()->ui()->mCalculateButton->isEnabled());

    // Without "marovi.txt": OK writes an empty "cancelsub.txt" and Calculate stops there.
    d = openDialog(c);
    ASSERT_NE(d, nullptr);
    ui(d)->mComboMainSubwoofer->setCurrentIndex(1);
    ui(d)->mComboCancelModeSubwoofer->setCurrentIndex(2);
    QTest::mouseClick(ui(d)->mButtonAdd, Qt::LeftButton);
    ASSERT_TRUE(ui(d)->mButtonOK->isEnabled());
    fs::remove(support / kMaroviFile);
    QTest::mouseClick(ui(d)->mButtonOK, Qt::LeftButton);
    EXPECT_FALSE(d->window()->isVisible());
    ASSERT_TRUE(fs::exists(support / "cancelsub.txt"));
    EXPECT_EQ(Read(support / "cancelsub.txt"), "");
    EXPECT_FALSE(c->optimisationRunning());
    EXPECT_FALSE(fs::exists(support / "marovi.log"));

    // Again, and a monitor leaves the network while the dialog is up: the alert comes on the
    // dialog, whose answer ends the calibration.
    d = openDialog(c);
    ASSERT_NE(d, nullptr);
    const QPointer<QWidget> window = d->window();
    answers.answerNext(1);
    sim->RemoveLoudspeaker(monitor);
    ASSERT_TRUE(WaitUntil([&] { return GetSharedTunevoController() == nullptr; }, 30000));
    EXPECT_EQ(GetSharedCancelModeController(), nullptr);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    bool lost = false;
    for (const DialogAnswerer::Seen& seen : answers.seen())
        lost |= seen.objectName == "LoudspeakerlostTunevowindowclose";
    EXPECT_TRUE(lost);
    EXPECT_FALSE(fs::exists(support / "marovi.log"));
}

TEST_F(CancelModeTest, AfterTheStereoPairsTheCancelModeStageTakesTheStereoRowsPlace)
{
    CQuKTunevoController* c = openMeasured(true);
    Write(support / "g_stereo.sh", "#!/bin/sh\necho \"$@\" > stereo.log\necho ok > done.txt\n");
    fs::permissions(support / "g_stereo.sh", fs::perms::owner_all);
    setenv("KVT_MCR_LIBRARY",
           (TestFolder() / KVT_TEST_STANDINS_FROM_TESTS / "libmcr_standin.so").lexically_normal().c_str(), 1);
    setenv("KVT_STANDIN_LOG", "zerowoof1.log", 1);
    c->window()->ui()->mCalculatePlacement->setChecked(true);

    // The stereo-pair dialog comes first; its OK brings the cancel-mode dialog.
    c->window()->ui()->mSubwooferCancelModeEq->setChecked(true);
    c->buttonCalculateClick();
    EXPECT_EQ(c->cancelModeController(), nullptr) << "not before the stereo pairs are answered";
    CQuKStereoEqController* stereo = c->stereoEqController();
    ASSERT_NE(stereo, nullptr);
    Ui::CQuKStereoEqWindow* sw = stereo->window()->ui();
    ASSERT_TRUE(WaitUntil([&] { return sw->mComboBoxLS1->count() == 3; }, 5000));
    sw->mComboBoxLS1->setCurrentIndex(1);
    sw->mComboBoxLS2->setCurrentIndex(2);
    QTest::mouseClick(sw->mAddPairButton, Qt::LeftButton);
    QTest::mouseClick(sw->mOKButton, Qt::LeftButton);
    EXPECT_FALSE(c->optimisationRunning());
    CQuKCancelModeController* d = c->cancelModeController();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->window()->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return ui(d)->mComboMainSubwoofer->count() == 3; }, 5000));
    ui(d)->mComboMainSubwoofer->setCurrentIndex(1);
    ui(d)->mComboCancelModeSubwoofer->setCurrentIndex(2);
    typeDistance(d, "1.5");
    QTest::mouseClick(ui(d)->mButtonAdd, Qt::LeftButton);
    QSignalSpy ended(c, &CQuKTunevoController::optimisationEnded);
    answers.answerNext(1);
    QTest::mouseClick(ui(d)->mButtonOK, Qt::LeftButton);
    ASSERT_TRUE(c->optimisationRunning());

    // marovi, then the stereo component, then zerowoof1 with the stage row of the stereo stage
    // replaced by its own.
    ASSERT_TRUE(WaitUntil(
        [&] { return Read(support / "zerowoof1.log").find("mclTerminateApplication") != std::string::npos; }, 30000))
        << c->logText().toStdString();
    EXPECT_EQ(Read(support / "stereo.log"), "1 1\n") << "the stereo stage ran before";
    QTableWidget* list = c->window()->ui()->mLoudspeakerList;
    int stageRows = 0;
    for (int row = 0; row < list->rowCount(); ++row)
        stageRows += list->item(row, 0)->text().isEmpty() ? 1 : 0;
    EXPECT_EQ(stageRows, 1) << "one stage row";
    EXPECT_EQ(list->item(list->rowCount() - 1, 1)->text(), qtTrId("Subwoofer Cancel Mode EQ's"));
    EXPECT_EQ(c->lastComponentArguments(), (QStringList{"1", "1.50"}));
    Write(support / kDoneFile, "ok");
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 30000)) << c->logText().toStdString();
    EXPECT_EQ(ended[0][0].toInt(), static_cast<int>(KvtOptimisationStage::End::Done));
    for (int row = 0; row < list->rowCount(); ++row)
        EXPECT_FALSE(list->item(row, 0)->text().isEmpty()) << "no stage row is left";
    const QString log = c->logText();
    EXPECT_LT(log.indexOf(qtTrId("Optimizing Symmetrical Placement EQ's.")),
              log.indexOf(qtTrId("Optimizing Subwoofer Cancel Mode EQ's.")));
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
