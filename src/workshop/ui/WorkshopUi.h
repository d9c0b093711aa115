#pragma once
// Small pieces shared by the workshop screens: state icons and colours, the state
// change command of the two lists, and the look of the workshop widgets.
#include "shell/ui/AppContext.h"
#include "shell/ui/RowSetModel.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QDialog;
class QKeySequence;
class QLineEdit;
class QMenu;
class QVBoxLayout;
class QWidget;

namespace zud::workshop::ui {

// A round icon in the colour of a state (grey for an unknown value).
QIcon stateIcon(int etat);
QColor stateColor(int etat);
// Style sheet of the workshop pages and windows.
QString workshopStyleSheet();

// Gives `dialog` the program's own title bar (its window title, a close mark; dragging moves the
// window, a double-click closes it as the mark does) in place of the system frame, like the other
// windows of the program. Returns the layout the dialog's content goes in.
QVBoxLayout *withTitleBar(QDialog *dialog);

// A column of the workshop lists: its header, its text, its alignment and what it adds
// (icons, colours...) for the other roles.
zud::ui::RowSetModel::Column listColumn(const QString &header,
                                        std::function<QVariant(const zud::storage::RowSet &, int)> display,
                                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                                        std::function<QVariant(const zud::storage::RowSet &, int, int)> extra = nullptr);

// The "Etat" column over the state in `etatColumn` (its icon, its colour) and the "PERORITE"
// column over the priority in `perioriteColumn` (urgent in red), as every workshop list shows them.
zud::ui::RowSetModel::Column stateColumn(int etatColumn);
zud::ui::RowSetModel::Column priorityColumn(int perioriteColumn);

// Makes `edit` upper-case what the user types, keeping the cursor where it was.
void upperCaseAsTyped(QLineEdit *edit);

// Adds an entry named `name` to `menu`. Its key, if any, works in each of `lists` (and their
// children) only: in the search box F1, F7... remain the program's keys.
QAction *addListEntry(QMenu *menu, const QString &text, const QKeySequence &key, const char *name,
                      const QList<QWidget *> &lists);
// Makes the keys of `menu`'s entries work in each of `lists`.
void giveMenuKeysTo(const QMenu *menu, const QList<QWidget *> &lists);

// ChangeMachine_Etat: checks, asks, writes the change in one transaction, refreshes
// every list. Messages go through As_MSG / asConfirmation. True when a change was written.
bool ChangeMachine_Etat(zud::ui::AppContext &ctx, qint64 Nbon, qint64 MachineID, int Etatent,
                        QWidget *parent = nullptr);

// Fills `menu` ("Changer l'état ") with its six entries; `pick` receives the target state.
// Shortcuts are those of the menu entries (Ctrl+Alt+C, A, R, N, E); "ANNULE" has none.
void fillStateMenu(QMenu *menu, const std::function<void(int)> &pick);

} // namespace zud::workshop::ui
