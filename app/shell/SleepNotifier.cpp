/*
 * Turns logind's PrepareForSleep signal into an awake flag for the whole process and calls to the
 * caller's hook. InstallSleepNotifier makes one SleepWatcher, and from then on its slot drives
 * both. The inhibitor is a file descriptor: while it is open logind delays the sleep, and closing
 * it lets the machine go on.
 */
#include "SleepNotifier.h"

#include "CQuKSystemController.h"
#include "LogindInhibit.h"
#include "Registry.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<bool> gAwake{true};

// Receives logind's PrepareForSleep on the GUI thread and keeps the delay inhibitor.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    explicit SleepWatcher(std::function<void(bool)> hook)
        : hook_(std::move(hook))
    {
    }

    bool start()
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) {
            std::fprintf(stderr, "KVT: no system bus, so the computer's sleep goes unnoticed (%s)\n",
                         qPrintable(bus.lastError().message()));
            return false;
        }
        if (!bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                         SLOT(prepareForSleep(bool)))) {
            std::fprintf(stderr, "KVT: cannot watch logind for the computer's sleep (%s)\n",
                         qPrintable(bus.lastError().message()));
            return false;
        }
        // Taken only after the subscription succeeded: without the signal nothing would release
        // the lock, and it would hold up each sleep until logind's time limit.
        take();
        return true;
    }

    bool held() const { return fd_ >= 0; }

public slots:
    void prepareForSleep(bool aboutToSleep)
    {
        // Null when there is no shared controller or it is of another class; the sleep branch then
        // runs `quiet` at once.
        auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
        if (aboutToSleep) {
            gAwake.store(false);
            // Once no status cycle is in the engine (bounded), the machine may sleep. A wake that
            // comes first keeps the lock.
            auto quiet = [this] {
                if (gAwake.load())
                    return;
                // Runs before the release, since the machine may go to sleep as soon as the
                // descriptor is closed.
                if (hook_)
                    hook_(true);
                release();
            };
            if (system)
                system->prepareForSleep(quiet);
            else
                quiet();
        } else {
            // Set before anything else, so a `quiet` still pending returns early; `take` then
            // finds the old descriptor and keeps it.
            gAwake.store(true);
            take();
            if (system)
                system->resetAfterSleep();
            if (hook_)
                hook_(false);
        }
    }

private:
    void take()
    {
        // A second descriptor would overwrite the first, which could then no longer be closed.
        if (fd_ >= 0)
            return;
        QString error;
        fd_ = TakeLogindInhibitor(QStringLiteral("sleep"), QStringLiteral("Stopping the loudspeaker polls first."),
                                  QStringLiteral("delay"), &error);
        if (fd_ < 0)
            std::fprintf(stderr, "KVT: the computer may sleep before the polls stop: %s\n", qPrintable(error));
    }

    void release()
    {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

    std::function<void(bool)> hook_;
    int fd_ = -1;
};

SleepWatcher* gWatcher = nullptr; // lives until the process ends

} // namespace

void InstallSleepNotifier(std::function<void(bool aboutToSleep)> hook)
{
    static bool installed = false;
    if (installed)
        return;
    // Set before `start`, so a start that fails is not tried again.
    installed = true;
    gWatcher = new SleepWatcher(std::move(hook));
    gWatcher->start();
}

bool IsSystemAwake() { return gAwake.load(); }

bool SleepInhibitorHeld() { return gWatcher != nullptr && gWatcher->held(); }

#include "SleepNotifier.moc"
