// The remote control: a companion application drives KVT through signals on the session bus, at
// the object path /org/vartelo/KVT with the interface org.vartelo.KVT.Remote, one signal per
// notification, its values as string arguments. KVT takes them from any sender and any path:
//
//   NotificationForKVTApplication(s VolumeControl)   "Mute", "VolumeUp", "VolumeDown",
//                                                     "Preset1".."Preset3"; other values: nothing
//   NotificationToQueryLaunch()                       answered by
//                                                     NotificationForLaunchQueryFromKVT("VolumeUp")
//   NotificationForKVTApplicationOpenFileWithName(s kFileName)
//                                                     the local notification
//                                                     "NotificationForMainController" (below)
//   activateKVT()                                     KVT's front window raised
//
// A signal with other arguments than these is refused with one line on standard error. The level
// actions need the system controller's main level window on screen; without it each is refused
// with a line. A file name is taken only when it names an existing regular file ending ".kvt" or
// ".set" in at most 254 UTF-8 bytes (the engine's setup path); the main controller loads it while
// the main level window is in front and nothing modal is up.
//
// Everything here runs on the GUI thread.
#pragma once

#include <QObject>
#include <QString>

class QDBusMessage;

namespace KvtRemote {
inline constexpr char kPath[] = "/org/vartelo/KVT";
inline constexpr char kInterface[] = "org.vartelo.KVT.Remote";
inline constexpr char kLevelSignal[] = "NotificationForKVTApplication";
inline constexpr char kQuerySignal[] = "NotificationToQueryLaunch";
inline constexpr char kAnswerSignal[] = "NotificationForLaunchQueryFromKVT";
inline constexpr char kOpenFileSignal[] = "NotificationForKVTApplicationOpenFileWithName";
inline constexpr char kActivateSignal[] = "activateKVT";
// The local notification of a remote open (KvtNotifier), with the info {fileName,
// faderButtonClicked}: the path, then "1" when the fader-only window was up, else "0".
inline constexpr char kOpenFileNotification[] = "NotificationForMainController";
// The longest setup path the engine takes, in UTF-8 bytes.
inline constexpr int kSetupPathBytes = 254;
} // namespace KvtRemote

// Why `path` is no setup file a remote may open; empty when it is one.
QString RemoteSetupFileProblem(const QString& path);

class KvtRemoteControl : public QObject {
    Q_OBJECT
public:
    // The process's one, made on the first call (on the GUI thread) and connected to the session
    // bus then; without a session bus one line on standard error, and KVT goes on without it.
    static KvtRemoteControl& install();
    bool connected() const { return m_connected; }

signals:
    // A remote signal `member` has been dealt with (acted on, answered or refused).
    void handled(const QString& member);

private slots:
    void levelSignal(const QDBusMessage& message);
    void querySignal(const QDBusMessage& message);
    void openFileSignal(const QDBusMessage& message);
    void activateSignal(const QDBusMessage& message);

private:
    KvtRemoteControl();
    // True when `message` carries arguments of `signature`; else one line on standard error.
    bool argumentsAre(const QDBusMessage& message, const char* signature) const;
    void level(const QString& value);

    bool m_connected = false;
};
