// Shared pieces of the wizard tests: the localised texts a wizard hands the engine, and the engine
// state back to an empty setup.
#pragma once

#include "../common/EngineReset.h"
#include "Cables.h"
#include "Discovery.h"
#include "Files.h"
#include "Groups.h"
#include "Inputs.h"
#include "NodeRecords.h"
#include "Records.h"
#include "Solo.h"
#include "TKVT.h"
#include "Wizard.h"

#include <cstring>
#include <string>

namespace wizard_test {

// The channel names of the rapid wizard's table (names[0..12]) as an English localisation
// might give them.
inline const char* const kChannelNames[RAPID_NAME_COUNT] = {
    "Left",       "Right", "Centre",      "Left Surround", "Right Surround", "Back Centre", "Left Back",
    "Right Back", "LFE",   "Stereo Left", "Stereo Right",  "Aux 1",          "Aux 2",
};
// The group names handed to AddGroupData (names[0..4]).
inline const char* const kGroupNames[RAPID_GROUP_NAME_COUNT] = {"Stereo", "Mono", "Near", "Surround", "Film"};

struct NameTable {
    char names[RAPID_NAME_COUNT][RAPID_NAME_SIZE] = {};
    NameTable()
    {
        for (int k = 0; k < RAPID_NAME_COUNT; ++k)
            std::strncpy(names[k], kChannelNames[k], RAPID_NAME_SIZE - 1);
    }
};

struct GroupNameList {
    std::string storage[RAPID_GROUP_NAME_COUNT];
    char* names[RAPID_GROUP_NAME_COUNT] = {};
    GroupNameList()
    {
        for (int k = 0; k < RAPID_GROUP_NAME_COUNT; ++k) {
            storage[k] = kGroupNames[k];
            names[k] = storage[k].data();
        }
    }
};

// Back to an empty setup and network: no records, empty tables, counters 0, wizard flags clear.
inline void ResetEngineState()
{
    std::memset(static_cast<void*>(&volume), 0, sizeof volume);
    test_common::ClearRecordsAndNodeTables();
    test_common::ClearNodeCounts();
    DEMO_NODES = 0;
    DEMO_MODE.store(false);
    WIZARD_NEW = WIZARD_FROM_MAIN = RAPID_WIZARD = false;
    WIZARD_SAVED = false;
    RAPID_SYSTEM = 0;
    std::memset(ADDED_CHA, 0, sizeof ADDED_CHA);
    SEARCH_DONE = false;
    SUB_SEARCH = TWO_WAY_SEARCH = THREE_WAY_SEARCH = false;
    TERMINATED = false;
    CURRENT_CABLE = 0;
    ID_TONE_ON = false;
    ID_TONE_COUNT = 0;
}

} // namespace wizard_test
