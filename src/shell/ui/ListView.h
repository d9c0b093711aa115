#pragma once
// The pieces every read-only list of the program is made of: the common set-up of the view,
// the text it shows while it has no row, and the row of per-column filter boxes
// ("Vue intelligente", as_RechercheROW).
#include "shell/ui/RowSetModel.h"

#include <QLabel>
#include <QTableView>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QLineEdit;

namespace zud::ui {

// Shows `model` in `view` as a read-only list: whole rows, one at a time, alternating colours,
// no row numbers, rows 26 pixels high; over a RowSetModel, with setUpListColumns.
void setUpRowList(QTableView *view, QAbstractItemModel *model);

// The columns of a list over a RowSetModel (the view has its model): a click on a column title
// sorts by that column (ascending, then descending, with the sort indicator) and the view stays
// on its current row; the columns widen to their content each time new rows are set (see
// fitColumns), except those the user resized; a cell whose text is cut shows it whole in a tip.
// Any other model gets only the tips.
void setUpListColumns(QTableView *view);

// Widens each column of `view` (hidden ones too, for when they are shown) to its title and to the cells of a sample of the
// visible rows (the first rows and rows spread over the whole list), up to `cap` pixels: never reads every row. A column in
// Stretch mode, the stretched last column and the columns in `skip` stay.
void fitColumns(QTableView *view, int cap = 360, const std::vector<bool> &skip = {});

// The whole text of `index` when `view` shows it cut (its column too narrow), else empty.
QString cutCellText(const QAbstractItemView *view, const QModelIndex &index);

// The empty-list text: `text` centred over `view` exactly while its model has no row (it
// follows the model's resets, insertions and removals). `view` must have its model. Its
// role is "emptyText" (muted); a list may give it another.
QLabel *addEmptyListText(QAbstractItemView *view, const QString &text, const QString &objectName = QString());

// A read-only list with the program's list look; setEmptyText gives it an empty-list text.
class ListView : public QTableView {
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);
    // Sets the model and its columns' behaviour (setUpListColumns).
    void setModel(QAbstractItemModel *model) override;
    // Call once the model is set.
    void setEmptyText(const QString &t);
    QString emptyText() const;
    // Moves the current row by `delta`, within the rows (Up / Down from a search box).
    void moveCurrent(int delta);

private:
    QLabel *empty_ = nullptr;
};

// Text as the filter boxes compare it: case and accents dropped ("Région" and "REGION" match).
QString filterFold(const QString &text);

// Filter boxes above a list, one per column, each following its column's header section.
// A row passes when, for each box with text, the text its column shows contains the box's
// text, regardless of case and accents. Letters typed in a box become upper case.
class ColumnFilterRow : public QWidget {
    Q_OBJECT
public:
    // How a list names and words its boxes.
    struct Boxes {
        QString objectName;       // box c is named objectName + c (none when empty)
        QString placeholder;      // e.g. "Filtrer..."
        QString accessiblePrefix; // accessible name: prefix + the column's header
        bool headerTips = false;  // tool tip "Filtre de la colonne « header »"
        bool clearButton = true;
    };
    ColumnFilterRow(QTableView *view, const QString &objectName, Boxes boxes, QWidget *parent);

    // One box per column: the header words it, the column's display is what it filters on
    // (a list whose cell shows an icon may give a display that returns its text).
    void setColumns(const std::vector<RowSetModel::Column> &columns);
    // Empties every box; changed() once when one had text.
    void clearAll();
    QLineEdit *box(int column) const;
    bool isFiltering() const;
    // `accept` (null: every row) further narrowed by the boxes' texts.
    RowFilter narrow(RowFilter accept) const;
    // Puts the boxes over their columns again (a column hidden or shown).
    void relayout();

signals:
    void changed();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QTableView *view_;
    Boxes look_;
    std::vector<QLineEdit *> boxes_;
    std::vector<RowDisplay> displays_;
    std::vector<bool> phones_;
};

} // namespace zud::ui
