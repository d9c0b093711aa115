/*
 * Builds the frameless user dialog. It has an identity column (picture, upper-cased name,
 * password, profit share) and a permissions column whose check boxes come from a fixed group
 * table. openForAdd or openForModify runs before each showing; each resets every field and copies
 * the record and permissions into user_ and perms_, which the widgets then edit. Check-box clicks
 * write into perms_, and syncChecks writes perms_ back to the boxes. Once the dialog is accepted,
 * the caller reads record(), permissions() and passwordChange().
 */
#include "shell/ui/UserForm.h"
#include "shell/MessageText.h"
#include "shell/ui/Kit.h"
#include "shell/ui/TitleBar.h"

#include "shell/Passwords.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Icons.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zud::ui {

using shell::Perm;

namespace {
// One permission check box: the flag it sets and its UTF-8 caption.
struct FlagBox {
    Perm perm;
    const char *label;
};
struct Group {
    const char *title;
    std::vector<FlagBox> flags;
};
// The table is built once, on the first call. The order of the groups fixes their grid cells: the
// six groups fill two rows of three.
const std::vector<Group> &groups() {
    static const std::vector<Group> g = {
        {"Clients",
         {{Perm::Client_Ajouter, "Ajouter"}, {Perm::Client_Modifier, "Modifier"}, {Perm::Client_Supprimer, "Supprimer"}}},
        {"Versements", {{Perm::Vers_Ajouter, "Ajouter"}, {Perm::Vers_Modifier, "Modifier"}, {Perm::Vers_Suppr, "Supprimer"}}},
        {"Atelier",
         {{Perm::ATL_ChangerReparateur, "Changer le réparateur"},
          {Perm::ATL_AjouterUnTrav, "Ajouter les travaux "},
          {Perm::ATL_SupprTravaill, "Supprimer les travaux "},
          {Perm::ATL_ChangerEtat, "Changer l'état "},
          {Perm::ATL_ModifierTrav, "Modifier les travaux\n (Détails+Prix )"}}},
        {"Bon de Récéption", {{Perm::BonR_Ajouter, "Ajouter"}, {Perm::BonR_Modifier, "Modifier"}}},
        {"Bon de Sortie",
         {{Perm::BonS_Ajouter, "Ajouter"}, {Perm::BonS_Modifier, "Modifier"}, {Perm::BonS_validerNonV, "Valider\\Dévalider"}}},
        {"Autres", {{Perm::Statistiques, "Statistiques"}, {Perm::Configurations, "Paramètres"}}},
    };
    return g;
}

// Pictures are kept small in the database: at most 256 pixels, as PNG.
QByteArray storedPicture(const QImage &img) {
    // Only larger images are reduced, keeping their proportions: 1024×512 becomes 256×128, while
    // 200×100 is saved as it is.
    QImage small = img.width() > 256 || img.height() > 256 ? img.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                                           : img;
    QByteArray bytes;
    // The buffer writes the PNG into bytes, which is then returned.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    small.save(&buf, "PNG");
    return bytes;
}

QByteArray defaultPicture(const QString &appPath) {
    // appPath is joined without a separator, so it must already end with one. A missing or
    // unreadable file gives an empty array.
    QFile f(appPath + QStringLiteral("Data/Default_profil.bmp"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The dialog is frameless from the start, so the kit's title bar is its only caption. "zudForm" is
// a dynamic property that style sheet selectors can test.
TFrm_Ajt_Utilisateur::TFrm_Ajt_Utilisateur(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TFrm_Ajt_Utilisateur"));
    setProperty("zudForm", true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // The kit's title bar, in the window's theme colours (the main window's style sheet).
    topBar_ = formTitleBar(this);
    // The kit's bar comes with a tooltip and no focus; here the X has no tooltip and can be
    // reached with Tab.
    topBar_->closeButton()->setToolTip(QString());
    topBar_->closeButton()->setFocusPolicy(Qt::StrongFocus);
    // title_ is the bar's own label, so openForAdd and openForModify set the caption through it.
    title_ = topBar_->label();
    // Besides the X, which formTitleBar wires to reject, double-clicking the bar also cancels the
    // form.
    connect(topBar_, &TitleBar::doubleClicked, this, &QDialog::reject);
    lay->addWidget(topBar_);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("FormBody"));
    auto *cols = new QHBoxLayout(body);
    cols->setContentsMargins(20, 16, 20, 8);
    cols->setSpacing(24);
    lay->addWidget(body, 1);

    // Identity column.
    auto *ident = new QVBoxLayout;
    ident->setSpacing(6);
    pictureLabel_ = new QLabel(body);
    pictureLabel_->setObjectName(QStringLiteral("img_Profil"));
    pictureLabel_->setAccessibleName(QStringLiteral("Photo de profil"));
    pictureLabel_->setFixedSize(96, 96);
    auto *picRow = new QHBoxLayout;
    picRow->addWidget(pictureLabel_);
    auto *picButtons = new QVBoxLayout;
    auto *change = new QPushButton(QStringLiteral("Changer"), body);
    change->setObjectName(QStringLiteral("btn_ChangerImage"));
    auto *remove = new QPushButton(QStringLiteral("Supprimer"), body);
    remove->setObjectName(QStringLiteral("btn_SupprimerImage"));
    for (auto *b : {change, remove}) {
        b->setAutoDefault(false);
        picButtons->addWidget(b);
    }
    picButtons->addStretch();
    picRow->addLayout(picButtons);
    picRow->addStretch();
    ident->addLayout(picRow);
    connect(change, &QPushButton::clicked, this, &TFrm_Ajt_Utilisateur::changePicture);
    connect(remove, &QPushButton::clicked, this, &TFrm_Ajt_Utilisateur::removePicture);

    ident->addSpacing(8);
    ident->addWidget(new QLabel(QStringLiteral("Nom et Prénom * :"), body));
    name_ = new QLineEdit(body);
    name_->setObjectName(QStringLiteral("E_FullName"));
    name_->setAccessibleName(QStringLiteral("Nom et Prénom"));
    limitWidth(name_, shell::kNameWidth);
    // textEdited fires only for typing and pasting, not for setText, so rewriting the text here
    // does not recurse. The cursor is put back because setText moves it to the end.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = name_->cursorPosition();
        name_->setText(t.toUpper());
        name_->setCursorPosition(pos);
    });
    ident->addWidget(name_);
    ident->addWidget(new QLabel(QStringLiteral("Mot de passe  : "), body));
    password_ = new QLineEdit(body);
    password_->setObjectName(QStringLiteral("E_Password"));
    password_->setAccessibleName(QStringLiteral("Mot de passe"));
    password_->setEchoMode(QLineEdit::Password);
    limitWidth(password_, shell::kMaxPasswordLength);
    ident->addWidget(password_);
    showPassword_ = new QCheckBox(QStringLiteral("Afficher le mot de passe "), body);
    showPassword_->setObjectName(QStringLiteral("cb_AfficherMotDePasse"));
    connect(showPassword_, &QCheckBox::toggled, this,
            [this](bool on) { password_->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    ident->addWidget(showPassword_);
    clearPassword_ = new QCheckBox(QStringLiteral("Supprimer le mot de passe (connexion sans mot de passe)"), body);
    clearPassword_->setObjectName(QStringLiteral("cb_SupprimerMotDePasse"));
    // Choosing removal empties and locks the field, so a typed password cannot go out together
    // with the removal.
    connect(clearPassword_, &QCheckBox::toggled, this, [this](bool on) {
        password_->setEnabled(!on);
        if (on)
            password_->clear();
    });
    ident->addWidget(clearPassword_);
    ident->addSpacing(8);
    auto *profitRow = new QHBoxLayout;
    profitRow->addWidget(new QLabel(QStringLiteral("Pourcentage de profit : "), body));
    profit_ = new QSpinBox(body);
    profit_->setObjectName(QStringLiteral("E_ProfitPercentage"));
    profit_->setAccessibleName(QStringLiteral("Pourcentage de profit"));
    // The share runs from 0 to 100 percent. With no arrow buttons, the value can only be typed.
    profit_->setRange(0, 100);
    profit_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    profit_->setAlignment(Qt::AlignRight);
    profitRow->addWidget(profit_);
    profitRow->addWidget(new QLabel(QStringLiteral("%"), body));
    profitRow->addStretch();
    ident->addLayout(profitRow);
    ident->addStretch();
    cols->addLayout(ident, 4);

    // Permissions column.
    auto *rights = new QVBoxLayout;
    auto *mode = new QHBoxLayout;
    custom_ = new QRadioButton(QStringLiteral("Personnaliser"), body);
    custom_->setObjectName(QStringLiteral("rb_Personnaliser"));
    admin_ = new QRadioButton(QStringLiteral("Administrateur"), body);
    admin_->setObjectName(QStringLiteral("rb_Administrateur"));
    mode->addWidget(custom_);
    mode->addWidget(admin_);
    mode->addStretch();
    rights->addLayout(mode);
    // These use clicked, not toggled, so the setChecked calls in openForAdd and openForModify do
    // not reach setAdminMode; those methods call it themselves.
    connect(admin_, &QRadioButton::clicked, this, [this] { setAdminMode(true); });
    connect(custom_, &QRadioButton::clicked, this, [this] { setAdminMode(false); });

    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    int gi = 0;
    for (const Group &g : groups()) {
        auto *box = new QGroupBox(QString::fromUtf8(g.title), body);
        auto *bl = new QVBoxLayout(box);
        for (const FlagBox &f : g.flags) {
            auto *cb = new QCheckBox(QString::fromUtf8(f.label), box);
            cb->setObjectName(QStringLiteral("cb_") + shell::permColumn(f.perm));
            const Perm p = f.perm;
            // Only user clicks update perms_. syncChecks uses setChecked, which does not emit
            // clicked, so the two never loop.
            connect(cb, &QCheckBox::clicked, this, [this, p](bool on) { perms_.set(p, on); });
            // The map is keyed by int(Perm). setAdminMode and syncChecks walk it, so permissions
            // without a box are changed only by setAll.
            checks_[int(p)] = cb;
            bl->addWidget(cb);
        }
        bl->addStretch();
        // The cell comes from the running group index: the fourth group (index 3) lands in row 1,
        // column 0.
        grid->addWidget(box, gi / 3, gi % 3);
        ++gi;
    }
    rights->addLayout(grid);
    auto *allRow = new QHBoxLayout;
    checkAll_ = new QPushButton(QStringLiteral("Cocher tout"), body);
    checkAll_->setObjectName(QStringLiteral("btn_CocherTout"));
    uncheckAll_ = new QPushButton(QStringLiteral("décocher tout"), body);
    uncheckAll_->setObjectName(QStringLiteral("btn_DecocherTout"));
    for (auto *b : {checkAll_, uncheckAll_}) {
        b->setAutoDefault(false);
        allRow->addWidget(b);
    }
    allRow->addStretch();
    rights->addLayout(allRow);
    connect(checkAll_, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(uncheckAll_, &QPushButton::clicked, this, [this] { setAll(false); });
    cols->addLayout(rights, 7);

    // Error line and buttons.
    error_ = zud::ui::formErrorLine(QStringLiteral("Remplir les champs obligatoires !"), this);
    auto *errWrap = new QHBoxLayout;
    errWrap->setContentsMargins(20, 0, 20, 0);
    errWrap->addWidget(error_);
    lay->addLayout(errWrap);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 10, 20, 16);
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("btn_Annuler"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("btn_Save"));
    save_->setProperty("role", QStringLiteral("primary"));
    for (auto *b : {cancel, save_}) {
        // autoDefault is off on every button, so Enter reaches keyPressEvent instead of pressing a
        // default button.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    lay->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Save checks the name first and accepts only when it is filled.
    connect(save_, &QPushButton::clicked, this, &TFrm_Ajt_Utilisateur::btn_SaveClick);
    resize(900, 560);
}

// Resets everything for a new user. user_ and perms_ start from default values with only the code
// set, and the picture starts as the default file.
void TFrm_Ajt_Utilisateur::openForAdd(qint64 code, const QString &appPath) {
    adding_ = true;
    appPath_ = appPath;
    user_ = shell::UserRecord{};
    user_.Utilisateur_Code = code;
    perms_ = shell::Permissions{};
    picture_ = defaultPicture(appPath);
    title_->setText(QStringLiteral("Ajouter un utilisateur "));
    save_->setText(QStringLiteral("Ajouter"));
    name_->clear();
    password_->clear();
    profit_->setValue(0);
    clearPassword_->setChecked(false);
    // A new user has no stored password, so the removal box is hidden, and passwordChange then
    // ignores it.
    clearPassword_->hide();
    showPassword_->setChecked(false);
    error_->hide();
    custom_->setEnabled(true);
    custom_->setChecked(true);
    // Enables the boxes and both all-buttons, and shows the freshly reset perms_.
    setAdminMode(false);
    showPicture();
    name_->setFocus();
}

void TFrm_Ajt_Utilisateur::openForModify(const shell::UserRecord &user, const shell::Permissions &perms, const QString &appPath,
                                         bool mayClearPassword) {
    adding_ = false;
    appPath_ = appPath;
    user_ = user;
    perms_ = perms;
    // The stored picture bytes stay as they are unless changePicture or removePicture replaces
    // them.
    picture_ = user.ImageProfil;
    title_->setText(QStringLiteral("Modifier un utilisateur "));
    save_->setText(QStringLiteral("Modifier"));
    name_->setText(user.FullName);
    // The stored password is never loaded into the field; passwordChange builds the change from
    // whatever is typed.
    password_->clear();
    profit_->setValue(user.ProfitPercentage);
    clearPassword_->setChecked(false);
    // The box is offered only to an administrator, and only when the user has a password to
    // remove.
    clearPassword_->setVisible(mayClearPassword && shell::hasPassword(user.Password));
    showPassword_->setChecked(false);
    error_->hide();
    // A user with Fixer set cannot be switched to Personnaliser; the Administrateur button stays
    // enabled.
    custom_->setEnabled(!user.Fixer);
    const bool admin = user.isAdministrator();
    (admin ? admin_ : custom_)->setChecked(true);
    setAdminMode(admin);
    showPicture();
    name_->setFocus();
}

shell::UserRecord TFrm_Ajt_Utilisateur::record() const {
    // The record starts from the copy taken at opening, so fields the form does not show pass
    // through unchanged. The name is trimmed and upper-cased, as on screen.
    shell::UserRecord u = user_;
    u.FullName = name_->text().trimmed().toUpper();
    u.ProfitPercentage = profit_->value();
    u.ImageProfil = picture_;
    return u;
}

shell::PasswordChange TFrm_Ajt_Utilisateur::passwordChange() const {
    // isHidden is used, not isVisible, because this is read after the dialog has closed and no
    // child is visible any more. The box still reports whether it was hidden; in add mode it is,
    // so removal is never requested.
    return shell::PasswordChange::fromForm(password_->text(), !clearPassword_->isHidden() && clearPassword_->isChecked());
}

void TFrm_Ajt_Utilisateur::btn_SaveClick() {
    // A name made only of spaces counts as empty.
    if (name_->text().trimmed().isEmpty()) {
        error_->show();
        name_->setFocus();
        return;
    }
    accept();
}

void TFrm_Ajt_Utilisateur::setAdminMode(bool admin) {
    // Administrator mode first checks every box and then locks them all. Leaving the mode keeps
    // the boxes as they are, now editable.
    if (admin)
        setAll(true);
    for (auto &[p, cb] : checks_)
        cb->setEnabled(!admin);
    checkAll_->setEnabled(!admin);
    uncheckAll_->setEnabled(!admin);
    syncChecks();
}

void TFrm_Ajt_Utilisateur::setAll(bool value) {
    // Sets every permission index from 0 to kPermCount - 1 except Admin, including those with no
    // check box; the Admin flag keeps its value.
    for (int i = 0; i < shell::kPermCount; ++i)
        if (Perm(i) != Perm::Admin)
            perms_.set(Perm(i), value);
    syncChecks();
}

void TFrm_Ajt_Utilisateur::syncChecks() {
    // Writes perms_ to the boxes. setChecked emits no clicked, so perms_ is not rewritten.
    for (auto &[p, cb] : checks_)
        cb->setChecked(perms_.can(Perm(p)));
}

// 96 matches the fixed size of the picture label.
void TFrm_Ajt_Utilisateur::showPicture() { setAvatar(pictureLabel_, picture_, 96); }

void TFrm_Ajt_Utilisateur::changePicture() {
    const QString file = getOpenFileName(this, QStringLiteral("Choisir une image"), QString(),
                                         QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
    // An empty name means the file dialog was cancelled, and the picture is kept.
    if (file.isEmpty())
        return;
    QImageReader reader(file);
    const QImage img = reader.read();
    // On a read failure the picture stays unchanged and the reader's error text is shown.
    if (img.isNull()) {
        As_MSG(QStringLiteral("Impossible de charger l'image :<br>") + shell::literal(reader.errorString()), true, this);
        return;
    }
    // The picture is stored reduced to at most 256 pixels, as PNG, whatever the source format.
    picture_ = storedPicture(img);
    showPicture();
}

void TFrm_Ajt_Utilisateur::removePicture() {
    // Any answer but Yes keeps the picture. Otherwise it goes back to the default file, or to
    // empty bytes when that file cannot be read.
    if (asDestructiveConfirmation(QStringLiteral("Etes-vous sûr de vouloir effacer l'image?"), QString(), this) != mrYes)
        return;
    picture_ = defaultPicture(appPath_);
    showPicture();
}

void TFrm_Ajt_Utilisateur::keyPressEvent(QKeyEvent *e) {
    // Enter and Escape are handled here because every button has autoDefault off.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // On a button, Enter presses it; in the fields it saves.
        if (!pressFocusedButton(this))
            btn_SaveClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Escape cancels straight away, without asking about unsaved edits.
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace zud::ui
