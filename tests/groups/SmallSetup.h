// A small setup for the group, channel-order and live-control tests, in digital single-wire mode:
//
//   cable 1: A "Left" (bass managed)   B "Right"
//   cable 2: A "Centre"                B "LFE" (an LFE channel)
//   cable 3: A "Rear"                  B unused
//
// Channel numbers 1 Left, 2 Right, 3 Centre, 4 LFE, 5 Rear; the order lists them in that order in
// the first five of its six positions. Two groups, "Stereo" (group 1) and "Surround" (group 2).
//
//   serial  record        channel                       groups
//   101     two-way 0     Left  (cable 1 A)             1, 2
//   102     two-way 1     Right (cable 1 B)             1, 2
//   103     three-way 0   Centre (cable 2 A)            2
//   104     two-way 2     Rear  (cable 3 A)             2      (offline: no running ID)
//   201     subwoofer 0   input 1: cable 1 A and B      1, 2 on both channels
//                         input 4: cable 2 B (LFE)      2
#pragma once

#include "Records.h"

#include <cstdint>

namespace smallsetup {

constexpr uint32_t kLeft = 101, kRight = 102, kCentre = 103, kRear = 104, kSub = 201;
constexpr uint32_t kStereo = 1u << 0, kSurround = 1u << 1; // group bits

// Clears the records, node tables and group state of the engine.
void Clear();
// The system record of the setup (cables, names, types, marks, order, groups).
void BuildSystem();
// Fills the connection and group fields of a record by its serial (the record keeps its other
// fields: serial, name, model ...).
void Configure(two& r);
void Configure(sub& r);
// The whole setup in the records: the system record, the five loudspeaker records (named and
// configured) and the node tables, with running IDs 2 Left, 3 Right, 4 Centre, 5 subwoofer; the
// rear monitor has none.
void Build();

two* Monitor(uint32_t serial); // the monitor record with that serial, or nullptr
sub* Subwoofer(uint32_t serial);

} // namespace smallsetup
