#pragma once
// Table model over a RowSet with an in-memory filter: searching never touches SQL.
// Each displayed column is a function of the row, so lookups and calculated columns
// (relative dates, state texts, designations) are computed only for painted cells.
#include "storage/RowSet.h"

#include <QAbstractTableModel>
#include <functional>

namespace zud::ui {

// What a list column shows for a row, what it gives for the other roles, and which rows a
// filter keeps.
using RowDisplay = std::function<QVariant(const storage::RowSet &, int row)>;
using RowRoles = std::function<QVariant(const storage::RowSet &, int row, int role)>;
using RowFilter = std::function<bool(const storage::RowSet &, int row)>;

class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString header;
        std::function<QVariant(const storage::RowSet &, int row)> display;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        std::function<QVariant(const storage::RowSet &, int row, int role)> extra; // icons, colours...
    };

    explicit RowSetModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setColumns(std::vector<Column> cols);
    const std::vector<Column> &columns() const { return cols_; }
    // Replaces the rows (keeps the filter); the id column locates rows.
    void setRows(storage::RowSet rows, int idColumn);
    const storage::RowSet &rows() const { return rows_; }
    // Edits the rows in place (a few rows removed or inserted), then shows them like setRows.
    void editRows(const std::function<void(storage::RowSet &)> &edit);

    // Shows only rows for which `accept` is true; null shows all.
    void setFilter(std::function<bool(const storage::RowSet &, int row)> accept);
    bool isFiltered() const { return bool(filter_); }

    // Visible row <-> row of the RowSet.
    int sourceRow(int visibleRow) const { return visible_[visibleRow]; }
    int visibleRowOfId(qint64 id) const;
    qint64 idAt(int visibleRow) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    void rebuildVisible();
    std::vector<Column> cols_;
    storage::RowSet rows_;
    std::vector<int> visible_;
    std::function<bool(const storage::RowSet &, int)> filter_;
    int idColumn_ = 0;
};

} // namespace zud::ui
