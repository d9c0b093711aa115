#pragma once
// One list of the catalogue pages: a title with its command buttons, a filter row
// (shown by the search toggle) and a grid over loaded rows. The filter matches the
// rows already in memory, so typing in it never runs a query.
#include "shell/ui/ListColumns.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace zud::catalogue::ui {

// The lists' columns (shell/ui/ListColumns.h).
using zud::ui::textColumn;

class ListPanel : public QWidget {
    Q_OBJECT
public:
    // `name` is the suffix of the child object names (Grid_<name>, Filter_<name>).
    ListPanel(const QString &title, const QString &name, QWidget *parent = nullptr);

    QTableView *view() const { return view_; }
    zud::ui::RowSetModel *model() const { return model_; }
    QLineEdit *filterEdit() const { return filter_; }
    // Adds a command button to the title line.
    QToolButton *addButton(const QString &objectName, const QString &text, const QString &accessibleName,
                           const QString &toolTip = QString());
    // Adds a command to the grid's context menu.
    void addMenuCommand(const QString &text, const std::function<void()> &run);

    void setColumns(std::vector<zud::ui::RowSetModel::Column> cols) { model_->setColumns(std::move(cols)); }
    // Text columns of the RowSet that the filter row searches.
    void setFilterColumns(std::vector<int> cols) { filterCols_ = std::move(cols); }
    // Replaces the rows; stays on the current entry when it is still there, else the first.
    void setRows(storage::RowSet rows, int idColumn);

    qint64 currentId() const { return currentId_; }
    bool locate(qint64 id);
    void selectFirst();
    int visibleCount() const { return model_->rowCount(); }
    bool isEmpty() const { return visibleCount() == 0; }

    // Filter row: shown or hidden; either way the filter text is cleared, and the
    // filter is active exactly while the row is shown.
    void setSearchVisible(bool on);
    bool searchVisible() const;

signals:
    void currentChanged(qint64 id);
    void enterPressed();  // Enter in the grid
    void doubleClicked(); // double click anywhere in the grid, rows or not
    void stepLeft();      // Left arrow in the grid
    void stepRight();     // Right arrow in the grid
    void filterReturn();  // Enter in the filter row

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFilter(const QString &text);
    // Puts the grid on `id` when visible, else on its first row, then reports a change.
    void restoreCurrent(qint64 id);
    void onCurrentRow(int row);
    void updateCount();

    QLabel *title_;
    QLabel *count_;
    QHBoxLayout *buttons_;
    QLineEdit *filter_;
    QTableView *view_;
    zud::ui::RowSetModel *model_;
    std::vector<int> filterCols_;
    qint64 currentId_ = 0;
    bool quiet_ = false;
};

} // namespace zud::catalogue::ui
