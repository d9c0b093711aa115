#pragma once
// Small widgets shared by the voucher windows and their picking dialogs: the frameless title
// bar, the picking dialog frame and the search boxes' modes.
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/Kit.h"
#include "shell/ui/TitleBar.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>

class QActionGroup;
class QAction;
class QDialog;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zud::ui {

// The title bar of the picking dialogs: its caption label named `labelObjectName`;
// the "X" and a double-click both ask the window to close (closeRequested).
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

// The "Recherche par ..." button of a picking dialog's search box (btn_SearchBy, its menu
// pm_SearchOptions): one checkable entry per mode, one checked at a time, the entry's data
// being the mode; then "Mot entier" (O_motentier). `onMode` runs with the chosen mode,
// `onWholeWord` when "Mot entier" changes.
struct SearchModeMenu {
    QToolButton *button;
    QActionGroup *modes;
    QAction *motEntier;
};
SearchModeMenu searchModeMenu(QWidget *parent, const QList<std::pair<int, QString>> &modes, int initial,
                              const std::function<void(int)> &onMode, const std::function<void()> &onWholeWord);

// Up or Down typed in `box` (the event `e` sent to `o`) moves the current row of `view`; true
// when the key was used so (the view has a current row).
bool moveListFromSearchBox(const QObject *o, const QEvent *e, const QLineEdit *box, ListView *view);

// A search box green while its text `text` finds rows, red while it finds none, plain while
// it is empty.
void showSearchResult(QLineEdit *box, const QString &text, bool found);

// One search mode of a picking dialog: its menu entry, the search box's prompt, and whether
// the box then takes digits only.
struct PickerSearchModeInfo {
    int mode;
    const char *caption;
    const char *placeholder;
    bool digits;
};

// The search of a picking dialog over its list: "Recherche par ..." with the modes (the first
// current) and "Mot entier", the search box (edt_Recherche) and "Vue intelligente" (smrtbtn,
// the list's filter row), over the list itself (a FilteredGrid named `gridName`, the empty
// text "<Liste est vide>"). The box filters the loaded rows on every change of its text, of the
// mode and of "Mot entier", and turns green or red with the result while it holds text;
// choosing a mode sets the prompt, digits only where the mode says so, searches again and
// puts the cursor in the box; Up and Down in the box move the list's current row.
class PickerSearch : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<RowFilter(const storage::RowSet &rows, int mode, bool wholeWord, const QString &text)>;
    PickerSearch(QDialog *dialog, const QString &gridName, const QString &gridAccessibleName,
                 std::span<const PickerSearchModeInfo> modes, Filter filter);

    // Places the mode button, the box (stretched) and "Vue intelligente" at the end of `row`.
    void addTo(QHBoxLayout *row) const;
    FilteredGrid *grid() const { return grid_; }
    QLineEdit *box() const { return box_; }
    QAction *motEntier() const { return menu_.motEntier; }
    QAction *modeAction(int mode) const { return actionWithData(menu_.modes, mode); }
    int mode() const { return mode_; }
    void setMode(int mode);
    // Filters the list with the box's text.
    void search();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    std::span<const PickerSearchModeInfo> modes_;
    Filter filter_;
    int mode_;
    SearchModeMenu menu_;
    QLineEdit *box_;
    QPushButton *smart_;
    FilteredGrid *grid_;
};

// Enter in a picking dialog (`e`, a key press it received): presses the focused button, or
// else runs `choose`. False for another key.
bool enterChooses(QWidget *dialog, const QKeyEvent *e, const std::function<void()> &choose);

} // namespace zud::ui
