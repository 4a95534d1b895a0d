/*
 * Turns the files a calculation component leaves in the support folder into Qt signals. Both start
 * calls lead to run(), which clears old results, replaces the former process and starts the timer;
 * pollOnce() then checks the folder at each tick. finish() is the one place that emits ended(),
 * and m_active lets it through once per run, however many failures or files turn up.
 */
#include "OptimisationStage.h"

#include "CalibrationPaths.h"
#include "ComponentStart.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cctype>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kErrorWordLimit = 303;

bool Exists(const QString& path)
{
    // exists() follows a link and is false when its target is gone; isSymLink() counts such a link
    // too, so run() removes it.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

KvtOptimisationStage::KvtOptimisationStage(QString supportFolder, QObject* parent, int intervalMs, int graceMs)
    : QObject(parent)
    , m_folder(std::move(supportFolder))
    , m_graceMs(graceMs)
{
    // An empty folder stays empty: a slash added here would turn it into the root directory.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &KvtOptimisationStage::pollOnce);
}

KvtOptimisationStage::~KvtOptimisationStage()
{
    m_active = false;
    m_timer.stop();
}

QString KvtOptimisationStage::ErrorWord(const QString& path)
{
    std::vector<uint8_t> bytes;
    const QByteArray local = path.toLocal8Bit();
    if (KvtReadRegularFile(local.constData(), kErrorWordLimit, bytes, true) != KvtReadResult::Ok)
        return {};
    std::size_t begin = 0;
    while (begin < bytes.size() && std::isspace(bytes[begin]))
        ++begin;
    std::size_t end = begin;
    // A zero byte ends the word as white space does: " E12 failed" gives "E12". White space alone
    // gives an empty word, which pollOnce() reports as ErrorUnreadable.
    while (end < bytes.size() && !std::isspace(bytes[end]) && bytes[end] != 0)
        ++end;
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()) + begin, static_cast<qsizetype>(end - begin));
}

bool KvtOptimisationStage::componentRunning() const { return m_component && m_component->isRunning(); }

bool KvtOptimisationStage::start(const QString& program, const QStringList& arguments)
{
    return run(program, false, arguments);
}

bool KvtOptimisationStage::startProgram(const QString& programPath, const QStringList& arguments)
{
    return run(programPath, true, arguments);
}

bool KvtOptimisationStage::run(const QString& program, bool absolute, const QStringList& arguments)
{
    if (m_active)
        return false;
    // Set before the cleaning, because finish() ignores calls while it is false and a failure
    // below would go unreported.
    m_active = true;
    // Results of an earlier run must not end this one.
    for (const char* name :
         {calibration::kDoneFile, calibration::kDone2File, calibration::kErrorFile, calibration::kTunevoFile}) {
        const QString path = m_folder + QString::fromLatin1(name);
        if (Exists(path) && !QFile::remove(path)) {
            finish(End::CannotStart, path + QStringLiteral(" cannot be removed"));
            return true;
        }
    }
    if (m_component) {
        // Cut off first, so that a late failedToStart of the old process cannot end the new run.
        m_component->disconnect(this);
        m_component->terminate();
        // This call may come from a slot of that process's own signal, so the deletion is left to
        // the event loop.
        KvtComponentProcess* old = m_component.release();
        old->setParent(this);
        old->deleteLater();
    }
    m_component = std::make_unique<KvtComponentProcess>();
    connect(m_component.get(), &KvtComponentProcess::failedToStart, this,
            [this](const QString& why) { finish(End::CannotStart, why); });
    QString why;
    const bool started = absolute ? m_component->startProgram(program, m_folder, arguments, &why)
                                  : m_component->start(m_folder, program, arguments, &why);
    if (!started) {
        finish(End::CannotStart, why);
        return true;
    }
    // failedToStart may have ended the run during the launch; the timer must then stay off.
    if (m_active)
        m_timer.start();
    return true;
}

void KvtOptimisationStage::stop()
{
    m_active = false;
    m_timer.stop();
    if (m_component) {
        m_component->disconnect(this);
        m_component->terminate();
    }
}

void KvtOptimisationStage::pollOnce()
{
    if (!m_active)
        return;
    using namespace calibration;
    const bool done =
        Exists(m_folder + QString::fromLatin1(kDoneFile)) || Exists(m_folder + QString::fromLatin1(kDone2File));
    const QString errorPath = m_folder + QString::fromLatin1(kErrorFile);
    const bool error = Exists(errorPath);
    emit cycle();
    // A slot of cycle() may have called stop().
    if (!m_active)
        return;
    // Checked before done: with both files there, the run ends as an error.
    if (error) {
        const QString word = ErrorWord(errorPath);
        finish(word.isEmpty() ? End::ErrorUnreadable : End::Error, word);
        return;
    }
    if (done) {
        finish(End::Done, {});
        return;
    }
    emit running();
}

void KvtOptimisationStage::finish(End how, const QString& text)
{
    if (!m_active)
        return;
    // Cleared before ended() goes out, so that its slot can start the next run at once.
    m_active = false;
    m_timer.stop();
    if (m_component && m_component->isRunning()) {
        // It may still be writing its result files: a little time to end by itself.
        QPointer<KvtComponentProcess> component(m_component.get());
        // The pointer keeps to this run's process: if run() replaces it within the grace time, the
        // new one is left alone.
        QTimer::singleShot(m_graceMs, this, [component] {
            if (component)
                component->terminate();
        });
    }
    emit ended(how, text);
}
