/*
 * Runs one external program at a time as a child process and reports a failed start or the end by
 * signal. start() and startProgram() check their arguments and settle the path; launch() then
 * checks the file, replaces the QProcess of the previous run and connects the handlers. Those
 * handlers share m_ended with the state queries, and it lets at most one of failedToStart and
 * ended out per launch. terminate() and the destructor's endNow() both signal through
 * signalGroup(), the first leaving SIGKILL to a timer, the second blocking.
 */
#include "ComponentStart.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <cstdio>

KvtComponentProcess::KvtComponentProcess(QObject* parent)
    : QObject(parent)
{
}

KvtComponentProcess::~KvtComponentProcess()
{
    if (m_process) {
        // No signal of a process being torn down reaches a half-destroyed owner.
        m_process->disconnect(this);
        // Must come before the member is destroyed: QProcess's own destructor kills just the
        // direct child, which would leave a launcher started by a script running.
        endNow();
    }
}

bool KvtComponentProcess::start(const QString& folder, const QString& program, const QStringList& arguments,
                                QString* error)
{
    auto refuse = [error](const QString& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    if (isRunning())
        return refuse(QStringLiteral("a component is still running"));
    if (folder.isEmpty())
        return refuse(QStringLiteral("no support folder"));
    // A slash would let the name lead out of the folder, and "." or ".." would name a directory. A
    // NUL would cut the path short once it is a C string.
    if (program.isEmpty() || program == QLatin1String(".") || program == QLatin1String("..") ||
        program.contains(QLatin1Char('/')) || program.contains(QChar(0))) {
        return refuse(QStringLiteral("\"%1\" is not a file name").arg(program));
    }
    // Without the slash "/opt/kvt" and "run.sh" would join to "/opt/kvtrun.sh".
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return launch(base + program, base, arguments, error);
}

bool KvtComponentProcess::startProgram(const QString& programPath, const QString& folder, const QStringList& arguments,
                                       QString* error)
{
    if (error != nullptr)
        error->clear();
    if (isRunning()) {
        if (error != nullptr)
            *error = QStringLiteral("a component is still running");
        return false;
    }
    // QFileInfo would look up a relative path from the application's current directory, not from
    // `folder`. When both arguments are bad, the message about the folder wins.
    if (folder.isEmpty() || programPath.isEmpty() || !QFileInfo(programPath).isAbsolute()) {
        if (error != nullptr)
            *error = folder.isEmpty() ? QStringLiteral("no support folder")
                                      : QStringLiteral("\"%1\" is not an absolute path").arg(programPath);
        return false;
    }
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return launch(programPath, base, arguments, error);
}

bool KvtComponentProcess::launch(const QString& path, const QString& base, const QStringList& arguments, QString* error)
{
    auto refuse = [error](const QString& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(path + QStringLiteral(": no such file"));
    // Needed before the next test, since directories usually carry the execute permission too.
    if (!info.isFile())
        return refuse(path + QStringLiteral(": not a file"));
    if (!info.isExecutable())
        return refuse(path + QStringLiteral(": not executable"));

    // The old process is cut off first, so that a late signal of it cannot set m_ended for the new
    // one.
    if (m_process)
        m_process->disconnect(this);
    m_process = std::make_unique<QProcess>();
    m_ended = false;
    QProcess* process = m_process.get();
    process->setProgram(path);
    process->setArguments(arguments);
    process->setWorkingDirectory(base);
    // The environment is inherited as it is (no setProcessEnvironment); the output goes where the
    // application's goes; nothing is ever typed to a component.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so that ending a launch script also ends the launcher it started.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });

    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError code) {
        // A crash also raises errorOccurred, but finished follows it and reports the end; only a
        // failed start has no finished signal. m_ended is set before the signal goes out, so a
        // slot that asks hasEnded() gets true.
        if (code != QProcess::FailedToStart || m_ended)
            return;
        m_ended = true;
        emit failedToStart(process->program() + QStringLiteral(": ") + process->errorString());
    });
    connect(process, &QProcess::finished, this, [this] {
        if (m_ended)
            return;
        m_ended = true;
        emit ended();
    });
    process->start();
    return true;
}

bool KvtComponentProcess::isRunning() const
{
    return m_process && !m_ended && m_process->state() != QProcess::NotRunning;
}

bool KvtComponentProcess::hasEnded() const
{
    return m_process && (m_ended || m_process->state() == QProcess::NotRunning);
}

// The group exists only once the child has run setpgid, so the process is signalled by its own
// number as well: for pid 4321 first -4321, then 4321. The state is tested first because the
// number of an ended process may be given to another.
void KvtComponentProcess::signalGroup(int sig)
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    const qint64 pid = m_process->processId();
    if (pid <= 0)
        return; // never 0 or -1: those would reach this process's group or every process
    ::kill(-static_cast<pid_t>(pid), sig); // its group: a script and the launcher it started
    ::kill(static_cast<pid_t>(pid), sig);
}

void KvtComponentProcess::terminate()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    signalGroup(SIGTERM);
    // Without waiting here: one that ignores SIGTERM gets SIGKILL a little later.
    QTimer::singleShot(kComponentTerminateWaitMs, this, [this, process = m_process.get()] {
        // The captured pointer is compared, never followed: if another component was launched
        // within the wait, it differs and the new one is spared.
        if (m_process.get() == process)
            signalGroup(SIGKILL);
    });
}

namespace {
QString& LauncherFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString KvtLauncherFolder()
{
    if (!LauncherFolderOverride().isEmpty())
        return LauncherFolderOverride();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString program = self.symLinkTarget();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

void KvtSetLauncherFolder(const QString& folder) { LauncherFolderOverride() = folder; }

void KvtComponentProcess::endNow()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    signalGroup(SIGTERM);
    // Blocks the caller for up to two waits, 2 seconds with the present constant.
    if (!m_process->waitForFinished(kComponentTerminateWaitMs)) {
        signalGroup(SIGKILL);
        if (!m_process->waitForFinished(kComponentTerminateWaitMs))
            std::fprintf(stderr, "KVT: component %s did not end after SIGKILL\n", qPrintable(m_process->program()));
    }
}
