#include "KVTHidMatch.h"

#include "KVTHidLink.h"

namespace kvthid {

bool ParseUsbId(const std::string& text, uint16_t& value)
{
    if (text.empty() || text.size() > 4)
        return false;
    unsigned v = 0;
    for (char c : text) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        v = v * 16 + d;
    }
    value = static_cast<uint16_t>(v);
    return true;
}

DeviceRole RoleOf(const HidDeviceRecord& device)
{
    uint16_t vendor = 0, product = 0;
    if (device.devnode.empty() || !ParseUsbId(device.usbVendor, vendor) || !ParseUsbId(device.usbProduct, product))
        return DeviceRole::None;
    if (device.subsystem == "hidraw") {
        if (vendor == KVT_USB_INTERFACE1_VENDOR && product == KVT_USB_INTERFACE1_PRODUCT)
            return DeviceRole::Interface1;
        if (vendor == KVT_USB_INTERFACE2_VENDOR && product == KVT_USB_INTERFACE2_PRODUCT)
            return DeviceRole::Interface2;
    } else if (device.subsystem == "input" && device.sysname.rfind("event", 0) == 0) {
        if (vendor == KVT_USB_KNOB_VENDOR && product == KVT_USB_KNOB_PRODUCT)
            return DeviceRole::Knob;
    }
    return DeviceRole::None;
}

const char* RoleName(DeviceRole role)
{
    switch (role) {
    case DeviceRole::Interface1:
    case DeviceRole::Interface2: return "interface device";
    case DeviceRole::Knob: return "knob";
    case DeviceRole::None: break;
    }
    return "device";
}

} // namespace kvthid
