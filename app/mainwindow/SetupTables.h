// The three tables of the system setup window as item models: the audio cables (one text per
// cable, the channel names with their marks), the groups (one name per group, reordered by
// dragging a row) and the loudspeakers (online subwoofers, online monitors, then the offline
// records under their "Offline Loudspeakers" header). The system controller fills them on the GUI
// thread from what it read from the engine; nothing here calls the engine.
#pragma once

#include <QAbstractTableModel>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

// The icon codes of a loudspeaker row and the images drawn for them.
namespace SetupIcon {
inline constexpr char kOnlineSubwoofer[] = "ten";
inline constexpr char kOnlineMonitor[] = "five";
inline constexpr char kOfflineSubwoofer[] = "three";
inline constexpr char kOfflineMonitor[] = "two";
inline constexpr char kHeader[] = "noimage";
} // namespace SetupIcon

// The loudspeaker types a row keeps (the engine's record type bits).
inline constexpr int kSubwooferRowType = 0x10000;
inline constexpr int kTwoWayRowType = 0x20000;
inline constexpr int kThreeWayRowType = 0x40000;

// The images of the tables: a cable, a group, and the four loudspeaker codes ("noimage" and
// unknown codes give a null pixmap).
QPixmap SetupTableImage(const QString& code);

// A one-column table of texts with an image before each (cables: "Cable.tif", groups:
// "Monitor Group.tiff"), never edited in place.
class SetupTextModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `headerKey`: the text key of the column's title.
    SetupTextModel(QString imageCode, QString headerKey, QObject* parent = nullptr);

    void setItems(QStringList items);
    const QStringList& items() const { return m_items; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    QStringList m_items;

private:
    QString m_imageCode;
    QString m_header; // a text key
};

// The group table: a single row can be dragged and dropped between the rows to move its group.
// A drop is taken only when it carries the drag this model began and that drag is still under
// way (the very data object it made, so another program's drop or a stale one is refused) and
// the dragged row still holds the name it carried. The move itself is the controller's
// (groupDropped); the model only tells which row went where.
class SetupGroupModel : public SetupTextModel {
    Q_OBJECT
public:
    static constexpr char kMimeType[] = "application/x-vartelo-kvt-group";

    explicit SetupGroupModel(QObject* parent = nullptr);

    // A drop at Qt's insertion index `insertion` (a row between rows: 0 above the first, rowCount()
    // below the last; -1 on the table below the rows) of the row `from`: the row the group ends in.
    static int DropTarget(int insertion, int from, int rows);

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row of the drag under way (-1: none).
    int draggedRow() const { return m_drag ? m_sDraggedRow : -1; }

signals:
    // A group was dropped: `from` is to take row `to` (they may be equal).
    void groupDropped(int from, int to);
    // A drop that moves nothing (foreign or stale data) on row `row`.
    void foreignDrop(int row);

private:
    bool ourDrag(const QMimeData* data) const;

    mutable int m_sDraggedRow = -1;
    mutable QPointer<QMimeData> m_drag;
};

// A row of the loudspeaker table.
struct SetupLoudspeakerRow {
    QString loud; // the label "name, model, serial", or the header text
    QString channel;
    QString image; // an icon code of SetupIcon
    QString storedSwitch; // "ON", "OFF" or "-"; empty on the header
    int type = 0; // kSubwooferRowType, kTwoWayRowType or kThreeWayRowType; 0 on the header
    unsigned serial = 0; // the last word of the label; 0 on the header

    bool header() const { return image == QLatin1String(SetupIcon::kHeader); }
    bool offline() const
    {
        return image == QLatin1String(SetupIcon::kOfflineSubwoofer) ||
            image == QLatin1String(SetupIcon::kOfflineMonitor);
    }
};

// The loudspeaker table: columns "LOUD", "CHANNEL" and "STOREDSWITCH" (their identifiers are
// the rows' keys, kept as the columns' Qt::UserRole header data).
class SetupLoudspeakerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Loud = 0, Channel = 1, StoredSwitch = 2, ColumnCount = 3 };
    static QString ColumnKey(int column);

    explicit SetupLoudspeakerModel(QObject* parent = nullptr);

    void setRows(std::vector<SetupLoudspeakerRow> rows);
    const std::vector<SetupLoudspeakerRow>& rows() const { return m_rows; }
    // The switch value of the online row of `serial` (false: no such row). The view hears of the
    // values set in one turn of the event loop together, once that turn ends.
    bool setStoredSwitch(unsigned serial, const QString& value);
    // The row's value for a column key ("LOUD", "CHANNEL", "IMAGE", "STOREDSWITCH").
    QString value(int row, const QString& key) const;
    // The first row after the "Offline Loudspeakers" header; 0 when there is none.
    int offlineRow() const { return m_psTheOfflineRow; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void announceSwitches();

    std::vector<SetupLoudspeakerRow> m_rows;
    int m_psTheOfflineRow = 0;
    int m_changedFirst = -1, m_changedLast = -1; // switch rows not yet announced
};
