/*
 * Holds the summary table as parallel string lists, one per column, refilled together in a single
 * pass over the engine's loudspeaker walk. data() turns a column number into its identifier and
 * asks objectValue(), so the view and lookups by identifier share one path. The row count comes
 * from the name list alone, so a pass must append one entry to each list.
 */
#include "CQuKCableSummary.h"

#include "CEngineAPI.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <array>

namespace {

// The low byte is the placement and bit 16 the desktop flag; LocationText() rejects a word with
// bits outside these two.
constexpr int kPlacementBits = 0xFF;
constexpr int kDesktop = 0x10000;
constexpr size_t kTextSize = 512; // above the engine's longest label and value texts
using Text = std::array<char, kTextSize>;

QString FromEngine(const Text& text)
{
    // Without a NUL the search ends at the array's end, so a completely filled buffer is still
    // read within bounds.
    const auto end = std::find(text.begin(), text.end(), '\0');
    return QString::fromUtf8(text.data(), int(end - text.begin()));
}

} // namespace

CQuKCableSummary::CQuKCableSummary(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void CQuKCableSummary::setTableView(QTableView* view)
{
    m_pTableView = view;
    // The model comes before the header calls, because setting the resize mode of section 0 needs
    // that section to exist.
    view->setModel(this);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

QString CQuKCableSummary::LocationText(int word)
{
    static const char* const kPlacements[] = {"Free Field", "Wall", "Corner", "Manual EQ"};
    const int placement = word & kPlacementBits;
    // For example 0x10001 passes the mask test, has placement 1 and reads "Wall, Desktop"; 0x20001
    // has a foreign bit and 4 has no placement text, so both give " - ".
    if ((word & ~(kPlacementBits | kDesktop)) != 0 || placement > 3)
        return QStringLiteral(" - ");
    QString text = QLatin1String(kPlacements[placement]);
    if ((word & kDesktop) != 0)
        text += QStringLiteral(", Desktop");
    return text;
}

void CQuKCableSummary::setTableViewValues()
{
    beginResetModel();
    m_pArrayOfName.clear();
    m_pArrayOfCompensation.clear();
    m_pArrayOfSensitivity.clear();
    m_pArrayOfDistance.clear();
    m_pArrayOfDelay.clear();
    // Each step moves the engine to another loudspeaker, and the getters below, which take no
    // loudspeaker argument, describe that one.
    while (CEngineAPI::SearchNodesUp()) {
        // Zeroed anew for each row, so a text the engine leaves unwritten comes out empty and not
        // as the row before.
        Text name{}, model{}, serial{}, hardware{}, controller{}, dsp{};
        CEngineAPI::GetLoudspeakerString(name.data(), model.data(), serial.data(), hardware.data(), controller.data(),
                                         dsp.data());
        m_pArrayOfName << QStringLiteral("%1, %2, %3").arg(FromEngine(name), FromEngine(model), FromEngine(serial));
        if (CEngineAPI::SubwooferType()) {
            m_pArrayOfCompensation << QStringLiteral(" - ");
        } else {
            int word = 0;
            CEngineAPI::GetCompensations(false, word);
            m_pArrayOfCompensation << LocationText(word);
        }
        Text level{}, distance{}, delay{};
        CEngineAPI::GetSensitivityStr(level.data());
        CEngineAPI::GetDistance(distance.data());
        CEngineAPI::GetDelay(delay.data());
        m_pArrayOfSensitivity << FromEngine(level);
        m_pArrayOfDistance << FromEngine(distance);
        m_pArrayOfDelay << FromEngine(delay);
    }
    endResetModel();
}

const char* CQuKCableSummary::ColumnIdentifier(int column)
{
    static const char* const kIdentifiers[kColumns] = {"loudspeaker", "location", "level", "distance", "delay"};
    return column >= 0 && column < kColumns ? kIdentifiers[column] : "";
}

const QStringList* CQuKCableSummary::column(const QString& identifier) const
{
    // The order must match kIdentifiers, since the index found there picks the list here.
    const QStringList* arrays[kColumns] = {&m_pArrayOfName, &m_pArrayOfCompensation, &m_pArrayOfSensitivity,
                                           &m_pArrayOfDistance, &m_pArrayOfDelay};
    for (int c = 0; c < kColumns; ++c)
        if (identifier == QLatin1String(ColumnIdentifier(c)))
            return arrays[c];
    return nullptr;
}

QVariant CQuKCableSummary::objectValue(const QString& identifier, int row) const
{
    const QStringList* values = column(identifier);
    if (values == nullptr || row < 0 || row >= values->size())
        return {};
    return values->at(row);
}

int CQuKCableSummary::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_pArrayOfName.size());
}

int CQuKCableSummary::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant CQuKCableSummary::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return objectValue(QLatin1String(ColumnIdentifier(index.column())), index.row());
}

QVariant CQuKCableSummary::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kTitles[kColumns] = {"Loudspeaker", "Location", "Level", "Distance", "Delay"};
    return section >= 0 && section < kColumns ? qtTrId(kTitles[section]) : QVariant();
}

Qt::ItemFlags CQuKCableSummary::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
