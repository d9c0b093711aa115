#pragma once
// What the catalogue pages share: the drawn icons of the icon-only buttons and upper-case
// fields. Their look is the application sheet's "cataloguePage" role (shell/ui/LookSheet.cpp).
#include "shell/ui/Kit.h"

#include <QIcon>
#include <QString>

class QLineEdit;

namespace zud::catalogue::ui {

// The icons of the icon-only buttons, in the palette's text colour.
QIcon searchIcon();
QIcon editIcon();
// Letters typed or pasted into a field become upper case, as the stored texts are.
using zud::ui::makeUpperCase;

} // namespace zud::catalogue::ui
