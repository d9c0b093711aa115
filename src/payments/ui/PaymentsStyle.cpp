/*
 * Builds the style sheet for one payments dialog. The object name is put into the QDialog#
 * selector, so the border rule applies only to that dialog. The "$" colour names are left in the
 * text for zud::ui::css to resolve. The role selectors match the "role" properties that the
 * dialogs set on their labels and buttons.
 */
#include "payments/ui/PaymentsStyle.h"

#include "shell/ui/Look.h"

namespace zud::payments::ui {

QString paymentsStyleSheet(const QString &objectName) {
    // %1 is the only placeholder, so .arg fills in just the dialog's object name. The
    // QPushButton[role] rule gives every button with any role the same radius and padding before
    // its role's colours apply.
    return zud::ui::css(
        QStringLiteral(
            "QDialog#%1{background:$surface;border:1px solid $accent;}"
            "QLabel[role=\"fieldLabel\"]{color:$textLabel;}"
            "QLineEdit{border:1px solid $borderDark;border-radius:3px;padding:5px 6px;font-size:11pt;}"
            "QLineEdit:focus{border:1px solid $accentHover;}"
            "QPushButton[role]{border-radius:3px;padding:7px 16px;}"
            "QPushButton[role=\"primary\"]{background:$accent;color:$onAccent;border:1px solid $accent;font-weight:bold;}"
            "QPushButton[role=\"primary\"]:hover{background:$accentHover;}"
            "QPushButton[role=\"primary\"]:focus{border:1px solid $accentDark;}"
            "QPushButton[role=\"secondary\"]{background:$button;color:$text;border:1px solid $borderDark;}"
            "QPushButton[role=\"secondary\"]:hover{background:$accentSoft;}"
            "QPushButton[role=\"secondary\"]:focus{border:1px solid $accentHover;}"
            "QPushButton[role=\"danger\"]{background:$button;color:$dangerText;border:1px solid $dangerBorderSoft;}"
            "QPushButton[role=\"danger\"]:hover{background:$dangerSoft;}"
            "QPushButton[role=\"danger\"]:focus{border:1px solid $danger;}")
            .arg(objectName));
}

} // namespace zud::payments::ui
