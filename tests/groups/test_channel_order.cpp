// The channel order: display texts of positions and tags, finding a channel by its text, the
// channel-order page's listing, edit and cancel, and values from a damaged setup.
#include "Files.h"
#include "Groups.h"
#include "SmallSetup.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

using namespace smallsetup;

namespace {

class ChannelOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        Build();
        SETUPS_CHANGEDED = false;
    }
    void TearDown() override { Clear(); }
};

std::string PositionText(int p)
{
    char out[64];
    std::memset(out, '#', sizeof out);
    KVT->GetChannelNameForGroup(p, out);
    return out;
}

std::string TagText(int t)
{
    char out[64];
    std::memset(out, '#', sizeof out);
    KVT->GetChannelNameForOrder(t, out);
    return out;
}

std::vector<int32_t> Order(int n) { return {volume.channel_order, volume.channel_order + n}; }

} // namespace

TEST_F(ChannelOrder, PositionsShowTheChannelNameWithItsMark)
{
    const char* expected[] = {"Left [BM]", "Right", "Centre", "LFE [LFE]", "Rear", ""};
    int p = 0, out = -1, n = 0;
    while (KVT->CheckCablesForGroup(p, out)) {
        EXPECT_EQ(out, n);
        EXPECT_EQ(PositionText(out), expected[n]) << out;
        ++n;
    }
    EXPECT_EQ(n, 6); // three cables, two channels each
    for (int bad : {6, 32, -1, INT_MIN})
        EXPECT_EQ(PositionText(bad), "") << bad;

    // A bass-managed LFE channel shows the bass-management mark.
    volume.bass_managed_b[1] = true;
    EXPECT_EQ(PositionText(3), "LFE [BM]");

    // Outside single-wire mode every cable is one channel A.
    volume.dual_wire = true;
    volume.channel_order[0] = 2;
    EXPECT_EQ(PositionText(0), "Centre");
    int q = 3;
    EXPECT_FALSE(KVT->CheckCablesForGroup(q, out));
}

TEST_F(ChannelOrder, TagsAreFoundByTheirText)
{
    const int32_t reversed[] = {5, 4, 3, 2, 1};
    std::memcpy(volume.channel_order, reversed, sizeof reversed);
    struct Case {
        const char* text;
        int tag;
    } cases[] = {{"Rear", 4}, {"LFE [LFE]", 3}, {"Right", 1},  {"Left [BM]", 0},
                 {"Left", 0}, {"LFE", 0},       {"Nobody", 0}, {"", 0}};
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(KVT->GetTagForChannel(text.data()), c.tag) << c.text;
    }
    EXPECT_EQ(KVT->GetTagForChannel(nullptr), 0);
    // The texts of tags, in cable order.
    EXPECT_EQ(TagText(0), "Left [BM]");
    EXPECT_EQ(TagText(3), "LFE [LFE]");
    EXPECT_EQ(TagText(4), "Rear");
    EXPECT_EQ(TagText(5), "");
    for (int bad : {-1, 64, INT_MAX, INT_MIN})
        EXPECT_EQ(TagText(bad), "") << bad;
}

TEST_F(ChannelOrder, AChannelIsFoundByItsTextWithOrWithoutItsMark)
{
    struct Case {
        const char* text;
        bool found;
        int ab, cable;
    } cases[] = {
        {"Left [BM]", true, 0, 1},    {"Right", true, 1, 1},     {"LFE [LFE]", true, 1, 2}, {"Rear", true, 0, 3},
        {"Centre [x]", true, 0, 2},   {"[BM]", false, 0, 0},     {" [BM]", false, 0, 0},    {"", false, 0, 0},
        {"Nobody [BM]", false, 0, 0}, {"Left[BM]", false, 0, 0}, {"Lef", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        int ab = -7, cable = -7;
        EXPECT_EQ(KVT->GetIndexOfChannel(text.data(), ab, cable), c.found) << c.text;
        EXPECT_EQ(ab, c.found ? c.ab : -7) << c.text;
        EXPECT_EQ(cable, c.found ? c.cable : -7) << c.text;
    }
    // A text far longer than any name, with or without a mark.
    for (std::string text : {std::string(300, 'L'), std::string(300, 'L') + " [BM]"}) {
        int ab = -7, cable = -7;
        EXPECT_FALSE(KVT->GetIndexOfChannel(text.data(), ab, cable));
    }
    int ab = 0, cable = 0;
    EXPECT_FALSE(KVT->GetIndexOfChannel(nullptr, ab, cable));

    // Dual-wire mode: one channel per cable; the side is the channel number - 1.
    volume.dual_wire = true;
    const int32_t order[] = {1, 2, 3};
    std::memcpy(volume.channel_order, order, sizeof order);
    std::string centre = "Centre";
    ASSERT_TRUE(KVT->GetIndexOfChannel(centre.data(), ab, cable));
    EXPECT_EQ(ab, 1);
    EXPECT_EQ(cable, 2);
    std::string right = "Right"; // a channel B: none outside single-wire mode
    EXPECT_FALSE(KVT->GetIndexOfChannel(right.data(), ab, cable));
}

TEST_F(ChannelOrder, ThePageListsEditsAndCancelsTheOrder)
{
    const int32_t listed[] = {5, 0, 1, 2, 3, 4};
    std::memcpy(volume.channel_order, listed, sizeof listed);
    std::vector<std::string> texts;
    std::vector<int> after;
    char out[64];
    int p = 0;
    while (KVT->GetChannelsInOrder(out, p)) {
        texts.push_back(out);
        after.push_back(p);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Rear", "Left [BM]", "Right", "Centre", "LFE [LFE]"}));
    EXPECT_EQ(after, (std::vector<int>{1, 3, 4, 5, 6}));
    EXPECT_EQ(std::vector<int32_t>(ORIGINAL_ORDER, ORIGINAL_ORDER + 6), Order(6));

    // Drag Centre to the top, then a name that is no channel and a position past the order.
    std::string centre = "Centre", nobody = "Nobody", rear = "Rear";
    KVT->UpdateOrder(centre.data(), 0);
    KVT->UpdateOrder(nobody.data(), 1);
    KVT->UpdateOrder(rear.data(), 6);
    KVT->UpdateOrder(rear.data(), -1);
    EXPECT_EQ(Order(7), (std::vector<int32_t>{3, 0, 1, 2, 3, 4, 0}));

    // Closing without keeping: the listed order comes back, nothing to save.
    KVT->ChannelOrderSave(false);
    KVT->CheckChannelOrderForClosing();
    EXPECT_EQ(Order(6), (std::vector<int32_t>(listed, listed + 6)));
    EXPECT_FALSE(SETUPS_CHANGEDED);

    // Keeping: the edit stays and the setup is marked changed.
    p = 0;
    while (KVT->GetChannelsInOrder(out, p)) { }
    std::string lfe = "LFE [LFE]";
    KVT->UpdateOrder(lfe.data(), 1);
    KVT->ChannelOrderSave(true);
    KVT->CheckChannelOrderForClosing();
    EXPECT_EQ(Order(6), (std::vector<int32_t>{5, 4, 1, 2, 3, 4}));
    EXPECT_TRUE(SETUPS_CHANGEDED);
}

TEST_F(ChannelOrder, ACancelOnlyTakesBackThePositionsThePageListed)
{
    char out[64];
    int p = 0;
    ASSERT_TRUE(KVT->GetChannelsInOrder(out, p)); // only position 0 listed
    EXPECT_STREQ(out, "Left [BM]");
    std::string rear = "Rear";
    KVT->UpdateOrder(rear.data(), 0);
    KVT->UpdateOrder(rear.data(), 3);
    KVT->ChannelOrderSave(false);
    KVT->CheckChannelOrderForClosing();
    EXPECT_EQ(Order(6), (std::vector<int32_t>{1, 2, 3, 5, 5, 0}));
}

TEST_F(ChannelOrder, ValuesFromADamagedSetupNeverReachPastTheTables)
{
    volume.cable_total = 1000;
    volume.group_count = 500;
    const int32_t wild[] = {-5, 1000, INT_MAX, INT_MIN, 64, 65, 33, 0};
    std::memcpy(volume.channel_order, wild, sizeof wild);
    for (int i = 8; i < CHANNEL_ORDER_SLOTS; ++i)
        volume.channel_order[i] = i + 1;

    int p = 0, out = 0, n = 0;
    while (KVT->CheckCablesForGroup(p, out))
        ++n;
    EXPECT_EQ(n, CHANNEL_ORDER_SLOTS);
    // No entry names one of the three named channels: every text is empty, none read past a slot.
    for (int i = 0; i < CHANNEL_ORDER_SLOTS; ++i)
        EXPECT_EQ(PositionText(i), "") << i;
    char text[80];
    bool member = false;
    for (int i = 0; i < CHANNEL_ORDER_SLOTS; ++i) {
        int rid = 2;
        KVT->SearchMonFromGroup(i, text, member, true, rid);
    }
    int ab = 0, cable = 0;
    std::string t = "Left";
    EXPECT_FALSE(KVT->GetIndexOfChannel(t.data(), ab, cable));
    char listed[64];
    p = 0;
    while (KVT->GetChannelsInOrder(listed, p)) { }
    EXPECT_EQ(p, CHANNEL_ORDER_SLOTS);
    std::string left = "Left [BM]";
    KVT->UpdateOrder(left.data(), 31);
    EXPECT_EQ(volume.channel_order[31], 1);

    // A group count past the slots: nothing is renumbered or moved.
    const auto names = std::string(volume.group_names[0]);
    KVT->DeleteGroup(0);
    KVT->SwapGroup(0, 1);
    KVT->CancelGroupCopy();
    KVT->DefineGroup(0);
    EXPECT_EQ(volume.group_count, 500);
    EXPECT_EQ(std::string(volume.group_names[0]), names);
    EXPECT_FALSE(KVT->MoreGroupsAllowed());
}
