#pragma once
// An amount field: digits with an optional comma or point and two decimals, shown
// right-aligned as "1 234,56". Empty means no amount.
#include "storage/Money.h"

#include <QLineEdit>
#include <optional>

namespace zud::ui {

class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);
    // nullopt when the field is empty.
    std::optional<Money> value() const;
    void setValue(std::optional<Money> v);

protected:
    void focusInEvent(QFocusEvent *e) override;
};

} // namespace zud::ui
