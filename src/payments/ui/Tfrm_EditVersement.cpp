/*
 * The modal, frameless dialog that collects a payment's amount and details. It has its own title
 * bar, whose cross cancels. prepareNew or prepareModify resets the fields and title before each
 * showing. btn_SauvegarderClick accepts only when the amount field's check passes and the amount
 * is above 0. The command that showed the dialog then reads entry() and stores it.
 */
#include "payments/ui/Tfrm_EditVersement.h"
#include "shell/ui/Kit.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/MoneyEdit.h"
#include "shell/ui/TitleBar.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::payments::ui {

Tfrm_EditVersement::Tfrm_EditVersement(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Tfrm_EditVersement"));
    setModal(true);
    setProperty("role", QStringLiteral("editor"));

    auto *outer = new QVBoxLayout(this);
    // A one-pixel margin keeps the title bar and the content inside the dialog's edge.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    zud::ui::TitleBar::Names names;
    names.closeTip = QStringLiteral("Annuler");
    title_ = new zud::ui::TitleBar(this, QString(), names);
    // The title bar shows whatever setWindowTitle sets, so prepareNew and prepareModify change the
    // title it displays.
    title_->followWindowTitle(this);
    connect(title_, &zud::ui::TitleBar::closeRequested, this, &QDialog::reject);
    outer->addWidget(title_);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 18, 20, 16);
    content->setSpacing(16);
    outer->addLayout(content);

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    montant_ = new zud::ui::MoneyEdit(this);
    montant_->setObjectName(QStringLiteral("edt_Montant"));
    montant_->setAccessibleName(QStringLiteral("Le Montant"));
    montant_->setMinimumWidth(180);
    QFont big = montant_->font();
    big.setPointSize(14);
    big.setBold(true);
    montant_->setFont(big);
    auto *montantLabel = new QLabel(QStringLiteral("Le Montant :"), this);
    montantLabel->setProperty("role", QStringLiteral("fieldLabel"));
    montantLabel->setBuddy(montant_);
    form->addRow(montantLabel, montant_);
    details_ = new QLineEdit(this);
    details_->setObjectName(QStringLiteral("edt_Details_ent"));
    details_->setAccessibleName(QStringLiteral("Détails"));
    // The details field is held to width::Details_ent (60), the width that Entry's details are cut
    // to.
    zud::ui::limitWidth(details_, width::Details_ent);
    details_->setMinimumWidth(360);
    auto *detailsLabel = new QLabel(QStringLiteral("Détails :"), this);
    detailsLabel->setProperty("role", QStringLiteral("fieldLabel"));
    detailsLabel->setBuddy(details_);
    form->addRow(detailsLabel, details_);
    content->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Annuler"), this);
    cancel_->setObjectName(QStringLiteral("btn_Annuler"));
    cancel_->setProperty("role", QStringLiteral("secondary"));
    cancel_->setToolTip(QStringLiteral("Échap"));
    save_ = new QPushButton(QStringLiteral("Sauvegarder "), this);
    save_->setObjectName(QStringLiteral("btn_Sauvegarder"));
    save_->setProperty("role", QStringLiteral("primary"));
    save_->setToolTip(QStringLiteral("Entrée"));
    // Enter on a focused button presses it; in a field it is "Sauvegarder ".
    cancel_->setAutoDefault(true);
    save_->setAutoDefault(true);
    save_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    content->addLayout(buttons);

    // Tab moves from amount to details to Sauvegarder and then Annuler.
    setTabOrder(montant_, details_);
    setTabOrder(details_, save_);
    setTabOrder(save_, cancel_);
    // Sauvegarder goes through the check in btn_SauvegarderClick instead of calling accept
    // directly.
    connect(save_, &QPushButton::clicked, this, &Tfrm_EditVersement::btn_SauvegarderClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_EditVersement::prepareNew() {
    setWindowTitle(QStringLiteral("Nouveau Versement"));
    // An empty amount field makes entry() return a zero Money until the user types something.
    montant_->setValue(std::nullopt);
    details_->clear();
    // The amount field gets the focus on each preparation, so typing starts there for a new
    // payment as well as for a modification.
    montant_->setFocus();
}

void Tfrm_EditVersement::prepareModify(const Payment &p) {
    setWindowTitle(QStringLiteral("Modifier le versement N° %1").arg(p.Id_versement));
    montant_->setValue(p.Montant);
    details_->setText(p.Details_ent);
    montant_->setFocus();
}

Entry Tfrm_EditVersement::entry() const {
    // An empty amount is no amount: 0, which saving refuses (a text that does not read never
    // gets this far: the field refuses it).
    return {montant_->value().value_or(Money()), details_->text()};
}

void Tfrm_EditVersement::btn_SauvegarderClick() {
    // When the field's own check fails, the dialog stays open and nothing is accepted.
    if (!montant_->check())
        return;
    // For example, an empty field gives Money(), which is 0 cents, and a negative amount also
    // fails this test. Both keep the dialog open with the focus back on the amount. addPayment and
    // modifyPayment refuse such amounts again with NotPositive.
    if (entry().Montant.cents() <= 0) {
        zud::ui::As_MSG(amountRefusalText(), true, this);
        montant_->setFocus();
        return;
    }
    // Only this accept makes ShowFFform give mrOk, which is the result PaymentCommands tests
    // before it reads entry().
    accept();
}

} // namespace zud::payments::ui
