#pragma once
// Small pieces shared by the workshop screens: state icons and colours, the state
// change command of the two lists, and the look of the workshop widgets.
#include "shell/ui/AppContext.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace zud::workshop::ui {

// A round icon in the colour of a state (grey for an unknown value).
QIcon stateIcon(int etat);
QColor stateColor(int etat);
// Style sheet of the workshop pages and windows.
QString workshopStyleSheet();

// ChangeMachine_Etat: checks, asks, writes the change in one transaction, refreshes
// every list. Messages go through As_MSG / asConfirmation. True when a change was written.
bool ChangeMachine_Etat(zud::ui::AppContext &ctx, qint64 Nbon, qint64 MachineID, int Etatent,
                        QWidget *parent = nullptr);

// Fills `menu` ("Changer l'état ") with its six entries; `pick` receives the target state.
// Shortcuts are those of the menu entries (Ctrl+Alt+C, A, R, N, E); "ANNULE" has none.
void fillStateMenu(QMenu *menu, const std::function<void(int)> &pick);

} // namespace zud::workshop::ui
