// A small setup built through the engine's cable and input operations, and a check that every
// cross-reference of the setup still holds (cables, channels, channel order, loudspeaker masks,
// subwoofer inputs, LFE codes and bass-managed marks).
//
// The model setup (digital single-wire, built by BuildSmallSetup):
//   cable 1: A "Left"    B "Right"
//   cable 2: A "Centre"  B "Sub LFE" (LFE)
//   cable 3: A "Rear"    B unused
// five channels (numbers 1 Left, 2 Right, 3 Centre, 4 LFE, 5 Rear), and the loudspeakers
//   serial 101 two-way   on RID 2: cable 1 A
//   serial 102 two-way   on RID 3: cable 1 B
//   serial 103 three-way on RID 4: cable 2 A
//   serial 104 two-way   offline : cable 3 A
//   serial 201 subwoofer on RID 5: input 1 cable 1 A and B, input 4 cable 2 B (the LFE)
#pragma once

#include "Records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace cablemodel {

constexpr uint32_t kLeft = 101, kRight = 102, kCentre = 103, kRear = 104, kSub = 201;
constexpr int kLeftRid = 2, kRightRid = 3, kCentreRid = 4, kSubRid = 5;

// An empty engine: no cables, no records, empty node tables, cleared editor state. Demo mode is
// set unless `bus` (nothing is sent then).
void Reset(bool bus = false);

// Adds a record (online on `rid`, offline when rid is 0) and returns its index in its array.
int AddTwoWay(uint32_t serial, int rid, const char* name);
int AddThreeWay(uint32_t serial, int rid, const char* name);
int AddSub(uint32_t serial, int rid, const char* name);

two* MonitorBySerial(uint32_t serial);
sub* SubBySerial(uint32_t serial);

// Signal mode through the entry points: 0 analog, 1 single-wire, 2 dual-wire.
enum Mode { kAnalog, kSingleWire, kDualWire };
void SetMode(Mode mode);

// Adds one cable through the cable pages (StartCableAdd, AddNewCable, GetChannelType,
// DefineAudioCable, type changes, SetChannelNames). A null name keeps the default name; typeB is
// used in single-wire mode only.
void AddCable(const char* nameA, const char* nameB, int typeA = 1, int typeB = 1);

// Connects the node on RID `rid` (or the record of an offline monitor, through the spare running
// ID) as the editors do.
void ConnectMonitor(uint32_t serial, int cable, bool a, bool b);
void ConnectSubInput(uint32_t serial, int input, int cable, bool a, bool b);

// The model setup described above.
void BuildSmallSetup();

// Every cross-reference of the setup; the failure message lists each broken one.
::testing::AssertionResult Consistent();

// The channel order's first `n` positions as "1 2 3".
std::string Order(int n);

} // namespace cablemodel
