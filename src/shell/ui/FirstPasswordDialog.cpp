/*
 * Implements the frameless, fixed-width modal in which the administrator of a new installation
 * sets a password or explicitly goes on without one. openFor must run before each showing: it
 * names the account in the explanation and resets the fields, the error line and the opt-out flag.
 * Saving requires a non-empty password typed identically twice. Going on without a password needs
 * a "yes" from asConfirmation and sets withoutPassword_, so password() then returns an empty
 * string. Enter is routed by keyPressEvent, because no button takes it by default.
 */
#include "shell/ui/FirstPasswordDialog.h"
#include "shell/ui/Kit.h"

#include "shell/Passwords.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TitleBar.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::ui {

// The name is inserted with arg; the label shows plain text, so any markup in the name appears
// literally.
QString firstPasswordIntro(const QString &fullName) {
    return QStringLiteral("Cette installation est neuve. Choisissez le mot de passe du compte %1, qui a tous les "
                          "droits. Sans mot de passe, toute personne qui utilise cet ordinateur peut ouvrir "
                          "Zudmantel avec ce compte.")
        .arg(fullName);
}

// Uses the <b> and <br> markup that the message boxes render.
QString noPasswordQuestion() {
    return QStringLiteral("<b>Continuer sans mot de passe ?</b><br>Toute personne qui utilise cet ordinateur pourra "
                          "ouvrir Zudmantel avec tous les droits. Vous pourrez choisir un mot de passe plus tard "
                          "(Paramètres, « Utilisateurs / Réparateurs »).");
}

TFrm_ChoixMotDePasse::TFrm_ChoixMotDePasse(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TFrm_ChoixMotDePasse"));
    setProperty("zudForm", true);
    setAccessibleName(QStringLiteral("Mot de passe de l'administrateur"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    auto *bar = formTitleBar(this, QStringLiteral("Mot de passe de l'administrateur"));
    lay->addWidget(bar);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("FormBody"));
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(24, 18, 24, 8);
    b->setSpacing(6);
    intro_ = new QLabel(body);
    intro_->setObjectName(QStringLiteral("lbl_Explication"));
    intro_->setTextFormat(Qt::PlainText);
    intro_->setWordWrap(true);
    b->addWidget(intro_);
    b->addSpacing(10);
    // Each field is a masked line edit capped at kMaxPasswordLength, with its caption label placed
    // just above it.
    auto field = [&](const QString &caption, const char *name, const QString &accessible) {
        b->addWidget(new QLabel(caption, body));
        auto *e = new QLineEdit(body);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(accessible);
        e->setEchoMode(QLineEdit::Password);
        limitWidth(e, shell::kMaxPasswordLength);
        b->addWidget(e);
        return e;
    };
    password_ = field(QStringLiteral("Mot de passe :"), "E_NouveauMotDePasse", QStringLiteral("Mot de passe"));
    confirm_ = field(QStringLiteral("Confirmez le mot de passe :"), "E_ConfirmerMotDePasse",
                     QStringLiteral("Confirmation du mot de passe"));
    show_ = new QCheckBox(QStringLiteral("Afficher le mot de passe "), body);
    show_->setObjectName(QStringLiteral("cb_AfficherMotDePasse"));
    // One checkbox unmasks or masks both fields together, so they never disagree.
    connect(show_, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit *e : {password_, confirm_})
            e->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    b->addWidget(show_);

    error_ = new QFrame(body);
    error_->setObjectName(QStringLiteral("FormError"));
    auto *el = new QHBoxLayout(error_);
    el->setContentsMargins(12, 4, 12, 4);
    errorText_ = new QLabel(error_);
    errorText_->setObjectName(QStringLiteral("FormErrorText"));
    el->addWidget(errorText_, 1);
    // Its place is kept while hidden: showing it never squeezes the explanation above.
    QSizePolicy keep = error_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    error_->setSizePolicy(keep);
    error_->hide();
    b->addWidget(error_);
    lay->addWidget(body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 12, 24, 18);
    auto *without = new QPushButton(QStringLiteral("Continuer sans mot de passe"), this);
    without->setObjectName(QStringLiteral("btn_SansMotDePasse"));
    without->setProperty("role", QStringLiteral("link"));
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("btn_Annuler"));
    auto *save = new QPushButton(QStringLiteral("Enregistrer"), this);
    save->setObjectName(QStringLiteral("btn_Save"));
    save->setProperty("role", QStringLiteral("primary"));
    buttons->addWidget(without);
    buttons->addStretch();
    // autoDefault is off on all three buttons, so no button claims Enter and keyPressEvent
    // decides. "without" was already added left of the stretch; the other two go to the right.
    for (QPushButton *p : {without, cancel, save}) {
        p->setAutoDefault(false);
        if (p != without) {
            p->setMinimumWidth(110);
            buttons->addWidget(p);
        }
    }
    lay->addLayout(buttons);
    connect(without, &QPushButton::clicked, this, &TFrm_ChoixMotDePasse::btn_SansMotDePasseClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &TFrm_ChoixMotDePasse::btn_SaveClick);
    setFixedWidth(600);
}

void TFrm_ChoixMotDePasse::openFor(const QString &fullName) {
    intro_->setText(firstPasswordIntro(fullName));
    password_->clear();
    confirm_->clear();
    // toggled fires only on a change, so a box left checked earlier is unchecked here and the
    // fields are masked again.
    show_->setChecked(false);
    error_->hide();
    // Without this reset, a dialog reopened after an earlier opt-out would still report an empty
    // password.
    withoutPassword_ = false;
    password_->setFocus();
}

QString TFrm_ChoixMotDePasse::password() const { return withoutPassword_ ? QString() : password_->text(); }

void TFrm_ChoixMotDePasse::showError(const QString &text) {
    errorText_->setText(text);
    error_->show();
}

void TFrm_ChoixMotDePasse::btn_SaveClick() {
    // Emptiness is checked before equality, so two blank fields report the missing password rather
    // than a mismatch.
    if (password_->text().isEmpty()) {
        showError(QStringLiteral("Saisissez un mot de passe (ou « Continuer sans mot de passe »)."));
        password_->setFocus();
        return;
    }
    if (confirm_->text() != password_->text()) {
        showError(QStringLiteral("Les deux mots de passe ne sont pas identiques."));
        // Only the confirmation is cleared; the first field keeps its text, so the user retypes
        // just the second.
        confirm_->clear();
        confirm_->setFocus();
        return;
    }
    withoutPassword_ = false;
    accept();
}

void TFrm_ChoixMotDePasse::btn_SansMotDePasseClick() {
    // "Non" (7) and "Annuler" (2) both leave the dialog open. In scripted mode with no answer
    // queued the result is 2, so nothing is accepted.
    if (asConfirmation(noPasswordQuestion(), QString(), this) != mrYes)
        return;
    withoutPassword_ = true;
    accept();
}

void TFrm_ChoixMotDePasse::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // On a button, Enter presses it; in the first field it goes to the second, then saves.
        if (pressFocusedButton(this))
            return;
        // Example: with the first field focused and the confirmation empty, Enter moves focus to
        // the confirmation. With the confirmation already filled, or from any other widget, Enter
        // runs the save checks.
        if (focusWidget() == password_ && confirm_->text().isEmpty())
            confirm_->setFocus();
        else
            btn_SaveClick();
        return;
    }
    // Every other key, Escape included, gets the standard QDialog handling.
    QDialog::keyPressEvent(e);
}

} // namespace zud::ui
