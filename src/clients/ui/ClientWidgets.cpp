#include "clients/ui/ClientWidgets.h"

#include "clients/Clients.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace zud::clients::ui {

TitleBar::TitleBar(const QString &title, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("TitleBar"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(14, 6, 6, 6);
    label_ = new QLabel(title, this);
    label_->setObjectName(QStringLiteral("TitleText"));
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("btn_TitleClose"));
    close_->setText(QStringLiteral("X"));
    close_->setAccessibleName(QStringLiteral("Fermer"));
    close_->setToolTip(QStringLiteral("Fermer"));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(label_, 1);
    lay->addWidget(close_);
    connect(close_, &QToolButton::clicked, this, &TitleBar::closeRequested);
}

void TitleBar::setTitle(const QString &title) { label_->setText(title); }
QString TitleBar::title() const { return label_->text(); }

void TitleBar::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        dragOffset_ = e->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    }
    QFrame::mousePressEvent(e);
}

void TitleBar::mouseMoveEvent(QMouseEvent *e) {
    if (dragging_ && (e->buttons() & Qt::LeftButton))
        window()->move(e->globalPosition().toPoint() - dragOffset_);
    QFrame::mouseMoveEvent(e);
}

void TitleBar::mouseReleaseEvent(QMouseEvent *e) {
    dragging_ = false;
    QFrame::mouseReleaseEvent(e);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *e) {
    dragging_ = false;
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

namespace {
const QDate kEmptyDate(1900, 1, 1);
}

DateField::DateField(QWidget *parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(kEmptyDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(kEmptyDate);
    setToolTip(QStringLiteral("Suppr. efface la date"));
    setMinimumWidth(150);
    calendarWidget()->installEventFilter(this);
}

void DateField::setDateOrEmpty(const QDate &d) { setDate(d.isValid() && d > kEmptyDate ? d : kEmptyDate); }

QDate DateField::dateOrEmpty() const { return date() == kEmptyDate ? QDate() : date(); }

void DateField::setLatest(const QDate &d) { setMaximumDate(d); }

bool DateField::eventFilter(QObject *o, QEvent *e) {
    if (o == calendarWidget() && e->type() == QEvent::Show && date() == kEmptyDate && proposed_.isValid()) {
        calendarWidget()->setSelectedDate(proposed_);
        calendarWidget()->setCurrentPage(proposed_.year(), proposed_.month());
    }
    return QDateEdit::eventFilter(o, e);
}

void DateField::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        if (e->key() == Qt::Key_Delete || date() == kEmptyDate) {
            setDate(kEmptyDate);
            return;
        }
    }
    QDateEdit::keyPressEvent(e);
}

ErrorPanel::ErrorPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("err_panel"));
    setStyleSheet(QStringLiteral("QFrame#err_panel{background:#D9534F;border-radius:3px;}"
                                 "QLabel{color:white;font-weight:bold;}"
                                 "QToolButton{color:white;border:none;font-weight:bold;}"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(10, 6, 6, 6);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("err_lbl"));
    label_->setWordWrap(true);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("err_close"));
    close->setText(QStringLiteral("X"));
    close->setAccessibleName(QStringLiteral("Fermer le message"));
    close->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(label_, 1);
    lay->addWidget(close);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    hide();
}

void ErrorPanel::showText(const QString &text) {
    label_->setText(text);
    setAccessibleName(text);
    show();
}

QString ErrorPanel::text() const { return label_->text(); }

QIcon typeIcon(int type_client) {
    struct Look {
        QColor color;
        QChar letter;
    };
    Look look;
    switch (type_client) {
    case kRevendeur: look = {QColor(0xE0, 0x8A, 0x1E), u'R'}; break;
    case kSociete: look = {QColor(0x2B, 0x7B, 0xC8), u'S'}; break;
    case kFournisseur: look = {QColor(0x7A, 0x86, 0x94), u'F'}; break;
    default: look = {QColor(0x3A, 0xA6, 0x5C), u'C'}; break;
    }
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.color);
    p.drawRoundedRect(QRectF(2, 2, 36, 36), 9, 9);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(22);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, QString(look.letter));
    p.end();
    return QIcon(pm);
}

QPixmap pictureFile(const QString &appPath, const QString &ImgUrl) {
    const QString file = photoFile(appPath, ImgUrl);
    QPixmap pm;
    if (!file.isEmpty())
        pm.load(file);
    return pm;
}

QPixmap clientPicture(const QString &appPath, const QString &ImgUrl, int Sexe) {
    QPixmap pm = pictureFile(appPath, ImgUrl);
    if (pm.isNull())
        pm = pictureFile(appPath, defaultPictureName(Sexe));
    return pm;
}

QString dialogStyleSheet() {
    return QStringLiteral(
        "QDialog, QWidget#Tfrm_UserProper{background:#F7F9FC;}"
        "QFrame#TitleBar{background:#1F6FB2;}"
        "QLabel#TitleText{color:white;font-size:11pt;font-weight:bold;}"
        "QToolButton#btn_TitleClose{color:white;font-weight:bold;border:none;padding:2px 8px;}"
        "QToolButton#btn_TitleClose:hover{background:#C0392B;}"
        "QPushButton{padding:6px 18px;border-radius:3px;border:1px solid #9AA8B6;background:#FFFFFF;}"
        "QPushButton:hover{background:#EAF2FB;}"
        "QPushButton:default{background:#1F6FB2;color:white;border-color:#1F6FB2;}"
        "QLineEdit, QDateEdit, QComboBox, QPlainTextEdit{padding:3px;border:1px solid #B9C4D0;border-radius:2px;"
        "background:white;}"
        "QLineEdit:focus, QDateEdit:focus, QComboBox:focus, QPlainTextEdit:focus{border-color:#2B8CDB;}"
        "QLabel#photo_box{background:white;border:1px solid #C9D3DD;}");
}

} // namespace zud::clients::ui
