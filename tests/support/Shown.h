#pragma once
// What a widget shows, read back from its picture as it is drawn now, style sheet applied
// (header only: for the widget tests).
#include <QColor>
#include <QImage>
#include <QWidget>

namespace zud::test {

// The colour `w` shows at `at` (in its own coordinates).
inline QColor shownColour(QWidget *w, QPoint at) { return w->grab().toImage().pixelColor(at); }
// The colour of `w`'s left edge halfway down: its border.
inline QColor leftBorder(QWidget *w) { return shownColour(w, QPoint(0, w->height() / 2)); }

} // namespace zud::test
