#pragma once
// Small pieces shared by the workshop screens: the state change command of the two lists,
// their menus, and the look of the workshop widgets.
#include "shell/ui/AppContext.h"
#include "shell/ui/ListColumns.h"
#include "shell/ui/MachineLook.h"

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

// The workshop lists use the program's list columns and machine look (shell/ui/ListColumns.h,
// shell/ui/MachineLook.h).
using zud::ui::listColumn;
using zud::ui::priorityColumn;
using zud::ui::stateColor;
using zud::ui::stateColumn;
using zud::ui::stateIcon;

// Gives `dialog` the program's own title bar (its window title, a close mark; dragging moves the
// window, a double-click closes it as the mark does) in place of the system frame, like the other
// windows of the program. Returns the layout the dialog's content goes in.
QVBoxLayout *withTitleBar(QDialog *dialog);

// Adds an entry named `name` to `menu`. Its key, if any, works in each of `lists` (and their
// children) only: in the search box F1, F7... remain the program's keys.
QAction *addListEntry(QMenu *menu, const QString &text, const QKeySequence &key, const char *name, const QList<QWidget *> &lists);
// Makes the keys of `menu`'s entries work in each of `lists`.
void giveMenuKeysTo(const QMenu *menu, const QList<QWidget *> &lists);

// ChangeMachine_Etat: checks, asks, writes the change in one transaction, refreshes
// every list. Messages go through As_MSG / asConfirmation. True when a change was written.
bool ChangeMachine_Etat(zud::ui::AppContext &ctx, qint64 Nbon, qint64 MachineID, int Etatent, QWidget *parent = nullptr);

// Fills `menu` ("Changer l'état ") with its six entries; `pick` receives the target state.
// Shortcuts are those of the menu entries (Ctrl+Alt+C, A, R, N, E); "ANNULE" has none.
void fillStateMenu(QMenu *menu, const std::function<void(int)> &pick);

} // namespace zud::workshop::ui
