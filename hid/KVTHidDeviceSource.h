// Where the plug-in learns about devices: the devices present, their arrivals and removals, and
// their nodes. The plug-in's matching, opening and report handling sit above this seam; the
// libudev source below it is the real one, and tests put a source of their own in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvthid {

// One device as udev describes it.
struct HidDeviceRecord {
    std::string syspath; // the device's sysfs path: its identity for removal
    std::string subsystem; // "hidraw" or "input"
    std::string sysname; // "hidraw0", "event5", "input12" ...
    std::string devnode; // "/dev/hidraw0"; empty when the device has no node
    // The sysfs attributes "idVendor" and "idProduct" of the device's USB parent, as udev reads
    // them (four hex digits); empty when the device has no USB parent.
    std::string usbVendor;
    std::string usbProduct;
};

struct HidDeviceEvent {
    enum class Action { Added, Removed, Other };
    Action action = Action::Other;
    HidDeviceRecord device; // for a removal only syspath, subsystem and sysname need be set
};

class HidDeviceSource {
public:
    virtual ~HidDeviceSource() = default;

    // Starts watching for arrivals and removals (before the first enumeration, so none is missed).
    // False with a reason when they cannot be watched; enumeration may still work.
    virtual bool startMonitor(std::string& error) = 0;
    // The descriptor that becomes readable when an event is waiting; -1 when not watching.
    virtual int monitorFd() const = 0;
    // Takes the next waiting event without blocking; false when none is waiting.
    virtual bool nextEvent(HidDeviceEvent& event) = 0;

    // The hidraw and input devices present now.
    virtual bool enumerate(std::vector<HidDeviceRecord>& devices, std::string& error) = 0;

    // Opens the device's node, non-blocking and close-on-exec (read-write when `writable`).
    // The caller owns the descriptor. -1 with errno set when it cannot be opened.
    virtual int openNode(const HidDeviceRecord& device, bool writable) = 0;
    // Reads the report descriptor of the hidraw node open on `fd`.
    virtual bool readReportDescriptor(int fd, std::vector<uint8_t>& descriptor, std::string& error) = 0;
};

// The real source: libudev for the devices, the hidraw ioctls for the report descriptor.
// Null with a reason when udev cannot be reached.
std::shared_ptr<HidDeviceSource> MakeUdevDeviceSource(std::string& error);

// Which source ZQHOpenInterface uses (the libudev source unless replaced). A factory returning
// null makes the plug-in behave as if udev could not be reached.
using HidDeviceSourceFactory = std::function<std::shared_ptr<HidDeviceSource>(std::string& error)>;
void SetDeviceSourceFactory(HidDeviceSourceFactory factory);

} // namespace kvthid
