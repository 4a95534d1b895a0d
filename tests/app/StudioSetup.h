// A studio set up through the engine's own entry points, as the manual setup wizard makes it: a
// digital single-wire system of `cables` cables (channel 2c-1 is cable c's A side, 2c its B
// side, in that order), each monitor on one side of a cable, subwoofer inputs on cables, and
// groups of channels. A new setup finds the network again, so the loudspeakers are named by a
// number of the caller's that `ridOf` turns into their running ID once they are found.
//
//   kvt_testing::BuildStudio(2, ridOf, {{kLeft, 1, false}, {kRight, 1, true}}, {{kSub, 0, 2, true, false}},
//                            {{"Studio", {1, 2, 3}}});
#pragma once

#include "CEngineAPI.h"
#include "EngineMutex.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kvt_testing {

struct StudioMonitor {
    int who;
    int cable; // 1-based
    bool sideB;
};
struct StudioSubInput {
    int who;
    int input; // 0-based
    int cable; // 1-based
    bool a, b;
};
struct StudioGroup {
    std::string name;
    std::vector<int> channels; // 1-based, in the channel order
};

// `lfeCables`: the cables (1-based) whose A side carries an LFE channel.
inline void BuildStudio(int cables, const std::function<int(int who)>& ridOf,
                        const std::vector<StudioMonitor>& monitors, const std::vector<StudioSubInput>& subInputs,
                        const std::vector<StudioGroup>& groups, const std::vector<int>& lfeCables = {})
{
    EngineLock lock;
    CEngineAPI::StartNewWizard();
    CEngineAPI::CheckNewNodes();
    CEngineAPI::StartWizard(false);
    CEngineAPI::StartCableAdd();
    for (int c = 1; c <= cables; ++c) {
        CEngineAPI::AddNewCable();
        char ta = 0, tb = 0;
        CEngineAPI::GetChannelType(ta, tb);
        char a[64] = "", b[64] = "";
        CEngineAPI::DefineAudioCable(a, b);
        if (std::find(lfeCables.begin(), lfeCables.end(), c) != lfeCables.end())
            CEngineAPI::ChangeLeftType(2); // the channel type LFE
    }
    for (const StudioMonitor& m : monitors) {
        CEngineAPI::SetCurrentID(ridOf(m.who));
        CEngineAPI::SetMonCable(m.cable);
        CEngineAPI::SetMonChan(!m.sideB, m.sideB);
    }
    for (const StudioSubInput& s : subInputs) {
        CEngineAPI::SetCurrentID(ridOf(s.who));
        CEngineAPI::SetCable(s.input, s.cable);
        CEngineAPI::ToggleSubwooferInput(true, s.a, s.input);
        CEngineAPI::ToggleSubwooferInput(false, s.b, s.input);
    }
    CEngineAPI::SetCurrentID(0);
    CEngineAPI::SetNumberOfGroups(int(groups.size()));
    for (size_t g = 0; g < groups.size(); ++g) {
        CEngineAPI::SetCurrentGroup(int(g) + 1);
        std::string name = groups[g].name;
        CEngineAPI::StoreGroupName(name.data());
        for (int channel : groups[g].channels) {
            char label[256] = "";
            bool member = false;
            for (int rid = 2; CEngineAPI::SearchSubsFromGroup(channel - 1, label, member, true, rid);) { }
            for (int rid = 2; CEngineAPI::SearchMonFromGroup(channel - 1, label, member, true, rid);) { }
        }
    }
    CEngineAPI::SetDefaultsLevels();
}

} // namespace kvt_testing
