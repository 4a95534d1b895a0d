// The channel-order window on the simulated network with the real engine: a drop moves one row
// to row r of the list without it, the engine's order follows the rows and the main window's
// outline follows the engine; a drag of two rows, a drop of foreign data and a drop while two
// channels share a display name change nothing; Cancel after several drops brings back the
// order the window opened with, OK keeps the last one.
#include "CQuChannelController.h"
#include "GroupOutlineModel.h"
#include "MainMenu.h"
#include "SavingFixture.h"
#include "Screens.h"
#include "StudioSetup.h"

#include <QAction>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

using kvt_testing::WaitUntil;
using Names = std::vector<std::string>;

namespace {

class ChannelOrderTest : public SavingTest {
protected:
    void SetUp() override
    {
        SavingTest::SetUp();
        // Four monitors, one on each channel, and a subwoofer.
        studio = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002), sim.addThreeWay(0x3001), sim.addTwoWay(0x2003),
                  sim.addSubwoofer(0x1001)};
        c = start("Order");
        KvtConnectChannelOrder(main.get());
        order = main->findChild<CQuChannelController*>();
        ASSERT_NE(order, nullptr);
        // Four channels, cables 1 and 2, both sides; one group of all four.
        kvt_testing::BuildStudio(2, [this](int who) { return sim->GetRid(studio[size_t(who)]); },
                                 {{0, 1, false}, {1, 1, true}, {2, 2, false}, {3, 2, true}}, {},
                                 {{"All", {1, 2, 3, 4}}});
        opening = engineOrder();
        ASSERT_EQ(opening.size(), 4u);
    }
    void TearDown() override
    {
        if (order != nullptr && order->window()->isVisible())
            close(false);
        SavingTest::TearDown();
    }

    // The engine's order as the window's listing reads it. Listing also saves the order Cancel
    // brings back, so it is read only while the window is closed; while it is open, orderNow().
    static Names engineOrder()
    {
        EngineLock lock;
        Names names;
        char text[256] = "";
        int position = 0;
        while (CEngineAPI::GetChannelsInOrder(text, position))
            names.emplace_back(text);
        return names;
    }
    static Names orderNow()
    {
        EngineLock lock;
        Names names;
        for (int p = 0; p < 4; ++p) {
            char text[256] = "";
            CEngineAPI::GetChannelNameForGroup(p, text);
            names.emplace_back(text);
        }
        return names;
    }
    Names rows() const
    {
        Names names;
        for (const QString& name : order->contentArray())
            names.push_back(name.toStdString());
        return names;
    }
    // The channel rows of the outline's first group: their names up to " [".
    Names outline() const
    {
        GroupOutlineModel* model = c->outlineModel();
        const QModelIndex group = model->index(0, 0, model->index(0, 0));
        Names names;
        for (int k = 0; k < model->rowCount(group); ++k) {
            const QModelIndex row = model->index(k, 0, group);
            names.push_back(model->data(row).toString().section(QStringLiteral(" ["), 0, 0).toStdString());
        }
        return names;
    }
    static Names Bare(Names names)
    {
        for (std::string& n : names)
            n = n.substr(0, n.find(" ["));
        return names;
    }
    bool settled()
    {
        return WaitUntil([&] { return EngineWorker::instance().idle() && c->outlineSettled(); });
    }
    void open()
    {
        QSignalSpy filled(order, &CQuChannelController::filled);
        main->changeChannelOrder();
        ASSERT_TRUE(WaitUntil([&] { return filled.count() == 1 && order->window()->isVisible(); }));
        ASSERT_TRUE(settled());
        EXPECT_TRUE(c->channelOrderWindowUp()) << "the knob and the status cycle keep the main level";
    }
    void close(bool keep)
    {
        QSignalSpy closed(main.get(), &CQuKMainController::channelOrderClosed);
        QTest::mouseClick(order->window()->findChild<QPushButton*>(keep ? "m_pOKButton" : "m_pCancelButton"),
                          Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return closed.count() == 1; }));
        EXPECT_FALSE(order->window()->isVisible());
        EXPECT_FALSE(c->channelOrderWindowUp());
        ASSERT_TRUE(settled());
    }
    // Row `from` dragged and dropped at row `r` as the table's drag hands it over.
    bool drop(int from, int r)
    {
        std::unique_ptr<QMimeData> data(order->mimeData({order->index(from, CQuChannelController::NameColumn)}));
        EXPECT_NE(data, nullptr);
        if (data == nullptr)
            return false;
        return order->dropMimeData(data.get(), Qt::CopyAction, r, 0, {});
    }
    int selectedRow() const
    {
        const QModelIndexList selected = order->table()->selectionModel()->selectedRows();
        return selected.size() == 1 ? selected.first().row() : -1;
    }

    CQuKSystemController* c = nullptr;
    CQuChannelController* order = nullptr;
    Names opening;
};

TEST_F(ChannelOrderTest, ADropMovesOneRowAndTheEngineAndTheOutlineFollow)
{
    EXPECT_TRUE(main->mainMenu()->hasHandler(MenuItem::ChannelOrder));
    EXPECT_EQ(main->getHelpPageNumber(order->window()), -1);

    // Rows as letters of the opening order [A,B,C,D]; the drop's row counts in the list without
    // the dragged row, a row past the end meaning the last.
    struct Case {
        int from, r;
        std::vector<int> after;
    };
    const Case cases[] = {
        {0, 4, {1, 2, 3, 0}}, // A below the last row: [B,C,D,A]
        {0, 1, {1, 0, 2, 3}}, // A at row 1: [B,A,C,D]
        {1, 1, {0, 1, 2, 3}}, // B at its own row: unchanged
        {3, 0, {3, 0, 1, 2}}, // D at the top: [D,A,B,C]
        {1, 3, {0, 2, 3, 1}}, // B at the last row: [A,C,D,B]
    };
    bool grabbed = false;
    for (const Case& k : cases) {
        SCOPED_TRACE("row " + std::to_string(k.from) + " at " + std::to_string(k.r));
        open();
        ASSERT_EQ(rows(), opening);
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(order->data(order->index(row, CQuChannelController::IndexColumn)).toInt(), row);
        }
        if (!grabbed) {
            EXPECT_TRUE(GrabWindow(order->window(), "channel-order").isEmpty());
            grabbed = true;
        }
        QSignalSpy written(order, &CQuChannelController::orderWritten);
        QSignalSpy rebuilt(c, &CQuKSystemController::outlineRebuilt);
        EXPECT_TRUE(drop(k.from, k.r));
        ASSERT_TRUE(WaitUntil([&] { return written.count() == 1; }));
        ASSERT_TRUE(settled());
        EXPECT_GE(rebuilt.count(), 1);
        Names expected;
        for (int i : k.after)
            expected.push_back(opening[size_t(i)]);
        EXPECT_EQ(rows(), expected);
        EXPECT_EQ(orderNow(), expected);
        EXPECT_EQ(outline(), Bare(expected));
        EXPECT_EQ(selectedRow(), std::min(k.r, 3));
        close(false);
        EXPECT_EQ(engineOrder(), opening);
    }
}

TEST_F(ChannelOrderTest, TwoRowsForeignDataAndSharedNamesChangeNothing)
{
    open();

    // Two rows make no drag.
    std::unique_ptr<QMimeData> two(order->mimeData(
        {order->index(0, CQuChannelController::NameColumn), order->index(1, CQuChannelController::NameColumn)}));
    EXPECT_EQ(two, nullptr);

    // Text from another program, and our own type from another process, are no rows of this table.
    QMimeData text;
    text.setText(QString::fromStdString(opening[0]));
    QMimeData stranger;
    stranger.setData(QLatin1String(CQuChannelController::kDragType), "1\n0\n" + QByteArray::fromStdString(opening[0]));
    for (QMimeData* data : {&text, &stranger}) {
        std::unique_ptr<QMimeData> dragged(order->mimeData({order->index(0, CQuChannelController::NameColumn)}));
        QSignalSpy written(order, &CQuChannelController::orderWritten);
        EXPECT_FALSE(order->dropMimeData(data, Qt::CopyAction, 3, 0, {}));
        EXPECT_EQ(selectedRow(), 3) << "the drop's row is selected all the same";
        ASSERT_TRUE(settled());
        EXPECT_EQ(written.count(), 0);
        EXPECT_EQ(rows(), opening);
        EXPECT_EQ(orderNow(), opening);
    }
    close(true);

    // Cable 2's two channels under one name: the engine would find the first of them twice.
    {
        EngineLock lock;
        std::string twin = "Twin";
        CEngineAPI::SetChannelNames(twin.data(), twin.data());
    }
    open();
    const Names shared = rows();
    ASSERT_EQ(Bare(shared)[2], "Twin");
    ASSERT_EQ(Bare(shared)[3], "Twin");
    QSignalSpy written(order, &CQuChannelController::orderWritten);
    EXPECT_FALSE(drop(0, 1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(written.count(), 0);
    EXPECT_EQ(rows(), shared);
    // The names given back: had the drop been written, both positions of the shared name would
    // hold its first channel now.
    {
        EngineLock lock;
        std::string a = Bare(opening)[2], b = Bare(opening)[3];
        CEngineAPI::SetChannelNames(a.data(), b.data());
    }
    EXPECT_EQ(orderNow(), opening) << "every channel keeps its place in the engine's order";
}

TEST_F(ChannelOrderTest, CancelAfterSeveralDropsBringsBackTheOpeningOrderAndOKKeepsTheLast)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "OK" : "Cancel");
        c->resetSave();
        open();
        QSignalSpy written(order, &CQuChannelController::orderWritten);
        EXPECT_TRUE(drop(0, 4));
        EXPECT_TRUE(drop(2, 0));
        EXPECT_TRUE(drop(3, 1));
        ASSERT_TRUE(WaitUntil([&] { return written.count() == 3; }));
        ASSERT_TRUE(settled());
        const Names last = rows();
        EXPECT_NE(last, opening);
        EXPECT_EQ(orderNow(), last);
        close(keep);
        EXPECT_EQ(engineOrder(), keep ? last : opening);
        EXPECT_EQ(outline(), Bare(keep ? last : opening));
        EXPECT_EQ(c->isSaveNeeded(), keep);
        open();
        EXPECT_EQ(rows(), keep ? last : opening);
        close(false);
    }
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
