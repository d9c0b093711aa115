/*
 * A right-aligned amount field whose validator only grades the text and never rejects a key; the
 * refusal that Money::read gives drives both value() and a message label placed under the field.
 * The label is created on first need by showRefusal, parented to the field's window, and
 * positioned by placeMessage. An event filter on that window and the field's own move and resize
 * events keep it in place. Focus-out, Enter and check() first show a message; after that, every
 * text change calls showRefusal again, so the message changes or hides as soon as the text reads.
 */
#include "shell/ui/MoneyEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace zud::ui {

namespace {

// Says whether the text is an amount, and never refuses a key: a text that does not read is
// only "not yet acceptable", so it stays as typed (no editingFinished, no returnPressed).
class AmountValidator : public QValidator {
public:
    // The validator's parent is the field, so Qt deletes it with the field.
    explicit AmountValidator(MoneyEdit *field) : QValidator(field), field_(field) {}
    State validate(QString &input, int &) const override {
        return field_->refusalOf(input).isEmpty() ? Acceptable : Intermediate;
    }

private:
    const MoneyEdit *field_;
};

} // namespace

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new AmountValidator(this));
    setMaximumWidth(180);
    // textChanged also fires for setText, so a setValue call refreshes a shown message too.
    connect(this, &QLineEdit::textChanged, this, &MoneyEdit::textChangedByAnyone);
}

// The label's parent is the window, not the field, so the field deletes it here; QPointer gives
// null if the window already deleted it, and deleting null does nothing.
MoneyEdit::~MoneyEdit() { delete message_.data(); }

void MoneyEdit::setSign(Money::Sign sign) {
    sign_ = sign;
    // Grades the current text again under the new sign: for example, a message refusing "-5" goes
    // once negatives are allowed.
    textChangedByAnyone();
}

QString MoneyEdit::refusalOf(const QString &text) const {
    // Blank or whitespace-only text means no amount, which is not a refusal.
    if (text.trimmed().isEmpty())
        return {};
    return Money::read(text, sign_).refusal;
}

std::optional<Money> MoneyEdit::value() const {
    if (text().trimmed().isEmpty())
        return std::nullopt;
    return Money::read(text(), sign_).value;
}

void MoneyEdit::setValue(std::optional<Money> v) { setText(v ? v->toString() : QString()); }

bool MoneyEdit::check() {
    if (refusal().isEmpty()) {
        hideMessage();
        return true;
    }
    showRefusal();
    // The field takes the focus so the user can correct the text at once.
    setFocus();
    return false;
}

// Null or hidden both give an empty string, which the other methods treat as "no message up".
QString MoneyEdit::shownMessage() const { return message_ && !message_->isHidden() ? message_->text() : QString(); }

void MoneyEdit::showRefusal() {
    const QString why = refusal();
    if (why.isEmpty()) {
        hideMessage();
        return;
    }
    if (!message_) {
        // As a window child, the label can overlap the widgets below the field instead of being
        // clipped to the field.
        message_ = new QLabel(window());
        message_->setObjectName(QStringLiteral("FieldMessage"));
        message_->setTextFormat(Qt::PlainText);
    }
    message_->setText(why);
    setAccessibleDescription(why);
    placeMessage();
}

void MoneyEdit::placeMessage() {
    if (!message_)
        return;
    QWidget *w = window();
    // The field may have moved to another window since the label was made.
    if (message_->parentWidget() != w)
        message_->setParent(w);
    // The filter moves to the new window so that its resizes and layout changes place the label
    // again.
    if (watchedWindow_ != w) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = w;
        w->installEventFilter(this);
    }
    message_->adjustSize();
    // Under the field, inside the window; above it when there is no room below.
    QPoint at = w == this ? QPoint(0, height()) : mapTo(w, QPoint(0, height() + 1));
    // Keeps the label inside the window: with a window 300 wide and a label 120 wide, x stays in
    // 0..180; a label wider than the window gives 0..0.
    at.setX(std::clamp(at.x(), 0, std::max(0, w->width() - message_->width())));
    // Example: field top 500, height 24, label 20: y is 525; in a window 530 high, 525+20 > 530,
    // so y becomes 479 and the label ends one pixel above the field.
    if (at.y() + message_->height() > w->height())
        at.setY(std::max(0, at.y() - height() - message_->height() - 2));
    message_->move(at);
    // Raised above sibling widgets so that none of them covers it.
    message_->raise();
    message_->show();
}

void MoneyEdit::hideMessage() {
    if (message_)
        message_->hide();
    setAccessibleDescription(QString());
}

void MoneyEdit::textChangedByAnyone() {
    // A message already shown follows the text: it goes once the text reads.
    if (!shownMessage().isEmpty())
        showRefusal();
}

void MoneyEdit::focusInEvent(QFocusEvent *e) {
    QLineEdit::focusInEvent(e);
    // Typing replaces the amount, as in a calculator.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void MoneyEdit::focusOutEvent(QFocusEvent *e) {
    QLineEdit::focusOutEvent(e);
    showRefusal();
}

void MoneyEdit::keyPressEvent(QKeyEvent *e) {
    // Done before the base handler, because returnPressed is withheld while the text does not
    // read.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        showRefusal();
    QLineEdit::keyPressEvent(e);
}

void MoneyEdit::moveEvent(QMoveEvent *e) {
    QLineEdit::moveEvent(e);
    if (!shownMessage().isEmpty())
        placeMessage();
}

void MoneyEdit::resizeEvent(QResizeEvent *e) {
    QLineEdit::resizeEvent(e);
    if (!shownMessage().isEmpty())
        placeMessage();
}

void MoneyEdit::hideEvent(QHideEvent *e) {
    QLineEdit::hideEvent(e);
    // The label belongs to the window, so it would otherwise stay on screen after the field hides.
    hideMessage();
}

bool MoneyEdit::eventFilter(QObject *watched, QEvent *e) {
    // Deferred so that the layout has settled and the field's geometry is final before the label
    // is placed; the event is never consumed.
    if (watched == watchedWindow_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) &&
        !shownMessage().isEmpty())
        QTimer::singleShot(0, this, &MoneyEdit::placeMessage);
    return QLineEdit::eventFilter(watched, e);
}

} // namespace zud::ui
