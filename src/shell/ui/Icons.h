#pragma once
// The program's line icons (resources/icons/*.svg) drawn in a palette colour, and user
// pictures shown as round avatars. Both follow the palette: drawn again after it changes.
#include "storage/Palette.h"

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;

namespace zud::ui {

// Icon `name` (file name without .svg) drawn with strokes of the palette colour `colour`
// (`&Palette::onAccent`).
QIcon lineIcon(const QString &name, QString Palette::*colour, int size = 48);
// Icon `name` as the picture of `label`, `size` pixels wide.
void setLinePixmap(QLabel *label, const QString &name, QString Palette::*colour, int size);
// Icon `name` drawn with `color` strokes, once.
QPixmap linePixmap(const QString &name, const QColor &color, int size);

// Round picture of `imageBytes` (any format Qt reads), `size` pixels wide; a neutral
// silhouette in the palette's colours when the bytes are empty or unreadable.
QIcon avatarIcon(const QByteArray &imageBytes, int size);
// The same as the picture of `label`.
void setAvatar(QLabel *label, const QByteArray &imageBytes, int size);

} // namespace zud::ui
