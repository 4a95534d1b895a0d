// A device source for the plug-in's tests: devices with the sysfs attributes udev would give,
// arrivals and removals on demand, and for each device node one end of a SOCK_SEQPACKET socket
// pair (the test keeps the other end), so report boundaries survive as they do on a real node.
#pragma once

#include "KVTHidDeviceSource.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Keeps a table of simulated devices behind one mutex and answers the plug-in's monitor,
// enumerate, open and descriptor calls from it. The test side plugs and unplugs records, while the
// plug-in side sees the present ones through enumerate and later changes through a queue whose
// length is mirrored by an eventfd it can poll. Nodes are keyed by syspath and outlive an unplug;
// a separate list says which are present. Opening hands out a duplicate of the stored descriptor,
// and the descriptor lookup later finds the node again from that duplicate. Injected failures
// belong to a node, so it must be plugged before they are set.
class FakeDeviceSource final : public kvthid::HidDeviceSource {
public:
    // EFD_SEMAPHORE makes a read take 1 from the counter instead of emptying it, so with two
    // events queued the descriptor is still readable after the first is fetched.
    FakeDeviceSource()
        : m_eventFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC | EFD_SEMAPHORE))
    {
    }
    ~FakeDeviceSource() override
    {
        // Closes the stored ends, those handed over through plugFd included. Duplicates given out
        // by openNode and the ends returned to the test belong to their holders.
        for (auto& [path, node] : m_nodes)
            if (node.pluginEnd >= 0)
                ::close(node.pluginEnd);
        ::close(m_eventFd);
    }

    // A hidraw device of the given USB identity ("0925", "1234"), number n.
    static kvthid::HidDeviceRecord Hidraw(int n, const std::string& vendor, const std::string& product)
    {
        kvthid::HidDeviceRecord r;
        r.sysname = "hidraw" + std::to_string(n);
        // With n = 3, "0925" and "1234" the path ends in
        // "/usb1/1-3/1-3:1.0/0003:0925:1234.0003/hidraw/hidraw3".
        r.syspath = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(n) + "/1-" + std::to_string(n) +
            ":1.0/0003:" + vendor + ":" + product + ".000" + std::to_string(n) + "/hidraw/" + r.sysname;
        r.subsystem = "hidraw";
        r.devnode = "/dev/" + r.sysname;
        r.usbVendor = vendor;
        r.usbProduct = product;
        return r;
    }
    // An input event device of the given USB identity, number n.
    static kvthid::HidDeviceRecord Event(int n, const std::string& vendor, const std::string& product)
    {
        kvthid::HidDeviceRecord r;
        r.sysname = "event" + std::to_string(n);
        // Under usb2, where Hidraw uses usb1, so the same n in both gives two devices with no USB
        // parent in common. For n = 3 the path ends in "/usb2/2-3/2-3:1.0/input/input13/event3".
        r.syspath = "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-" + std::to_string(n) + "/2-" + std::to_string(n) +
            ":1.0/input/input" + std::to_string(n + 10) + "/" + r.sysname;
        r.subsystem = "input";
        r.devnode = "/dev/input/" + r.sysname;
        r.usbVendor = vendor;
        r.usbProduct = product;
        return r;
    }

    // Makes a device present (without an event); returns the test's end of its node.
    int plug(const kvthid::HidDeviceRecord& r, std::vector<uint8_t> descriptor = {})
    {
        return add(r, std::move(descriptor), false);
    }
    // A device arriving later: present, and announced on the monitor.
    int plugLater(const kvthid::HidDeviceRecord& r, std::vector<uint8_t> descriptor = {})
    {
        return add(r, std::move(descriptor), true);
    }
    // A device present whose node is the given descriptor (taken over), e.g. a locked file.
    void plugFd(const kvthid::HidDeviceRecord& r, int pluginEnd, std::vector<uint8_t> descriptor)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Node& n = m_nodes[r.syspath];
        n = Node{r, pluginEnd, std::move(descriptor), false, 0};
        m_present.push_back(r.syspath);
    }
    // The device leaves: no longer present, and its removal is announced.
    void unplug(const std::string& syspath)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The node stays in m_nodes: descriptors already opened keep working, while a new open
        // fails with ENOENT.
        std::erase(m_present, syspath);
        kvthid::HidDeviceEvent ev;
        ev.action = kvthid::HidDeviceEvent::Action::Removed;
        const Node& n = m_nodes.at(syspath);
        // Only the path, subsystem and sysname are filled in; a removal carries neither the
        // devnode nor the USB identity.
        ev.device.syspath = syspath;
        ev.device.subsystem = n.record.subsystem;
        ev.device.sysname = n.record.sysname;
        announce(ev);
    }
    // Any other udev event (a "change", say) for the device.
    void announceOther(const kvthid::HidDeviceRecord& r)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        kvthid::HidDeviceEvent ev;
        ev.action = kvthid::HidDeviceEvent::Action::Other;
        ev.device = r;
        announce(ev);
    }
    // Makes later opens of the node fail with err; 0 lets them succeed again. An unknown syspath
    // throws std::out_of_range.
    void failOpen(const std::string& syspath, int err)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_nodes.at(syspath).openErrno = err;
    }
    void failDescriptor(const std::string& syspath)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_nodes.at(syspath).descriptorFails = true;
    }
    void failMonitor()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_monitorFails = true;
    }

    // The device nodes the plug-in opened, in order, with the mode asked for.
    std::vector<std::string> opened() const
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_opened;
    }
    // Entry i is the mode of entry i in opened().
    std::vector<bool> openedWritable() const
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_openedWritable;
    }

    // HidDeviceSource
    bool startMonitor(std::string& error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_monitorFails) {
            error = "cannot watch udev for devices: Operation not permitted";
            return false;
        }
        m_monitoring = true;
        return true;
    }
    // Gives -1 until startMonitor has succeeded. The eventfd stays owned by this object, so the
    // caller must not close it.
    int monitorFd() const override
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_monitoring ? m_eventFd : -1;
    }
    bool nextEvent(kvthid::HidDeviceEvent& event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_events.empty())
            return false;
        // One read per event popped keeps the counter equal to the queue length.
        uint64_t one;
        [[maybe_unused]] ssize_t n = ::read(m_eventFd, &one, sizeof one);
        event = m_events.front();
        m_events.pop_front();
        return true;
    }
    bool enumerate(std::vector<kvthid::HidDeviceRecord>& devices, std::string&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        devices.clear();
        // Devices come in order of arrival, not in the path order of the map.
        for (const std::string& p : m_present)
            devices.push_back(m_nodes.at(p).record);
        return true;
    }
    int openNode(const kvthid::HidDeviceRecord& device, bool writable) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before any check, so refused attempts are listed too.
        m_opened.push_back(device.devnode);
        m_openedWritable.push_back(writable);
        auto it = m_nodes.find(device.syspath);
        // Presence is tested before the injected error: an unplugged device reports ENOENT
        // whatever failOpen set.
        if (it == m_nodes.end() || std::find(m_present.begin(), m_present.end(), device.syspath) == m_present.end()) {
            errno = ENOENT;
            return -1;
        }
        if (it->second.openErrno) {
            errno = it->second.openErrno;
            return -1;
        }
        // The caller may close its duplicate and open the node again, as the stored end is
        // untouched. Both share one open file description, so the O_NONBLOCK set in add holds for
        // the duplicate as well.
        return fcntl(it->second.pluginEnd, F_DUPFD_CLOEXEC, 0);
    }
    bool readReportDescriptor(int fd, std::vector<uint8_t>& descriptor, std::string& error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        struct stat a { };
        if (fstat(fd, &a) != 0) {
            error = "bad descriptor";
            return false;
        }
        // The number of fd differs from pluginEnd because openNode duplicated it, so the node is
        // recognised by inode and device, which duplicates share.
        for (auto& [path, n] : m_nodes) {
            struct stat b { };
            if (n.pluginEnd >= 0 && fstat(n.pluginEnd, &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev) {
                if (n.descriptorFails) {
                    error = "cannot read the report descriptor: Broken pipe";
                    return false;
                }
                descriptor = n.descriptor;
                return true;
            }
        }
        error = "no such node";
        return false;
    }

private:
    struct Node {
        kvthid::HidDeviceRecord record;
        int pluginEnd = -1;
        std::vector<uint8_t> descriptor;
        bool descriptorFails = false;
        int openErrno = 0;
    };

    // Returns the peer end, which the caller owns and must close. Only the plug-in's end is made
    // non-blocking; the test's end blocks on reads.
    int add(const kvthid::HidDeviceRecord& r, std::vector<uint8_t> descriptor, bool announceIt)
    {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
            throw std::runtime_error("socketpair");
        fcntl(sv[0], F_SETFL, fcntl(sv[0], F_GETFL) | O_NONBLOCK); // as the node is opened
        std::lock_guard<std::mutex> lock(m_mutex);
        Node& n = m_nodes[r.syspath];
        if (n.pluginEnd >= 0)
            ::close(n.pluginEnd); // a device re-plugged gets a fresh node
        // Replacing the whole node also clears failures injected before a re-plug.
        n = Node{r, sv[0], std::move(descriptor), false, 0};
        // Plugging a device that is still present must not list it twice in enumerate.
        if (std::find(m_present.begin(), m_present.end(), r.syspath) == m_present.end())
            m_present.push_back(r.syspath);
        if (announceIt) {
            kvthid::HidDeviceEvent ev;
            ev.action = kvthid::HidDeviceEvent::Action::Added;
            ev.device = r;
            announce(ev);
        }
        return sv[1];
    }
    // The caller must hold m_mutex; it is not recursive, so locking here would deadlock. Events
    // are queued whether or not the monitor has been started.
    void announce(const kvthid::HidDeviceEvent& ev)
    {
        m_events.push_back(ev);
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_eventFd, &one, sizeof one);
    }

    mutable std::mutex m_mutex;
    int m_eventFd;
    bool m_monitoring = false;
    bool m_monitorFails = false;
    std::map<std::string, Node> m_nodes;
    std::vector<std::string> m_present;
    std::deque<kvthid::HidDeviceEvent> m_events;
    std::vector<std::string> m_opened;
    std::vector<bool> m_openedWritable;
};
