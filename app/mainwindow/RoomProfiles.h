// "Profile.plist": the five room profiles of the per-user support folder, each a pair of
// high-frequency shelves sent to every monitor. An XML or binary property list whose root
// dictionary has "PROFILE1" ... "PROFILE5", each a dictionary:
//
//   "Name" text (the menu item's title), "F1" / "F2" integer (shelf frequency in Hz, positive),
//   "G1" / "G2" integer (shelf gain in tenths of a dB; missing: 0 dB)
//
// A profile whose entry is missing, or whose frequency is missing, not an integer or not
// positive, or whose gain is not an integer, is unusable: nothing is sent for it. A file that is
// not a property list, or whose root is not a dictionary, counts as missing. Pure: no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

constexpr int kRoomProfileCount = 5;
// A file larger than this is not a profile file of ours.
constexpr std::size_t kRoomProfileFileLimit = 256 * 1024;

struct RoomProfile {
    std::string name; // may be empty: the menu keeps its own title
    int f1 = 2000;
    float g1 = 0.0f; // dB
    int f2 = 8000;
    float g2 = 0.0f;
    bool usable = false;
};

// The five profiles (index 0 is "PROFILE1"). None: the file is not a property-list dictionary.
std::optional<std::array<RoomProfile, kRoomProfileCount>> ParseRoomProfiles(const std::vector<uint8_t>& data,
                                                                            const std::string& source);

// What reading the per-user file found.
struct RoomProfilesFile {
    bool found = false; // a readable property-list dictionary
    std::array<RoomProfile, kRoomProfileCount> profiles{};
};

// The per-user "Profile.plist" ("profile.plist" when only it exists) in `userFolder`. When the
// folder exists and holds neither, the system-wide one (of either spelling) in `systemFolder` is
// copied in first, as "Profile.plist", by a safe copy. Then the file is read. Every problem is
// one line on standard error.
RoomProfilesFile ReadRoomProfiles(const std::filesystem::path& userFolder, const std::filesystem::path& systemFolder);
