// The acoustic settings wizard's summary table: one row per loudspeaker online (subwoofers first,
// then monitors, each kind in running-ID order) with its label, location, level, distance and
// delay as the engine writes them. The columns carry the identifiers "loudspeaker", "location",
// "level", "distance" and "delay"; nothing is editable, every row is selectable.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class QTableView;

class CQuKCableSummary : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CQuKCableSummary(QObject* parent = nullptr);

    // The table the model is shown in (its columns sized once).
    void setTableView(QTableView* view);
    // Refills every row from the engine's walk of the loudspeakers online. The caller holds
    // EngineLock and has started the walk before the first running ID (StartConnectionDefinition).
    void setTableViewValues();

    // The location text of a monitor's compensation word: its placement, with ", Desktop" for
    // the desktop bit; any other word (a screen bit among them) shows " - ".
    static QString LocationText(int word);
    static constexpr int kColumns = 5;
    static const char* ColumnIdentifier(int column);
    // The text of the column with `identifier` in `row`; a null QVariant for any other identifier.
    QVariant objectValue(const QString& identifier, int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const QStringList* column(const QString& identifier) const;

    QTableView* m_pTableView = nullptr;
    QStringList m_pArrayOfName, m_pArrayOfCompensation, m_pArrayOfSensitivity, m_pArrayOfDistance, m_pArrayOfDelay;
};
