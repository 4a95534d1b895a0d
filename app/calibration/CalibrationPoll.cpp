#include "CalibrationPoll.h"

#include "CalibrationPaths.h"
#include "ComponentStart.h"
#include "SafeFile.h"

#include <QFileInfo>

#include <cctype>
#include <cstdint>
#include <vector>

namespace {

constexpr const char* kFailedKey = "Input Calibration failed";
// The first word of "error.txt" is shown; it is at most this long.
constexpr std::size_t kErrorWordLimit = 303;

bool Exists(const QString& path)
{
    // A dangling link counts too: the name is there.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The first word of "error.txt", or why it cannot be read.
QString ErrorFileText(const QString& path)
{
    std::vector<uint8_t> bytes;
    const QByteArray local = path.toLocal8Bit();
    if (KvtReadRegularFile(local.constData(), kErrorWordLimit, bytes, true) != KvtReadResult::Ok)
        return QStringLiteral("error.txt cannot be read");
    std::size_t begin = 0;
    while (begin < bytes.size() && std::isspace(bytes[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < bytes.size() && !std::isspace(bytes[end]) && bytes[end] != 0)
        ++end;
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()) + begin, static_cast<qsizetype>(end - begin));
}

} // namespace

KvtCalibrationPoll::KvtCalibrationPoll(QString supportFolder, QObject* parent, int intervalMs)
    : QObject(parent)
    , m_folder(std::move(supportFolder))
{
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &KvtCalibrationPoll::pollOnce);
}

KvtCalibrationPoll::~KvtCalibrationPoll()
{
    m_active = false;
    m_timer.stop();
    // The component's destructor ends it if it still runs.
}

void KvtCalibrationPoll::startLoopback(const KvtLoopbackSettings& settings, double syncPeak, unsigned recordings)
{
    if (m_active) {
        emit loopbackFailed(QString::fromLatin1(kFailedKey),
                            QStringLiteral("the loop-back component is already running"));
        return;
    }
    m_active = true;
    m_settings = settings;
    m_syncPeak = syncPeak;
    m_recordings = recordings;

    // Results of an earlier run must not end this one.
    std::string error;
    if (!KvtPrepareLoopbackSearch(m_folder.toStdString(), &error)) {
        fail(QString::fromStdString(error));
        return;
    }
    if (m_component) {
        m_component->disconnect(this);
        m_component->terminate();
        // Not deleted here: this may run while the old one reports; it goes with the poll at the latest.
        KvtComponentProcess* old = m_component.release();
        old->setParent(this);
        old->deleteLater();
    }
    m_component = std::make_unique<KvtComponentProcess>();
    connect(m_component.get(), &KvtComponentProcess::failedToStart, this, &KvtCalibrationPoll::fail);
    QString why;
    if (!m_component->start(m_folder, QString::fromLatin1(calibration::kRingtestScript), {}, &why)) {
        fail(why);
        return;
    }
    if (m_active)
        m_timer.start();
}

void KvtCalibrationPoll::stop()
{
    m_active = false;
    m_timer.stop();
    if (m_component) {
        m_component->disconnect(this);
        m_component->terminate();
    }
}

bool KvtCalibrationPoll::isPolling() const { return m_active; }

void KvtCalibrationPoll::pollOnce()
{
    if (!m_active)
        return;
    // Whether the component had ended is noted before the files are tested: what it wrote
    // before it ended is then there to be seen.
    const bool ended = !m_component || m_component->hasEnded();
    const bool result = Exists(m_folder + QString::fromLatin1(calibration::kSoundcardLFFile));
    const bool mat = Exists(m_folder + QString::fromLatin1(calibration::kSystemLoopbackFile));
    const bool error = Exists(m_folder + QString::fromLatin1(calibration::kErrorFile));
    emit cycle();
    if (!m_active)
        return;

    if (error) {
        fail(ErrorFileText(m_folder + QString::fromLatin1(calibration::kErrorFile)));
        return;
    }
    if (result && mat) {
        // The component has left its results; it is not ended here if it is still tidying up.
        m_timer.stop();
        if (!KvtInputPeakAccepted(m_syncPeak) || m_recordings >= kInputSearchMaxRecordings) {
            fail(QStringLiteral("the sync pulse was not accepted"));
            return;
        }
        std::string why;
        if (!KvtWriteLoopbackFile(m_folder.toStdString(), m_settings, &why)) {
            fail(QString::fromStdString(why));
            return;
        }
        m_active = false;
        emit loopbackStored();
        return;
    }
    if (ended)
        fail(QStringLiteral("the loop-back component ended without its results"));
}

void KvtCalibrationPoll::fail(const QString& detail)
{
    if (!m_active)
        return;
    m_active = false;
    m_timer.stop();
    if (m_component)
        m_component->terminate();
    emit loopbackFailed(QString::fromLatin1(kFailedKey), detail);
}
