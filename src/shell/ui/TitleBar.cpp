/*
 * Builds the caption bar for frameless windows: a stretching label and an "X" button whose click
 * is re-emitted as closeRequested. A left press records where the window was grabbed, later moves
 * drag the window by that offset, and a double-click stops dragging and emits doubleClicked.
 * formTitleBar adapts the bar to a themed dialog and makes its X reject.
 */
#include "shell/ui/TitleBar.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace zud::ui {

TitleBar::TitleBar(QWidget *parent, const QString &title, const Names &names) : QFrame(parent) {
    setObjectName(names.bar);
    // WA_StyledBackground lets a style sheet paint this QFrame subclass's background, and "role"
    // is a dynamic property that style sheet selectors can test.
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("role", QStringLiteral("titleBar"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(14, 6, 4, 6);
    label_ = new QLabel(title, this);
    label_->setObjectName(names.label);
    close_ = new QPushButton(QStringLiteral("X"), this);
    close_->setObjectName(names.close);
    close_->setAccessibleName(QStringLiteral("Fermer"));
    close_->setToolTip(names.closeTip);
    close_->setAutoDefault(false);
    // NoFocus keeps Tab away from the X; the user form turns focus back on for its own bar.
    close_->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(label_, 1);
    lay->addWidget(close_);
    connect(close_, &QPushButton::clicked, this, &TitleBar::closeRequested);
}

void TitleBar::setTitle(const QString &title) { label_->setText(title); }
QString TitleBar::title() const { return label_->text(); }

void TitleBar::followWindowTitle(QWidget *window) {
    setTitle(window->windowTitle());
    // The label is the receiver, so each later title change goes straight to the caption.
    connect(window, &QWidget::windowTitleChanged, label_, &QLabel::setText);
}

void TitleBar::useAncestorStyle() { setProperty("role", QVariant()); }

void TitleBar::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        // This is the offset from the window's outer top-left to the cursor. With the window at
        // (100,50) and a press at (130,60), it is (30,10); a move to (200,90) then puts the window
        // at (170,80).
        dragOffset_ = e->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    }
}

void TitleBar::mouseMoveEvent(QMouseEvent *e) {
    if (dragging_ && (e->buttons() & Qt::LeftButton))
        window()->move(e->globalPosition().toPoint() - dragOffset_);
}

void TitleBar::mouseReleaseEvent(QMouseEvent *) { dragging_ = false; }

void TitleBar::mouseDoubleClickEvent(QMouseEvent *e) {
    dragging_ = false;
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

TitleBar *formTitleBar(QDialog *form, const QString &title) {
    TitleBarNames names;
    names.bar = QStringLiteral("FormTopBar");
    names.label = QStringLiteral("FormTitle");
    names.close = QStringLiteral("btn_Fermer");
    auto *bar = new TitleBar(form, title, names);
    bar->useAncestorStyle();
    bar->layout()->setContentsMargins(18, 8, 8, 8);
    bar->closeButton()->setProperty("role", QStringLiteral("close"));
    QObject::connect(bar, &TitleBar::closeRequested, form, &QDialog::reject);
    return bar;
}

void makeFrameless(QWidget *window) {
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    // This is a dynamic property that style sheet selectors can test.
    window->setProperty("frameless", true);
}

} // namespace zud::ui
