// The one-loudspeaker report of the system setup window. The loudspeakers leave EQ bypass first;
// then one EngineWorker job (under EngineLock, so that no status cycle runs meanwhile) makes the
// selected row's loudspeaker the current one (an online row by its running ID, an offline row's
// stored record by its serial) and builds its report; the report window comes up once the text is
// there and the setup window closes. Leaving it brings the setup window back and makes the
// selected row's loudspeaker the current one again, so the window's buttons act on it and the
// next report does not meet the record an offline report left current.
#include "SetupReportDisplay.h"

#include "CQuKMainController.h"
#include "CQuKReportWindow.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "Registry.h"
#include "SetupProcedures.h"
#include "SetupReport.h"
#include "SetupTables.h"
#include "WindowPlacement.h"
#include "ui_CQuKSystemSetupWindow.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace {

class SetupReportDisplay : public QObject {
public:
    SetupReportDisplay(CQuKSystemController* controller, CQuKSystemSetupWindow* setup)
        : QObject(controller)
        , m_controller(controller)
        , m_setup(setup)
        , m_window(std::make_unique<CQuKReportWindow>())
    {
        m_window->setObjectName("m_pDisplayContentWindow");
        m_window->setWindowTitle(qtTrId("Report_Loudspeaker_Title"));
        controller->setReportWindow(m_window.get());
        connect(m_window->okButton(), &QPushButton::clicked, this, &SetupReportDisplay::exitDisplayContent);
        // The close box: after its close event, which cannot close the window from within.
        connect(m_window.get(), &KvtControllerWindow::closeRequested, this, &SetupReportDisplay::exitDisplayContent,
                Qt::QueuedConnection);

        Ui::CQuKSystemSetupWindow* ui = setup->ui();
        setup->connectAction(ui->m_pDisplayContentButton, [this] { displayContent(); });
        // Without a selected row there is nothing to report.
        connect(ui->m_pLoudspeakerTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            Ui::CQuKSystemSetupWindow* ui = m_setup->ui();
            if (CQuKSystemSetupWindow::selectedRow(ui->m_pLoudspeakerTableView) < 0)
                m_setup->allowAction(ui->m_pDisplayContentButton, false);
        });
    }

private:
    void displayContent()
    {
        Ui::CQuKSystemSetupWindow* ui = m_setup->ui();
        const int row = CQuKSystemSetupWindow::selectedRow(ui->m_pLoudspeakerTableView);
        const auto& rows = m_setup->loudspeakerModel()->rows();
        if (m_building || m_controller->window() != m_setup || row < 0 || row >= int(rows.size()) ||
            rows[size_t(row)].header())
            return;
        KvtReportSelection selection;
        selection.online = !rows[size_t(row)].offline();
        selection.loud = rows[size_t(row)].loud.toStdString();
        // The loudspeakers leave EQ bypass before their settings are read (a job queued before ours).
        KvtByPassEqOff(m_controller);
        m_building = true;
        const KvtReportTexts texts = KvtReportTextsAt(KvtReportNow());
        auto text = std::make_shared<std::string>();
        QPointer<SetupReportDisplay> self(this);
        EngineWorker::instance().post([self, text, texts, selection] {
            KvtEngineReportReader reader;
            KvtSetupReport report(reader, KvtSetupReport::Variant::OneLoudspeaker);
            *text = report.oneLoudspeaker(texts, selection);
            PostToGui([self, text] {
                if (self)
                    self->show(*text);
            });
        });
    }

    void show(const std::string& text)
    {
        if (m_controller->window() != m_setup || !m_setup->isVisible()) {
            m_building = false;
            return; // the setup window has gone meanwhile
        }
        m_window->setWindowTitle(qtTrId("Report_Loudspeaker_Title"));
        // The window comes up once its text is in.
        m_window->setReport(text, [this] {
            m_building = false;
            if (m_controller->window() != m_setup || !m_setup->isVisible())
                return;
            if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
                main->attachMenuBar(m_window.get());
            m_controller->setWindow(m_window.get());
            // Not adjustSize(): it keeps a window within two thirds of a small screen, cutting the
            // report's lines.
            m_window->resize(m_window->sizeHint().expandedTo(m_window->minimumSizeHint()));
            KvtCentreOnScreen(m_window.get());
            m_window->show();
            m_window->raise();
            m_window->activateWindow();
            m_setup->closeNow();
        });
    }

    void exitDisplayContent()
    {
        if (m_controller->window() != m_window.get())
            return;
        KvtReturnToSetupWindow(m_controller);
        m_window->setReport({});
        // The selected row's loudspeaker is the current one again.
        m_controller->tableViewSelectionDidChange();
    }

    CQuKSystemController* m_controller;
    CQuKSystemSetupWindow* m_setup;
    std::unique_ptr<CQuKReportWindow> m_window;
    bool m_building = false;
};

} // namespace

void KvtConnectSetupReport(CQuKSystemController* controller, CQuKSystemSetupWindow* window)
{
    if (controller == nullptr || window == nullptr)
        return;
    new SetupReportDisplay(controller, window);
}
