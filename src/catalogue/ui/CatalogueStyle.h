#pragma once
// Look shared by the catalogue pages: page title, list titles and counters, command
// buttons, hint lines, and the drawn icons of the icon-only buttons.
#include <QIcon>
#include <QString>

namespace zud::catalogue::ui {

QString pageStyleSheet();
QIcon searchIcon();
QIcon editIcon();

} // namespace zud::catalogue::ui
