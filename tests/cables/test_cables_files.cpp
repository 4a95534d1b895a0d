// A setup saved and read again keeps its cables, channel types and marks, the channel order and
// every loudspeaker's connection (cable, masks, input selection and use, LFE code), and the
// engine's texts of them come back the same.
#include "CableModel.h"

#include "../common/TempHome.h"
#include "Cables.h"
#include "Files.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace cablemodel;

namespace {

// A test here runs with its own TempHome and empty tables. TearDown undoes SetUp in reverse: the
// tables are reset before the home is closed.
class CablesFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure inside Open would end just that function; the macro ends SetUp as well,
        // so the test body does not run without its home.
        ASSERT_NO_FATAL_FAILURE(home_.Open("kvt-cables"));
        Reset();
    }
    void TearDown() override
    {
        Reset();
        home_.Close();
    }
    test_common::TempHome home_;
};

// Collects the engine's texts in a fixed order, cables first, then the monitor and subwoofer text
// of the RIDs up to 8, so that two lists can be compared entry by entry. A RID is asked whether or
// not a loudspeaker is online there, so the node tables must be filled the same way both times.
std::vector<std::string> Texts()
{
    std::vector<std::string> out;
    char text[KVT_TABLE_TEXT_SIZE];
    for (unsigned i = 0; KVT->GetAllChannelNames(text, i); ++i)
        out.emplace_back(text);
    for (int rid = FIRST_NODE_RID; rid <= 8; ++rid) {
        KVT->GetMonitorChannelData(rid, text);
        out.emplace_back(text);
        KVT->GetSubwooferChannelData(rid, text);
        out.emplace_back(text);
    }
    return out;
}

TEST_F(CablesFiles, CablesAndConnectionsSurviveSavingAndReading)
{
    BuildSmallSetup();
    // Edits through the entry points: a spare cable added and removed again, a rename.
    AddCable("Spare", "Spare B");
    // The small setup has three cables, so the spare is cable 4; no loudspeaker takes it, which
    // lets it be removed.
    KVT->ReOrganizeCables(4);
    KVT->StartCableEdit();
    KVT->SetCurrentCable(2);
    char a[] = "Centre front", b[] = "";
    KVT->SetChannelNames(a, b);
    ASSERT_TRUE(Consistent());

    // These are copies, taken before Reset clears the tables; the texts also need the loudspeakers
    // still on their RIDs.
    const vol system = volume;
    const std::vector<two> twos = two_way;
    const std::vector<three> threes = three_way;
    const std::vector<sub> subs = subi;
    const std::vector<std::string> texts = Texts();

    char userPath[256], written[256];
    ASSERT_TRUE(KVT->NewSetupSave(userPath, written)) << static_cast<int>(LastSetupFileResult());
    // Without this the old values would still be in place, and the comparisons would pass even if
    // nothing had been read.
    Reset();
    KVT->SetFileOpen(written, written);
    ASSERT_TRUE(KVT->ReadBinaryFile(false)) << static_cast<int>(LastSetupFileResult());
    // The node tables are the network's: the loudspeakers come back online on their RIDs.
    Node_Array[kLeftRid] = kLeft;
    Node_Array[kRightRid] = kRight;
    // A reference is a table kind and an index in that table, so 0 and 1 rely on the file keeping
    // the order of the two-way records. The rear monitor gets no node because it was offline in
    // the setup too.
    UID[kLeftRid] = MakeRecordRef(REF_TWO_WAY, 0);
    UID[kRightRid] = MakeRecordRef(REF_TWO_WAY, 1);
    Node_Array[kCentreRid] = kCentre;
    UID[kCentreRid] = MakeRecordRef(REF_THREE_WAY, 0);
    Node_Array[kSubRid] = kSub;
    UID[kSubRid] = MakeRecordRef(REF_SUBWOOFER, 0);

    EXPECT_EQ(volume.digital_signal, system.digital_signal);
    EXPECT_EQ(volume.dual_wire, system.dual_wire);
    EXPECT_EQ(volume.cable_total, 3);
    EXPECT_EQ(volume.cables_added, system.cables_added);
    EXPECT_EQ(0, std::memcmp(volume.channel_names_a, system.channel_names_a, sizeof system.channel_names_a));
    EXPECT_EQ(0, std::memcmp(volume.channel_names_b, system.channel_names_b, sizeof system.channel_names_b));
    EXPECT_EQ(0, std::memcmp(volume.channel_type_a, system.channel_type_a, sizeof system.channel_type_a));
    EXPECT_EQ(0, std::memcmp(volume.channel_type_b, system.channel_type_b, sizeof system.channel_type_b));
    EXPECT_EQ(0, std::memcmp(volume.bass_managed_a, system.bass_managed_a, sizeof system.bass_managed_a));
    EXPECT_EQ(0, std::memcmp(volume.bass_managed_b, system.bass_managed_b, sizeof system.bass_managed_b));
    EXPECT_EQ(0, std::memcmp(volume.channel_order, system.channel_order, sizeof system.channel_order));
    // Different sizes stop the test here, since the lines below index the vectors.
    ASSERT_EQ(two_way.size(), twos.size());
    ASSERT_EQ(three_way.size(), threes.size());
    ASSERT_EQ(subi.size(), subs.size());
    auto sameMonitor = [](const two& x, const two& y) {
        return x.serial == y.serial && x.cable == y.cable && x.channel_mask == y.channel_mask &&
            x.input_select == y.input_select;
    };
    for (std::size_t i = 0; i < twos.size(); ++i)
        EXPECT_TRUE(sameMonitor(two_way[i], twos[i])) << i;
    EXPECT_TRUE(sameMonitor(three_way[0], threes[0]));
    EXPECT_EQ(0, std::memcmp(subi[0].input_cable, subs[0].input_cable, sizeof subs[0].input_cable));
    EXPECT_EQ(subi[0].input_use, subs[0].input_use);
    EXPECT_EQ(subi[0].channel_mask, subs[0].channel_mask);
    EXPECT_EQ(subi[0].lfe_channel, subs[0].lfe_channel);
    EXPECT_EQ(Texts(), texts);
    EXPECT_TRUE(Consistent());
}

} // namespace
