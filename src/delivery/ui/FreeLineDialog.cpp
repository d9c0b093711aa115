/*
 * Builds the frameless free-line dialog and checks its fields before a line is handed over. The
 * constructor lays out the designation, amount and quantity fields and the three buttons, then
 * calls reset() so the dialog opens empty with quantity 1. Both add paths run checkMandatory()
 * first. "Ajouter" then accepts and leaves the caller to read designation(), amount() and
 * quantity(). "Ajouter | Nouveau" passes the values to the AddLine callback and empties the fields
 * only when the callback reports success, while Enter and Ctrl+Enter reach the same two paths from
 * the keyboard.
 */
#include "delivery/ui/FreeLineDialog.h"
#include "shell/ui/Kit.h"

#include "shell/ui/MoneyEdit.h"
#include "delivery/ExitVoucher.h"
#include "shell/ui/DialogWidgets.h"
#include "shell/ui/Dialogs.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zud::delivery::ui {

namespace {
// The width of AutresDesignation.
constexpr int kDesignationWidth = 50;
// Return and keypad Enter both count, so either key triggers the add paths.
bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }
} // namespace

Tfrm_Ajt_BS_Autres::Tfrm_Ajt_BS_Autres(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Tfrm_Ajt_BS_Autres"));
    setAccessibleName(QStringLiteral("Ajouter [Autres] "));
    setProperty("role", QStringLiteral("freeLine"));
    QVBoxLayout *body = zud::ui::framedDialogBody(this, QStringLiteral("Ajouter [Autres] "));
    auto *form = new QFormLayout;
    form->setVerticalSpacing(10);
    designation_ = new QLineEdit(this);
    designation_->setObjectName(QStringLiteral("edt_Designation"));
    designation_->setAccessibleName(QStringLiteral("Désignation"));
    zud::ui::limitWidth(designation_, kDesignationWidth);
    designation_->setMinimumWidth(320);
    amount_ = new zud::ui::MoneyEdit(this);
    amount_->setObjectName(QStringLiteral("edt_Montant"));
    amount_->setAccessibleName(QStringLiteral("Montant"));
    quantity_ = new QSpinBox(this);
    quantity_->setObjectName(QStringLiteral("edt_Qte"));
    quantity_->setAccessibleName(QStringLiteral("Quantité"));
    // The range starts at 1, so a line can never carry a zero or negative quantity.
    quantity_->setRange(1, Money::kMaxQuantity);
    quantity_->setMaximumWidth(120);
    form->addRow(QStringLiteral("Désignation * : "), designation_);
    form->addRow(QStringLiteral("Montant :"), amount_);
    form->addRow(QStringLiteral("Quantité : "), quantity_);
    body->addLayout(form);
    body->addSpacing(8);

    auto *add = new QPushButton(QStringLiteral("Ajouter"), this);
    add->setObjectName(QStringLiteral("btn_Ajouter"));
    add->setProperty("role", QStringLiteral("primary"));
    add->setToolTip(QStringLiteral("Entrée"));
    auto *addNext = new QPushButton(QStringLiteral("Ajouter | Nouveau"), this);
    addNext->setObjectName(QStringLiteral("btn_AjouterNouveau"));
    addNext->setToolTip(QStringLiteral("Ctrl+Entrée"));
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("btn_Annuler"));
    zud::ui::addButtonRow(body, {add, addNext, cancel});
    connect(add, &QPushButton::clicked, this, &Tfrm_Ajt_BS_Autres::btn_AjouterClick);
    connect(addNext, &QPushButton::clicked, this, &Tfrm_Ajt_BS_Autres::btn_AjouterNouveauClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last because it touches all three fields and sets the focus, so the widgets must exist
    // first.
    reset();
}

void Tfrm_Ajt_BS_Autres::reset() {
    designation_->clear();
    amount_->setValue(Money());
    quantity_->setValue(1);
    designation_->setFocus();
}

QString Tfrm_Ajt_BS_Autres::designation() const { return designation_->text().trimmed(); }
// An amount the field cannot read counts as zero here; it is checkMandatory()'s amount_->check()
// that refuses such an amount before any add.
Money Tfrm_Ajt_BS_Autres::amount() const { return amount_->value().value_or(Money()); }
int Tfrm_Ajt_BS_Autres::quantity() const { return quantity_->value(); }

bool Tfrm_Ajt_BS_Autres::checkMandatory() {
    // designation() is trimmed, so a designation of spaces alone is refused like an empty one.
    if (designation().isEmpty()) {
        zud::ui::As_MSG(text::mandatoryFields(), true, this);
        designation_->setFocus();
        return false;
    }
    if (!amount_->check())
        return false;
    // The line alone may not total past the limit (the voucher's total is the window's check).
    if (!(amount() * quantity()).withinLimit()) {
        zud::ui::As_MSG(Money::limitText(QStringLiteral("Le montant total de la ligne")), true, this);
        amount_->setFocus();
        return false;
    }
    return true;
}

void Tfrm_Ajt_BS_Autres::btn_AjouterClick() {
    if (checkMandatory())
        accept();
}

void Tfrm_Ajt_BS_Autres::btn_AjouterNouveauClick() {
    // Without a callback set, this button does nothing, even when the checks pass.
    if (!checkMandatory() || !addLine_)
        return;
    // When the callback refuses the line, the fields are kept so the user can correct them and
    // retry.
    if (addLine_(designation(), amount(), quantity()))
        reset();
}

void Tfrm_Ajt_BS_Autres::keyPressEvent(QKeyEvent *e) {
    // Ctrl+Enter is tested first because the plain Enter test below would also match it.
    if (isEnter(e) && (e->modifiers() & Qt::ControlModifier)) {
        btn_AjouterNouveauClick();
        return;
    }
    if (isEnter(e)) {
        // The focused button gets the first chance at Enter; only when pressFocusedButton()
        // returns false does Enter act as "Ajouter".
        if (!zud::ui::pressFocusedButton(this))
            btn_AjouterClick();
        return;
    }
    // Every other key, Escape included, goes to QDialog, which rejects the dialog on Escape.
    QDialog::keyPressEvent(e);
}

} // namespace zud::delivery::ui
