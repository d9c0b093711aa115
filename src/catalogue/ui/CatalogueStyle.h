#pragma once
// Look shared by the catalogue pages: page title, list titles and counters, command
// buttons, hint lines and the drawn icons of the icon-only buttons.
#include "shell/ui/Kit.h"

#include <QIcon>
#include <QString>

class QLineEdit;

namespace zud::catalogue::ui {

QString pageStyleSheet();
QIcon searchIcon();
QIcon editIcon();
// Letters typed or pasted into a field become upper case, as the stored texts are.
using zud::ui::makeUpperCase;

} // namespace zud::catalogue::ui
