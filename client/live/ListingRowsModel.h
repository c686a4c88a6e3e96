// The rows of the data listing table (list 1174): newest on top, held as texts. A model of its
// own, because the listing takes a row per record at the link's pace and an item per cell
// would cost the UI thread several times the rest of the intake.
#pragma once

#include <QAbstractTableModel>

#include <deque>
#include <string>
#include <vector>

class ListingRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListingRowsModel(QObject* parent = nullptr);

    void SetColumns(const std::vector<std::string>& names);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    void ClearColumns();
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    void ClearRows();
    void InsertFirst(std::vector<std::string> row);
    void RemoveRow(int row);
    // Empty for a cell that is not there.
    std::string Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::string> m_columns;
    std::deque<std::vector<std::string>> m_rows;
};
