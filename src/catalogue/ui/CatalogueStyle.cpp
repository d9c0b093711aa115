#include "catalogue/ui/CatalogueStyle.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QValidator>

namespace zud::catalogue::ui {

namespace {
class UpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override {
        input = input.toUpper();
        return Acceptable;
    }
};
} // namespace

void makeUpperCase(QLineEdit *edit) { edit->setValidator(new UpperValidator(edit)); }

QString pageStyleSheet() {
    return QStringLiteral(
        "QLabel[role=\"pageTitle\"]{font-size:15pt;font-weight:bold;color:#1F2A36;}"
        "QLabel[role=\"listTitle\"]{font-size:10pt;font-weight:bold;color:#1F2A36;letter-spacing:1px;}"
        "QLabel[role=\"listCount\"]{color:white;background:#7D8A97;border-radius:8px;padding:0px 7px;font-size:8pt;}"
        "QLabel[role=\"hint\"]{color:#5B6875;}"
        "QToolButton{min-width:26px;min-height:24px;border:1px solid #B7C1CB;border-radius:3px;background:#F4F6F8;"
        "font-weight:bold;font-size:11pt;color:#1F2A36;}"
        "QToolButton:hover{background:#E3EEF8;border-color:#2B8CDB;}"
        "QToolButton:checked{background:#D6E8F7;border-color:#2B8CDB;}"
        "QPushButton[role=\"command\"]{padding:6px 14px;border:1px solid #B7C1CB;border-radius:3px;background:#F4F6F8;color:#1F2A36;}"
        "QPushButton[role=\"command\"]:hover{background:#E3EEF8;border-color:#2B8CDB;}"
        "QPushButton[role=\"accent\"]{padding:7px 16px;border-radius:3px;background:#1F6FB2;color:white;font-weight:bold;border:1px solid #1F6FB2;}"
        "QPushButton[role=\"accent\"]:hover{background:#2B8CDB;}"
        "QPushButton[role=\"danger\"]{padding:6px 14px;border:1px solid #D9A3A3;border-radius:3px;background:#FBF1F1;color:#9B2C2C;}"
        "QPushButton[role=\"danger\"]:hover{background:#F6DADA;}"
        "QTableView{border:1px solid #C9D1D9;background:white;alternate-background-color:#F6F8FA;"
        "selection-background-color:#2B8CDB;selection-color:white;}"
        "QTableView:focus{border:1px solid #2B8CDB;}"
        "QTableView:!focus{selection-background-color:#CFE3F5;selection-color:#1F2A36;}"
        "QHeaderView::section{background:#EEF1F4;border:none;border-bottom:1px solid #C9D1D9;padding:4px 6px;"
        "font-weight:bold;color:#33404D;}"
        "QLineEdit{border:1px solid #B7C1CB;border-radius:3px;padding:4px 6px;background:#FFFDF2;}"
        "QLineEdit:focus{border-color:#2B8CDB;}");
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
    p.setPen(QPen(QColor(0x1F, 0x2A, 0x36), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(5, 5, 15, 15));
    p.drawLine(QPointF(18.5, 18.5), QPointF(27, 27));
    return QIcon(pm);
}

QIcon editIcon() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x2A, 0x36), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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
