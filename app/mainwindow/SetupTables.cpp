/*
 * Holds the rows of the setup window's tables and draws the icons shown in them. setItems() and
 * setRows() replace all rows within a model reset, and data() then answers the view by role,
 * taking icons from a cache shared by the models. A group drag starts in mimeData(), which
 * remembers the row and the data object; dropMimeData() checks a drop against both and emits a
 * signal, leaving the rows as they are. Changed loudspeaker switches are gathered into one range
 * of rows, which a queued call announces to the view.
 */
#include "SetupTables.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>

namespace {

// The shapes below are placed by fixed coordinates within this 16 by 16 square, so another size
// needs other coordinates too.
constexpr int kImageSize = 16;
const QColor kInk(60, 60, 70);

// A loudspeaker front: its cabinet with a woofer and a tweeter, or a wide cabinet with one big
// driver for a subwoofer. An offline loudspeaker is drawn grey and crossed out.
void DrawLoudspeaker(QPainter& p, bool subwoofer, bool online)
{
    const QColor fill = online ? QColor(90, 140, 230) : QColor(200, 200, 205);
    p.setPen(QPen(online ? kInk : QColor(130, 130, 135), 1));
    p.setBrush(fill);
    if (subwoofer) {
        // Edges on half coordinates keep the 1 wide outline on whole pixels: centred on 1.5 it
        // covers 1 to 2, so antialiasing does not blur the straight sides.
        p.drawRoundedRect(QRectF(1.5, 3.5, 13, 11), 1.5, 1.5);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 9), 4, 4);
        p.drawEllipse(QPointF(8, 9), 1.5, 1.5);
    } else {
        p.drawRoundedRect(QRectF(4.5, 1.5, 7, 13), 1.5, 1.5);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 10), 2.5, 2.5);
        p.drawEllipse(QPointF(8, 4.5), 1.2, 1.2);
    }
    if (!online) {
        p.setPen(QPen(QColor(190, 40, 40), 1.5));
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
}

QPixmap DrawImage(const QString& code)
{
    QPixmap pixmap(kImageSize, kImageSize);
    // A new pixmap's content is undefined until it is filled, and the shapes leave much of the
    // square uncovered.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (code == QLatin1String(SetupIcon::kOnlineSubwoofer)) {
        DrawLoudspeaker(p, true, true);
    } else if (code == QLatin1String(SetupIcon::kOnlineMonitor)) {
        DrawLoudspeaker(p, false, true);
    } else if (code == QLatin1String(SetupIcon::kOfflineSubwoofer)) {
        DrawLoudspeaker(p, true, false);
    } else if (code == QLatin1String(SetupIcon::kOfflineMonitor)) {
        DrawLoudspeaker(p, false, false);
    } else if (code == QLatin1String("cable")) {
        // A cable with its plug.
        p.setPen(QPen(kInk, 1.5));
        QPainterPath wire;
        wire.moveTo(1, 13);
        wire.cubicTo(5, 13, 4, 6, 9, 6);
        p.drawPath(wire);
        p.setBrush(QColor(120, 120, 130));
        p.drawRoundedRect(QRectF(9, 3.5, 5.5, 5), 1, 1);
        p.drawLine(QPointF(14.5, 5), QPointF(15.5, 5));
        p.drawLine(QPointF(14.5, 7), QPointF(15.5, 7));
    } else if (code == QLatin1String("group")) {
        // Two monitors side by side.
        for (double x : {1.5, 8.5}) {
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(225, 225, 232));
            p.drawRoundedRect(QRectF(x, 2.5, 6, 12), 1.5, 1.5);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(x + 3, 10.5), 1.8, 1.8);
            p.drawEllipse(QPointF(x + 3, 5.5), 0.9, 0.9);
        }
    } else {
        return {};
    }
    return pixmap;
}

} // namespace

// An image is drawn at the first request for its code and kept until the program ends. The null
// pixmap of an unknown code is kept as well, so DrawImage runs once per code. The map has no lock,
// so calls must stay on one thread.
QPixmap SetupTableImage(const QString& code)
{
    static std::map<QString, QPixmap> images;
    auto it = images.find(code);
    if (it == images.end())
        it = images.emplace(code, DrawImage(code)).first;
    return it->second;
}

// ---- Cables and groups --------------------------------------------------------------------------

SetupTextModel::SetupTextModel(QString imageCode, QString header, QObject* parent)
    : QAbstractTableModel(parent)
    , m_imageCode(std::move(imageCode))
    , m_header(std::move(header))
{
}

// The reset makes attached views drop their selection and the indexes they hold, even if the new
// texts equal the old ones.
void SetupTextModel::setItems(QStringList items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

// A valid parent is a cell, and the cells of a table have no children, so the count there must be
// 0.
int SetupTextModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

int SetupTextModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant SetupTextModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    switch (role) {
    // The tool tip gives the whole text, which the cell may show cut.
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return m_items[index.row()];
    case Qt::DecorationRole: return SetupTableImage(m_imageCode);
    default: return {};
    }
}

QVariant SetupTextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The title is looked up by its key at each request, so the model stores no translated text.
    // Other sections and roles fall through to Qt's defaults.
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return qtTrId(m_header.toLatin1().constData());
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags SetupTextModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

SetupGroupModel::SetupGroupModel(QObject* parent)
    : SetupTextModel(QStringLiteral("group"), QStringLiteral("Setup_Group_Column"), parent)
{
}

// With 5 rows and row 1 dragged: the gap at 4 gives 3, the gap at 0 gives 0, and the gaps at 1 and
// 2, on either side of the row, both give 1, so nothing moves. An insertion of -1 or 5 gives the
// last row, 4.
int SetupGroupModel::DropTarget(int insertion, int from, int rows)
{
    if (rows <= 0)
        return -1;
    if (insertion < 0 || insertion >= rows)
        return rows - 1;
    // Between two rows: below the dragged row the rows above the gap move up by one.
    return insertion > from ? insertion - 1 : insertion;
}

QStringList SetupGroupModel::mimeTypes() const { return {QString::fromLatin1(kMimeType)}; }

QMimeData* SetupGroupModel::mimeData(const QModelIndexList& indexes) const
{
    // One row only; a drag of several rows begins no drag at all.
    int row = -1;
    // Several indexes of the same row count as one row; a second row ends the drag before any data
    // object is made.
    for (const QModelIndex& index : indexes) {
        if (!index.isValid())
            continue;
        if (row != -1 && index.row() != row)
            return nullptr;
        row = index.row();
    }
    if (row < 0 || row >= m_items.size())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), m_items[row].toUtf8());
    // The caller owns the data object. m_drag merely watches it and turns null once the object is
    // deleted, after which draggedRow() gives -1 although m_sDraggedRow keeps its number.
    m_sDraggedRow = row;
    m_drag = data;
    return data;
}

Qt::DropActions SetupGroupModel::supportedDragActions() const { return Qt::MoveAction; }

Qt::DropActions SetupGroupModel::supportedDropActions() const { return Qt::MoveAction; }

bool SetupGroupModel::ourDrag(const QMimeData* data) const
{
    // The order of the tests matters: setItems() may have shortened the list during the drag, so
    // the row is checked against the present size before it serves as an index.
    return data != nullptr && m_drag && data == m_drag.data() && m_sDraggedRow >= 0 && m_sDraggedRow < m_items.size() &&
        data->hasFormat(QString::fromLatin1(kMimeType)) &&
        QString::fromUtf8(data->data(QString::fromLatin1(kMimeType))) == m_items[m_sDraggedRow];
}

bool SetupGroupModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    return ourDrag(data);
}

bool SetupGroupModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    // Dropped on a row rather than between two: that row.
    const int insertion = row >= 0 ? row : (parent.isValid() ? parent.row() : -1);
    const int target = DropTarget(insertion, m_sDraggedRow, int(m_items.size()));
    if (!ourDrag(data)) {
        // A position outside the rows is reported as the last row, which is -1 for an empty table.
        emit foreignDrop(insertion < 0 || insertion >= m_items.size() ? int(m_items.size()) - 1 : insertion);
        return false;
    }
    // The drag's state is copied and cleared before the signal, so a receiver that refills the
    // model or asks for draggedRow() finds no drag under way.
    const int from = m_sDraggedRow;
    m_drag = nullptr;
    m_sDraggedRow = -1;
    emit groupDropped(from, target);
    // The view removes nothing: the controller rebuilds the rows from the engine.
    return false;
}

Qt::ItemFlags SetupGroupModel::flags(const QModelIndex& index) const
{
    // Rows take no drop on themselves, so a drop always falls between two rows.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return SetupTextModel::flags(index) | Qt::ItemIsDragEnabled;
}

// ---- Loudspeakers -------------------------------------------------------------------------------

QString SetupLoudspeakerModel::ColumnKey(int column)
{
    switch (column) {
    case Loud: return QStringLiteral("LOUD");
    case Channel: return QStringLiteral("CHANNEL");
    case StoredSwitch: return QStringLiteral("STOREDSWITCH");
    default: return {};
    }
}

SetupLoudspeakerModel::SetupLoudspeakerModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void SetupLoudspeakerModel::setRows(std::vector<SetupLoudspeakerRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // A pending range refers to the old rows. With -1 an announcement already queued finds nothing
    // to do, and the reset makes the view read everything anew anyway.
    m_changedFirst = m_changedLast = -1;
    m_psTheOfflineRow = 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].header()) {
            // A header in row 7 gives 8, which equals the row count when no record follows it. A
            // found header gives at least 1, so 0 stays free for "none".
            m_psTheOfflineRow = int(i) + 1;
            break;
        }
    endResetModel();
}

// Header and offline rows are passed over, so an offline record with the same serial keeps its
// value. The result tells whether the row exists, not whether its value changed.
bool SetupLoudspeakerModel::setStoredSwitch(unsigned serial, const QString& value)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        SetupLoudspeakerRow& row = m_rows[i];
        if (row.serial != serial || row.header() || row.offline())
            continue;
        if (row.storedSwitch != value) {
            row.storedSwitch = value;
            // Only the first change queues an announcement; later ones widen the range. Changes in
            // rows 4, 7 and 2 end as the range 2 to 7 and one signal, which also covers the
            // unchanged rows between.
            const bool first = m_changedFirst < 0;
            m_changedFirst = first ? int(i) : std::min(m_changedFirst, int(i));
            m_changedLast = std::max(m_changedLast, int(i));
            if (first)
                QMetaObject::invokeMethod(this, &SetupLoudspeakerModel::announceSwitches, Qt::QueuedConnection);
        }
        return true;
    }
    return false;
}

void SetupLoudspeakerModel::announceSwitches()
{
    // The range is taken and cleared before the signal, so a switch set by a receiver starts a new
    // range with its own queued call.
    const int first = m_changedFirst, last = std::min(m_changedLast, int(m_rows.size()) - 1);
    m_changedFirst = m_changedLast = -1;
    if (first >= 0 && first <= last)
        emit dataChanged(index(first, StoredSwitch), index(last, StoredSwitch), {Qt::DisplayRole});
}

// Unknown keys and rows outside the table give an empty string. "IMAGE" can be asked for here
// although no column shows it.
QString SetupLoudspeakerModel::value(int row, const QString& key) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    const SetupLoudspeakerRow& r = m_rows[size_t(row)];
    if (key == QLatin1String("LOUD"))
        return r.loud;
    if (key == QLatin1String("CHANNEL"))
        return r.channel;
    if (key == QLatin1String("IMAGE"))
        return r.image;
    if (key == QLatin1String("STOREDSWITCH"))
        return r.storedSwitch;
    return {};
}

int SetupLoudspeakerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SetupLoudspeakerModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SetupLoudspeakerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const SetupLoudspeakerRow& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return value(index.row(), ColumnKey(index.column()));
    case Qt::DecorationRole:
        if (index.column() == Loud && !row.header())
            return SetupTableImage(row.image);
        return {};
    case Qt::FontRole:
        if (row.header()) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == StoredSwitch)
            return int(Qt::AlignCenter);
        return {};
    default: return {};
    }
}

QVariant SetupLoudspeakerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Views ask for the title with DisplayRole; this role gives the column's fixed key, which does
    // not depend on the language.
    if (role == Qt::UserRole)
        return ColumnKey(section);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Loud: return qtTrId("Setup_Loudspeaker_Column");
    case Channel: return qtTrId("Setup_Channel_Column");
    case StoredSwitch: return qtTrId("Setup_Switch_Column");
    default: return {};
    }
}

// The header row can be selected like the others, so code acting on the selected row has to test
// header() itself.
Qt::ItemFlags SetupLoudspeakerModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
