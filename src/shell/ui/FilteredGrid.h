#pragma once
// A list over a RowSetModel with its own search predicate, the per-column filter row
// (F / Ctrl+F in the list), an empty-list text and a row-count footer.
#include "shell/ui/ListView.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

namespace zud::ui {

class FilteredGrid : public QWidget {
    Q_OBJECT
public:
    explicit FilteredGrid(const QString &viewObjectName, QWidget *parent = nullptr);
    void setColumns(std::vector<RowSetModel::Column> cols);
    void setRows(storage::RowSet rows, int idColumn);
    // Edits the loaded rows in place (a few rows re-read), keeping the filters.
    void editRows(const std::function<void(storage::RowSet &)> &edit);
    void setSearch(RowFilter accept);
    // The per-column filter row (as_RechercheROW): hiding it clears what was typed in it.
    void setFilterRowVisible(bool on);
    bool filterRowVisible() const { return filterRowOn_; }
    void toggleFilterRow() { setFilterRowVisible(!filterRowOn_); }
    ColumnFilterRow *filterRow() const { return filterRow_; }

    RowSetModel *model() const { return model_; }
    ListView *view() const { return view_; }
    QLabel *footer() const { return footer_; }
    int visibleCount() const { return model_->rowCount(); }
    qint64 currentId() const;
    bool locate(qint64 id);
    void selectFirst();

signals:
    void filtered(int rows);
    void filterRowToggled(bool shown);
    void activated(qint64 id);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void applyFilter();
    RowSetModel *model_;
    ListView *view_;
    ColumnFilterRow *filterRow_;
    QLabel *footer_;
    RowFilter search_;
    bool filterRowOn_ = false;
};

} // namespace zud::ui
