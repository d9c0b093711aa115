#pragma once
// How the machine vocabulary (shell/Machines.h) looks on screen: the colour and round icon of
// each state, the colour of a priority, and the "Etat" and "PERORITE" list columns every
// machine list shows (workshop, task list, a client's earlier machines...).
#include "shell/ui/RowSetModel.h"

#include "storage/Palette.h"

#include <QColor>
#include <QIcon>

namespace zud::ui {

// The colour of a state (a light grey for a value that is not a state).
QColor stateColor(int etat);
// The same in `palette`.
QColor stateColor(const Palette &palette, int etat);
// A round icon in the colour of a state.
QIcon stateIcon(int etat);
// The text colour of a priority in the lists: urgent in red; invalid (the list's own colour)
// for the others and for a priority not chosen.
QColor priorityColor(int periorite);
// The priority in column `perioriteColumn` of row `row`: priorite::NonChoisie when it is empty.
int priorityAt(const storage::RowSet &rows, int row, int perioriteColumn);

// "Etat": the text of the state in column `etatColumn` of the rows, with its icon and colour.
RowSetModel::Column stateColumn(int etatColumn);
// "PERORITE": the text of the priority in column `perioriteColumn`, urgent in red; an empty
// priority shows "Non choisie".
RowSetModel::Column priorityColumn(int perioriteColumn);

} // namespace zud::ui
