#pragma once
// An amount field, right-aligned, showing amounts as "1 234,56". What is typed stays as
// typed: no key is ever dropped and the text is never rewritten. It is read by Money::read
// ("12 345,67", "12.345,67", "12345,67" and "12345.67" are one amount); a text it cannot
// read, a sign where the amount may not be negative, or an amount past Money::kMax gives no
// value, and the reason is shown under the field (when the field loses the focus, on Enter,
// or when the dialog checks it) until the text reads. Empty means no amount.
#include "storage/Money.h"

#include <QLineEdit>
#include <QPointer>
#include <optional>

class QLabel;

namespace zud::ui {

class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);
    ~MoneyEdit() override;

    // Not negative unless told otherwise (an initial balance may be).
    void setSign(Money::Sign sign);
    // The amount typed; nullopt when the field is empty or its text is refused.
    std::optional<Money> value() const;
    void setValue(std::optional<Money> v);
    // Why the text gives no amount; empty when it is empty or an amount.
    QString refusal() const { return refusalOf(text()); }
    // The same for any text, as this field would read it.
    QString refusalOf(const QString &text) const;
    // The dialogs' check before they use the value: true when the field is empty or holds an
    // amount; otherwise the reason is shown under the field, which takes the focus.
    bool check();
    // The text shown under the field; empty while none is shown.
    QString shownMessage() const;
    // Shows the reason the text is refused under the field (nothing when it is not).
    void showRefusal();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void textChangedByAnyone();
    void placeMessage();
    void hideMessage();

    Money::Sign sign_ = Money::Sign::NotNegative;
    // A child of the field's window, laid over whatever is under the field.
    QPointer<QLabel> message_;
    QPointer<QWidget> watchedWindow_;
};

} // namespace zud::ui
