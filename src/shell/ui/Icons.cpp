#include "shell/ui/Icons.h"
#include "storage/Palette.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

static void initShellResources() { Q_INIT_RESOURCE(shell); }

namespace zud::ui {

QPixmap linePixmap(const QString &name, const QColor &color, int size) {
    static const bool resourcesReady = (initShellResources(), true);
    Q_UNUSED(resourcesReady);
    static QHash<QString, QByteArray> sources;
    auto it = sources.find(name);
    if (it == sources.end()) {
        QFile f(QStringLiteral(":/icons/%1.svg").arg(name));
        it = sources.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    QByteArray svg = *it;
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

QIcon lineIcon(const QString &name, const QColor &color, int size) {
    QIcon icon;
    icon.addPixmap(linePixmap(name, color, size));
    return icon;
}

QPixmap avatar(const QByteArray &imageBytes, int size) {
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
        p.fillRect(pm.rect(), QColor(zud::Palette::current().avatarBackground));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(zud::Palette::current().avatarFigure));
        p.drawEllipse(QRectF(size * 0.31, size * 0.2, size * 0.38, size * 0.38));
        p.drawEllipse(QRectF(size * 0.14, size * 0.64, size * 0.72, size * 0.66));
    } else {
        QImage scaled = img.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPoint((size - scaled.width()) / 2, (size - scaled.height()) / 2), scaled);
    }
    return pm;
}

} // namespace zud::ui
