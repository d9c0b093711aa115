/*
 * A single-field editor dialog for the catalogue levels and for faults, set up per kind by
 * prepare. prepare chooses the label, the width limit and the mode (new or modification). The text
 * is compared against openingValue_ when it is stored. btn_SaveADDClick stores through the
 * saveNow_ callback and then switches the dialog to an empty new entry, so several entries can be
 * added without reopening it.
 */
#include "catalogue/ui/Tfrm_EditMachine.h"
#include "shell/ui/Kit.h"

#include "catalogue/ui/CatalogueActions.h"
#include "catalogue/ui/CatalogueStyle.h"
#include "shell/ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::catalogue::ui {

namespace {
struct KindTexts {
    const char *title;
    const char *label;
};
// Indexed by kind, in the same order as the catalogue levels, followed by faults.
const KindTexts kTexts[kKindCount] = {
    {"FAMILLE", "Famille :"},     {"MARQUE", "Marque : "}, {"MODELE", "Modele :"},
    {"REFERENCE", "Référence :"}, {"PANNES", "Panne :"},
};

} // namespace

Tfrm_EditMachine::Tfrm_EditMachine(QWidget *parent) : EditorDialog(QStringLiteral("Tfrm_EditMachine"), parent) {
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lbl_Field"));
    label_->setProperty("role", QStringLiteral("fieldLabel"));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("edt_Text"));
    makeUpperCase(field_);
    field_->setMinimumWidth(380);
    QFont f = field_->font();
    f.setBold(true);
    field_->setFont(f);
    watchKeys(field_);
    label_->setBuddy(field_);
    body()->addWidget(label_);
    body()->addWidget(field_);

    // The returned OK button is kept so that applyMode can relabel it for each mode.
    ok_ = addEditorButtons(QStringLiteral("Sauvegarder | Ajouter"), QStringLiteral("Ajouter"), field_);
}

void Tfrm_EditMachine::prepare(int kind, bool isNew, const QString &text) {
    // An out-of-range kind falls back to Famille, so the kTexts lookup stays in bounds.
    kind_ = validKind(kind) ? kind : Famille;
    isNew_ = isNew;
    zud::ui::limitWidth(field_, kindInfo(kind_).width);
    label_->setText(QString::fromUtf8(kTexts[kind_].label));
    // The accessible name is the label without its colon and spaces: "Marque : " gives "Marque".
    field_->setAccessibleName(label_->text().remove(u':').trimmed());
    // A new entry is compared as new whatever text it was handed; a modified one
    // may keep the text it had.
    openingValue_ = isNew ? QString() : text;
    // The field shows the text in upper case, while openingValue_ keeps it exactly as it was
    // given.
    field_->setText(text.toUpper());
    applyMode();
    field_->setFocus();
    field_->selectAll();
}

void Tfrm_EditMachine::applyMode() {
    setTitle((isNew_ ? QStringLiteral("NOUVEAU > ") : QStringLiteral("Modification > ")) +
             QString::fromUtf8(kTexts[kind_].title));
    ok_->setText(isNew_ ? QStringLiteral("Ajouter") : QStringLiteral("Sauvegarder"));
}

QString Tfrm_EditMachine::text() const { return field_->text(); }

void Tfrm_EditMachine::btn_SaveADDClick() {
    // Does nothing when validation fails or no callback was set.
    if (!validate() || !saveNow_)
        return;
    const Outcome o = saveNow_(field_->text(), isNew_, openingValue_);
    // On failure the outcome is shown and the typed text stays, so it can be corrected.
    if (o != Outcome::Ok) {
        showOutcome(o, kind_, this);
        return;
    }
    // After a successful store the dialog becomes an empty new entry of the same kind, with its
    // title and button relabelled.
    isNew_ = true;
    openingValue_.clear();
    field_->clear();
    applyMode();
    field_->setFocus();
}

} // namespace zud::catalogue::ui
