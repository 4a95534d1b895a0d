// The results page's table: each used channel with the loudspeakers that play it. Two columns,
// "audio" (the channel list) and "loudspeaker" (the loudspeaker list); as many rows as the
// loudspeaker list; nothing editable or selectable.
//
// KvtBuildWizardResults reads the two lists from the engine: each used channel is a block of its
// text beside its first loudspeaker, each further loudspeaker with an empty channel cell, and one
// row with an empty loudspeaker cell that closes the block. The caller holds EngineLock.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

void KvtBuildWizardResults(QStringList& channels, QStringList& loudspeakers);

class CQuKWizardResults : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Copies the two lists and reloads the table.
    void valuesForChannel(const QStringList& channels, const QStringList& loudspeakers);
    const QStringList& channels() const { return m_pAudioCables; }
    const QStringList& loudspeakers() const { return m_pSpeakers; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The column identifiers, in column order.
    static QString columnIdentifier(int column);

private:
    QStringList m_pAudioCables;
    QStringList m_pSpeakers;
};
