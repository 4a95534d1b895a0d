// The list of cables' table: one row per cable, in cable order; the text is the cable's A and B
// names joined by ", " in digital two-channel mode, otherwise its one name. Editing a cell changes
// nothing.
#pragma once

#include <QAbstractListModel>
#include <QStringList>

class CQuKCableListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(const QStringList& rows);
    const QStringList& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_rows;
};
