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
// no row numbers, rows 26 pixels high.
void setUpRowList(QTableView *view, QAbstractItemModel *model);

// The empty-list text: `text` centred over `view` exactly while its model has no row (it
// follows the model's resets, insertions and removals). `view` must have its model. The
// label is styled by its list (objectName, style sheet).
QLabel *addEmptyListText(QAbstractItemView *view, const QString &text, const QString &objectName = QString());

// A read-only list with the program's list look; setEmptyText gives it an empty-list text.
class ListView : public QTableView {
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);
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
};

} // namespace zud::ui
