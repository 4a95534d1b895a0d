/*
 * Pairs a remove/replace radio group with a two-column table in which row n shows m_candidates[n].
 * fill() loads the list and the table together and sets the starting choice; later selection
 * changes go out through candidateSelected. Selecting a row does not touch the radios, so a reader
 * has to ask for the choice and the row separately.
 */
#include "CQuKReplaceRemoveWindow.h"

#include "ui_CQuKReplaceRemoveWindow.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QStandardItemModel>

CQuKReplaceRemoveWindow::CQuKReplaceRemoveWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKReplaceRemoveWindow>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("m_pReplaceRemoveWindow"));
    m_pMatrix = new QButtonGroup(this);
    m_pMatrix->setObjectName(QStringLiteral("m_pReplaceRemoveMatrix"));
    m_pMatrix->addButton(m_ui->m_pRemoveRadio, 0);
    m_pMatrix->addButton(m_ui->m_pReplaceRadio, 1);
    m_pModel = new QStandardItemModel(0, 2, this);
    m_pModel->setHorizontalHeaderLabels(
        {qtTrId("ReplaceRemove_Column_Loudspeaker"), qtTrId("ReplaceRemove_Column_Channel")});
    m_ui->m_pReplaceTableView->setModel(m_pModel);
    m_ui->m_pReplaceTableView->verticalHeader()->hide();
    m_ui->m_pReplaceTableView->horizontalHeader()->setStretchLastSection(true);
    // Connected after setModel, which gives the view a new selection model; a connection to an
    // earlier one would miss the changes.
    connect(m_ui->m_pReplaceTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit candidateSelected(selectedCandidate()); });
}

CQuKReplaceRemoveWindow::~CQuKReplaceRemoveWindow() = default;

void CQuKReplaceRemoveWindow::fill(const QString& offlineLabel, const std::vector<Candidate>& candidates)
{
    m_candidates = candidates;
    m_ui->m_pReplaceSpeakerField->setText(offlineLabel);
    {
        // Keeps candidateSelected from being emitted while rows are removed and the table is half
        // filled, so a refill does not announce that the selection is gone.
        QSignalBlocker block(m_ui->m_pReplaceTableView->selectionModel());
        m_pModel->removeRows(0, m_pModel->rowCount());
        for (const Candidate& c : candidates) {
            auto* label = new QStandardItem(c.label);
            label->setToolTip(c.subwoofer ? qtTrId("ReplaceRemove_Subwoofer") : qtTrId("ReplaceRemove_Monitor"));
            m_pModel->appendRow({label, new QStandardItem(c.channel)});
        }
        m_ui->m_pReplaceTableView->clearSelection();
    }
    m_ui->m_pReplaceTableView->resizeColumnToContents(0);
    const bool any = !candidates.empty();
    m_ui->m_pReplaceRadio->setEnabled(any);
    (any ? m_ui->m_pReplaceRadio : m_ui->m_pRemoveRadio)->setChecked(true);
}

int CQuKReplaceRemoveWindow::selectedCandidate() const
{
    // selectedRows() lists only rows selected across all columns, so a single selected cell counts
    // as no selection.
    const QModelIndexList rows = m_ui->m_pReplaceTableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// checkedId() is -1 with no button checked, which also reads as 0, remove.
int CQuKReplaceRemoveWindow::chosenTag() const { return m_pMatrix->checkedId() == 1 ? 1 : 0; }
