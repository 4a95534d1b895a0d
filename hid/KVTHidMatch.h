// Which of our devices a udev device is, from its subsystem and its USB parent's identity.
#pragma once

#include "KVTHidDeviceSource.h"

#include <cstdint>
#include <string>

namespace kvthid {

enum class DeviceRole {
    None,
    Interface1, // the interface device's first identity (preferred)
    Interface2, // its second identity
    Knob, // the PowerMate knob's input event device
};

// A sysfs vendor or product attribute: one to four hex digits, either case. False for anything else.
bool ParseUsbId(const std::string& text, uint16_t& value);

// The role of a device: an interface identity on a hidraw node, the knob on an input event node
// ("event…" with a device node); None for every other device.
DeviceRole RoleOf(const HidDeviceRecord& device);

const char* RoleName(DeviceRole role);

} // namespace kvthid
