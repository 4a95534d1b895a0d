/*
 * Shows the engine's channel names as a two-column table and writes the whole order back after
 * each accepted drop. channelOrder reads the names in a worker job and posts them to the GUI
 * thread, which resets the model. A drag starts in mimeData, which notes the row; dropMimeData
 * checks the payload against that note, changes m_contentArray and calls writeOrder. The list is
 * touched on the GUI thread alone and the CEngineAPI calls are made in worker jobs, so each job
 * carries its own copy of the names and a QPointer to the controller.
 */
#include "CQuChannelController.h"

#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKSystemController.h"
#include "ControllerWindow.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "Registry.h"
#include "ui_CQuChannelController.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPushButton>
#include <QSet>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kNameBuffer = 256; // wider than any display name the engine writes

// The payload of a dragged row and its reading back; a payload of another process or of no
// row of ours reads as foreign.
QByteArray RowPayload(int row, const QString& name)
{
    return QByteArray::number(static_cast<qint64>(::getpid())) + '\n' + QByteArray::number(row) + '\n' + name.toUtf8();
}

bool ReadRowPayload(const QByteArray& payload, int& row, QString& name)
{
    const int first = payload.indexOf('\n');
    // Only the first two line breaks part the fields, so a name that contains one comes back
    // whole. In "4711\n2\nCz" they stand at 4 and 6: the row is the one character at 5, and the
    // name starts at 7.
    const int second = first < 0 ? -1 : payload.indexOf('\n', first + 1);
    if (second < 0)
        return false;
    bool pidOk = false, rowOk = false;
    const qint64 pid = payload.left(first).toLongLong(&pidOk);
    row = payload.mid(first + 1, second - first - 1).toInt(&rowOk);
    name = QString::fromUtf8(payload.mid(second + 1));
    // Another running copy of the program offers the same drag type, and the process id tells its
    // rows from ours. row and name may have been written even when this is false, so a caller uses
    // them only after true.
    return pidOk && rowOk && pid == static_cast<qint64>(::getpid());
}

// The first display name held by two rows, or a null text.
QString SharedName(const QStringList& names)
{
    QSet<QString> seen;
    for (const QString& name : names) {
        if (seen.contains(name))
            return name;
        seen.insert(name);
    }
    return {};
}

} // namespace

CQuChannelController::CQuChannelController(QObject* parent)
    : QAbstractTableModel(parent)
    , m_window(std::make_unique<KvtControllerWindow>())
    , m_ui(std::make_unique<Ui::CQuChannelController>())
{
    setObjectName(QStringLiteral("CQuChannelController"));
    m_ui->setupUi(m_window.get());
    m_window->setObjectName(QStringLiteral("m_pCableWindow"));
    QTableView* cables = m_ui->m_pCablesTable;
    // The model comes before the header settings: without its columns the header has no section
    // whose resize mode could be set.
    cables->setModel(this);
    cables->verticalHeader()->hide();
    cables->horizontalHeader()->setSectionResizeMode(IndexColumn, QHeaderView::ResizeToContents);
    cables->horizontalHeader()->setStretchLastSection(true);
    // Registered for the row type: one row at a time, moved by this model itself.
    cables->setDragEnabled(true);
    cables->setAcceptDrops(true);
    cables->setDropIndicatorShown(true);
    cables->setDragDropMode(QAbstractItemView::DragDrop);
    // With a copy the view leaves the source row alone. After a move it would remove or clear the
    // row itself, on top of the change dropMimeData has made.
    cables->setDefaultDropAction(Qt::CopyAction);
    connect(m_ui->m_pOKButton, &QPushButton::clicked, this, &CQuChannelController::okClicked);
    connect(m_ui->m_pCancelButton, &QPushButton::clicked, this, &CQuChannelController::cancelClicked);
    connect(m_window.get(), &KvtControllerWindow::closeRequested, this, &CQuChannelController::cancelClicked);
}

CQuChannelController::~CQuChannelController() = default;

QTableView* CQuChannelController::table() const { return m_ui->m_pCablesTable; }

void CQuChannelController::channelOrder(CQuKSystemController* system)
{
    m_pSystemController = system;
    // A row noted in the old list means nothing in the one about to be read, so a drop still under
    // way is refused.
    m_draggedRow = -1;
    QPointer<CQuChannelController> self(this);
    EngineWorker::instance().post([self] {
        // Not restoring on close unless OK says so; listing saves every position for that.
        CEngineAPI::ChannelOrderSave(false);
        QStringList names;
        char text[kNameBuffer] = "";
        int position = 0;
        // Nothing in the loop changes position: it relies on the call to advance it and to return
        // false after the last channel.
        while (CEngineAPI::GetChannelsInOrder(text, position)) {
            // Ends the text inside the buffer, so fromUtf8 cannot read past it.
            text[kNameBuffer - 1] = 0;
            names.append(QString::fromUtf8(text));
        }
        PostToGui([self, names] {
            if (!self)
                return;
            self->beginResetModel();
            self->m_contentArray = names;
            self->endResetModel();
            // Selected after the reset, because a model reset clears the view's selection.
            if (!names.isEmpty())
                self->selectRow(0);
            emit self->filled();
        });
    });
}

int CQuChannelController::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_contentArray.size());
}

int CQuChannelController::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CQuChannelController::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_contentArray.size() || role != Qt::DisplayRole)
        return {};
    // The number is the row itself, counted from 0, so nothing needs renumbering after a move.
    if (index.column() == IndexColumn)
        return index.row();
    return m_contentArray.at(index.row());
}

QVariant CQuChannelController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == IdentifierRole)
        return section == IndexColumn ? QStringLiteral("index") : QStringLiteral("name");
    if (role == Qt::DisplayRole)
        return section == IndexColumn ? qtTrId("ChannelOrder_Column_Index") : qtTrId("ChannelOrder_Column_Channel");
    return {};
}

Qt::ItemFlags CQuChannelController::flags(const QModelIndex& index) const
{
    // Drops land between rows (on the table itself), never on a row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList CQuChannelController::mimeTypes() const { return {QLatin1String(kDragType)}; }

Qt::DropActions CQuChannelController::supportedDragActions() const { return Qt::CopyAction; }

Qt::DropActions CQuChannelController::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

QMimeData* CQuChannelController::mimeData(const QModelIndexList& indexes) const
{
    // The view passes one index per selected cell; the set makes the two cells of a row count as
    // one.
    QSet<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid())
            rows.insert(index.row());
    if (rows.size() != 1)
        return nullptr;
    const int row = *rows.begin();
    if (row < 0 || row >= m_contentArray.size())
        return nullptr;
    // Noted even though the method is const, hence the mutable field; dropMimeData accepts only
    // this row.
    m_draggedRow = row;
    auto* data = new QMimeData;
    data->setData(QLatin1String(kDragType), RowPayload(row, m_contentArray.at(row)));
    return data;
}

bool CQuChannelController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                        const QModelIndex& parent)
{
    (void)action;
    (void)column;
    const int count = static_cast<int>(m_contentArray.size());
    if (count == 0)
        return false;
    // row is -1 when the drop is not between two rows; the cell under it then decides, or the end
    // of the list. With 4 rows, a drop below the last gives 4, which becomes 3.
    int r = row >= 0 ? row : (parent.isValid() ? parent.row() : count);
    if (r >= count)
        r = count - 1;
    bool moved = false;
    int from = -1;
    QString name;
    // The name must still stand at the noted row, which refuses a payload from before the list
    // changed. The range tests come before at(from), which needs a valid row.
    if (data != nullptr && data->hasFormat(QLatin1String(kDragType)) &&
        ReadRowPayload(data->data(QLatin1String(kDragType)), from, name) && from == m_draggedRow && from >= 0 &&
        from < count && m_contentArray.at(from) == name) {
        // Worked out on a copy, so a refused order leaves the shown list as it was. With A B C D,
        // dropping D at row 1 gives A B C after the removal and A D B C after the insert.
        QStringList order = m_contentArray;
        order.removeAt(from);
        order.insert(r, name);
        // The engine finds each channel by its display name: two rows of one name would write
        // one channel twice and lose the other from the order.
        const QString twice = SharedName(order);
        if (!twice.isNull()) {
            std::fprintf(stderr, "KVT: channel order not changed: two channels have the display name \"%s\"\n",
                         qPrintable(twice));
        } else {
            beginResetModel();
            m_contentArray = order;
            endResetModel();
            writeOrder();
            moved = true;
        }
    }
    // One drag serves one drop: the same payload dropped again no longer matches.
    m_draggedRow = -1;
    selectRow(r);
    return moved;
}

void CQuChannelController::selectRow(int row)
{
    QTableView* cables = m_ui->m_pCablesTable;
    // Also covers an empty table, where no row can be selected.
    if (row < 0 || row >= m_contentArray.size())
        return;
    cables->selectionModel()->select(index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    cables->setCurrentIndex(index(row, NameColumn));
}

void CQuChannelController::writeOrder()
{
    QPointer<CQuChannelController> self(this);
    // The job writes the order as it was at this drop. Jobs run in posting order, so after several
    // quick drops the last one's order stands.
    const QStringList order = m_contentArray;
    EngineWorker::instance().post([self, order] {
        // Every channel gets its position again, not just the moved one, since a move shifts the
        // rows between the old and new place.
        for (int i = 0; i < order.size(); ++i) {
            // The local array gives the call a writable, terminated text that lives until it
            // returns.
            QByteArray name = order.at(i).toUtf8();
            CEngineAPI::UpdateOrder(name.data(), i);
        }
        PostToGui([self] {
            if (!self)
                return;
            // Null if the system controller has been deleted since channelOrder or was not of that
            // type; orderWritten is emitted all the same.
            if (self->m_pSystemController)
                self->m_pSystemController->Update_Groups_LastExpanded();
            emit self->orderWritten();
        });
    });
}

void KvtConnectChannelOrder(CQuKMainController* main)
{
    // As a child of main, the controller is deleted with it.
    auto* order = new CQuChannelController(main);
    QObject::connect(order, &CQuChannelController::okClicked, main, &CQuKMainController::cableOK);
    QObject::connect(order, &CQuChannelController::cancelClicked, main, &CQuKMainController::cableCancel);
    // The system controller is looked up each time this function runs, not once when the window is
    // made.
    main->setChannelOrderWindow(order->window(), [order] {
        order->channelOrder(qobject_cast<CQuKSystemController*>(GetSharedSystemController()));
    });
}
