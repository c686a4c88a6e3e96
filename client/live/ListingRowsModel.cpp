/*
 * Feeds a Qt table view from a deque of text rows and a separate list of column names. Each change
 * is wrapped in the matching begin and end calls, which keep attached views in step. Columns and
 * rows change independently, so a row may hold fewer or more cells than there are headings.
 */
#include "client/live/ListingRowsModel.h"

ListingRowsModel::ListingRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListingRowsModel::SetColumns(const std::vector<std::string>& names) {
    beginResetModel();
    m_columns = names;
    endResetModel();
}

void ListingRowsModel::ClearColumns() {
    SetColumns({});
}

void ListingRowsModel::ClearRows() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// Row 0 is the newest, so each insertion moves the older rows down by one and a row number kept
// from before points at another record. The deque adds at the front without shifting the stored
// rows.
void ListingRowsModel::InsertFirst(std::vector<std::string> row) {
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.push_front(std::move(row));
    endInsertRows();
}

void ListingRowsModel::RemoveRow(int row) {
    // Checked before beginRemoveRows, which needs a row that exists.
    if (row < 0 || row >= RowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

std::string ListingRowsModel::Text(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0)
        return {};
    const std::vector<std::string>& cells = m_rows[static_cast<std::size_t>(row)];
    // A row with three cells gives an empty text for column 3.
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : std::string();
}

int ListingRowsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : RowCount();
}

int ListingRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant ListingRowsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const std::string text = Text(index.row(), index.column());
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QVariant ListingRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromStdString(m_columns[static_cast<std::size_t>(section)]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}
