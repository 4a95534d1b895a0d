// The SPL reference window on the simulated network with the real engine: typed and stored levels
// held to half a dB in 50..100 (bad text keeps the last level), Find Next walking the online
// monitors with the test signal, the test check box, OK with the reference in use or not, Cancel
// leaving the stored reference; and the recall of every online loudspeaker's stored settings, its
// level offset and delay reaching the result sheet and the setup window's video-delay field.
#include "CQuKSPLReferenceWindow.h"
#include "CQuKSystemSetupWindow.h"
#include "SavingFixture.h"
#include "Screens.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <cmath>
#include <limits>
#include <set>

using kvt_testing::WaitUntil;

namespace {

constexpr uint8_t kVolumeCommand = 0x1F; // the level fraction

TEST(SPLReferenceLevel, TextIsHeldToHalfADecibelInsideTheRange)
{
    struct Case {
        const char* text;
        std::optional<double> level;
    };
    const Case cases[] = {
        {"120", 100.0}, {"30", 50.0},   {"72.7", 72.5}, {"72.2", 72.0}, {"100.7", 100.0},
        {"72,5", 72.5}, {" 80 ", 80.0}, {"49.9", 50.0}, {"1e9", 100.0}, {"-1e9", 50.0},
        {"", {}},       {"abc", {}},    {"nan", {}},    {"inf", {}},    {"72.5dB", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KvtParseSPLReference(QString::fromUtf8(c.text)), c.level);
    }
    EXPECT_EQ(KvtSPLReferenceLevel(45.0), 50.0);
    EXPECT_EQ(KvtSPLReferenceLevel(std::numeric_limits<double>::infinity()), std::nullopt);
}

class SPLTest : public SavingTest {
protected:
    void TearDown() override
    {
        if (main)
            main->splReferenceWindow()->hide();
        SavingTest::TearDown();
    }

    // The recall asked for and its question answered OK; true once its result is shown.
    bool recall(QSignalSpy& shown)
    {
        main->RecallAcousticSettingsfromAllOnlineLoudspeakers();
        QMessageBox* ask = nullptr;
        if (!WaitUntil([&] { return (ask = alert("RecallAcousticSettings")) != nullptr; }))
            return false;
        ask->defaultButton()->click();
        return WaitUntil([&] { return shown.count() == 1; }, 20000);
    }

    void storeReference(float level, bool off)
    {
        EngineLock lock;
        CEngineAPI::SPLCalibLevel(true, level, off);
    }
    std::pair<float, bool> reference()
    {
        EngineLock lock;
        float level = 0;
        bool off = false;
        CEngineAPI::SPLCalibLevel(false, level, off);
        return {level, off};
    }
    bool open()
    {
        QSignalSpy shown(main.get(), &CQuKMainController::splReferenceShown);
        main->calibratedBSPL();
        return WaitUntil([&] { return shown.count() == 1; }, 20000);
    }
    // The last test signal's type and input bits on `handle` ({-1, -1}: none).
    std::pair<int, int> signalOf(int handle)
    {
        sim->WaitIdle(1000);
        uint8_t b[16] = {};
        if (sim->GetTestSignal(handle, b, sizeof b) < 4)
            return {-1, -1};
        return {b[0], b[3]};
    }
    void step(const std::function<void()>& action)
    {
        QSignalSpy done(main.get(), &CQuKMainController::splStepDone);
        action();
        ASSERT_TRUE(WaitUntil([&] { return done.count() >= 1; }));
        sim->WaitIdle(1000);
    }
    int32_t volumeOf(int handle)
    {
        sim->WaitIdle(1000);
        return sim->GetVolume(handle);
    }
    // The fraction the engine sends for a level position.
    int32_t fractionOf(int position)
    {
        {
            EngineLock lock;
            CEngineAPI::Change_Volume(position);
        }
        return volumeOf(studio[0]);
    }
};

TEST_F(SPLTest, StoredLevelShowsHeldAndFindNextWalksTheMonitors)
{
    start("Walk");
    storeReference(45.0f, false);
    ASSERT_TRUE(open());
    CQuKSPLReferenceWindow* w = main->splReferenceWindow();
    EXPECT_EQ(w->text()->text(), "50.0");
    EXPECT_TRUE(w->useButton()->isChecked());
    EXPECT_TRUE(GrabWindow(w, "spl-reference").isEmpty());
    auto current = [&] {
        EngineLock lock;
        return sim->FindByRid(CEngineAPI::GetCurrentID());
    };
    // Each Find Next plays the signal on another online monitor, never the subwoofer, and the
    // walk comes back to the first after the three monitors.
    const int first = current();
    ASSERT_GE(first, 0);
    EXPECT_NE(first, studio[3]);
    EXPECT_EQ(signalOf(first), std::make_pair(4, 0));
    EXPECT_EQ(signalOf(studio[3]), std::make_pair(-1, -1));
    std::set<int> visited{first};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        step([&] { QTest::mouseClick(w->findNextButton(), Qt::LeftButton); });
        const int now = current();
        EXPECT_NE(now, studio[3]);
        EXPECT_EQ(signalOf(now), std::make_pair(4, 0));
        visited.insert(now);
        if (n == 3) {
            EXPECT_EQ(now, first) << "the walk wraps";
        }
    }
    EXPECT_EQ(visited.size(), 3u);
    // Test on: inputs 3 on the reference, heard at -50.
    step([&] { QTest::mouseClick(w->testButton(), Qt::LeftButton); });
    EXPECT_TRUE(WaitUntil([&] { return volumeOf(first) != 0; })) << sim.dump();
    EXPECT_EQ(signalOf(first), std::make_pair(4, 3));
    const int32_t heard = volumeOf(first);
    EXPECT_EQ(heard, fractionOf(-50));
    EXPECT_NE(heard, 0);
}

TEST_F(SPLTest, OkStoresTheTypedLevelOrSwitchesTheReferenceOffAndCancelKeepsIt)
{
    CQuKSystemController* c = start("Ok");
    storeReference(80.0f, false);
    const int32_t level = volumeOf(studio[0]);
    ASSERT_NE(level, 0);
    ASSERT_TRUE(open());
    CQuKSPLReferenceWindow* w = main->splReferenceWindow();
    EXPECT_FALSE(c->getMainWindow()->isVisible());
    // Unreadable text keeps the last level, shown again.
    w->text()->setText("abc");
    step([&] { main->dBSPL(); });
    EXPECT_EQ(w->text()->text(), "80.0");
    EXPECT_FLOAT_EQ(reference().first, 80.0f);
    w->text()->setText("72.7");
    QSignalSpy closed(main.get(), &CQuKMainController::splReferenceClosed);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return closed.count() == 1; }, 20000));
    EXPECT_EQ(reference(), std::make_pair(72.5f, false));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(c->getMainWindow()->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return volumeOf(studio[0]) == level; }))
        << "the slider's level is back: " << volumeOf(studio[0]) << " for " << level;
    EXPECT_TRUE(WaitUntil([&] { return !c->saveInProgress(); }));
    {
        // The saved setup holds the reference.
        storeReference(60.0f, true);
        EngineLock lock;
        std::string path = file.string();
        CEngineAPI::SetFileOpen(path.data(), path.data());
        ASSERT_TRUE(CEngineAPI::ReadBinaryFile(true));
        CEngineAPI::DefineNodes();
    }
    EXPECT_EQ(reference(), std::make_pair(72.5f, false));

    // Use off: the sheet, then the engine's off value.
    ASSERT_TRUE(open());
    w->useButton()->setChecked(false);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = alert("ReferenceLevelDisabled")) != nullptr; }));
    box->defaultButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return closed.count() == 2; }, 20000));
    EXPECT_EQ(reference(), std::make_pair(70.0f, true));

    // Cancel: the stored reference stays, the loudspeakers muted before the main window's level
    // comes back.
    storeReference(90.0f, false);
    ASSERT_TRUE(open());
    w->text()->setText("55");
    const int from = static_cast<int>(sim.frames().size());
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return closed.count() == 3; }, 20000));
    EXPECT_EQ(reference(), std::make_pair(90.0f, false));
    bool muted = false;
    for (const simnet::SimFrame& f : sim.framesWith(kVolumeCommand, from))
        muted = muted || (f.dest() == 0xFF && f.data() == simnet::Bytes{0, 0, 0});
    EXPECT_TRUE(muted) << sim.dump(from);
}

TEST_F(SPLTest, RecallReadsEveryOnlineLoudspeakerAndShowsTheOffsetAndDelay)
{
    start("Recall");
    std::vector<int> before;
    for (int handle : studio)
        before.push_back(sim->GetRecallCount(handle));
    QSignalSpy shown(main.get(), &CQuKMainController::recallShown);
    ASSERT_TRUE(recall(shown));
    for (size_t i = 0; i < studio.size(); ++i) {
        EXPECT_EQ(sim->GetRecallCount(studio[i]), before[i] + 1) << i;
    }
    QMessageBox* result = alert("RecallAcousticSettingsDone");
    ASSERT_NE(result, nullptr);
    const float offset = shown.at(0).at(0).toFloat();
    const int delay = shown.at(0).at(1).toInt();
    EXPECT_EQ(result->informativeText(),
              QString::asprintf("Level sensitivity offset was [%.1f db] and Video Delay Compensation [%d ms].",
                                static_cast<double>(offset), delay));
    result->defaultButton()->click();
}

TEST_F(SPLTest, RecallGivesTheStoredLevelsOffsetAndTheirDelayToTheSetupWindow)
{
    CQuKSystemController* c = start("Recall stored");
    // What each loudspeaker keeps in its memory: levels (the loudest -1.5 dB) and delays beyond
    // alignment (the largest 20 ms at 48 kHz), written as the loudspeaker holds them.
    struct Stored {
        int handle;
        uint32_t level; // 24-bit level word
        uint32_t samples; // delay
    };
    const Stored stored[] = {
        {studio[0], 0x6BB2D5, 960}, // -1.5 dB, 20 ms
        {studio[1], 0x50C335, 480}, // -4 dB, 10 ms
        {studio[2], 0x50C335, 0},
        {studio[3], 0x4026E6, 0}, // the subwoofer at -6 dB
    };
    auto word3 = [](uint32_t v) { return std::array<uint8_t, 3>{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
    constexpr int kSensitivity = 0x01, kDelay = 0x02, kWhole = 0;
    for (const Stored& s : stored) {
        ASSERT_EQ(sim->SetDspParam(s.handle, kSensitivity, kWhole, word3(s.level).data(), 3), SIMNET_OK);
        ASSERT_EQ(sim->SetDspParam(s.handle, kDelay, kWhole, word3(s.samples).data(), 3), SIMNET_OK);
    }
    {
        EngineLock lock;
        CEngineAPI::StoreSettings(255, false); // every loudspeaker keeps what it plays now
    }
    for (const Stored& s : stored) {
        ASSERT_GT(sim->GetStoredDspParam(s.handle, kSensitivity, kWhole, nullptr, 0), 0);
        // Played values change after the store: only the recall brings the stored ones back.
        const auto zero = word3(0x7FFFFF);
        ASSERT_EQ(sim->SetDspParam(s.handle, kSensitivity, kWhole, zero.data(), 3), SIMNET_OK);
    }
    c->getMainWindow()->findChild<QAbstractButton*>("m_pSystemSetupButton")->click();
    ASSERT_TRUE(WaitUntil([&] { return c->setupWindow() != nullptr && c->setupWindow()->isVisible(); }));
    QSignalSpy shown(main.get(), &CQuKMainController::recallShown);
    ASSERT_TRUE(recall(shown));
    QMessageBox* result = alert("RecallAcousticSettingsDone");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->informativeText(),
              "Level sensitivity offset was [-1.5 db] and Video Delay Compensation [20 ms].");
    auto* delayField = c->setupWindow()->findChild<QLineEdit*>("m_pVideoDelay");
    ASSERT_NE(delayField, nullptr);
    EXPECT_EQ(delayField->text(), "20");
    result->defaultButton()->click();
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
