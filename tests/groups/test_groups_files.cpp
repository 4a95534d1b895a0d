// A setup saved and read again keeps its groups, their members and the channel order.
#include "../common/TempHome.h"
#include "Files.h"
#include "Groups.h"
#include "SmallSetup.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace smallsetup;

namespace {

class GroupsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(home_.Open("kvt-groups"));
        Build();
    }
    void TearDown() override
    {
        Clear();
        home_.Close();
    }
    test_common::TempHome home_;
};

} // namespace

TEST_F(GroupsFiles, GroupsAndTheChannelOrderSurviveSavingAndReading)
{
    // Edit through the entry points: a third group copied from "Surround" and renamed, moved to
    // the top; the channel order rearranged and kept.
    KVT->SetNumberOfGroups(3);
    KVT->DefineGroup(1);
    KVT->SetCurrentGroup(3);
    std::string name = "Cinema";
    KVT->StoreGroupName(name.data());
    KVT->SwapGroup(0, 2);
    char out[64];
    int p = 0;
    while (KVT->GetChannelsInOrder(out, p)) { }
    std::string rear = "Rear", left = "Left [BM]";
    KVT->UpdateOrder(rear.data(), 0);
    KVT->UpdateOrder(left.data(), 4);
    KVT->ChannelOrderSave(true);
    KVT->CheckChannelOrderForClosing();

    const vol system = volume;
    const std::vector<two> twos = two_way;
    const std::vector<three> threes = three_way;
    const std::vector<sub> subs = subi;

    char userPath[256], written[256];
    ASSERT_TRUE(KVT->NewSetupSave(userPath, written)) << static_cast<int>(LastSetupFileResult());
    Clear();
    KVT->SetFileOpen(written, written);
    ASSERT_TRUE(KVT->ReadBinaryFile(false)) << static_cast<int>(LastSetupFileResult());

    EXPECT_EQ(KVT->GetNumberOfGroups(), 3);
    for (int s = 0; s < GROUP_SLOTS; ++s)
        EXPECT_STREQ(volume.group_names[s], system.group_names[s]) << s;
    EXPECT_STREQ(volume.group_names[0], "Cinema");
    EXPECT_EQ(0, std::memcmp(volume.channel_order, system.channel_order, sizeof system.channel_order));
    EXPECT_EQ(volume.channel_order[0], 5);
    EXPECT_EQ(volume.channel_order[4], 1);
    ASSERT_EQ(two_way.size(), twos.size());
    ASSERT_EQ(three_way.size(), threes.size());
    ASSERT_EQ(subi.size(), subs.size());
    for (std::size_t i = 0; i < twos.size(); ++i) {
        EXPECT_EQ(two_way[i].groups_a, twos[i].groups_a) << i;
        EXPECT_EQ(two_way[i].groups_b, twos[i].groups_b) << i;
    }
    EXPECT_EQ(three_way[0].groups_a, threes[0].groups_a);
    EXPECT_EQ(0, std::memcmp(subi[0].input_groups, subs[0].input_groups, sizeof subs[0].input_groups));
    // The offline rear monitor: Cinema (copied from Surround) and Surround.
    EXPECT_EQ(Monitor(kRear)->groups_a, 1u | 4u);

    // The texts the application shows come back the same.
    char caption[64];
    ASSERT_TRUE(KVT->GetGroupCaption(caption, 2));
    EXPECT_STREQ(caption, "Surround");
    KVT->GetChannelNameForGroup(4, caption);
    EXPECT_STREQ(caption, "Left [BM]");
}
