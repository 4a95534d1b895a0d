// Starting a calculation component (the loop-back "g_ringtest.sh", and the later stages' scripts
// and programs) as a separate process: its program in the support folder, started with an
// argument list and never through a shell, the support folder as its working folder, the
// application's environment passed through unchanged (no library path is set: the launch scripts
// and launchers find the runtime themselves) and its standard streams the application's. Its exit
// status is not read: the exchange files tell the outcome.
//
// How the calibration window uses it: KvtCalibrationPoll owns the loop-back stage's process; a
// later stage makes one KvtComponentProcess per component, calls start() and treats a false
// result or failedToStart as the stage's failure. Numbers in arguments are written in the C
// locale (QString::number). Destroying the object ends a component that still runs.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

class KvtComponentProcess : public QObject {
    Q_OBJECT
public:
    explicit KvtComponentProcess(QObject* parent = nullptr);
    ~KvtComponentProcess() override;

    // Starts `folder` + `program` with `arguments` in `folder` (which ends in '/'). `program` is a
    // plain file name ("g_ringtest.sh", "zerowoof1"). False, with `error` saying why, when it
    // cannot be started at all (a process already runs, an empty folder, a name that makes no
    // file name, no such file, not executable); a start the system refuses afterwards is
    // reported by failedToStart.
    bool start(const QString& folder, const QString& program, const QStringList& arguments, QString* error);
    // Starts the launcher at `programPath` (an absolute path, KvtLauncherFolder() and a plain
    // file name) with `arguments` in `folder`, as start() does.
    bool startProgram(const QString& programPath, const QString& folder, const QStringList& arguments, QString* error);

    // Started and not yet ended.
    bool isRunning() const;
    // Started, and then ended or failed to start.
    bool hasEnded() const;
    // Ends a running component without waiting for it: SIGTERM to it and what it started, SIGKILL
    // kComponentTerminateWaitMs later if it still runs. The destructor waits, bounded.
    void terminate();

signals:
    void failedToStart(const QString& reason);
    void ended();

private:
    bool launch(const QString& path, const QString& folder, const QStringList& arguments, QString* error);
    void signalGroup(int sig);
    void endNow();

    std::unique_ptr<QProcess> m_process;
    bool m_ended = false;
};

// The folder the launchers are in: the running program's own folder (bin/ beside KVT), or the one
// set for tests. Empty when the program's path cannot be read.
QString KvtLauncherFolder();
void KvtSetLauncherFolder(const QString& folder);

// How long a component has after SIGTERM, and the destructor waits after SIGKILL.
constexpr int kComponentTerminateWaitMs = 1000;
