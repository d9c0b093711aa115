#include "catalogue/ui/CatalogueStyle.h"
#include "shell/ui/Look.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zud::catalogue::ui {

QString pageStyleSheet() {
    return zud::ui::css(QStringLiteral(
        "QLabel[role=\"pageTitle\"]{font-size:15pt;font-weight:bold;color:$text;}"
        "QLabel[role=\"listTitle\"]{font-size:10pt;font-weight:bold;color:$text;letter-spacing:1px;}"
        "QLabel[role=\"listCount\"]{color:$onAccent;background:$textEmpty;border-radius:8px;padding:0px 7px;font-size:8pt;}"
        "QLabel[role=\"hint\"]{color:$textMuted;}"
        "QToolButton{min-width:26px;min-height:24px;border:1px solid $borderStrong;border-radius:3px;background:$button;"
        "font-weight:bold;font-size:11pt;color:$text;}"
        "QToolButton:hover{background:$accentSoftHover;border-color:$accentHover;}"
        "QToolButton:checked{background:$accentSoftChecked;border-color:$accentHover;}"
        "QPushButton[role=\"command\"]{padding:6px 14px;border:1px solid $borderStrong;border-radius:3px;background:$button;color:$text;}"
        "QPushButton[role=\"command\"]:hover{background:$accentSoftHover;border-color:$accentHover;}"
        "QPushButton[role=\"accent\"]{padding:7px 16px;border-radius:3px;background:$accent;color:$onAccent;font-weight:bold;border:1px solid $accent;}"
        "QPushButton[role=\"accent\"]:hover{background:$accentHover;}"
        "QPushButton[role=\"danger\"]{padding:6px 14px;border:1px solid $dangerBorderSoft;border-radius:3px;background:$dangerSoft;color:$dangerText;}"
        "QPushButton[role=\"danger\"]:hover{background:$dangerSoftHover;}"
        "QTableView{border:1px solid $borderInput;background:$surface;alternate-background-color:$surfaceAlt;"
        "selection-background-color:$accentHover;selection-color:$onAccent;}"
        "QTableView:focus{border:1px solid $accentHover;}"
        "QTableView:!focus{selection-background-color:$selectionInactive;selection-color:$text;}"
        "QHeaderView::section{background:$headerSoft;border:none;border-bottom:1px solid $borderInput;padding:4px 6px;"
        "font-weight:bold;color:$textLabel;}"
        "QLineEdit{border:1px solid $borderStrong;border-radius:3px;padding:4px 6px;background:$fieldCream;}"
        "QLineEdit:focus{border-color:$accentHover;}"));
}

namespace {
QPixmap canvas() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    return pm;
}
} // namespace

QIcon searchIcon() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(zud::Palette::current().text), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(5, 5, 15, 15));
    p.drawLine(QPointF(18.5, 18.5), QPointF(27, 27));
    return QIcon(pm);
}

QIcon editIcon() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(zud::Palette::current().text), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath pen;
    pen.moveTo(7, 25);
    pen.lineTo(9, 18);
    pen.lineTo(22, 5);
    pen.lineTo(27, 10);
    pen.lineTo(14, 23);
    pen.closeSubpath();
    p.drawPath(pen);
    p.drawLine(QPointF(9, 18), QPointF(14, 23));
    return QIcon(pm);
}

} // namespace zud::catalogue::ui
