#include "RemoteControl.h"

#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "CQuKSystemController.h"
#include "Notifier.h"
#include "Registry.h"
#include "SystemLevel.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>

namespace {

// One half step of the level, applied twice by "VolumeUp" and "VolumeDown".
constexpr double kHalfStep = 0.5;

// The arguments' D-Bus types for a line on standard error ("" shows as "none").
QByteArray Shown(const QString& signature)
{
    return signature.isEmpty() ? QByteArrayLiteral("none") : ("'" + signature.toUtf8() + "'");
}

// Outside text for a line on standard error: control characters escaped, so that it stays one
// line and sends the terminal nothing.
QByteArray Printable(const QString& text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            out += QByteArray("\\x") + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// The system level of a setup on screen; none (with a line saying so) without one.
KvtSystemLevel* LevelOnScreen(const QString& value)
{
    auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    if (system == nullptr || system->getMainWindow() == nullptr || !system->getMainWindow()->isVisible() ||
        system->level() == nullptr) {
        std::fprintf(stderr, "KVT: the remote control's \"%s\" is ignored: no setup is on screen\n",
                     value.toUtf8().constData());
        return nullptr;
    }
    return system->level();
}

} // namespace

QString RemoteSetupFileProblem(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("the file name is empty");
    if (path.toUtf8().size() > KvtRemote::kSetupPathBytes)
        return QStringLiteral("the path is longer than %1 bytes").arg(KvtRemote::kSetupPathBytes);
    if (!path.endsWith(QLatin1String(".kvt")) && !path.endsWith(QLatin1String(".set")))
        return QStringLiteral("the file name does not end in .kvt or .set");
    // A relative name would be taken from wherever KVT happened to start.
    const QFileInfo file(path);
    if (file.isRelative())
        return QStringLiteral("the path is not absolute");
    if (!file.exists())
        return QStringLiteral("no such file");
    if (!file.isFile())
        return QStringLiteral("not a regular file");
    return {};
}

KvtRemoteControl& KvtRemoteControl::install()
{
    static KvtRemoteControl* remote = new KvtRemoteControl; // lives until the process ends
    return *remote;
}

KvtRemoteControl::KvtRemoteControl()
{
    setObjectName("KvtRemoteControl");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "KVT: no session bus, so the remote control is not heard (%s)\n",
                     qPrintable(bus.lastError().message()));
        return;
    }
    // Each slot takes the whole message, so that a signal with other arguments reaches it and is
    // refused with a line instead of going unnoticed. Any sender, any path.
    const struct {
        const char* member;
        const char* slot;
    } signals_[] = {
        {KvtRemote::kLevelSignal, SLOT(levelSignal(QDBusMessage))},
        {KvtRemote::kQuerySignal, SLOT(querySignal(QDBusMessage))},
        {KvtRemote::kOpenFileSignal, SLOT(openFileSignal(QDBusMessage))},
        {KvtRemote::kActivateSignal, SLOT(activateSignal(QDBusMessage))},
    };
    m_connected = true;
    for (const auto& s : signals_) {
        if (!bus.connect(QString(), QString(), QLatin1String(KvtRemote::kInterface), QLatin1String(s.member), this,
                         s.slot)) {
            std::fprintf(stderr, "KVT: the remote control's %s is not heard (%s)\n", s.member,
                         qPrintable(bus.lastError().message()));
            m_connected = false;
        }
    }
}

bool KvtRemoteControl::argumentsAre(const QDBusMessage& message, const char* signature) const
{
    if (message.signature() == QLatin1String(signature))
        return true;
    std::fprintf(stderr, "KVT: the remote control's %s with arguments %s (not %s) is ignored\n",
                 message.member().toUtf8().constData(), Shown(message.signature()).constData(),
                 Shown(QLatin1String(signature)).constData());
    return false;
}

void KvtRemoteControl::levelSignal(const QDBusMessage& message)
{
    if (argumentsAre(message, "s"))
        level(message.arguments().constFirst().toString());
    emit handled(message.member());
}

void KvtRemoteControl::level(const QString& value)
{
    int preset = 0;
    double step = 0.0;
    if (value == QLatin1String("VolumeUp"))
        step = kHalfStep;
    else if (value == QLatin1String("VolumeDown"))
        step = -kHalfStep;
    else if (value == QLatin1String("Preset1"))
        preset = 1;
    else if (value == QLatin1String("Preset2"))
        preset = 2;
    else if (value == QLatin1String("Preset3"))
        preset = 3;
    else if (value != QLatin1String("Mute"))
        return; // a value the remote control does not send
    KvtSystemLevel* level = LevelOnScreen(value);
    if (level == nullptr)
        return;
    if (step != 0.0) {
        // Two half steps, each applied; the setup is not marked as changed.
        for (int i = 0; i < 2; ++i) {
            level->setLevel(level->level() + step);
            level->updateSliderNoSave();
        }
    } else if (preset != 0) {
        level->preset(preset);
    } else {
        level->muteAll(false);
    }
}

void KvtRemoteControl::querySignal(const QDBusMessage& message)
{
    if (argumentsAre(message, "")) {
        QDBusMessage answer =
            QDBusMessage::createSignal(QLatin1String(KvtRemote::kPath), QLatin1String(KvtRemote::kInterface),
                                       QLatin1String(KvtRemote::kAnswerSignal));
        answer << QStringLiteral("VolumeUp");
        if (!QDBusConnection::sessionBus().send(answer))
            std::fprintf(stderr, "KVT: the answer to the remote control's launch query was not sent (%s)\n",
                         qPrintable(QDBusConnection::sessionBus().lastError().message()));
    }
    emit handled(message.member());
}

void KvtRemoteControl::openFileSignal(const QDBusMessage& message)
{
    if (argumentsAre(message, "s")) {
        const QString path = message.arguments().constFirst().toString();
        const QString problem = RemoteSetupFileProblem(path);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "KVT: the remote control's setup \"%s\" is not opened: %s\n",
                         Printable(path).constData(), problem.toUtf8().constData());
        } else {
            KvtNotifier::instance().post(
                QLatin1String(KvtRemote::kOpenFileNotification),
                {path, KvtSystemLevel::faderBool() ? QStringLiteral("1") : QStringLiteral("0")});
        }
    }
    emit handled(message.member());
}

void KvtRemoteControl::activateSignal(const QDBusMessage& message)
{
    if (argumentsAre(message, "")) {
        // The window the user works in comes to the front: a modal dialog first, then the
        // system controller's window while a setup is on screen, else the main controller's.
        QWidget* window = QApplication::activeModalWidget();
        auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
        if (window == nullptr && system != nullptr && system->getMainWindow() != nullptr &&
            system->getMainWindow()->isVisible()) {
            window = system->window() != nullptr && system->window()->isVisible() ? system->window()
                                                                                  : system->getMainWindow();
        }
        if (window != nullptr) {
            if (window->isMinimized())
                window->showNormal();
            window->raise();
            window->activateWindow();
        } else if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController())) {
            main->activateKVTWindow();
        }
    }
    emit handled(message.member());
}
