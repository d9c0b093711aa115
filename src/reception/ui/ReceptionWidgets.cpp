#include "reception/ui/ReceptionWidgets.h"

#include <QActionGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zud::reception::ui {

TitleBar::TitleBar(const QString &labelObjectName, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("TitleBar"));
    setStyleSheet(QStringLiteral("QFrame#TitleBar{background:#1F6FB2;}"
                                 "QLabel{color:white;font-size:11pt;font-weight:bold;}"
                                 "QFrame#TitleBar QPushButton{color:white;background:transparent;border:none;"
                                 "font-weight:bold;font-size:11pt;padding:2px 10px;min-width:0;}"
                                 "QFrame#TitleBar QPushButton:hover{background:#E81123;}"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(14, 6, 4, 6);
    label_ = new QLabel(this);
    label_->setObjectName(labelObjectName);
    auto *close = new QPushButton(QStringLiteral("X"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    close->setAccessibleName(QStringLiteral("Fermer"));
    close->setToolTip(QStringLiteral("Fermer"));
    close->setAutoDefault(false);
    close->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(label_, 1);
    lay->addWidget(close);
    connect(close, &QPushButton::clicked, this, &TitleBar::closeRequested);
}

void TitleBar::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        dragOffset_ = e->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    }
}

void TitleBar::mouseMoveEvent(QMouseEvent *e) {
    if (dragging_ && (e->buttons() & Qt::LeftButton))
        window()->move(e->globalPosition().toPoint() - dragOffset_);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *) {
    dragging_ = false;
    emit closeRequested();
}

QString searchResultStyle(bool found) {
    return found ? QStringLiteral("background: rgb(170, 235, 160);") : QStringLiteral("background: rgb(242, 126, 134);");
}

QString searchColorStyle(bool found) { return QStringLiteral("QLineEdit{") + searchResultStyle(found) + u'}'; }

QVBoxLayout *framedDialogBody(QDialog *dialog, const QString &title) {
    auto *lay = new QVBoxLayout(dialog);
    lay->setContentsMargins(0, 0, 0, 12);
    auto *bar = new TitleBar(QStringLiteral("lbl_Title"), dialog);
    bar->setTitle(title);
    QObject::connect(bar, &TitleBar::closeRequested, dialog, &QDialog::reject);
    lay->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    lay->addLayout(body, 1);
    return body;
}

void addButtonRow(QVBoxLayout *body, std::initializer_list<QPushButton *> buttons) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    body->addLayout(row);
}

void setSearchBoxMode(QLineEdit *edit, const QString &placeholder, bool digitsOnly) {
    edit->setPlaceholderText(placeholder);
    makeUpperCase(edit, digitsOnly);
    if (digitsOnly)
        keepDigitsOnly(edit);
}

QAction *actionWithData(const QActionGroup *group, int value) {
    for (QAction *a : group->actions())
        if (a->data().toInt() == value)
            return a;
    return nullptr;
}

void keepDigitsOnly(QLineEdit *edit) {
    QString digits;
    for (QChar c : edit->text())
        if (c.isDigit())
            digits += c;
    if (digits != edit->text()) {
        QSignalBlocker b(edit);
        edit->setText(digits);
    }
}

} // namespace zud::reception::ui
