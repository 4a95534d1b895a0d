/*
 * Opens one interface device and one knob, waits on both in a poll loop, and passes their input
 * reports to the callbacks installed on them. runOnce makes one turn of that loop: it polls
 * unlocked, then under the caller's lock handles hotplug events and queues reports as Delivery
 * copies, and finally unlocks again to call the callbacks. IdentifyDevices makes the first
 * openings; later ones come from the monitor's events. Two mutexes matter: g_stateMutex guards the
 * object and its handlers, while `mutex` keeps a close from overlapping an output write. Devices
 * stay in m_devices after closing, with fd -1, so an old interface pointer still resolves and is
 * answered as offline.
 */
#include "CQuECTRLDeviceInterface.h"

#include "KVTHidReportDescriptor.h"

#include <linux/hidraw.h>
#include <linux/input.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvthid {

CQuECTRLDeviceInterface* g_pDeviceInterface = nullptr;
// These atomics mirror the open devices for readers that hold no lock. openInterfaceDevice,
// openKnob and closeDevice keep them in step with m_interface and m_knob.
std::atomic<KvtHidInterface*> g_pDevice{nullptr};
std::atomic<KvtHidInterface*> g_pKnopInterface{nullptr};
std::atomic<bool> g_ISDeviceAdded{false};
std::atomic<bool> g_bisKnopAdded{false};
// Both sizes exclude the report id byte. They keep their last values when the interface closes and
// return to 0 in the destructor.
std::atomic<int32_t> g_iOutputReportCpabilites{0};
std::atomic<int32_t> g_iInputReportCapabilities{0};
const int32_t kReportID = KVT_HID_REPORT_ID;
// Held while the interface device is published or closed. It is not recursive, so a thread that
// holds it must not reach closeDevice for the interface.
std::mutex mutex;
std::mutex g_stateMutex;
// Notified at the end of each runOnce turn; beginDelete waits on it.
std::condition_variable g_stateChanged;

namespace {

std::mutex g_factoryMutex;
HidDeviceSourceFactory g_factory;

// How long one output report may wait for the node to take it.
constexpr int kWriteTimeoutMs = 1000;
// Reads of one node per turn of the run loop, so one busy node cannot starve the others.
constexpr int kMaxReadsPerTurn = 64;
// Bounds the hotplug events taken in one turn, so a burst of them cannot hold back the devices'
// reports.
constexpr int kMaxEventsPerTurn = 256;
// Larger than any report a device can send: a read that fills it was cut short.
constexpr size_t kReadBufferSize = 4096 + 1;

// The format attribute lets the compiler check the arguments against the format string. A message
// longer than 511 characters is cut, not overrun.
__attribute__((format(printf, 1, 2))) void Log(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "KVTHid: %s\n", line);
}

std::string Describe(const HidDeviceRecord& r)
{
    return r.usbVendor + ":" + r.usbProduct + " at " + (r.devnode.empty() ? r.syspath : r.devnode);
}

bool IsInterfaceRole(DeviceRole role) { return role == DeviceRole::Interface1 || role == DeviceRole::Interface2; }

// True when `fd` has hung up or failed (checked without waiting).
bool HungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    // poll reports these three conditions without being asked for them. POLLIN alone is not a
    // hang-up, so a node that merely has data gives false.
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// One turn of reads from a readable node (at most kMaxReadsPerTurn, until it has nothing more):
// each read's bytes go to take(bytes), which returns the reports it queued. A node that hung up,
// failed or whose descriptor is invalid goes to gone(why) and counts as one event handled; a
// zero-length read that is no hang-up is logged as `zeroLength` and ends the turn. Returns the
// events handled.
template <class Gone, class Take>
int ReadTurn(int fd, short revents, void* buf, size_t size, const char* zeroLength, Gone gone, Take take)
{
    // POLLIN is tested first so that a node which hung up with reports still queued is read out
    // before it is given up. With POLLIN and POLLHUP both set, the reads below run, and the
    // hang-up shows as an error or a zero-length read.
    if (!(revents & POLLIN)) {
        gone((revents & POLLNVAL) ? "its descriptor is invalid" : "it hung up");
        return 1;
    }
    int handled = 0;
    for (int i = 0; i < kMaxReadsPerTurn; ++i) {
        const ssize_t n = ::read(fd, buf, size);
        if (n < 0) {
            // An interrupted read still uses up one of the turn's tries, so the loop stays
            // bounded.
            if (errno == EINTR)
                continue;
            // The normal end of a turn. It relies on a non-blocking descriptor: a blocking one
            // would stall here after the last report, with the caller's lock held.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            // gone() closes the descriptor, so the function must return at once and not read
            // again. The loss adds one to the count: three queued reports followed by a failure
            // return 4.
            gone(std::strerror(errno));
            return handled + 1;
        }
        if (n == 0) {
            // A zero-length read alone does not tell a hang-up from an empty report, so the
            // descriptor is asked.
            if (HungUp(fd)) {
                gone("it hung up");
                return handled + 1;
            }
            Log("%s", zeroLength);
            break;
        }
        handled += take(static_cast<size_t>(n));
    }
    return handled;
}

// The function behind each interface's setInterruptReportHandler pointer. It takes g_stateMutex
// itself, so it must be called without that lock; the callbacks run by runOnce meet this.
int InstallHandler(KvtHidInterface* self, void* buffer, uint32_t bufferSize, KvtHidReportCallback callback,
                   void* target, void* refcon)
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    if (!g_pDeviceInterface)
        return KVT_HID_RESULT_NO_OBJECT;
    return g_pDeviceInterface->setHandler(self, buffer, bufferSize, callback, target, refcon);
}

// The hint added to a failed open for lack of permission.
const char* AccessHint(int err)
{
    return err == EACCES || err == EPERM ? " (install the udev rule 70-kvt-devices.rules)" : "";
}

// The object of a device whose node was just opened on `fd` (its `fd` member is set by the caller).
std::unique_ptr<OpenDevice> NewOpenDevice(const HidDeviceRecord& record, DeviceRole role, int fd)
{
    struct stat st { };
    // Allocated on the heap so that the address of `iface`, which is handed out and later compared
    // in findDevice, stays the same when m_devices grows.
    auto dev = std::make_unique<OpenDevice>();
    dev->iface.setInterruptReportHandler = InstallHandler;
    dev->iface.impl = dev.get();
    dev->role = role;
    dev->record = record;
    // SetReport picks send or write by this flag. If fstat fails the node counts as no socket.
    dev->isSocket = fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
    return dev;
}

} // namespace

void SetDeviceSourceFactory(HidDeviceSourceFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

std::shared_ptr<HidDeviceSource> MakeDeviceSource(std::string& error)
{
    HidDeviceSourceFactory factory;
    {
        // Only the copy is made under the lock. The factory runs after it is released, so it may
        // itself call SetDeviceSourceFactory without deadlock.
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
    }
    return factory ? factory(error) : MakeUdevDeviceSource(error);
}

CQuECTRLDeviceInterface::CQuECTRLDeviceInterface(std::shared_ptr<HidDeviceSource> source)
    : m_source(std::move(source))
{
    // Non-blocking, so neither wakeUp nor the loop's read of it can hang. Without this descriptor
    // the object still works, but a turn then ends only by its timeout or by device activity.
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0)
        Log("cannot make the run loop's wake-up descriptor: %s", std::strerror(errno));
}

CQuECTRLDeviceInterface::~CQuECTRLDeviceInterface()
{
    // closeDevice takes `mutex` for the interface, so the object must not be destroyed by a thread
    // that holds it.
    if (m_interface)
        closeDevice(m_interface);
    if (m_knob)
        closeDevice(m_knob);
    m_source.reset(); // ends the udev monitor
    g_iOutputReportCpabilites = 0;
    g_iInputReportCapabilities = 0;
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

// Returns the interface only when a device of the first identity was opened. One opened under the
// second identity is reached through getDeviceInterface instead, and the result here is null.
KvtHidInterface* CQuECTRLDeviceInterface::IdentifyDevices()
{
    if (!m_source)
        return nullptr;
    std::string error;
    // The monitor starts before the enumeration so that a device plugged in between the two is not
    // missed. If it is seen by both, its event is ignored because the slot is already taken. A
    // failed monitor does not stop the enumeration.
    if (!m_source->startMonitor(error))
        Log("%s; devices plugged in later will not be seen", error.c_str());
    std::vector<HidDeviceRecord> devices;
    if (!m_source->enumerate(devices, error)) {
        Log("%s", error.c_str());
        return nullptr;
    }
    OpenDevice* first = openFirst(devices, DeviceRole::Interface1);
    // The second identity counts only if no device of the first could be opened here. The choice
    // also governs later hotplug events and rescans.
    m_secondIdentityArmed = first == nullptr;
    if (!first)
        openFirst(devices, DeviceRole::Interface2);
    openFirst(devices, DeviceRole::Knob);
    if (!m_interface)
        Log("no interface device present");
    return first ? &first->iface : nullptr;
}

KvtHidInterface* CQuECTRLDeviceInterface::getDeviceInterface() const { return g_pDevice.load(); }
KvtHidInterface* CQuECTRLDeviceInterface::getKnopInterface() const { return g_pKnopInterface.load(); }
int CQuECTRLDeviceInterface::getMaxOutputReportSize() const { return g_iOutputReportCpabilites.load(); }
int CQuECTRLDeviceInterface::getMaxInputReportSize() const { return g_iInputReportCapabilities.load(); }

bool CQuECTRLDeviceInterface::interfaceRoleAccepted(DeviceRole role) const
{
    return role == DeviceRole::Interface1 || (role == DeviceRole::Interface2 && m_secondIdentityArmed);
}

OpenDevice* CQuECTRLDeviceInterface::openFirst(const std::vector<HidDeviceRecord>& devices, DeviceRole role)
{
    for (const HidDeviceRecord& r : devices) {
        // A device that matches but cannot be opened does not end the search. With two of the role
        // present and the first locked by another program, the second is tried.
        if (RoleOf(r) != role)
            continue;
        OpenDevice* dev = role == DeviceRole::Knob ? openKnob(r) : openInterfaceDevice(r, role);
        if (dev)
            return dev;
    }
    return nullptr;
}

// Opens, locks and checks the device, and publishes it only when it has passed. Each failure after
// the open closes the descriptor, which also drops the lock, and returns null with nothing
// published.
OpenDevice* CQuECTRLDeviceInterface::openInterfaceDevice(const HidDeviceRecord& record, DeviceRole role)
{
    const std::string what = Describe(record);
    const int fd = m_source->openNode(record, true);
    if (fd < 0) {
        // errno is saved at once, because the calls that build the message may change it.
        const int err = errno;
        Log("cannot open the interface device %s: %s%s", what.c_str(), std::strerror(err), AccessHint(err));
        return nullptr;
    }
    // hidraw has no exclusive open: the lock keeps a second program off the device.
    if (flock(fd, LOCK_EX | LOCK_NB) < 0) {
        const int err = errno;
        if (err == EWOULDBLOCK)
            Log("the interface device %s is in use by another program", what.c_str());
        else
            Log("cannot lock the interface device %s: %s", what.c_str(), std::strerror(err));
        ::close(fd);
        return nullptr;
    }
    std::vector<uint8_t> descriptor;
    std::string error;
    HidReportSizes sizes;
    if (!m_source->readReportDescriptor(fd, descriptor, error) ||
        !ParseReportDescriptor(descriptor.data(), descriptor.size(), sizes, error)) {
        Log("the interface device %s is unusable: %s", what.c_str(), error.c_str());
        ::close(fd);
        return nullptr;
    }
    // SetReport always puts the report id in front, so a device that does not use report ids is
    // counted as having 0 usable bytes.
    const uint32_t n = sizes.usesReportIds ? sizes.outputReportBytes(KVT_HID_REPORT_ID) : 0;
    // The upper bound protects SetReport, which copies this many bytes into a stack buffer sized
    // for the maximum plus the id byte.
    if (n < KVT_HID_MIN_OUTPUT_REPORT_SIZE || n > KVT_HID_MAX_OUTPUT_REPORT_SIZE) {
        Log("the interface device %s is unusable: its output report %d has %u bytes (%d to %d are usable)",
            what.c_str(), KVT_HID_REPORT_ID, n, KVT_HID_MIN_OUTPUT_REPORT_SIZE, KVT_HID_MAX_OUTPUT_REPORT_SIZE);
        ::close(fd);
        return nullptr;
    }
    auto dev = NewOpenDevice(record, role, fd);
    dev->usesReportIds = sizes.usesReportIds;
    dev->outputReportSize = n;
    dev->maxInputReportSize = sizes.maxInputReportBytes();
    OpenDevice* raw = dev.get();
    m_devices.push_back(std::move(dev));
    {
        // Excludes a writer while the device and its sizes change together. The added flag is set
        // last, so a reader that sees it turn true finds the pointer and the sizes already stored.
        std::lock_guard<std::mutex> write(mutex);
        raw->fd = fd;
        m_interface = raw;
        g_iOutputReportCpabilites = static_cast<int32_t>(n);
        g_iInputReportCapabilities = static_cast<int32_t>(raw->maxInputReportSize);
        g_pDevice = &raw->iface;
        g_ISDeviceAdded = true;
    }
    Log("interface device %s opened (output reports of %u bytes)", what.c_str(), n);
    return raw;
}

// Unlike the interface, the knob takes no file lock and its report descriptor is not read: its
// node delivers input_event records. `mutex` is not needed either, since output reports go only to
// m_interface.
OpenDevice* CQuECTRLDeviceInterface::openKnob(const HidDeviceRecord& record)
{
    const std::string what = Describe(record);
    const int fd = m_source->openNode(record, false);
    if (fd < 0) {
        const int err = errno;
        Log("cannot open the knob %s: %s%s", what.c_str(), std::strerror(err), AccessHint(err));
        return nullptr;
    }
    auto dev = NewOpenDevice(record, DeviceRole::Knob, fd);
    dev->fd = fd;
    OpenDevice* raw = dev.get();
    m_devices.push_back(std::move(dev));
    m_knob = raw;
    g_pKnopInterface = &raw->iface;
    g_bisKnopAdded = true;
    Log("knob %s opened", what.c_str());
    return raw;
}

// Closes the descriptor and withdraws the device from the globals, but leaves the object in
// m_devices. For a device already closed, only the handler is cleared again, so a second call does
// no harm.
void CQuECTRLDeviceInterface::closeDevice(OpenDevice* dev)
{
    if (dev == m_interface) {
        // Under the write lock: a write in progress finishes first, and none starts on a
        // descriptor number that the next open may reuse.
        std::lock_guard<std::mutex> write(mutex);
        if (dev->fd >= 0)
            ::close(dev->fd);
        dev->fd = -1;
        m_interface = nullptr;
        g_pDevice = nullptr;
        g_ISDeviceAdded = false;
    } else if (dev == m_knob) {
        if (dev->fd >= 0)
            ::close(dev->fd);
        dev->fd = -1;
        m_knob = nullptr;
        g_pKnopInterface = nullptr;
        g_bisKnopAdded = false;
    }
    dev->handler = {};
}

// Fills a slot that has just become free from the devices now present. The interface slot tries
// the first identity, then the second if that one is armed.
void CQuECTRLDeviceInterface::rescan(bool interfaceDevice)
{
    if (!m_source)
        return;
    std::vector<HidDeviceRecord> devices;
    std::string error;
    if (!m_source->enumerate(devices, error)) {
        Log("%s", error.c_str());
        return;
    }
    if (!interfaceDevice) {
        openFirst(devices, DeviceRole::Knob);
    } else if (!openFirst(devices, DeviceRole::Interface1) && m_secondIdentityArmed) {
        openFirst(devices, DeviceRole::Interface2);
    }
}

OpenDevice* CQuECTRLDeviceInterface::findDevice(KvtHidInterface* iface) const
{
    if (!iface)
        return nullptr;
    // The pointer is only compared, not followed, so an unknown or stale one gives null. Closed
    // devices are found too; callers check fd where it matters.
    for (const auto& d : m_devices)
        if (&d->iface == iface)
            return d.get();
    return nullptr;
}

// Replaces the whole handler. A null callback uninstalls it, and then needs no buffer. A device
// plugged in again is a new object with an empty handler, so the callback must be installed anew
// on its interface.
int CQuECTRLDeviceInterface::setHandler(KvtHidInterface* iface, void* buffer, uint32_t size, KvtHidReportCallback cb,
                                        void* target, void* refcon)
{
    OpenDevice* dev = findDevice(iface);
    if (!dev) {
        Log("a report callback was offered to an interface this plug-in does not know");
        return -1;
    }
    if (dev->fd < 0)
        return KVT_HID_RESULT_OFFLINE;
    if (cb && (!buffer || size == 0)) {
        Log("a report callback was offered without a report buffer");
        return -1;
    }
    dev->handler = {buffer, size, cb, target, refcon};
    return 0;
}

// Works for the interface and the knob alike. Closing one that is already closed still returns 0,
// and no replacement is looked for.
int CQuECTRLDeviceInterface::closeInterface(KvtHidInterface* iface)
{
    OpenDevice* dev = findDevice(iface);
    if (!dev) {
        Log("asked to close an interface this plug-in does not know");
        return -1;
    }
    closeDevice(dev);
    return 0;
}

// Sends one output report and waits at most kWriteTimeoutMs for the node to take it. `report` must
// hold outputReportSize bytes without the id. No lock is taken here: the caller must hold `mutex`,
// or closeDevice could close the descriptor during the write.
int CQuECTRLDeviceInterface::SetReport(char* report, void* /*device*/)
{
    OpenDevice* dev = m_interface;
    if (!dev || dev->fd < 0)
        return KVT_HID_RESULT_OFFLINE;
    if (!report) {
        Log("an output report without bytes was not sent");
        return KVT_HID_RESULT_IO_ERROR;
    }
    uint8_t buf[1 + KVT_HID_MAX_OUTPUT_REPORT_SIZE];
    const size_t size = 1 + dev->outputReportSize;
    buf[0] = static_cast<uint8_t>(kReportID);
    std::memcpy(buf + 1, report, dev->outputReportSize);

    // Fixed once, before the loop, so that interruptions and retries do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    for (;;) {
        // A socket standing for the node must not raise SIGPIPE when its peer has gone.
        const ssize_t n = dev->isSocket ? ::send(dev->fd, buf, size, MSG_NOSIGNAL) : ::write(dev->fd, buf, size);
        if (n == static_cast<ssize_t>(size))
            return 0;
        // A report is one message, so the rest of a short write cannot be sent afterwards: it
        // would go out as a new report.
        if (n >= 0) {
            Log("an output report was cut short: %zd of %zu bytes written", n, size);
            return KVT_HID_RESULT_IO_ERROR;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Log("cannot write an output report: %s", std::strerror(errno));
            return KVT_HID_RESULT_IO_ERROR;
        }
        // Rounded down to whole milliseconds. A retry 250 ms after the start leaves 750; less than
        // 1 ms left gives 0 and counts as a timeout.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{dev->fd, POLLOUT, 0};
        // Only a timeout ends the call here. If poll is interrupted or reports an error on the
        // node, the loop writes again, and that write gives the real error.
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) == 0) {
            Log("an output report was not taken within %d ms", kWriteTimeoutMs);
            return KVT_HID_RESULT_IO_ERROR;
        }
    }
}

// Asks the interface device for its input report with id 9. `buffer` must have room for 8 bytes;
// it is zeroed first, so a failed call or a short report leaves zeros and no old data.
int CQuECTRLDeviceInterface::GetReport(char* buffer, void* /*device*/)
{
    constexpr int kInputReport = 9;
    constexpr size_t kSize = 8;
    if (buffer)
        std::memset(buffer, 0, kSize);
    int result = KVT_HID_RESULT_OFFLINE;
    const int ioSize = 0;
    OpenDevice* dev = m_interface;
    if (dev && dev->fd >= 0 && buffer) {
        // hidraw takes the wanted report id in the first byte and puts the report after it, hence
        // the extra byte.
        uint8_t tmp[1 + kSize] = {static_cast<uint8_t>(kInputReport)};
        const int n = ioctl(dev->fd, HIDIOCGINPUT(sizeof tmp), tmp);
        if (n > 0) {
            // The returned length counts the id byte: 9 gives 8 bytes of data, and 1 gives none,
            // which still returns 0 with a zeroed buffer.
            const size_t got = static_cast<size_t>(n - 1);
            std::memcpy(buffer, tmp + 1, got < kSize ? got : kSize);
            return 0;
        }
        result = KVT_HID_RESULT_IO_ERROR;
    }
    std::fprintf(stderr, "\nIn the get report error = %x the_lIoSize = %d", static_cast<unsigned>(result), ioSize);
    return result;
}

void CQuECTRLDeviceInterface::wakeUp()
{
    if (m_wakeFd >= 0) {
        // An eventfd adds up what is written, so several wake-ups before the loop's read become
        // one. The result can be ignored: the write would block only with the counter near its
        // limit, when the descriptor is readable anyway.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
}

// Stops the run loop before the object is deleted. `lock` must be held; it is released during the
// wait and held again on return. True means that this thread may delete the object, false that it
// may not.
bool CQuECTRLDeviceInterface::beginDelete(std::unique_lock<std::mutex>& lock)
{
    // A callback runs inside a turn, so waiting here for that turn to end would never finish.
    if (runningOnThisThread())
        return false;
    // Set before the wake-up, so that the woken turn sees it and handles no further devices. It is
    // not cleared here, and later runOnce calls return -1.
    m_closing = true;
    wakeUp();
    // The global is read first: should another thread delete the object meanwhile, `this` is
    // not touched again.
    g_stateChanged.wait(lock, [this] { return g_pDeviceInterface != this || !m_running; });
    return g_pDeviceInterface == this;
}

void CQuECTRLDeviceInterface::nodeGone(OpenDevice* dev, const std::string& why)
{
    Log("the %s's node %s went away (%s)", RoleName(dev->role), dev->record.devnode.c_str(), why.c_str());
    closeDevice(dev);
}

// `size` must fit Delivery::bytes; the callers check or bound it. Bytes and handler are copied
// now, because delivery happens after the lock is released and does not look at `dev` again.
void CQuECTRLDeviceInterface::queueReport(OpenDevice* dev, const uint8_t* bytes, size_t size,
                                          std::vector<Delivery>& out)
{
    Delivery d{};
    d.sender = &dev->iface;
    d.handler = dev->handler;
    d.size = static_cast<uint32_t>(size);
    std::memcpy(d.bytes, bytes, size);
    out.push_back(d);
}

int CQuECTRLDeviceInterface::handleInterfaceReadable(OpenDevice* dev, short revents, std::vector<Delivery>& out)
{
    // What the engine may be given: the header's limit, and the device's own when it declares one.
    size_t limit = KVT_HID_MAX_INPUT_REPORT_SIZE;
    if (dev->maxInputReportSize > 0 && dev->maxInputReportSize < limit)
        limit = dev->maxInputReportSize;
    uint8_t buf[kReadBufferSize];
    return ReadTurn(
        dev->fd, revents, buf, sizeof buf, "a zero-length input report from the interface device was ignored",
        [&](const std::string& why) { nodeGone(dev, why); },
        [&](size_t n) {
            const uint8_t* payload = buf;
            size_t size = n;
            // With report ids in use, hidraw puts the id in the first byte. A read of 9 bytes is
            // then a report of 8, and the sizes compared below leave the id out.
            if (dev->usesReportIds) {
                ++payload;
                --size;
            }
            if (size == 0) {
                Log("an input report without bytes (report %u) was ignored", buf[0]);
                return 0;
            }
            // A read that fills the buffer may have lost its end, so it is dropped whatever its
            // size. Dropped reports return 0 and do not count as handled.
            if (n == sizeof buf || size > limit) {
                Log("an input report of %s%zu bytes, longer than the device's maximum of %zu, was dropped",
                    n == sizeof buf ? "at least " : "", size, limit);
                return 0;
            }
            queueReport(dev, payload, size, out);
            return 1;
        });
}

int CQuECTRLDeviceInterface::handleKnobReadable(OpenDevice* dev, short revents, std::vector<Delivery>& out)
{
    input_event events[64];
    return ReadTurn(
        dev->fd, revents, events, sizeof events, "a zero-length read from the knob was ignored",
        [&](const std::string& why) { nodeGone(dev, why); },
        [&](size_t n) {
            // One read may bring up to 64 events. Only whole ones are decoded, and a remainder is
            // dropped, not joined to the next read.
            const size_t whole = n / sizeof(input_event);
            if (n % sizeof(input_event) != 0)
                Log("a partial input event (%zu bytes) from the knob was ignored", n % sizeof(input_event));
            std::vector<KnobReport> reports;
            for (size_t k = 0; k < whole; ++k)
                dev->knob.feed(events[k], reports);
            for (const KnobReport& r : reports)
                queueReport(dev, r.data(), r.size(), out);
            // Counts the reports made, not the events read: six events that yield two reports add
            // 2.
            return static_cast<int>(reports.size());
        });
}

int CQuECTRLDeviceInterface::handleMonitor()
{
    int handled = 0;
    HidDeviceEvent ev;
    for (int i = 0; i < kMaxEventsPerTurn && m_source->nextEvent(ev); ++i) {
        if (ev.action == HidDeviceEvent::Action::Added) {
            const DeviceRole role = RoleOf(ev.device);
            // An arriving device is opened only while its slot is free. A further device of the
            // same kind is passed over, and a later rescan can pick it up.
            if (IsInterfaceRole(role) && !m_interface && interfaceRoleAccepted(role)) {
                if (openInterfaceDevice(ev.device, role))
                    ++handled;
            } else if (role == DeviceRole::Knob && !m_knob) {
                if (openKnob(ev.device))
                    ++handled;
            }
        } else if (ev.action == HidDeviceEvent::Action::Removed) {
            // The list copies both pointers before the loop, so a device that rescan opens in the
            // meantime is not itself examined for this removal.
            for (OpenDevice* dev : {m_interface, m_knob}) {
                if (dev && dev->record.syspath == ev.device.syspath) {
                    // Must be read before closeDevice, which sets m_interface to null.
                    const bool wasInterface = dev == m_interface;
                    Log("the %s %s was removed", RoleName(dev->role), Describe(dev->record).c_str());
                    closeDevice(dev);
                    ++handled;
                    // Another device of the same kind may still be plugged in.
                    rescan(wasInterface);
                }
            }
        }
    }
    return handled;
}

// Makes one turn of the loop. `lock` must be held on entry and is held again on return. A negative
// timeout waits without limit. Returns -1 once closing has begun, otherwise the openings, losses
// and reports handled; a report that is queued but not delivered still counts.
int CQuECTRLDeviceInterface::runOnce(std::unique_lock<std::mutex>& lock, int timeoutMs)
{
    if (m_closing)
        return -1;
    // Stays true until the callbacks have returned, including the stretches without the lock, so
    // beginDelete cannot let the object go in the middle of a turn.
    m_running = true;
    m_runner = std::this_thread::get_id();

    // What to watch, taken under the lock; the devices stay allocated while the object lives.
    enum class Kind { Wake, Monitor, Interface, Knob };
    // Entry i of `watches` describes entry i of `fds`. The descriptor is kept beside the device so
    // that a change made during the unlocked poll can be noticed.
    struct Watch {
        Kind kind;
        OpenDevice* dev;
        int fd;
    };
    std::vector<Watch> watches;
    if (m_wakeFd >= 0)
        watches.push_back({Kind::Wake, nullptr, m_wakeFd});
    if (m_source && m_source->monitorFd() >= 0)
        watches.push_back({Kind::Monitor, nullptr, m_source->monitorFd()});
    if (m_interface && m_interface->fd >= 0)
        watches.push_back({Kind::Interface, m_interface, m_interface->fd});
    if (m_knob && m_knob->fd >= 0)
        watches.push_back({Kind::Knob, m_knob, m_knob->fd});
    std::vector<pollfd> fds;
    for (const Watch& w : watches)
        fds.push_back({w.fd, POLLIN, 0});

    // Released for the wait so that other threads can install handlers, close a device or begin
    // deletion meanwhile.
    lock.unlock();
    const int ready = poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
    // Saved before lock.lock(), which may change errno.
    const int pollErrno = errno;
    lock.lock();

    int handled = 0;
    std::vector<Delivery> deliveries;
    if (ready < 0 && pollErrno != EINTR)
        Log("the run loop's poll failed: %s", std::strerror(pollErrno));
    // The monitor comes before the devices, so a removal is handled first and the closed device
    // then fails the check in its case. A device opened in this turn is not in `watches` and is
    // first polled in the next one.
    for (size_t i = 0; ready > 0 && !m_closing && i < watches.size(); ++i) {
        const Watch& w = watches[i];
        const short rev = fds[i].revents;
        if (rev == 0)
            continue;
        switch (w.kind) {
        case Kind::Wake: {
            uint64_t count;
            // Reading sets the eventfd's counter back to zero; otherwise the next poll would
            // return at once.
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
            break;
        }
        case Kind::Monitor: handled += handleMonitor(); break;
        case Kind::Interface:
            // Only if it is still the device that was watched (it may have been closed meanwhile,
            // and its descriptor number given to another).
            if (w.dev == m_interface && w.dev->fd == w.fd)
                handled += handleInterfaceReadable(w.dev, rev, deliveries);
            break;
        case Kind::Knob:
            if (w.dev == m_knob && w.dev->fd == w.fd)
                handled += handleKnobReadable(w.dev, rev, deliveries);
            break;
        }
    }

    // The engine's callbacks run without the plug-in's locks, so they may call back into it.
    lock.unlock();
    for (Delivery& d : deliveries) {
        const OpenDevice::Handler& h = d.handler;
        if (!h.callback)
            continue; // no callback installed yet: the report is not wanted
        // The installer's buffer may be smaller than the device's reports. A report that does not
        // fit is dropped whole, not cut.
        if (d.size > h.size) {
            Log("an input report of %u bytes does not fit the %u-byte report buffer and was dropped", d.size, h.size);
            continue;
        }
        // Reports for the same handler share one buffer, and the next delivery overwrites it. The
        // callback must therefore use or copy the bytes before it returns.
        std::memcpy(h.buffer, d.bytes, d.size);
        h.callback(h.target, 0, h.refcon, d.sender, d.size);
    }
    lock.lock();
    // Cleared and notified with the lock held, so a waiter in beginDelete goes on only after the
    // caller lets go of the lock. No member is touched after this point.
    m_running = false;
    m_runner = std::thread::id();
    g_stateChanged.notify_all();
    return handled;
}

} // namespace kvthid
