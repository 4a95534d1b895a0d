// The libudev device source: hidraw and input devices, their USB parents' identities, a udev
// monitor for arrivals and removals, and the report descriptor through the hidraw ioctls.
#include "KVTHidDeviceSource.h"

#include <libudev.h>
#include <linux/hidraw.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kvthid {

namespace {

// Shared by the monitor filter and the enumeration, so both cover the same kinds of device.
const char* const kSubsystems[] = {"hidraw", "input"};

// The udev getters return null for a missing value, and a std::string must not be built from null;
// such a value becomes an empty text.
std::string Text(const char* s) { return s ? s : ""; }

// Copies the texts out of `dev`, so the record outlives the caller's unref. Without a USB parent
// both identity fields stay empty.
HidDeviceRecord RecordOf(udev_device* dev)
{
    HidDeviceRecord r;
    r.syspath = Text(udev_device_get_syspath(dev));
    r.subsystem = Text(udev_device_get_subsystem(dev));
    r.sysname = Text(udev_device_get_sysname(dev));
    r.devnode = Text(udev_device_get_devnode(dev));
    // The parent belongs to `dev` and is not released separately.
    if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_device")) {
        r.usbVendor = Text(udev_device_get_sysattr_value(usb, "idVendor"));
        r.usbProduct = Text(udev_device_get_sysattr_value(usb, "idProduct"));
    }
    return r;
}

// Owns one udev context and, once startMonitor has succeeded, one monitor on it. Copying is
// deleted because two owners would release the same references twice.
class UdevDeviceSource final : public HidDeviceSource {
public:
    explicit UdevDeviceSource(udev* u)
        : m_udev(u)
    {
    }
    ~UdevDeviceSource() override
    {
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        udev_unref(m_udev);
    }
    UdevDeviceSource(const UdevDeviceSource&) = delete;
    UdevDeviceSource& operator=(const UdevDeviceSource&) = delete;

    // Repeated calls keep the existing monitor. A device that arrives after an enumerate but
    // before this call is reported by neither, so a caller that must miss nothing starts the
    // monitor first and accepts that a device may show up twice.
    bool startMonitor(std::string& error) override
    {
        if (m_monitor)
            return true;
        // The "udev" source delivers events after the udev daemon has processed its rules, unlike
        // "kernel", which delivers them before.
        udev_monitor* mon = udev_monitor_new_from_netlink(m_udev, "udev");
        if (!mon) {
            error = std::string("cannot watch udev for devices: ") + std::strerror(errno);
            return false;
        }
        // The filters have to be in place before receiving is enabled, as that is when they take
        // effect on the socket.
        for (const char* s : kSubsystems) {
            if (udev_monitor_filter_add_match_subsystem_devtype(mon, s, nullptr) < 0) {
                error = std::string("cannot filter udev events by subsystem ") + s;
                udev_monitor_unref(mon);
                return false;
            }
        }
        if (udev_monitor_enable_receiving(mon) < 0) {
            // The message is built before the unref, which may change errno.
            error = std::string("cannot receive udev events: ") + std::strerror(errno);
            udev_monitor_unref(mon);
            return false;
        }
        // Event reads must never block the run loop.
        const int fd = udev_monitor_get_fd(mon);
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && !(flags & O_NONBLOCK))
            fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        // Stored only after every step has succeeded, so a failed start leaves no monitor behind
        // and can be tried again.
        m_monitor = mon;
        return true;
    }

    // The descriptor belongs to the monitor and must not be closed by the caller. It is -1 before
    // startMonitor, a value poll ignores.
    int monitorFd() const override { return m_monitor ? udev_monitor_get_fd(m_monitor) : -1; }

    // Takes one event from the monitor without waiting. False means none could be taken, so a
    // caller can loop until false to drain what is queued; `event` is then untouched.
    bool nextEvent(HidDeviceEvent& event) override
    {
        if (!m_monitor)
            return false;
        udev_device* dev = udev_monitor_receive_device(m_monitor);
        if (!dev)
            return false;
        const std::string action = Text(udev_device_get_action(dev));
        event = HidDeviceEvent{};
        if (action == "add") {
            event.action = HidDeviceEvent::Action::Added;
            event.device = RecordOf(dev);
        } else {
            // Actions such as "change" or "bind" become Other. For these and for removals the USB
            // identity stays empty, so a removed device has to be recognised by its syspath or
            // node.
            event.action = action == "remove" ? HidDeviceEvent::Action::Removed : HidDeviceEvent::Action::Other;
            // A removed device's sysfs entry is gone: only its udev properties remain.
            event.device.syspath = Text(udev_device_get_syspath(dev));
            event.device.subsystem = Text(udev_device_get_subsystem(dev));
            event.device.sysname = Text(udev_device_get_sysname(dev));
            event.device.devnode = Text(udev_device_get_devnode(dev));
        }
        udev_device_unref(dev);
        return true;
    }

    // Fills `devices` with what is present now, in both subsystems; matches on several subsystems
    // widen the scan rather than narrow it. The list is cleared first, so after a failure it is
    // empty.
    bool enumerate(std::vector<HidDeviceRecord>& devices, std::string& error) override
    {
        devices.clear();
        udev_enumerate* en = udev_enumerate_new(m_udev);
        if (!en) {
            error = std::string("cannot list udev devices: ") + std::strerror(errno);
            return false;
        }
        bool ok = true;
        for (const char* s : kSubsystems)
            ok = ok && udev_enumerate_add_match_subsystem(en, s) >= 0;
        if (!ok || udev_enumerate_scan_devices(en) < 0) {
            error = std::string("cannot scan udev devices: ") + std::strerror(errno);
            udev_enumerate_unref(en);
            return false;
        }
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en))
        {
            // The entry's name is the device's syspath. It belongs to the enumeration, which is
            // therefore released only after the loop.
            udev_device* dev = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
            if (!dev)
                continue; // gone since the scan
            devices.push_back(RecordOf(dev));
            udev_device_unref(dev);
        }
        udev_enumerate_unref(en);
        return true;
    }

    // Returns a descriptor the caller must close, or -1 with errno set. A device without a node
    // gets ENOENT, so callers handle it like any failed open. Reads on the descriptor return
    // EAGAIN instead of waiting, and it is not inherited across exec.
    int openNode(const HidDeviceRecord& device, bool writable) override
    {
        if (device.devnode.empty()) {
            errno = ENOENT;
            return -1;
        }
        return ::open(device.devnode.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    }

    bool readReportDescriptor(int fd, std::vector<uint8_t>& descriptor, std::string& error) override
    {
        int size = 0;
        if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) {
            error = std::string("cannot read the report descriptor's size: ") + std::strerror(errno);
            return false;
        }
        // The upper bound is the capacity of the fixed array in hidraw_report_descriptor, so the
        // copy at the end stays inside it.
        if (size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
            error = "the report descriptor's size " + std::to_string(size) + " is out of range";
            return false;
        }
        hidraw_report_descriptor desc{};
        // The ioctl takes the number of bytes to copy from this field, so it must be set before
        // the call.
        desc.size = static_cast<uint32_t>(size);
        if (ioctl(fd, HIDIOCGRDESC, &desc) < 0) {
            error = std::string("cannot read the report descriptor: ") + std::strerror(errno);
            return false;
        }
        descriptor.assign(desc.value, desc.value + desc.size);
        return true;
    }

private:
    // The reference obtained by udev_new, released in the destructor after the monitor that was
    // made from it.
    udev* m_udev;
    udev_monitor* m_monitor = nullptr;
};

} // namespace

std::shared_ptr<HidDeviceSource> MakeUdevDeviceSource(std::string& error)
{
    // The new context passes to the source object, which releases it; on failure the result is
    // null and `error` holds the reason.
    udev* u = udev_new();
    if (!u) {
        error = std::string("cannot reach udev: ") + std::strerror(errno);
        return nullptr;
    }
    return std::make_shared<UdevDeviceSource>(u);
}

} // namespace kvthid
