// The load list's Display: the report of a stored setup, without loading it into the
// loudspeakers. The engine reads the file without taking over its start values and stands its
// loudspeakers up as demo nodes; the report is built from them on the EngineWorker (under
// EngineLock) and shown once it is ready. OK resets the engine's start values and node tables and
// brings the load list back.
//
// The connection poll rests while the report is up: its discovery would otherwise run against
// the report's demo nodes with the interface live. A file that cannot be read, or holds no
// loudspeaker, is reset out of the engine again, so that nothing of it (nor of the setup read
// before it) stays behind.
#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKLoadListWindow.h"
#include "CQuKMainController.h"
#include "CQuKReportWindow.h"
#include "SetupReport.h"
#include "WindowPlacement.h"
#include "ui_CQuKLoadListWindow.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <cstdio>

namespace {

constexpr std::size_t kPathSlotSize = 304; // the engine's path slots, with the final NUL
constexpr std::size_t kSetupPathMaxBytes = 254; // what the engine keeps of a setup's path

enum class ReportRead { Shown, Damaged, NoLoudspeakers };

struct ReportJob {
    ReportRead outcome = ReportRead::Shown;
    std::string text;
};

// The engine's start values and node tables as before the file was read (on the EngineWorker).
void ResetEngineAfterReport()
{
    CEngineAPI::LoadStartValues();
    CEngineAPI::DeleteArrays(false);
    CEngineAPI::DefineNodes();
}

} // namespace

void CQuKMainController::installSetupReport()
{
    m_pDisplayContentWindow = std::make_shared<CQuKReportWindow>();
    CQuKReportWindow* window = m_pDisplayContentWindow.get();
    window->setObjectName("m_pDisplayContentWindow");
    window->setWindowTitle(qtTrId("Report_Title"));
    connect(window->okButton(), &QPushButton::clicked, this, &CQuKMainController::contentWindowOK);
    // The close box: after its close event, which cannot close the window from within.
    connect(window, &KvtControllerWindow::closeRequested, this, &CQuKMainController::contentWindowOK,
            Qt::QueuedConnection);
    attachMenuBar(window);
    setDisplayContentHook([this](const QString& path) { displaySetupReport(path); });
}

void CQuKMainController::resumeListPoll()
{
    if (!m_demo && !m_exiting && !m_pTimer.isActive())
        m_pTimer.start();
}

void CQuKMainController::displaySetupReport(const QString& path)
{
    if (m_reportBusy || m_loading)
        return;
    QWidget* list = m_pLoadListWindow.get();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showAlert(list, {"Error_String", "File_Not_Found.", "OK_String"}, {})->setIcon(QMessageBox::Critical);
        return;
    }
    const std::string bytes = path.toStdString();
    // The engine keeps a setup's path in 255 bytes: a longer one is refused, never cut.
    if (bytes.size() > kSetupPathMaxBytes) {
        QMessageBox* box = showAlert(list, {"Error_String", "Setup_Path_Too_Long", "OK_String"}, {});
        box->setIcon(QMessageBox::Critical);
        box->setInformativeText(qtTrId("Setup_Path_Too_Long") + QStringLiteral("\n\n") + path);
        return;
    }
    m_reportBusy = true;
    m_pTimer.stop();
    SetSetupName(path);
    const KvtReportTexts texts = KvtReportTextsAt(KvtReportNow());
    auto job = std::make_shared<ReportJob>();
    engine(
        [job, bytes, texts] {
            std::array<char, kPathSlotSize> user{}, read{};
            bytes.copy(user.data(), bytes.size());
            read = user;
            CEngineAPI::SetFileOpen(user.data(), read.data());
            if (!CEngineAPI::ReadBinaryFile(false)) {
                // The engine kept the setup it held before: it goes too, so that no report or
                // later step shows it under this file's name.
                job->outcome = ReportRead::Damaged;
                ResetEngineAfterReport();
                return;
            }
            int subwoofers = 0, twoWays = 0, threeWays = 0;
            if (!CEngineAPI::NodesInSetup(subwoofers, twoWays, threeWays)) {
                job->outcome = ReportRead::NoLoudspeakers;
                ResetEngineAfterReport();
                return;
            }
            CEngineAPI::LoadDemoSetup();
            KvtEngineReportReader reader;
            KvtSetupReport report(reader, KvtSetupReport::Variant::WholeSetup);
            job->text = report.wholeSetup(texts, bytes);
        },
        [this, job, path] {
            QWidget* list = m_pLoadListWindow.get();
            if (m_loading) {
                // A setup is being loaded over the report's: the load has the engine now.
                m_reportBusy = false;
                return;
            }
            if (job->outcome != ReportRead::Shown) {
                m_reportBusy = false;
                std::fprintf(stderr, "KVT: no report of %s: %s\n", path.toLocal8Bit().constData(),
                             job->outcome == ReportRead::Damaged ? "the file cannot be read"
                                                                 : "it holds no loudspeaker");
                const AlertTexts texts = job->outcome == ReportRead::Damaged
                    ? AlertTexts{"Error_String", "File_Not_Found.", "OK_String"}
                    : AlertTexts{"Information_String", "NOLoudspeakerSubwoofer", "OK_String"};
                showAlert(list, texts, {})->setIcon(QMessageBox::Critical);
                resumeListPoll();
                return;
            }
            // The window comes up once its text is in.
            CQuKReportWindow* window = m_pDisplayContentWindow.get();
            window->setReport(job->text, [this, window] {
                m_reportBusy = false;
                if (m_exiting)
                    return;
                setCurrentWindow(window, false);
                // Not adjustSize(): it keeps a window within two thirds of a small screen, cutting the
                // report's lines.
                window->resize(window->sizeHint().expandedTo(window->minimumSizeHint()));
                KvtCentreOnScreen(window);
                window->show();
                window->raise();
                window->activateWindow();
                m_bWindowCloseFlag = false;
                m_pLoadListWindow->closeNow();
                m_bWindowCloseFlag = true;
                validateOpenRecent();
            });
        });
}

void CQuKMainController::contentWindowOK()
{
    CQuKReportWindow* window = m_pDisplayContentWindow.get();
    if (window == nullptr || !window->isVisible())
        return;
    engine([] { ResetEngineAfterReport(); });
    setCurrentWindow(m_pLoadListWindow.get(), true);
    m_pLoadListWindow->raise();
    m_pLoadListWindow->activateWindow();
    m_bWindowCloseFlag = false;
    window->closeNow();
    window->setReport({});
    m_bWindowCloseFlag = true;
    resumeListPoll();
    validateOpenRecent();
}
