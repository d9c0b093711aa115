#pragma once
// TFrm_BS_confirmVersement ("VERSEMENT !!"): asked when a voucher is saved with no payment.
// It shows the voucher's total, starts from the amount typed in the voucher window, fills in
// the full amount with one button, and "Confirmer" (or Enter) closes it with OK once the
// field holds an amount.
#include "storage/Money.h"

#include <QDialog>

class QLabel;

namespace zud::ui {
class MoneyEdit;
}

namespace zud::delivery::ui {

class TFrm_BS_confirmVersement : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_BS_confirmVersement(QWidget *parent = nullptr);

    // The amount to start from and the voucher's full amount.
    void setup(Money payment, Money total);
    // The confirmed payment (0 when the field is empty).
    Money payment() const;

    void btn_ConfirmerClick();
    void btn_VersementTotalClick();
    zud::ui::MoneyEdit *paymentEdit() const { return payment_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QLabel *total_;
    zud::ui::MoneyEdit *payment_;
    Money totalAmount_;
};

} // namespace zud::delivery::ui
