/*
 * Builds the head of a voucher window from two panels side by side and keeps the client panel in
 * step with the voucher's client. The constructor lays out the number and date picker on the left
 * and the picture, details and select button on the right, then shows the no-client state.
 * showClient() later refills the labels and the panel's style properties. The event filter turns a
 * double-click on the panel or its labels into selectRequested.
 */
#include "shell/ui/VoucherHead.h"

#include "shell/ui/Look.h"

#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::ui {

namespace {
// Tags the fixed texts of the client grid ("Tél : " and the others) with the role property
// "caption", which sets them apart from the value labels beside them.
QLabel *caption(const QString &t, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setProperty("role", QStringLiteral("caption"));
    return l;
}
// An empty label that carries `name` as its object name; its text comes later from setNumber() or
// showClient().
QLabel *named(const QString &name, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}
} // namespace

VoucherHead::VoucherHead(const Names &names, const QString &selectText, QWidget *parent) : QWidget(parent) {
    setProperty("role", QStringLiteral("voucherHead"));
    auto *top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(12);

    auto *voucherPanel = new QFrame(this);
    voucherPanel->setObjectName(QStringLiteral("VoucherPanel"));
    auto *vp = new QVBoxLayout(voucherPanel);
    vp->setContentsMargins(16, 10, 16, 10);
    auto *bon = new QLabel(QStringLiteral("BON"), voucherPanel);
    bon->setObjectName(QStringLiteral("lbl_Bon"));
    number_ = named(names.number, voucherPanel);
    number_->setProperty("role", QStringLiteral("voucherNumber"));
    number_->setAccessibleName(QStringLiteral("Numéro du bon"));
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Date :"), voucherPanel));
    date_ = new QDateEdit(voucherPanel);
    date_->setObjectName(names.date);
    date_->setAccessibleName(QStringLiteral("Date du bon"));
    date_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date_->setCalendarPopup(true);
    dateRow->addWidget(date_, 1);
    vp->addWidget(bon);
    vp->addWidget(number_);
    vp->addStretch();
    vp->addLayout(dateRow);
    voucherPanel->setFixedWidth(230);
    top->addWidget(voucherPanel);

    clientPanel_ = new QFrame(this);
    clientPanel_->setObjectName(QStringLiteral("SmoothP1"));
    clientPanel_->setAccessibleName(QStringLiteral("Client"));
    auto *cp = new QHBoxLayout(clientPanel_);
    cp->setContentsMargins(12, 10, 12, 10);
    cp->setSpacing(14);
    picture_ = named(QStringLiteral("img_Client"), clientPanel_);
    picture_->setAccessibleName(QStringLiteral("Photo du client"));
    picture_->setFixedSize(84, 84);
    picture_->setAlignment(Qt::AlignCenter);
    cp->addWidget(picture_);
    auto *info = new QGridLayout;
    info->setVerticalSpacing(3);
    client_ = named(QStringLiteral("Client"), clientPanel_);
    tel_ = named(QStringLiteral("tel"), clientPanel_);
    ville_ = named(QStringLiteral("ville"), clientPanel_);
    region_ = named(QStringLiteral("Region"), clientPanel_);
    info->addWidget(client_, 0, 0, 1, 2);
    info->addWidget(caption(QStringLiteral("Tél : "), clientPanel_), 1, 0);
    info->addWidget(tel_, 1, 1);
    info->addWidget(caption(QStringLiteral("Ville  : "), clientPanel_), 2, 0);
    info->addWidget(ville_, 2, 1);
    info->addWidget(caption(QStringLiteral("Région : "), clientPanel_), 3, 0);
    info->addWidget(region_, 3, 1);
    info->setColumnStretch(1, 1);
    cp->addLayout(info, 1);
    select_ = new QPushButton(selectText, clientPanel_);
    select_->setObjectName(QStringLiteral("Btn_Select"));
    // Not auto-default, so inside the dialog this button never becomes the default button that
    // Enter would press once it has focus.
    select_->setAutoDefault(false);
    cp->addWidget(select_, 0, Qt::AlignVCenter);
    // The filter goes on the panel and its five labels but not on select_, so a double-click on
    // the button reaches the button alone.
    clientPanel_->installEventFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(picture_), static_cast<QWidget *>(client_), static_cast<QWidget *>(tel_),
                       static_cast<QWidget *>(ville_), static_cast<QWidget *>(region_)})
        w->installEventFilter(this);
    top->addWidget(clientPanel_, 1);
    // Starts in the no-client state: the name reads "Aucun client choisi", the other fields are
    // blank and both style properties are false.
    showClient({});
}

void VoucherHead::setNumber(qint64 n) { number_->setText(QString::number(n)); }

void VoucherHead::showClient(const Client &c) {
    client_->setText(c.found ? c.name : QStringLiteral("Aucun client choisi"));
    setStyleProperty(client_, "found", c.found);
    tel_->setText(c.found ? c.tel : QString());
    ville_->setText(c.found ? c.ville : QString());
    region_->setText(c.found ? c.region : QString());
    // Cleared first so that a client without a picture, or no client, never keeps the previous
    // photo; a picture is scaled to the label's fixed 84 by 84 size, keeping its proportions.
    picture_->clear();
    if (c.found && !c.picture.isNull())
        picture_->setPixmap(c.picture.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Red, thicker border while the voucher has no client.
    setStyleProperty(clientPanel_, "chosen", c.chosen);
}

bool VoucherHead::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::MouseButtonDblClick &&
        (o == clientPanel_ || static_cast<QWidget *>(o)->parentWidget() == clientPanel_)) {
        emit selectRequested();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace zud::ui
