#pragma once
// Tfrm_Ajt_BS_Autres ("Ajouter [Autres] "): a free line of an exit voucher (a part, a
// service): its designation, unit amount and quantity. "Ajouter" returns OK with the line;
// "Ajouter | Nouveau" hands the line over at once and stays open, emptied, for the next one.
// Both need a designation, an amount the field reads and a line total within Money::kMax.
#include "storage/Money.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QSpinBox;

namespace zud::ui {
class MoneyEdit;
}

namespace zud::delivery::ui {

class Tfrm_Ajt_BS_Autres : public QDialog {
    Q_OBJECT
public:
    // Adds one line; false when it was not added (the fields are then kept).
    using AddLine = std::function<bool(const QString &designation, Money amount, int quantity)>;

    explicit Tfrm_Ajt_BS_Autres(QWidget *parent = nullptr);

    // Empty designation, amount 0, quantity 1; the cursor in the designation.
    void reset();
    // How "Ajouter | Nouveau" adds the line it keeps the dialog open for.
    void setAddLine(AddLine add) { addLine_ = std::move(add); }

    QString designation() const;
    Money amount() const;
    int quantity() const;

    void btn_AjouterClick();
    void btn_AjouterNouveauClick();

    QLineEdit *designationEdit() const { return designation_; }
    zud::ui::MoneyEdit *amountEdit() const { return amount_; }
    QSpinBox *quantityEdit() const { return quantity_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The designation, the amount and the line's total; a refusal is shown, false.
    bool checkMandatory();

    QLineEdit *designation_;
    zud::ui::MoneyEdit *amount_;
    QSpinBox *quantity_;
    AddLine addLine_;
};

} // namespace zud::delivery::ui
