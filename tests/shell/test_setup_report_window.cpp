// The system setup window's report of the selected loudspeaker, on the simulated network with the
// real engine: an offline row reports its own stored record (also right after another offline
// row's report), an online row its loudspeaker, which stays the engine's current one after the
// way back; the report has no cable part and no separator; Bypass EQ is up again after a report;
// Report is off without a row.
#include "CEngineAPI.h"
#include "CQuKReportWindow.h"
#include "CQuKSystemSetupWindow.h"
#include "MainWindowFixture.h"
#include "Screens.h"
#include "StudioSetup.h"
#include "Translations.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cstring>

using kvt_testing::WaitUntil;

namespace {

constexpr int kDspLevel = 0x01; // the DSP parameter type of a loudspeaker's level
constexpr int kWholeLoudspeaker = 0;

class LoudspeakerReport : public MainWindowTest {
protected:
    enum { kLeft, kCentre, kSub, kGoneA, kGoneB };

    void openSetup()
    {
        studio = {sim.addTwoWay(0x2001), sim.addThreeWay(0x3001), sim.addSubwoofer(0x1001), sim.addTwoWay(0x2003),
                  sim.addTwoWay(0x2004)};
        startEngine();
        kvt_testing::BuildStudio(2, [this](int who) { return sim->GetRid(studio[size_t(who)]); },
                                 {{kLeft, 1, false}, {kCentre, 1, true}, {kGoneA, 2, false}, {kGoneB, 2, true}},
                                 {{kSub, 0, 1, true, true}}, {{"Studio", {1, 2, 3, 4}}});
        file = saveSetup("Studio");
        sim->RemoveLoudspeaker(studio[kGoneA]);
        sim->RemoveLoudspeaker(studio[kGoneB]);
        {
            EngineLock lock;
            int current = 0;
            CEngineAPI::CheckOldNodes(current);
        }
        c = loadSetup(file);
        InstallTranslations();
        KvtSetReportClock([] { return QDateTime(QDate(2026, 12, 31), QTime(10, 24, 50), Qt::OffsetFromUTC, 3600); });
        ASSERT_TRUE(waitCycles(c, 2));
        c->startSystemSetup();
        ASSERT_TRUE(WaitUntil([&] { return setup() && setup()->isVisible() && table()->model()->rowCount() >= 6; }));
        ASSERT_TRUE(settle());
    }
    void TearDown() override
    {
        KvtSetReportClock({});
        MainWindowTest::TearDown();
    }

    bool settle()
    {
        return WaitUntil([&] { return c->setupSettled() && EngineWorker::instance().idle(); });
    }
    CQuKSystemSetupWindow* setup() const { return c->setupWindow(); }
    QTableView* table() const { return setup()->findChild<QTableView*>("m_pLoudspeakerTableView"); }
    QPushButton* reportButton() const { return setup()->findChild<QPushButton*>("m_pDisplayContentButton"); }
    CQuKReportWindow* report() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<CQuKReportWindow*>(w); r && r->objectName() == "m_pDisplayContentWindow")
                return r;
        return nullptr;
    }
    unsigned serialOf(int who) const { return sim->GetUid(studio[size_t(who)]); }
    int rowOf(unsigned serial) const
    {
        const QString tail = QStringLiteral(", ") + QString::number(serial);
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            if (table()->model()->index(r, 0).data().toString().endsWith(tail))
                return r;
        return -1;
    }
    void selectRow(int row)
    {
        ASSERT_GE(row, 0);
        table()->selectionModel()->select(table()->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_TRUE(settle());
    }
    // The report of the selected row: its text, with the window left again by OK.
    std::string reportOf(int who, const char* grab = nullptr)
    {
        selectRow(rowOf(serialOf(who)));
        EXPECT_TRUE(reportButton()->isEnabled());
        QTest::mouseClick(reportButton(), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return report() != nullptr && report()->isVisible(); }));
        if (report() == nullptr)
            return {};
        EXPECT_FALSE(setup()->isVisible());
        EXPECT_EQ(c->window(), report());
        EXPECT_EQ(c->getHelpPageForWindow(report()), -1);
        const std::string text = report()->report().toStdString();
        if (grab != nullptr) {
            EXPECT_TRUE(GrabWindow(report(), grab).isEmpty());
        }
        QTest::mouseClick(report()->okButton(), Qt::LeftButton);
        EXPECT_TRUE(setup()->isVisible());
        EXPECT_EQ(c->window(), setup());
        EXPECT_FALSE(report()->isVisible());
        EXPECT_TRUE(settle());
        return text;
    }

    std::filesystem::path file;
    CQuKSystemController* c = nullptr;
};

bool Names(const std::string& text, unsigned serial)
{
    return text.find(", " + std::to_string(serial) + "\n\n[Hardware Version") != std::string::npos;
}

TEST_F(LoudspeakerReport, EachRowReportsItsOwnLoudspeaker)
{
    ASSERT_NO_FATAL_FAILURE(openSetup());

    const std::string a = reportOf(kGoneA, "loudspeaker-report");
    const std::string header = "Vartelo Kovanti setup report\nDate & Time: 2026-12-31 10:24:50 +0100\n\n"
                               "[SETUP FILENAME]\n" +
        file.string() + "\n\n\n\n[TWO WAY SPEAKER]\n\n[NAME, MODEL, SERIAL]\n";
    EXPECT_EQ(a.rfind(header, 0), 0u) << a.substr(0, 240);
    EXPECT_TRUE(Names(a, serialOf(kGoneA))) << a;
    EXPECT_EQ(a.find("[CABLE DEFINITION]"), std::string::npos);
    EXPECT_EQ(a.find("*****"), std::string::npos);
    EXPECT_EQ(a.find("Gain:  "), std::string::npos);
    EXPECT_NE(a.find("[DIGITAL INPUT CABLE]\nCable2\n\n[USED CHANNEL(S)]\n"), std::string::npos) << a;

    // The next offline row: its own record, not the one the report before left current.
    const std::string b = reportOf(kGoneB);
    EXPECT_TRUE(Names(b, serialOf(kGoneB))) << b;
    EXPECT_FALSE(Names(b, serialOf(kGoneA)));

    // Online rows: each kind's section, and the row's loudspeaker current after the way back.
    const std::string centre = reportOf(kCentre);
    EXPECT_NE(centre.find("\n[THREE WAY SPEAKER]\n\n"), std::string::npos);
    EXPECT_TRUE(Names(centre, serialOf(kCentre)));
    {
        EngineLock lock;
        EXPECT_EQ(CEngineAPI::GetCurrentID(), sim->GetRid(studio[kCentre]));
    }
    const std::string sub = reportOf(kSub);
    EXPECT_NE(sub.find("\n[SUBWOOFER]\n\n"), std::string::npos);
    EXPECT_TRUE(Names(sub, serialOf(kSub)));
    EXPECT_NE(sub.find("[DIGITAL INPUT 1 CABLE]\nCable1\n\n"), std::string::npos) << sub;
    EXPECT_NE(sub.find("[ROLLOFF]\n0dB @ 20Hz\n\n"), std::string::npos) << sub;
    // Bypass EQ down when the report is asked for: up again afterwards, and the loudspeakers have
    // their own level (the whole loudspeaker's DSP level word) sent back.
    const int h = studio[kLeft];
    uint8_t level[3] = {}, levelAfter[3] = {};
    ASSERT_EQ(sim->GetDspParam(h, kDspLevel, kWholeLoudspeaker, level, 3), 3);
    auto* bypass = setup()->findChild<QPushButton*>("m_pbyPassEqButton");
    QTest::mouseClick(bypass, Qt::LeftButton);
    ASSERT_TRUE(bypass->isChecked());
    ASSERT_TRUE(settle());
    const int writesInBypass = sim->GetDspWriteCount(h, kDspLevel, kWholeLoudspeaker);
    const std::string left = reportOf(kLeft);
    EXPECT_FALSE(bypass->isChecked());
    EXPECT_GT(sim->GetDspWriteCount(h, kDspLevel, kWholeLoudspeaker), writesInBypass) << "out of bypass";
    ASSERT_EQ(sim->GetDspParam(h, kDspLevel, kWholeLoudspeaker, levelAfter, 3), 3);
    EXPECT_EQ(std::memcmp(level, levelAfter, 3), 0);
    EXPECT_TRUE(Names(left, serialOf(kLeft)));
    {
        EngineLock lock;
        EXPECT_EQ(CEngineAPI::GetCurrentID(), sim->GetRid(studio[kLeft]));
    }

    // Without a selected row there is nothing to report.
    table()->selectionModel()->clearSelection();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(reportButton()->isEnabled());
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
