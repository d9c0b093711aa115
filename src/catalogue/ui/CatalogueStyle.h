#pragma once
// Look shared by the catalogue pages: page title, list titles and counters, command
// buttons, hint lines, the drawn icons of the icon-only buttons, and the upper-case
// text fields.
#include <QIcon>
#include <QString>

class QLineEdit;

namespace zud::catalogue::ui {

QString pageStyleSheet();
QIcon searchIcon();
QIcon editIcon();
// Letters typed or pasted into `edit` become upper case, as the stored texts are.
void makeUpperCase(QLineEdit *edit);

} // namespace zud::catalogue::ui
