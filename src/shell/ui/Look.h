#pragma once
// The program's look: the application's style sheet, built from the palette.
#include "storage/Palette.h"

#include <QString>

namespace zud::ui {

// `sheet` with each `$name` replaced by the current palette's colour of that name.
QString css(const QString &sheet);

} // namespace zud::ui
