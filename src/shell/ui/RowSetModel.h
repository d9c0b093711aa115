#pragma once
// Table model over a RowSet with an in-memory filter and sort: searching and sorting never
// touch SQL. Each displayed column is a function of the row, so lookups and calculated columns
// (relative dates, state texts, designations) are computed only for painted cells.
//
// Sorting orders an index vector over the loaded rows (never the rows themselves); the filter
// then walks that order, so a search keeps the chosen sort, and new rows (a reload, a few rows
// re-read) are shown in it.
#include "storage/RowSet.h"

#include <QAbstractTableModel>
#include <functional>

namespace zud::ui {

// What a list column shows for a row, what it gives for the other roles, and which rows a
// filter keeps.
using RowDisplay = std::function<QVariant(const storage::RowSet &, int row)>;
using RowRoles = std::function<QVariant(const storage::RowSet &, int row, int role)>;
using RowFilter = std::function<bool(const storage::RowSet &, int row)>;
// A column's sort value for a row (an integer, an ISO date as yyyymmdd, an amount in cents...).
using RowSortValue = std::function<qint64(const storage::RowSet &, int row)>;

// How a column sorts: by an integer value when `value` is set, else by the text of RowSet
// column `textColumn` when it is set, else by the text it shows; texts compare without case
// or accents.
struct ColumnSort {
    RowSortValue value;
    int textColumn = -1;
};

class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString header;
        std::function<QVariant(const storage::RowSet &, int row)> display;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        std::function<QVariant(const storage::RowSet &, int row, int role)> extra; // icons, colours...
        ColumnSort sort = {};
        bool phone = false; // a phone number: its filter compares digits only
    };

    explicit RowSetModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setColumns(std::vector<Column> cols);
    const std::vector<Column> &columns() const { return cols_; }
    // Replaces the rows (keeps the filter); the id column locates rows.
    void setRows(storage::RowSet rows, int idColumn);
    const storage::RowSet &rows() const { return rows_; }
    // Edits the rows in place (a few rows removed or inserted), then shows them like setRows.
    void editRows(const std::function<void(storage::RowSet &)> &edit);
    // For a list shown while it fills: `more` adds rows at the end of the rows, which show
    // once showAppended() is called (a view takes many rows at once better than a few at a
    // time); those the filter keeps show in the sort's order (appended to the visible rows when
    // not sorted). The rows shown before keep their place and the current row stays current.
    // Sends no rowsReplaced. A filter or a sort set meanwhile shows them too.
    void appendRows(const std::function<void(storage::RowSet &)> &more);
    void showAppended();
    // Rows added by appendRows and not shown yet.
    int notShownYet() const { return rows_.rowCount() - counted_; }

    // Shows only rows for which `accept` is true; null shows all.
    void setFilter(std::function<bool(const storage::RowSet &, int row)> accept);
    bool isFiltered() const { return bool(filter_); }

    // Orders the visible rows by `column` (-1: the order the rows were loaded in). Equal keys
    // keep their loaded order. The order holds through reloads, row edits and filters.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // Visible row <-> row of the RowSet.
    int sourceRow(int visibleRow) const { return visible_[visibleRow]; }
    int visibleRowOfId(qint64 id) const;
    qint64 idAt(int visibleRow) const;
    // The highest id among the visible rows (the newest row: ids are given in order), 0 when none.
    qint64 highestId() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

signals:
    // New rows were set or the rows were edited (not sent for a filter or a sort).
    void rowsReplaced();

private:
    // Runs `change` (which may reorder the visible rows) keeping the view's current and
    // selected rows on their rows.
    void relayout(const std::function<void()> &change);
    void rebuildOrder();
    void rebuildVisible();
    std::vector<Column> cols_;
    storage::RowSet rows_;
    std::vector<int> visible_;
    int counted_ = 0; // the rows visible_ was made from (the others are not shown yet)
    std::function<bool(const storage::RowSet &, int)> filter_;
    int idColumn_ = 0;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<int> order_; // the rows in sort order; empty when not sorted
};

} // namespace zud::ui
