/*
 * Builds the "Sauvegarde/Restauration" settings page as four cards, plus the password dialog and
 * the recovery-code dialog it opens. Edits to the folder field or the automatic box mark the page
 * modified, which enables Enregistrer and Annuler. post checks the local-folder rule when the
 * automatic backup is on, saves, then reloads; cancel, and showing a page with no pending edits,
 * reload from the stored settings. The recovery code, the key file and the emptying each run only
 * after passwordGiven succeeds, and the emptying also needs a destructive confirmation.
 */
#include "backup/ui/BackupPage.h"

#include "shell/ui/Kit.h"

#include "backup/Emptying.h"
#include "backup/LocalFolder.h"
#include "backup/RecoveryKey.h"
#include "backup/ui/BackupWindow.h"
#include "backup/ui/RestoreWindow.h"
#include "backup/ui/WindowParts.h"
#include "printing/PrintData.h"
#include "shell/MessageText.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/TitleBar.h"
#include "storage/InstallConfig.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::backup::ui {

using zud::ui::As_MSG;

// ------------------------------------------------------------------ the password question

TFrmMotDePasse::TFrmMotDePasse(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFrmMotDePasse"));
    setWindowTitle(passwordTitle());
    zud::ui::makeFrameless(this);
    setMinimumWidth(380);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *bar = new zud::ui::TitleBar(this, passwordTitle());
    connect(bar, &zud::ui::TitleBar::closeRequested, this, &QDialog::reject);
    lay->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(18, 12, 18, 14);
    body->addWidget(textOf(passwordPrompt(), "lbl_MotDePasse", this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("Edt_MotDePasse"));
    // The accessible name is the prompt without its last character, trimmed: a prompt ending in "
    // :" loses the colon and then the space before it.
    edit_->setAccessibleName(passwordPrompt().chopped(1).trimmed());
    edit_->setEchoMode(QLineEdit::Password);
    body->addWidget(edit_);
    auto *cancel = buttonOf(QStringLiteral("Annuler"), "btn_Annuler", this);
    auto *ok = buttonOf(QStringLiteral("OK"), "btn_OK", this, true);
    body->addLayout(buttonRow({cancel, ok}));
    lay->addLayout(body);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return in the field accepts like OK; the caller reads password() after the dialog has
    // closed.
    connect(edit_, &QLineEdit::returnPressed, this, &QDialog::accept);
    edit_->setFocus();
}

QString TFrmMotDePasse::password() const { return edit_->text(); }

// ------------------------------------------------------------------ the recovery code

namespace {
// The code on two lines, cut after a dash: it reads (and is typed back) the same.
QString twoLines(const QString &code) {
    // Splits on dashes and puts the larger half first. With five groups
    // "AAAA-BBBB-CCCC-DDDD-EEEE", half = (5 + 1) / 2 = 3, giving "AAAA-BBBB-CCCC-" and "DDDD-EEEE"
    // on the next line; four groups split 2 and 2.
    const QStringList groups = code.split(u'-');
    const int half = int(groups.size() + 1) / 2;
    return groups.mid(0, half).join(u'-') + QStringLiteral("-\n") + groups.mid(half).join(u'-');
}
} // namespace

TFrmCodeRecuperation::TFrmCodeRecuperation(const QString &code, const QString &shop, QWidget *parent)
    : QDialog(parent), code_(code), shop_(shop) {
    setObjectName(QStringLiteral("TFrmCodeRecuperation"));
    const QString title = QStringLiteral("Code de récupération");
    setWindowTitle(title);
    zud::ui::makeFrameless(this);
    setMinimumWidth(640);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *bar = new zud::ui::TitleBar(this, title);
    connect(bar, &zud::ui::TitleBar::closeRequested, this, &QDialog::reject);
    lay->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(18, 12, 18, 14);
    body->setSpacing(10);
    body->addWidget(textOf(QStringLiteral("Les sauvegardes sont chiffrées avec la clé de cette installation. Si le disque "
                                          "de cet ordinateur est perdu, ce code permet de restaurer une sauvegarde sur "
                                          "une nouvelle installation. Imprimez-le ou recopiez-le, et gardez-le en lieu "
                                          "sûr, loin de l'ordinateur : qui a ce code et une sauvegarde peut lire les "
                                          "données de la boutique."),
                           "lbl_Explication", this));
    // The code is shown in a fixed-width font so that the groups on both lines align, and it can
    // be selected for copying.
    auto *shown = textOf(twoLines(code), "lbl_CodeRecuperation", this);
    shown->setAccessibleName(title);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(13);
    shown->setFont(fixed);
    shown->setAlignment(Qt::AlignCenter);
    shown->setObjectName(QStringLiteral("lbl_CodeRecuperation"));
    body->addWidget(shown);
    auto *printBtn = buttonOf(QStringLiteral("Imprimer..."), "btn_Imprimer", this);
    auto *close = buttonOf(QStringLiteral("Fermer"), "btn_Fermer", this, true);
    body->addLayout(buttonRow({printBtn, close}));
    lay->addLayout(body);
    connect(printBtn, &QPushButton::clicked, this, &TFrmCodeRecuperation::print);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    close->setFocus();
}

// Return or Enter first presses whichever button has focus, so Enter on Imprimer prints rather
// than closing; only when pressFocusedButton reports no press does the dialog's own handling run.
void TFrmCodeRecuperation::keyPressEvent(QKeyEvent *e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && zud::ui::pressFocusedButton(this))
        return;
    QDialog::keyPressEvent(e);
}

void TFrmCodeRecuperation::print() {
    QPrinter printer;
    // Nothing is printed unless the printer dialog ends with OK.
    if (zud::ui::askPrinter(&printer, this) != zud::ui::mrOk)
        return;
    QPainter p;
    // begin() fails when the printer cannot be opened; the user is told and nothing is drawn.
    if (!p.begin(&printer)) {
        As_MSG(QStringLiteral("L'imprimante n'a pas pu être utilisée."), true, this);
        return;
    }
    // Only the size of the printable rectangle is used: without full-page mode, a QPainter on a
    // QPrinter already has its origin at the top-left of the printable area.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The sheet carries the shop name, the print time and the code on the same two lines as on
    // screen.
    const QString text = QStringLiteral("Zudmantel : code de récupération des sauvegardes\n%1\nImprimé le %2\n\n%3\n\n"
                                        "À garder en lieu sûr, loin de l'ordinateur.")
                             .arg(shop_, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                  twoLines(code_));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(11);
    p.setFont(font);
    // Word wrap keeps a long shop name inside the page width.
    p.drawText(QRect(0, 0, page.width(), page.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    p.end();
}

// ------------------------------------------------------------------ the page

namespace {

// Adds a titled frame to the page; the "card" property drives its style. The frame's inner layout
// comes back through `inside` so that the caller can fill it.
QFrame *card(QVBoxLayout *page, QWidget *parent, const QString &title, QVBoxLayout *&inside) {
    auto *c = new QFrame(parent);
    c->setProperty("card", true);
    inside = new QVBoxLayout(c);
    inside->setContentsMargins(16, 12, 16, 14);
    inside->setSpacing(8);
    auto *t = new QLabel(title, c);
    t->setProperty("role", QStringLiteral("sectionTitle"));
    inside->addWidget(t);
    page->addWidget(c);
    return c;
}

// A label whose "hint" role gives it the secondary text style.
QLabel *hint(const QString &text, const char *name, QWidget *parent) {
    QLabel *l = textOf(text, name, parent);
    l->setProperty("role", QStringLiteral("hint"));
    return l;
}

} // namespace

BackupPage::BackupPage(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Config_Sauvegarde"));
    setAccessibleName(QStringLiteral("Sauvegarde/Restauration"));
    setProperty("role", QStringLiteral("backupPage"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 12);
    lay->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Sauvegarde/Restauration"), this);
    title->setObjectName(QStringLiteral("PageTitle"));
    lay->addWidget(title);

    // Reused: each call to card below points it at the new card's inner layout.
    QVBoxLayout *in;
    card(lay, this, QStringLiteral("SAUVEGARDE AUTOMATIQUE"), in);
    in->addWidget(hint(QStringLiteral("Remarque : le sauvegarde automatique démarre aprés la fermeture de logiciel"),
                       "lbl_Remarque", this));
    auto *form = new QFormLayout;
    auto *folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("BackupDir"));
    folder_->setAccessibleName(QStringLiteral("Dossier de sauvegarde"));
    // Typing is capped at width::BackupDir characters.
    folder_->setMaxLength(width::BackupDir);
    folder_->setMinimumWidth(420);
    // Both the folder field and the box pass their keys through eventFilter, so that the post and
    // cancel keys work from either of them.
    folder_->installEventFilter(this);
    auto *browse = buttonOf(QStringLiteral("..."), "btn_ChoisirDossier", this);
    browse->setAccessibleName(QStringLiteral("Choisir le dossier de sauvegarde"));
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    form->addRow(QStringLiteral("Dossier de sauvegarde :"), folderRow);
    active_ = new QCheckBox(QStringLiteral("Sauvegarde automatique"), this);
    active_->setObjectName(QStringLiteral("BackupActive"));
    active_->installEventFilter(this);
    form->addRow(QString(), active_);
    in->addLayout(form);
    auto *nav = new QHBoxLayout;
    // Hidden until a save succeeds; any later edit hides it again through setModified(true).
    saved_ = textOf(QStringLiteral("Enregistré."), "lbl_Enregistre", this);
    saved_->setProperty("role", QStringLiteral("hint"));
    saved_->hide();
    cancel_ = buttonOf(QStringLiteral("Annuler"), "btn_Annuler", this);
    post_ = buttonOf(QStringLiteral("Enregistrer"), "btn_Enregistrer", this, true);
    nav->addWidget(saved_);
    nav->addStretch();
    nav->addWidget(cancel_);
    nav->addWidget(post_);
    in->addLayout(nav);

    card(lay, this, QStringLiteral("COPIE ET RESTAURATION"), in);
    auto *copy = buttonOf(QStringLiteral("Créer une copie de sauvegarde..."), "btn_CreerCopie", this);
    auto *restore = buttonOf(QStringLiteral("Restaurer..."), "btn_Restaurer", this);
    auto *row = new QHBoxLayout;
    row->addWidget(copy);
    row->addWidget(restore);
    row->addStretch();
    in->addLayout(row);

    card(lay, this, QStringLiteral("CLÉ DE RÉCUPÉRATION"), in);
    in->addWidget(hint(QStringLiteral("Les sauvegardes sont chiffrées et ne contiennent pas leur clé. Pour pouvoir les "
                                      "restaurer si cet ordinateur est perdu, imprimez le code de récupération ou "
                                      "enregistrez le fichier de clé sur un support amovible, et gardez-le en lieu sûr."),
                       "lbl_CleExplication", this));
    auto *code = buttonOf(QStringLiteral("Afficher le code de récupération..."), "btn_CodeRecuperation", this);
    auto *keyFile = buttonOf(QStringLiteral("Enregistrer le fichier de clé..."), "btn_FichierCle", this);
    row = new QHBoxLayout;
    row->addWidget(code);
    row->addWidget(keyFile);
    row->addStretch();
    in->addLayout(row);

    card(lay, this, QStringLiteral("VIDER LA BASE DE DONNÉES"), in);
    in->addWidget(hint(QStringLiteral("Supprime les bons, les machines, les clients, les versements, les dépenses et "
                                      "l'historique. Les utilisateurs, le catalogue et les paramètres restent. Faites "
                                      "d'abord une copie de sauvegarde."),
                       "lbl_ViderExplication", this));
    // The object name AdvGlowButton12 matches the name of the handler connected below.
    auto *empty = buttonOf(QStringLiteral("Vider la base de données "), "AdvGlowButton12", this);
    empty->setProperty("role", QStringLiteral("danger"));
    row = new QHBoxLayout;
    row->addWidget(empty);
    row->addStretch();
    in->addLayout(row);
    lay->addStretch();

    // load fills the fields, which fires textChanged and toggled; loading_ keeps those signals
    // from marking the page as modified.
    auto changed = [this] {
        if (!loading_)
            setModified(true);
    };
    connect(folder_, &QLineEdit::textChanged, this, changed);
    connect(active_, &QCheckBox::toggled, this, changed);
    connect(post_, &QPushButton::clicked, this, &BackupPage::post);
    connect(cancel_, &QPushButton::clicked, this, &BackupPage::cancel);
    connect(browse, &QPushButton::clicked, this, &BackupPage::chooseFolder);
    connect(copy, &QPushButton::clicked, this, &BackupPage::createCopy);
    connect(restore, &QPushButton::clicked, this, &BackupPage::openRestoration);
    connect(code, &QPushButton::clicked, this, &BackupPage::showRecoveryCode);
    connect(keyFile, &QPushButton::clicked, this, &BackupPage::writeKeyFile);
    connect(empty, &QPushButton::clicked, this, &BackupPage::AdvGlowButton12Click);
    // The page starts unmodified, so Enregistrer and Annuler stay disabled until an edit.
    setModified(false);
}

// The single place where the modified flag, both navigator buttons and the "Enregistré." hint are
// kept in step.
void BackupPage::setModified(bool on) {
    modified_ = on;
    post_->setEnabled(on);
    cancel_->setEnabled(on);
    if (on)
        saved_->hide();
}

// The folder is trimmed, so a folder typed with surrounding spaces is checked and stored without
// them.
Settings BackupPage::shown() const { return {active_->isChecked(), folder_->text().trimmed()}; }

void BackupPage::load() {
    loading_ = true;
    zud::ui::guardedRead(this, [this] {
        const Settings s = loadSettings(ctx_.session.database().backup());
        // Shown with the platform's separators; post converts the folder back to "/" before
        // checking and saving it.
        folder_->setText(QDir::toNativeSeparators(s.BackupDir));
        active_->setChecked(s.BackupActive);
    });
    loading_ = false;
    // Whatever the fields held before, the page ends unmodified and matches what was read.
    setModified(false);
}

void BackupPage::post() {
    // Enter or a click with nothing changed writes nothing.
    if (!modified_)
        return;
    Settings s = shown();
    // For example, "C:\Sauvegardes" typed on Windows is checked and stored as "C:/Sauvegardes".
    s.BackupDir = QDir::fromNativeSeparators(s.BackupDir);
    // The local-folder rule applies only when the automatic backup is on; with it off, any folder,
    // even an empty one, is saved.
    if (s.BackupActive) {
        if (const QString why = localFolderRefusal(s.BackupDir); !why.isEmpty()) {
            As_MSG(QStringLiteral("<b>Ce dossier ne peut pas recevoir la sauvegarde automatique.</b><br>") + shell::literal(why),
                   true, this);
            return;
        }
    }
    // When the save is not reported as successful, the edits and the modified state remain. On
    // success the page reloads, so the fields show what is stored and the buttons are disabled,
    // and then the saved hint shows.
    if (zud::ui::guarded(this, [&] { saveSettings(ctx_.session.database().backup(), s); })) {
        load();
        saved_->show();
    }
}

void BackupPage::cancel() { load(); }

void BackupPage::chooseFolder() {
    // The chooser opens on the typed folder, or on the home folder when the field is empty.
    const QString start = folder_->text().trimmed().isEmpty() ? QDir::homePath() : folder_->text().trimmed();
    const QString chosen = zud::ui::getExistingDirectory(this, QStringLiteral("Dossier de sauvegarde"),
                                                         QDir::fromNativeSeparators(start));
    // Cancelling the chooser leaves the field as it was; a choice goes through textChanged and
    // marks the page as modified.
    if (!chosen.isEmpty())
        folder_->setText(QDir::toNativeSeparators(chosen));
}

void BackupPage::createCopy() {
    // The backup window runs modally; in manual mode it opens its own save dialog as soon as it is
    // shown.
    TAutoBackup_frm form(ctx_.session.database(), window());
    form.setMode(TAutoBackup_frm::Mode::Manual);
    zud::ui::ShowFFform(&form, window());
}

void BackupPage::openRestoration() {
    QString folder;
    // When the settings cannot be read, the folder stays empty and the restoration window is
    // prepared with it.
    zud::ui::guardedRead(this, [&] { folder = loadSettings(ctx_.session.database().backup()).BackupDir; });
    TFrmRestoration form(ctx_, window());
    form.prepare(folder);
    zud::ui::ShowFFform(&form, window());
    load(); // bdd.dll may have come back with the restored file's settings
}

// Returns false when the dialog is cancelled, when the check cannot be read, or when the password
// is wrong; it returns true only when emptyingPasswordAccepted accepts the current user's
// password.
bool BackupPage::passwordGiven() {
    TFrmMotDePasse form(window());
    if (zud::ui::ShowFFform(&form, window()) != zud::ui::mrOk)
        return false;
    std::optional<bool> accepted = zud::ui::guardedRead(
        this, [&] { return emptyingPasswordAccepted(ctx_.db(), ctx_.session.CurrentUser, form.password()); });
    // An empty optional means guardedRead did not deliver a result, so nothing further is said
    // here.
    if (!accepted.has_value())
        return false;
    if (!*accepted) {
        As_MSG(wrongPasswordText(), true, this);
        return false;
    }
    return true;
}

// Both the code and the shop name are read in one guarded block, so the dialog opens only when
// both reads succeed.
void BackupPage::showRecoveryCode() {
    if (!passwordGiven())
        return;
    QString code, shop;
    if (!zud::ui::guardedRead(this, [&] {
            // The recovery code is derived from the main key in the installation's configuration,
            // read from the application path.
            code = recoveryCode(storage::InstallConfig::load(ctx_.session.AppPath()).mainKey);
            shop = printing::loadShop(ctx_.db()).raisonsocial;
        }))
        return;
    TFrmCodeRecuperation form(code, shop, window());
    zud::ui::ShowFFform(&form, window());
}

void BackupPage::writeKeyFile() {
    if (!passwordGiven())
        return;
    // The chooser starts in the home folder; cancelling it writes nothing.
    const QString folder = zud::ui::getExistingDirectory(this, QStringLiteral("Dossier du fichier de clé (support amovible)"),
                                                         QDir::homePath());
    if (folder.isEmpty())
        return;
    QString written;
    // written receives the path that writeRecoveryKeyFile returns; it is shown only when the write
    // reports success.
    if (zud::ui::guarded(this, [&] { written = writeRecoveryKeyFile(ctx_.session.AppPath(), folder); }))
        As_MSG(QStringLiteral("Le fichier de clé a été enregistré :<br>%1<br>Gardez-le en lieu sûr, loin de l'ordinateur.")
                   .arg(shell::literal(QDir::toNativeSeparators(written))),
               true, this);
}

// The order is the password, then the destructive confirmation, where only Yes continues, then the
// emptying. Only after the emptying succeeds are the views refreshed and the user told.
void BackupPage::AdvGlowButton12Click() {
    if (!passwordGiven())
        return;
    if (zud::ui::asDestructiveConfirmation(emptyingQuestion(), QString(), this) != zud::ui::mrYes)
        return;
    if (!zud::ui::guarded(this, [&] { emptyDatabase(ctx_.db()); }))
        return;
    // Refreshes the views so they stop showing the removed records.
    ctx_.refresh.RefreshDATABASE();
    As_MSG(QStringLiteral("La base de données a été vidée."), true, this);
}

bool BackupPage::eventFilter(QObject *o, QEvent *e) {
    // postOrCancelKey decides from the key and the modified flag; a key it handles is consumed and
    // is not passed on to the widget.
    if (zud::ui::postOrCancelKey(
            e, modified_, [this] { post(); }, [this] { cancel(); }))
        return true;
    return QWidget::eventFilter(o, e);
}

void BackupPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Each showing reloads the stored settings, unless unsaved edits are pending; those are kept.
    if (!modified_)
        load();
}

} // namespace zud::backup::ui
