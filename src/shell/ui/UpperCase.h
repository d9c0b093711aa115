#pragma once
// Single-line fields whose letters become upper case as they are typed or pasted.
#include <QValidator>

class QLineEdit;

namespace zud::ui {

// Letters typed (or pasted) become upper case; optionally only digits are accepted.
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    void setDigitsOnly(bool on) { digitsOnly_ = on; }
    bool digitsOnly() const { return digitsOnly_; }
    State validate(QString &input, int &pos) const override;

private:
    bool digitsOnly_ = false;
};

// Gives `edit` an UpperCaseValidator (or sets the one it has) accepting digits only or not.
void makeUpperCase(QLineEdit *edit, bool digitsOnly = false);

} // namespace zud::ui
