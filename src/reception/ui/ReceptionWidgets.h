#pragma once
// Small widgets shared by the reception windows: the frameless title bar, upper-case
// entry, and a list over a RowSetModel with a search predicate, an optional per-column
// filter row, an empty-list text and a row-count footer.
#include "shell/ui/Kit.h"
#include "shell/ui/RowSetModel.h"
#include "shell/ui/TitleBar.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QValidator>
#include <functional>
#include <initializer_list>
#include <vector>

class QActionGroup;
class QAction;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace zud::reception::ui {

// The kit's title bar of the reception dialogs: its caption label named `labelObjectName`;
// the "X" and a double-click both ask the window to close (closeRequested).
using zud::ui::TitleBar;
using zud::ui::UpperCaseValidator;
using zud::ui::makeUpperCase;
TitleBar *newTitleBar(const QString &labelObjectName, QWidget *parent);

// Frame of a frameless picking dialog: the title bar (its "X" rejects the dialog) over a
// padded body. Returns the body, already placed in the dialog, to be filled.
QVBoxLayout *framedDialogBody(QDialog *dialog, const QString &title);
// The buttons at the foot of such a body, on the right; none takes Enter from the dialog.
void addButtonRow(QVBoxLayout *body, std::initializer_list<QPushButton *> buttons);

// Puts a search box into a search mode: its prompt, and digits only or upper-case letters
// (digits already typed are kept, other characters dropped).
void setSearchBoxMode(QLineEdit *edit, const QString &placeholder, bool digitsOnly);
// The action of `group` whose data is `value` (a search-mode menu entry), or null.
QAction *actionWithData(const QActionGroup *group, int value);
// Drops every character but digits from the box (a search box switched to a digits-only mode),
// without emitting its text signals.
void keepDigitsOnly(QLineEdit *edit);

// A list column: header, displayed value, alignment, other roles (colours, tips).
zud::ui::RowSetModel::Column column(const QString &header,
                                    std::function<QVariant(const storage::RowSet &, int row)> display,
                                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                                    std::function<QVariant(const storage::RowSet &, int row, int role)> extra = {});

// Green / red background of a search box (the kit's searchResultStyle).
using zud::ui::searchResultStyle;
QString searchColorStyle(bool found);

// A QTableView that shows `emptyText` over itself while it has no row.
class ListView : public QTableView {
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);
    void setEmptyText(const QString &t) { emptyText_ = t; viewport()->update(); }
    QString emptyText() const { return emptyText_; }
    // Moves the current row by `delta` (Up / Down from a search box).
    void moveCurrent(int delta);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString emptyText_;
};

// A list over a RowSetModel: search predicate + per-column filters, footer count.
class FilteredGrid : public QWidget {
    Q_OBJECT
public:
    explicit FilteredGrid(const QString &viewObjectName, QWidget *parent = nullptr);
    void setColumns(std::vector<zud::ui::RowSetModel::Column> cols);
    void setRows(storage::RowSet rows, int idColumn);
    // Edits the loaded rows in place (a few rows re-read), keeping the filters.
    void editRows(const std::function<void(storage::RowSet &)> &edit);
    void setSearch(std::function<bool(const storage::RowSet &, int)> accept);
    // The per-column filter row (as_RechercheROW): hiding it clears what was typed in it.
    void setFilterRowVisible(bool on);
    bool filterRowVisible() const { return filterRowOn_; }
    void toggleFilterRow() { setFilterRowVisible(!filterRowOn_); }

    zud::ui::RowSetModel *model() const { return model_; }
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
    void layoutFilterRow();
    zud::ui::RowSetModel *model_;
    ListView *view_;
    QWidget *filterRow_;
    std::vector<QLineEdit *> filterEdits_;
    QLabel *footer_;
    std::vector<zud::ui::RowSetModel::Column> cols_;
    std::function<bool(const storage::RowSet &, int)> search_;
    bool filterRowOn_ = false;
};

} // namespace zud::reception::ui
