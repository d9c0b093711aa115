/*
 * Provides a validator that upper-cases line-edit text and can refuse non-digits, plus a helper
 * that installs or reconfigures it.
 */
#include "shell/ui/UpperCase.h"

#include <QLineEdit>

namespace zud::ui {

UpperCaseValidator::State UpperCaseValidator::validate(QString &input, int &) const {
    input = input.toUpper();
    if (digitsOnly_)
        for (QChar c : input)
            if (c < u'0' || c > u'9')
                return Invalid;
    return Acceptable;
}

void makeUpperCase(QLineEdit *edit, bool digitsOnly) {
    // An existing UpperCaseValidator is reused; any other validator is replaced.
    auto *v = qobject_cast<UpperCaseValidator *>(const_cast<QValidator *>(edit->validator()));
    if (!v) {
        v = new UpperCaseValidator(edit);
        edit->setValidator(v);
    }
    v->setDigitsOnly(digitsOnly);
}

} // namespace zud::ui
