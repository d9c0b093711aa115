#pragma once
// The program's line icons (resources/icons/*.svg) painted in any colour, and
// user pictures shown as round avatars.
#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zud::ui {

// Icon `name` (file name without .svg) drawn with `color` strokes.
QIcon lineIcon(const QString &name, const QColor &color, int size = 48);
QPixmap linePixmap(const QString &name, const QColor &color, int size);

// Round picture of `imageBytes` (any format Qt reads), `size` pixels wide; a neutral
// silhouette when the bytes are empty or unreadable.
QPixmap avatar(const QByteArray &imageBytes, int size);

} // namespace zud::ui
