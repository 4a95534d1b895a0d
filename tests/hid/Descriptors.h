// Report descriptors for the tests, written item by item (HID 1.11 short items: prefix byte =
// tag << 4 | type << 2 | data size).
#pragma once

#include <cstdint>
#include <vector>

// A vendor-defined interface device: report 1 carries `inBytes` bytes in and `outBytes` bytes out.
inline std::vector<uint8_t> InterfaceDescriptor(uint8_t outBytes, uint8_t inBytes)
{
    return {
        0x06, 0x00,     0xFF, // Usage Page (Vendor Defined 0xFF00)
        0x09, 0x01, // Usage (0x01)
        0xA1, 0x01, // Collection (Application)
        0x85, 0x01, //   Report ID (1)
        0x15, 0x00, //   Logical Minimum (0)
        0x26, 0xFF,     0x00, //   Logical Maximum (255)
        0x75, 0x08, //   Report Size (8)
        0x95, inBytes, //   Report Count (inBytes)
        0x09, 0x02, //   Usage (0x02)
        0x81, 0x02, //   Input (Data, Variable, Absolute)
        0x95, outBytes, //   Report Count (outBytes)
        0x09, 0x03, //   Usage (0x03)
        0x91, 0x02, //   Output (Data, Variable, Absolute)
        0xC0, // End Collection
    };
}

// A standard USB boot keyboard: no report ids, an 8-byte input
// report (modifiers, reserved byte, six key codes) and a 1-byte output report (5 LEDs + 3 bits padding).
inline std::vector<uint8_t> BootKeyboardDescriptor()
{
    return {
        0x05, 0x01, // Usage Page (Generic Desktop)
        0x09, 0x06, // Usage (Keyboard)
        0xA1, 0x01, // Collection (Application)
        0x05, 0x07, //   Usage Page (Key Codes)
        0x19, 0xE0, //   Usage Minimum (224)
        0x29, 0xE7, //   Usage Maximum (231)
        0x15, 0x00, //   Logical Minimum (0)
        0x25, 0x01, //   Logical Maximum (1)
        0x75, 0x01, //   Report Size (1)
        0x95, 0x08, //   Report Count (8)
        0x81, 0x02, //   Input (Data, Variable, Absolute): modifier byte
        0x95, 0x01, //   Report Count (1)
        0x75, 0x08, //   Report Size (8)
        0x81, 0x01, //   Input (Constant): reserved byte
        0x95, 0x05, //   Report Count (5)
        0x75, 0x01, //   Report Size (1)
        0x05, 0x08, //   Usage Page (LEDs)
        0x19, 0x01, //   Usage Minimum (1)
        0x29, 0x05, //   Usage Maximum (5)
        0x91, 0x02, //   Output (Data, Variable, Absolute): LED report
        0x95, 0x01, //   Report Count (1)
        0x75, 0x03, //   Report Size (3)
        0x91, 0x01, //   Output (Constant): LED report padding
        0x95, 0x06, //   Report Count (6)
        0x75, 0x08, //   Report Size (8)
        0x15, 0x00, //   Logical Minimum (0)
        0x25, 0x65, //   Logical Maximum (101)
        0x05, 0x07, //   Usage Page (Key Codes)
        0x19, 0x00, //   Usage Minimum (0)
        0x29, 0x65, //   Usage Maximum (101)
        0x81, 0x00, //   Input (Data, Array): key codes
        0xC0, // End Collection
    };
}
