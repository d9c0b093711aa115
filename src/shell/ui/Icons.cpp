/*
 * Draws line icons and round avatars as pixmaps. linePixmap reads an SVG from the Qt resources
 * once per name and caches its bytes. For each call it replaces "currentColor" in a copy of those
 * bytes and renders the result into a transparent square. lineIcon, setLinePixmap, avatarIcon and
 * setAvatar hand a builder to paletteIcon or setPalettePixmap, which receive a Palette and can
 * call the builder again with a new one.
 */
#include "shell/ui/Icons.h"
#include "shell/ui/Look.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call is wrapped at global scope.
static void initShellResources() { Q_INIT_RESOURCE(shell); }

namespace zud::ui {

QPixmap linePixmap(const QString &name, const QColor &color, int size) {
    // The static initializer registers the resources once, on the first call, before any icon file
    // is opened.
    static const bool resourcesReady = (initShellResources(), true);
    Q_UNUSED(resourcesReady);
    static QHash<QString, QByteArray> sources;
    auto it = sources.find(name);
    if (it == sources.end()) {
        QFile f(QStringLiteral(":/icons/%1.svg").arg(name));
        // A missing or unreadable file caches empty bytes. That file is not retried, and each call
        // gives an invalid renderer and a fully transparent pixmap.
        it = sources.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    QByteArray svg = *it;
    // Every "currentColor" in the copy becomes a #rrggbb name; the cached source is left
    // unchanged.
    svg.replace("currentColor", color.name().toLatin1());
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (renderer.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
    }
    return pm;
}

QIcon lineIcon(const QString &name, QString Palette::*colour, int size) {
    // The name, colour member and size are captured by value, because the builder may run again
    // after the palette changes.
    return paletteIcon([name, colour, size](const Palette &p) {
        QIcon icon;
        icon.addPixmap(linePixmap(name, QColor(p.*colour), size));
        return icon;
    });
}

void setLinePixmap(QLabel *label, const QString &name, QString Palette::*colour, int size) {
    setPalettePixmap(label, [name, colour, size](const Palette &p) { return linePixmap(name, QColor(p.*colour), size); });
}

namespace {
QPixmap avatarPixmap(const QByteArray &imageBytes, int size, const Palette &palette) {
    QImage img;
    if (!imageBytes.isEmpty())
        img.loadFromData(imageBytes);
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, size, size));
    p.setClipPath(clip);
    if (img.isNull()) {
        p.fillRect(pm.rect(), QColor(palette.avatarBackground));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(palette.avatarFigure));
        // A head circle and a body circle; the body reaches 1.30 of the size downward and is cut
        // by the round clip.
        p.drawEllipse(QRectF(size * 0.31, size * 0.2, size * 0.38, size * 0.38));
        p.drawEllipse(QRectF(size * 0.14, size * 0.64, size * 0.72, size * 0.66));
    } else {
        // Expanding keeps the aspect ratio while covering the square, and the negative offset
        // crops the overflow. Example: a 200×100 image at size 48 becomes 96×48 and is drawn at x
        // = -24.
        QImage scaled = img.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPoint((size - scaled.width()) / 2, (size - scaled.height()) / 2), scaled);
    }
    return pm;
}
} // namespace

QIcon avatarIcon(const QByteArray &imageBytes, int size) {
    return paletteIcon([imageBytes, size](const Palette &p) { return QIcon(avatarPixmap(imageBytes, size, p)); });
}

void setAvatar(QLabel *label, const QByteArray &imageBytes, int size) {
    setPalettePixmap(label, [imageBytes, size](const Palette &p) { return avatarPixmap(imageBytes, size, p); });
}

} // namespace zud::ui
