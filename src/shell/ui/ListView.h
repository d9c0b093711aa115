#pragma once
// The common set-up of the program's read-only lists.
class QAbstractItemModel;
class QTableView;

namespace zud::ui {

// Shows `model` in `view` as a read-only list: whole rows, one at a time, alternating colours,
// no row numbers, rows 26 pixels high.
void setUpRowList(QTableView *view, QAbstractItemModel *model);

} // namespace zud::ui
