/*
 * An editor dialog for a Work: a required description and four amounts in a form. prepare either
 * loads an existing work or blanks the fields for a new one. work() reads the fields back into a
 * Work, and validate checks the description and then each amount. btn_SaveADDClick stores through
 * the saveNow_ callback and then calls startNew, so further works can be entered without reopening
 * the dialog.
 */
#include "catalogue/ui/Tfrm_EditTravAndService.h"
#include "shell/ui/Kit.h"

#include "catalogue/ui/MoneyEdit.h"
#include "catalogue/ui/CatalogueActions.h"
#include "catalogue/ui/CatalogueStyle.h"
#include "shell/ui/Dialogs.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::catalogue::ui {

Tfrm_EditTravAndService::Tfrm_EditTravAndService(QWidget *parent)
    : EditorDialog(QStringLiteral("Tfrm_EditTravAndService"), parent) {
    auto *form = new QFormLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Used only in this constructor; it captures `form` by reference, which is still alive during
    // every call.
    auto addRow = [&](const QString &labelText, QLineEdit *edit, const QString &name, const QString &accessible) {
        edit->setObjectName(name);
        edit->setAccessibleName(accessible);
        watchKeys(edit);
        auto *label = new QLabel(labelText, this);
        label->setProperty("role", QStringLiteral("fieldLabel"));
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    description_ = new QLineEdit(this);
    makeUpperCase(description_);
    zud::ui::limitWidth(description_, kWorkDescriptionWidth);
    description_->setMinimumWidth(380);
    QFont bold = description_->font();
    bold.setBold(true);
    description_->setFont(bold);
    addRow(QStringLiteral("Travail/Service : *"), description_, QStringLiteral("edt_description"),
           QStringLiteral("Travail/Service"));
    prixRev_ = new MoneyEdit(this);
    addRow(QStringLiteral("Prix REVENDEUR :"), prixRev_, QStringLiteral("edt_Prix_cRev"), QStringLiteral("Prix REVENDEUR"));
    prixSoc_ = new MoneyEdit(this);
    addRow(QStringLiteral("Prix SOCIETE :"), prixSoc_, QStringLiteral("edt_Prix_cSoc"), QStringLiteral("Prix SOCIETE"));
    prixFinal_ = new MoneyEdit(this);
    addRow(QStringLiteral("Prix CLIENT FINALE :"), prixFinal_, QStringLiteral("edt_Prix_cFinal"),
           QStringLiteral("Prix CLIENT FINALE"));
    frais_ = new MoneyEdit(this);
    addRow(QStringLiteral("Frais :"), frais_, QStringLiteral("edt_PrixFrais"), QStringLiteral("Frais"));
    body()->addLayout(form);

    // Tab order follows the form from top to bottom, with the description first.
    setTabOrder(description_, prixRev_);
    setTabOrder(prixRev_, prixSoc_);
    setTabOrder(prixSoc_, prixFinal_);
    setTabOrder(prixFinal_, frais_);
    addEditorButtons(QStringLiteral("Sauvegarder | Ajouter "), QStringLiteral("Sauvegarder"), frais_);
}

void Tfrm_EditTravAndService::prepare(const Work &work, bool isNew) {
    isNew_ = isNew;
    // A new work carries id 0, and its empty openingValue_ marks it as not yet stored.
    id_ = isNew ? 0 : work.id;
    openingValue_ = isNew ? QString() : work.description;
    description_->setText(work.description.toUpper());
    if (isNew) {
        prixRev_->setValue(Money());
        prixSoc_->setValue(Money());
        prixFinal_->setValue(Money());
        // The three prices start at 0, but the cost starts empty, so "no cost" stays distinct from
        // a cost of 0.
        frais_->setValue(std::nullopt);
    } else {
        prixRev_->setValue(work.prixRev);
        prixSoc_->setValue(work.prixSoc);
        prixFinal_->setValue(work.prixFinal);
        frais_->setValue(work.prixFrais);
    }
    setTitle(isNew ? QStringLiteral("Ajouter un travail") : QStringLiteral("Modifier un travail"));
    description_->setFocus();
    description_->selectAll();
}

Work Tfrm_EditTravAndService::work() const {
    Work w;
    w.id = id_;
    w.description = description_->text();
    // A price field left empty is a price of 0; an empty cost stays empty.
    w.prixRev = prixRev_->value().value_or(Money());
    w.prixSoc = prixSoc_->value().value_or(Money());
    w.prixFinal = prixFinal_->value().value_or(Money());
    w.prixFrais = frais_->value();
    return w;
}

bool Tfrm_EditTravAndService::validate() {
    // The description is checked with the text rules of the Famille kind.
    if (!checkText(description_, Famille))
        return false;
    // Stops at the first amount whose check fails.
    for (MoneyEdit *amount : {prixRev_, prixSoc_, prixFinal_, frais_})
        if (!amount->check())
            return false;
    return true;
}

void Tfrm_EditTravAndService::startNew() {
    // A default Work reset through prepare as new, so the id becomes 0, the prices 0 and the cost
    // empty.
    Work blank;
    prepare(blank, true);
}

void Tfrm_EditTravAndService::btn_SaveADDClick() {
    if (!validate() || !saveNow_)
        return;
    Work w = work();
    const Outcome o = saveNow_(w, isNew_, openingValue_);
    if (o != Outcome::Ok) {
        // Errors are reported under the Famille kind; the fields keep their values so they can be
        // corrected.
        showOutcome(o, Famille, this);
        return;
    }
    startNew();
}

} // namespace zud::catalogue::ui
