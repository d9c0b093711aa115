#pragma once
// The payment entry dialog: the amount and the details of a free payment. "Sauvegarder "
// (Enter) closes it with OK only for an amount greater than 0; "Annuler", Escape and the
// title bar's cross close it with cancel. It writes nothing: the command that showed it
// stores the entry.
#include "payments/Payments.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zud::ui {
class MoneyEdit;
class TitleBar;
} // namespace zud::ui

namespace zud::payments::ui {

class Tfrm_EditVersement : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_EditVersement(QWidget *parent = nullptr);

    // Empty fields, for a new payment.
    void prepareNew();
    // The fields of `p`, for its modification.
    void prepareModify(const Payment &p);
    Entry entry() const;

    void btn_SauvegarderClick();

private:
    zud::ui::TitleBar *title_;
    zud::ui::MoneyEdit *montant_;
    QLineEdit *details_;
    QPushButton *save_, *cancel_;
};

} // namespace zud::payments::ui
