#include "shell/ui/RowSetModel.h"

#include <algorithm>

namespace zud::ui {

void RowSetModel::setColumns(std::vector<Column> cols) {
    beginResetModel();
    cols_ = std::move(cols);
    endResetModel();
}

void RowSetModel::setRows(storage::RowSet rows, int idColumn) {
    beginResetModel();
    rows_ = std::move(rows);
    idColumn_ = idColumn;
    rebuildVisible();
    endResetModel();
}

void RowSetModel::editRows(const std::function<void(storage::RowSet &)> &edit) {
    beginResetModel();
    edit(rows_);
    rebuildVisible();
    endResetModel();
}

void RowSetModel::setFilter(std::function<bool(const storage::RowSet &, int)> accept) {
    beginResetModel();
    filter_ = std::move(accept);
    rebuildVisible();
    endResetModel();
}

void RowSetModel::rebuildVisible() {
    visible_.clear();
    const int n = rows_.rowCount();
    visible_.reserve(n);
    for (int r = 0; r < n; ++r)
        if (!filter_ || filter_(rows_, r))
            visible_.push_back(r);
}

int RowSetModel::visibleRowOfId(qint64 id) const {
    if (rows_.columnCount() == 0)
        return -1;
    for (int i = 0; i < int(visible_.size()); ++i)
        if (rows_.integer(visible_[i], idColumn_) == id)
            return i;
    return -1;
}

qint64 RowSetModel::idAt(int visibleRow) const {
    if (visibleRow < 0 || visibleRow >= int(visible_.size()))
        return 0;
    return rows_.integer(visible_[visibleRow], idColumn_);
}

qint64 RowSetModel::highestId() const {
    qint64 best = 0;
    for (int r : visible_)
        best = std::max(best, rows_.integer(r, idColumn_));
    return best;
}

int RowSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(visible_.size()); }
int RowSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(cols_.size()); }

QVariant RowSetModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(visible_.size()) || index.column() >= int(cols_.size()))
        return {};
    const Column &c = cols_[index.column()];
    const int row = visible_[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return c.display ? c.display(rows_, row) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.align);
    if (c.extra)
        return c.extra(rows_, row, role);
    return {};
}

QVariant RowSetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < int(cols_.size()))
        return cols_[section].header;
    return QAbstractTableModel::headerData(section, o, role);
}

} // namespace zud::ui
