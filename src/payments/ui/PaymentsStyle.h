#pragma once
// The look of the payments window and of the payment entry dialog (colours from the palette).
#include <QString>

namespace zud::payments::ui {

// The style sheet of the dialog named `objectName`: its border, field labels, fields, and the
// "primary" / "secondary" / "danger" buttons.
QString paymentsStyleSheet(const QString &objectName);

} // namespace zud::payments::ui
