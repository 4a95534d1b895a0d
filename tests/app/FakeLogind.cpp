/*
 * Plays the logind service for tests through one shared state block that the bus object and the
 * public methods both use. A call to Inhibit arrives on the worker thread and appends to that
 * state under the mutex; the test thread reads it under the same mutex. Whether a lock is still
 * held is never stored: it is asked of the kernel through the pipe each time. Teardown leaves the
 * bus first, then ends the thread, and closes the pipes last.
 */
#include "FakeLogind.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QThread>

#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

struct FakeLogind::Impl {
    mutable std::mutex m;
    std::vector<FakeLogind::Lock> locks;
    std::vector<int> readEnds;
    QString connectionName;
    QThread thread;
    QObject* manager = nullptr;
    bool registered = false;
};

class FakeLogindManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit FakeLogindManager(FakeLogind::Impl* d)
        : d_(d)
    {
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        int ends[2];
        // When no pipe can be made, the caller gets an invalid descriptor and no lock is recorded.
        if (pipe2(ends, O_CLOEXEC) != 0)
            return {};
        QDBusUnixFileDescriptor handed(ends[1]); // a copy of its own
        // The fake must not keep a write end, or the pipe would never hang up and isOpen would
        // stay true for good.
        close(ends[1]);
        // Both vectors grow under one lock, so index i means the same call in each.
        std::lock_guard<std::mutex> lock(d_->m);
        d_->locks.push_back({what, who, why, mode});
        d_->readEnds.push_back(ends[0]);
        return handed;
    }

private:
    FakeLogind::Impl* d_;
};

FakeLogind::FakeLogind()
    : d_(std::make_unique<Impl>())
{
    d_->connectionName = QStringLiteral("kvt-fake-logind");
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, d_->connectionName);
    if (!bus.isConnected())
        return;
    d_->thread.start();
    auto* manager = new FakeLogindManager(d_.get());
    // Moved before it is registered, so that calls are delivered on the worker thread from the
    // first one on.
    manager->moveToThread(&d_->thread);
    d_->manager = manager;
    // The object is exported before the name is claimed: whoever sees the name finds the Manager
    // there.
    d_->registered =
        bus.registerObject(kPath, manager, QDBusConnection::ExportAllSlots) && bus.registerService(kService);
}

FakeLogind::~FakeLogind()
{
    {
        // The scope drops this handle before disconnectFromBus, as a live handle would keep the
        // connection open.
        QDBusConnection bus(d_->connectionName);
        bus.unregisterService(kService);
        bus.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(d_->connectionName);
    if (d_->manager != nullptr)
        QMetaObject::invokeMethod(d_->manager, &QObject::deleteLater);
    d_->thread.quit();
    d_->thread.wait();
    // No mutex needed here: the thread has ended, so Inhibit cannot be adding to the list.
    for (int fd : d_->readEnds)
        close(fd);
}

bool FakeLogind::registered() const { return d_->registered; }

std::vector<FakeLogind::Lock> FakeLogind::locks() const
{
    std::lock_guard<std::mutex> lock(d_->m);
    return d_->locks;
}

bool FakeLogind::isOpen(size_t i) const
{
    std::lock_guard<std::mutex> lock(d_->m);
    if (i >= d_->readEnds.size())
        return false;
    pollfd p{d_->readEnds[i], POLLIN, 0};
    // The write end's last copy closed: the read end reports hang-up (or end of file).
    return poll(&p, 1, 0) == 0;
}

int FakeLogind::openLocks(const QString& what) const
{
    // locks() and isOpen() each take the mutex themselves, so it must not be held around them.
    // With three "sleep" locks of which two are closed, the result is 1.
    int n = 0;
    const auto all = locks();
    for (size_t i = 0; i < all.size(); ++i)
        n += all[i].what == what && isOpen(i) ? 1 : 0;
    return n;
}

void FakeLogind::emitPrepareForSleep(bool aboutToSleep)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("PrepareForSleep"));
    signal << aboutToSleep;
    QDBusConnection(d_->connectionName).send(signal);
}

#include "FakeLogind.moc"
