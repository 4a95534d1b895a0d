/*
 * Turns the engine's channel assignments into two parallel text lists and serves them as a
 * read-only two-column table. KvtBuildWizardResults() walks the engine's channel pairs, and
 * AppendChannel() keeps both lists equally long. valuesForChannel() then puts the lists into the
 * model, whose row count follows the loudspeaker list.
 */
#include "CQuKWizardResults.h"

#include "CEngineAPI.h"
#include "KVTTypes.h"

#include <string_view>

namespace {

// The engine writes table texts into buffers of KVT_TABLE_TEXT_SIZE; a channel's text holds at
// most 63 bytes and a loudspeaker's label 111.
constexpr size_t kTextBuffer = KVT_TABLE_TEXT_SIZE;

// The block of one channel: its text, then each loudspeaker that plays it.
void AppendChannel(QStringList& channels, QStringList& loudspeakers, const char* text, int channel)
{
    // A channel with two loudspeakers adds its text and two empty cells here, and two labels and
    // one empty cell to the other list: three rows each. With no loudspeaker, both lists grow by
    // one.
    channels << QString::fromUtf8(text);
    CEngineAPI::ConnectioResultSearchReset();
    int position = 2;
    char label[kTextBuffer] = "";
    while (CEngineAPI::SearchLoudspeakersWithChannel(position, channel, label)) {
        label[sizeof label - 1] = '\0';
        loudspeakers << QString::fromUtf8(label);
        channels << QString();
        label[0] = '\0';
    }
    loudspeakers << QString();
}

} // namespace

void KvtBuildWizardResults(QStringList& channels, QStringList& loudspeakers)
{
    channels.clear();
    loudspeakers.clear();
    CEngineAPI::StartConncetionResult();
    // Channel B is taken up only when this is true; its name is fetched either way.
    const bool twoChannels = CEngineAPI::CheckMode();
    for (;;) {
        char a[kTextBuffer] = "", b[kTextBuffer] = "";
        int channelA = 0, channelB = 0;
        if (!CEngineAPI::GetChannelNamesWithBM(a, b, channelA, channelB))
            break;
        a[sizeof a - 1] = b[sizeof b - 1] = '\0';
        // A name of "-" marks a channel without a block, so it adds no row at all.
        if (std::string_view(a) != "-")
            AppendChannel(channels, loudspeakers, a, channelA);
        if (twoChannels && std::string_view(b) != "-")
            AppendChannel(channels, loudspeakers, b, channelB);
    }
}

void CQuKWizardResults::valuesForChannel(const QStringList& channels, const QStringList& loudspeakers)
{
    // Both lists change inside one reset, so a view never reads a new list beside an old one.
    beginResetModel();
    m_pAudioCables = channels;
    m_pSpeakers = loudspeakers;
    endResetModel();
}

QString CQuKWizardResults::columnIdentifier(int column)
{
    switch (column) {
    case 0: return QStringLiteral("audio");
    case 1: return QStringLiteral("loudspeaker");
    default: return {};
    }
}

int CQuKWizardResults::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_pSpeakers.size());
}

int CQuKWizardResults::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant CQuKWizardResults::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const QString id = columnIdentifier(index.column());
    const QStringList& list = id == QLatin1String("audio") ? m_pAudioCables
        : id == QLatin1String("loudspeaker")               ? m_pSpeakers
                                                           : QStringList();
    // A row past the end of the chosen list gives an empty text, which covers a channel list
    // shorter than the loudspeaker list.
    return index.row() < list.size() ? QVariant(list[index.row()]) : QVariant(QString());
}

QVariant CQuKWizardResults::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return qtTrId("Wizard_Results_Channel");
    if (section == 1)
        return qtTrId("Wizard_Results_Loudspeaker");
    return {};
}

Qt::ItemFlags CQuKWizardResults::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
