// The channel-order window: the setup's channels in the order the system lists them (outline,
// group trees, reports), reordered by dragging one row at a time. This controller is the table's
// model; every drop is written to the engine at once and the main window's outline rebuilt. The
// main controller opens the window modally and its OK and Cancel keep or restore the order.
#pragma once

#include "WindowController.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <memory>

class CQuKMainController;
class CQuKSystemController;
class KvtControllerWindow;
class QTableView;

namespace Ui {
class CQuChannelController;
}

class CQuChannelController : public QAbstractTableModel {
    Q_OBJECT
public:
    // The drag type of a row: "<process id>\n<row>\n<display name>" in UTF-8.
    static constexpr const char* kDragType = "application/x-kvt-channel-order-row";
    enum Column { IndexColumn = 0, NameColumn = 1, ColumnCount = 2 };
    // headerData(section, Qt::Horizontal, IdentifierRole): "index" or "name".
    static constexpr int IdentifierRole = Qt::UserRole + 1;

    explicit CQuChannelController(QObject* parent = nullptr);
    ~CQuChannelController() override;

    KvtControllerWindow* window() const { return m_window.get(); }
    QTableView* table() const;
    const QStringList& contentArray() const { return m_contentArray; }

    // Keeps the system controller and fills the table from the engine: the order as it stands is
    // saved for a later restore first (an EngineWorker job; `filled` when the rows are shown).
    void channelOrder(CQuKSystemController* system);

    // The table's model.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // A drag of exactly one row; any other is refused (no data).
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    // The dragged row's name moved to row r of the list without it (r past the end: the last
    // row), the new order written and the outline rebuilt; row r selected in any case. A drop
    // that is not a row of this table, or one that would leave two rows with one name, changes
    // nothing.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    void okClicked();
    void cancelClicked();
    // The rows read from the engine are shown.
    void filled();
    // A drop's order has reached the engine and the outline has been asked to rebuild.
    void orderWritten();

private:
    void selectRow(int row);
    void writeOrder();

    std::unique_ptr<KvtControllerWindow> m_window;
    std::unique_ptr<Ui::CQuChannelController> m_ui;
    QStringList m_contentArray;
    mutable int m_draggedRow = -1;
    QPointer<CQuKSystemController> m_pSystemController;
};

// Makes the channel-order window of `main` and hands it to the main controller's Channel Order
// item (enabling it), its OK, Cancel and close box answered by the main controller.
void KvtConnectChannelOrder(CQuKMainController* main);
