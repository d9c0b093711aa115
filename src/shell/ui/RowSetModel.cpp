/*
 * A table model that keeps the loaded RowSet plus two index vectors: order_, every row index in
 * sort order (empty when not sorted), and visible_, the rows the filter keeps, walked in that
 * order. Each model row is a position in visible_. Changing columns, replacing rows or editing
 * rows resets the model and rebuilds both vectors. A sort change goes through relayout instead, so
 * persistent indexes follow their rows. Appended rows are held back until showAppended, with
 * counted_ marking how far visible_ reaches. Display text, alignment, other roles and sort keys
 * all come from each Column's functions.
 */
#include "shell/ui/RowSetModel.h"

#include "shell/ui/ListView.h"

#include <algorithm>
#include <numeric>

namespace zud::ui {

void RowSetModel::setColumns(std::vector<Column> cols) {
    beginResetModel();
    cols_ = std::move(cols);
    // A sort column that no longer exists drops the sort.
    if (sortColumn_ >= int(cols_.size()))
        sortColumn_ = -1;
    rebuildOrder();
    rebuildVisible();
    endResetModel();
}

void RowSetModel::setRows(storage::RowSet rows, int idColumn) {
    beginResetModel();
    rows_ = std::move(rows);
    idColumn_ = idColumn;
    rebuildOrder();
    rebuildVisible();
    endResetModel();
    emit rowsReplaced();
}

void RowSetModel::editRows(const std::function<void(storage::RowSet &)> &edit) {
    beginResetModel();
    edit(rows_);
    rebuildOrder();
    rebuildVisible();
    endResetModel();
    emit rowsReplaced();
}

void RowSetModel::setFilter(std::function<bool(const storage::RowSet &, int)> accept) {
    beginResetModel();
    filter_ = std::move(accept);
    rebuildVisible();
    endResetModel();
}

// Sends no model signal and leaves visible_ and counted_ alone, so views see nothing until
// showAppended.
void RowSetModel::appendRows(const std::function<void(storage::RowSet &)> &more) { more(rows_); }

void RowSetModel::showAppended() {
    const int before = counted_;
    const int after = rows_.rowCount();
    // Nothing has been added since visible_ was last built.
    if (after <= before)
        return;
    // When sorted, new rows can land anywhere, so everything is re-sorted through relayout to keep
    // the selection.
    if (sortColumn_ >= 0) {
        relayout([this] {
            rebuildOrder();
            rebuildVisible();
        });
        return;
    }
    std::vector<int> added;
    // Only the new rows, from index before up to after, go through the filter.
    for (int r = before; r < after; ++r)
        if (!filter_ || filter_(rows_, r))
            added.push_back(r);
    // counted_ advances even when the filter keeps none, so those rows are not examined again.
    counted_ = after;
    if (added.empty())
        return;
    // Example: with 10 visible rows and 3 new rows kept, rows 10 to 12 are inserted.
    const int first = int(visible_.size());
    beginInsertRows({}, first, first + int(added.size()) - 1);
    visible_.insert(visible_.end(), added.begin(), added.end());
    endInsertRows();
}

void RowSetModel::sort(int column, Qt::SortOrder order) {
    if (column >= int(cols_.size()))
        column = -1;
    // Nothing to do when the column is unchanged and either there is no sort (order is ignored) or
    // the order also matches: sort(-1, Descending) while unsorted is a no-op.
    if (column == sortColumn_ && (column < 0 || order == sortOrder_))
        return;
    relayout([&] {
        sortColumn_ = column;
        sortOrder_ = order;
        rebuildOrder();
        rebuildVisible();
    });
}

void RowSetModel::relayout(const std::function<void()> &change) {
    // The view keeps its current and selected rows: they follow their rows to the new places.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The persistent indexes are what the view uses for its current and selected rows.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sources;
    sources.reserve(before.size());
    for (const QModelIndex &i : before)
        sources.push_back(i.row() < int(visible_.size()) ? visible_[i.row()] : -1);
    change();
    // The inverse map from RowSet row to new visible position; rows the filter drops stay -1.
    std::vector<int> visibleOf(rows_.rowCount(), -1);
    for (int v = 0; v < int(visible_.size()); ++v)
        visibleOf[visible_[v]] = v;
    QModelIndexList after;
    after.reserve(before.size());
    for (int k = 0; k < before.size(); ++k) {
        const int v = sources[k] < 0 ? -1 : visibleOf[sources[k]];
        // A row that is no longer visible gets an invalid index, which drops it from the
        // selection.
        after.push_back(v < 0 ? QModelIndex() : index(v, before[k].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The sort order of every loaded row, filtered or not: a filter change only walks it again.
void RowSetModel::rebuildOrder() {
    order_.clear();
    if (sortColumn_ < 0 || sortColumn_ >= int(cols_.size()))
        return;
    const int n = rows_.rowCount();
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0);
    const Column &c = cols_[sortColumn_];
    const bool down = sortOrder_ == Qt::DescendingOrder;
    // Keys are computed once per row, not in every comparison.
    if (c.sort.value) {
        std::vector<qint64> keys(n);
        for (int r = 0; r < n; ++r)
            keys[r] = c.sort.value(rows_, r);
        // stable_sort keeps loaded order for equal keys; descending swaps the arguments rather
        // than reversing, so ties stay in loaded order in both directions.
        std::stable_sort(order_.begin(), order_.end(),
                         [&](int a, int b) { return down ? keys[b] < keys[a] : keys[a] < keys[b]; });
        return;
    }
    // With neither textColumn nor display set, every key stays empty and the loaded order is kept.
    std::vector<QString> keys(n);
    if (c.sort.textColumn >= 0)
        for (int r = 0; r < n; ++r)
            keys[r] = filterFold(rows_.text(r, c.sort.textColumn));
    else if (c.display)
        for (int r = 0; r < n; ++r)
            keys[r] = filterFold(c.display(rows_, r).toString());
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        return down ? QString::compare(keys[b], keys[a]) < 0 : QString::compare(keys[a], keys[b]) < 0;
    });
}

void RowSetModel::rebuildVisible() {
    visible_.clear();
    const int n = rows_.rowCount();
    // visible_ now covers every loaded row, so none is waiting for showAppended.
    counted_ = n;
    visible_.reserve(n);
    // order_ is used only when it has one entry per current row; otherwise the rows are walked in
    // loaded order.
    const bool sorted = int(order_.size()) == n && sortColumn_ >= 0;
    for (int k = 0; k < n; ++k) {
        const int r = sorted ? order_[k] : k;
        if (!filter_ || filter_(rows_, r))
            visible_.push_back(r);
    }
}

int RowSetModel::visibleRowOfId(qint64 id) const {
    // A RowSet without columns has no id column to read.
    if (rows_.columnCount() == 0)
        return -1;
    // A linear scan of the visible rows; -1 when the id is filtered out or absent.
    for (int i = 0; i < int(visible_.size()); ++i)
        if (rows_.integer(visible_[i], idColumn_) == id)
            return i;
    return -1;
}

qint64 RowSetModel::idAt(int visibleRow) const {
    // An out-of-range row gives id 0.
    if (visibleRow < 0 || visibleRow >= int(visible_.size()))
        return 0;
    return rows_.integer(visible_[visibleRow], idColumn_);
}

qint64 RowSetModel::highestId() const {
    // Starting at 0 means an empty list, or one with only negative ids, gives 0.
    qint64 best = 0;
    for (int r : visible_)
        best = std::max(best, rows_.integer(r, idColumn_));
    return best;
}

// A flat table: a valid parent has no children.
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
    // Any role other than display, accessible text and alignment goes to the column's extra
    // function.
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
