#include "shell/ui/MoneyEdit.h"

#include <QRegularExpressionValidator>
#include <QTimer>

namespace zud::ui {

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9 \\x{00A0}\\x{202F}]{0,15}([.,][0-9]{0,2})?$")), this));
    setMaximumWidth(180);
}

std::optional<Money> MoneyEdit::value() const { return Money::parse(text()); }

void MoneyEdit::setValue(std::optional<Money> v) { setText(v ? v->toString() : QString()); }

void MoneyEdit::focusInEvent(QFocusEvent *e) {
    QLineEdit::focusInEvent(e);
    // Typing replaces the amount, as in a calculator.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

} // namespace zud::ui
