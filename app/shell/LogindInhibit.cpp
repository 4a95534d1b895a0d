#include "LogindInhibit.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariant>

#include <fcntl.h>

namespace {

// logind answers at once; a bus that does not should not hold up the start for long.
constexpr int kInhibitTimeoutMs = 3000;

} // namespace

int TakeLogindInhibitor(const QString& what, const QString& why, const QString& mode, QString* error)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        if (error != nullptr)
            *error = QStringLiteral("no system bus (%1)").arg(bus.lastError().message());
        return -1;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << what << QStringLiteral("KVT") << why << mode;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kInhibitTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (error != nullptr)
            *error = QStringLiteral("logind refused the %1 lock (%2)").arg(what, reply.errorMessage());
        return -1;
    }
    const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!fd.isValid()) {
        if (error != nullptr)
            *error = QStringLiteral("logind gave no descriptor for the %1 lock").arg(what);
        return -1;
    }
    // The reply's descriptor closes with the reply; the lock keeps a copy of its own.
    const int own = fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
    if (own < 0 && error != nullptr)
        *error = QStringLiteral("cannot keep the %1 lock's descriptor").arg(what);
    return own;
}
