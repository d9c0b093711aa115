/*
 * A frameless dialog that shows a voucher's total next to an editable payment amount. A caller
 * runs setup with a starting payment and the total, then shows the dialog. The fill button copies
 * the stored total into the field. Confirmer, or Enter when pressFocusedButton returns false,
 * accepts only when the money field's check passes. After acceptance, payment reads the field.
 */
#include "delivery/ui/PaymentConfirmDialog.h"

#include "shell/ui/MoneyEdit.h"
#include "shell/ui/DialogWidgets.h"
#include "shell/ui/Dialogs.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::delivery::ui {

// Builds a two-row grid: the total label on the first row, and the payment field with its fill
// button on the second. Column 1 stretches, so the amounts take the extra width.
TFrm_BS_confirmVersement::TFrm_BS_confirmVersement(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TFrm_BS_confirmVersement"));
    setAccessibleName(QStringLiteral("VERSEMENT !!"));
    setProperty("role", QStringLiteral("paymentConfirm"));
    QVBoxLayout *body = zud::ui::framedDialogBody(this, QStringLiteral("VERSEMENT !!"));
    auto *question = new QLabel(QStringLiteral("Aucun versement n'est saisi pour ce bon."), this);
    question->setObjectName(QStringLiteral("lbl_Question"));
    question->setProperty("role", QStringLiteral("question"));
    body->addWidget(question);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("Montant total :"), this), 0, 0);
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("lbl_MontantTotal"));
    total_->setProperty("role", QStringLiteral("total"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(total_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Versement :"), this), 1, 0);
    payment_ = new zud::ui::MoneyEdit(this);
    payment_->setObjectName(QStringLiteral("edt_Versement"));
    payment_->setProperty("role", QStringLiteral("payment"));
    payment_->setAccessibleName(QStringLiteral("Versement"));
    grid->addWidget(payment_, 1, 1);
    auto *fill = new QPushButton(QStringLiteral("= Montant total"), this);
    fill->setObjectName(QStringLiteral("btn_VersementTotal"));
    fill->setToolTip(QStringLiteral("Versement égal au montant total du bon"));
    // Not auto-default, so focusing this button does not make it the dialog's default button;
    // keyPressEvent decides what Enter does.
    fill->setAutoDefault(false);
    grid->addWidget(fill, 1, 2);
    grid->setColumnStretch(1, 1);
    body->addLayout(grid);
    body->addSpacing(8);
    auto *confirm = new QPushButton(QStringLiteral("Confirmer"), this);
    confirm->setObjectName(QStringLiteral("btn_Confirmer"));
    confirm->setProperty("role", QStringLiteral("primary"));
    confirm->setToolTip(QStringLiteral("Entrée"));
    zud::ui::addButtonRow(body, {confirm});
    connect(confirm, &QPushButton::clicked, this, &TFrm_BS_confirmVersement::btn_ConfirmerClick);
    connect(fill, &QPushButton::clicked, this, &TFrm_BS_confirmVersement::btn_VersementTotalClick);
    setMinimumWidth(420);
}

void TFrm_BS_confirmVersement::setup(Money payment, Money total) {
    // Kept apart from the label's formatted text, so the fill button copies the exact amount
    // rather than parsing a string.
    totalAmount_ = total;
    total_->setText(formatMoney(total));
    payment_->setValue(payment);
    payment_->setFocus();
}

// Read after an accepted dialog, when the check in btn_ConfirmerClick has passed; value_or covers
// a field with no value.
Money TFrm_BS_confirmVersement::payment() const { return payment_->value().value_or(Money()); }

void TFrm_BS_confirmVersement::btn_ConfirmerClick() {
    // A payment that does not read is said under the field; the dialog stays open.
    if (payment_->check())
        accept();
}

void TFrm_BS_confirmVersement::btn_VersementTotalClick() {
    // Overwrites whatever was typed, and puts the focus back in the field so the next Enter
    // confirms.
    payment_->setValue(totalAmount_);
    payment_->setFocus();
}

void TFrm_BS_confirmVersement::keyPressEvent(QKeyEvent *e) {
    // Enter is handled here instead of by QDialog's default-button logic. When pressFocusedButton
    // returns false the dialog confirms, and the event is consumed in both cases.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!zud::ui::pressFocusedButton(this))
            btn_ConfirmerClick();
        return;
    }
    // Other keys, Escape included, keep QDialog's handling.
    QDialog::keyPressEvent(e);
}

} // namespace zud::delivery::ui
