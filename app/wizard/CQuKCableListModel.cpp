/*
 * Serves a string list as a one-column table; setRows() swaps the whole list inside a model reset,
 * so views drop old indexes and read count and text anew.
 */
#include "CQuKCableListModel.h"

void CQuKCableListModel::setRows(const QStringList& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int CQuKCableListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant CQuKCableListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows[index.row()];
}

QVariant CQuKCableListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Sections count from 0, the shown rows from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    return qtTrId("Wizard_CableList_Column");
}
