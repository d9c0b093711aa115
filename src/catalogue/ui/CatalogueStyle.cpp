/*
 * Draws the catalogue's icon-only button images as vector strokes on a 32×32 transparent canvas.
 * Each icon is built through `paletteIcon` from the palette's text colour. The search icon is a
 * ring with a handle, and the edit icon is a pencil outline.
 */
#include "catalogue/ui/CatalogueStyle.h"
#include "shell/ui/Look.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zud::catalogue::ui {

namespace {
// The transparent fill leaves only the strokes visible on any button background.
QPixmap canvas() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    return pm;
}
} // namespace

QIcon searchIcon() {
    return zud::ui::paletteIcon([](const Palette &palette) {
        QPixmap pm = canvas();
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(palette.text), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QRectF(5, 5, 15, 15));
        // The handle starts just outside the ring, whose centre is (12.5, 12.5) and radius 7.5,
        // and runs to the corner.
        p.drawLine(QPointF(18.5, 18.5), QPointF(27, 27));
        p.end();
        return QIcon(pm);
    });
}

QIcon editIcon() {
    return zud::ui::paletteIcon([](const Palette &palette) {
        QPixmap pm = canvas();
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(palette.text), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath pen;
        // The pencil outline is a closed five-point path; the line drawn after it separates the
        // tip from the body.
        pen.moveTo(7, 25);
        pen.lineTo(9, 18);
        pen.lineTo(22, 5);
        pen.lineTo(27, 10);
        pen.lineTo(14, 23);
        pen.closeSubpath();
        p.drawPath(pen);
        p.drawLine(QPointF(9, 18), QPointF(14, 23));
        p.end();
        return QIcon(pm);
    });
}

} // namespace zud::catalogue::ui
