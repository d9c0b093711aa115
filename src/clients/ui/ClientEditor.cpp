/*
 * Builds and runs the modal client editor: a frameless dialog with a photo column, five tabs of
 * fields and save/cancel buttons, reused for new and existing clients. A caller first calls
 * prepareNew or prepareModify, which copy the Client into record_, reset the dialog and load every
 * field; then the dialog is shown. Btn_AjouterClick reads the fields back over record_, trims
 * them, checks the account name against the database and parses the initial balance. It then
 * decides the picture name, writing a PNG when the client has its own picture, and accepts with
 * the result in record_. The dialog writes no client row; the caller posts the result.
 */
#include "clients/ui/ClientEditor.h"
#include "shell/ui/Kit.h"

#include "clients/ui/ClientWidgets.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace zud::clients::ui {

namespace {
// The same text serves as the tooltip, the accessible description and the popup shown when the ?
// button is clicked.
QString helpText() {
    return QStringLiteral("Le compte est le nom imprimé sur les bons :\n"
                          "- NOM ET PRENOM   (ex. : John Doe)\n"
                          "- NOM DE LA SOCIETE   (ex. : EURL JOHN)\n"
                          "- SURNOM   (ex. : AMINE ALGER)");
}

// Gives the four form tabs the same margins, spacing and right-aligned labels.
QFormLayout *newForm(QWidget *page) {
    auto *form = new QFormLayout(page);
    form->setContentsMargins(16, 14, 16, 14);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}
} // namespace

TFrm_ajt_Client::TFrm_ajt_Client(shell::Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), session_(session) {
    setObjectName(QStringLiteral("TFrm_ajt_Client"));
    setAccessibleName(QStringLiteral("Compte client"));
    setProperty("role", QStringLiteral("clientForm"));
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    title_ = newTitleBar(QStringLiteral("Ajouter un compte"), this);
    outer->addWidget(title_);
    connect(title_, &TitleBar::closeRequested, this, &QDialog::reject);
    connect(title_, &TitleBar::doubleClicked, this, &TFrm_ajt_Client::titleDoubleClicked);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(14, 12, 14, 12);
    body->setSpacing(10);
    outer->addLayout(body);

    error_ = new ErrorPanel(this);
    body->addWidget(error_);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(14);
    body->addLayout(middle, 1);

    // Photo column.
    auto *photoCol = new QVBoxLayout;
    photoBox_ = new QLabel(this);
    photoBox_->setObjectName(QStringLiteral("photo_box"));
    photoBox_->setProperty("role", QStringLiteral("photo"));
    photoBox_->setAccessibleName(QStringLiteral("Photo du client"));
    photoBox_->setFixedSize(150, 150);
    photoBox_->setAlignment(Qt::AlignCenter);
    photoCol->addWidget(photoBox_);
    auto *photoButtons = new QHBoxLayout;
    const struct {
        const char *name, *text, *tip;
    } photoCmds[] = {{"btn_PhotoFichier", "Fichier", "Insérer une photo depuis un fichier"},
                     {"btn_PhotoCamera", "Caméra", "Prendre une photo avec la caméra"},
                     {"btn_PhotoRetirer", "Retirer", "Retirer la photo"}};
    for (const auto &cmd : photoCmds) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(cmd.name));
        b->setText(QString::fromUtf8(cmd.text));
        b->setToolTip(QString::fromUtf8(cmd.tip));
        b->setAccessibleName(QString::fromUtf8(cmd.tip));
        b->setEnabled(false);
        photoButtons->addWidget(b);
    }
    photoCol->addLayout(photoButtons);
    photoCol->addStretch();
    middle->addLayout(photoCol);

    // The tabs are added in a fixed order whose indices tabShown and Btn_AjouterClick rely on: 0
    // rapide, 1 avancés, 2 passeport, 3 remarques, 4 solde initial.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pc_Client"));
    middle->addWidget(tabs_, 1);

    // "rapide"
    auto *rapide = new QWidget;
    rapide->setObjectName(QStringLiteral("tab_rapide"));
    auto *f1 = newForm(rapide);
    type_ = new QComboBox(rapide);
    type_->setObjectName(QStringLiteral("cb_type_client"));
    type_->setAccessibleName(QStringLiteral("Type de compte"));
    type_->setIconSize(QSize(18, 18));
    // Only three account types are offered, each item carrying its type number as data for
    // findData and currentData.
    for (int t : {kRevendeur, kSociete, kClientFinale})
        type_->addItem(typeIcon(t), typeText(t), t);
    f1->addRow(QStringLiteral("Type de compte : "), type_);
    RaisonSocial_ = addLine(QStringLiteral("RaisonSocial"), width::RaisonSocial);
    RaisonSocial_->setAccessibleName(QStringLiteral("Compte"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(RaisonSocial_, 1);
    auto *help = new QToolButton(rapide);
    help->setObjectName(QStringLiteral("help_RaisonSocial"));
    help->setText(QStringLiteral("?"));
    help->setToolTip(helpText());
    help->setAccessibleName(QStringLiteral("Aide sur le nom du compte"));
    help->setAccessibleDescription(helpText());
    // NoFocus keeps the help button out of the Tab order between the name and the phone.
    help->setFocusPolicy(Qt::NoFocus);
    connect(help, &QToolButton::clicked, this,
            [help] { QToolTip::showText(help->mapToGlobal(QPoint(0, help->height())), helpText(), help); });
    nameRow->addWidget(help);
    auto *nameLabel = new QLabel(QStringLiteral("Compte : * "), rapide);
    nameLabel->setStyleSheet(QStringLiteral("font-weight:bold;"));
    f1->addRow(nameLabel, nameRow);
    Telephone_ = addLine(QStringLiteral("Telephone"), width::Telephone);
    f1->addRow(QStringLiteral("Téléphone :"), Telephone_);
    Nom_ = addLine(QStringLiteral("Nom"), width::Nom);
    f1->addRow(QStringLiteral("Nom : "), Nom_);
    Prenom_ = addLine(QStringLiteral("Prenom"), width::Prenom);
    f1->addRow(QStringLiteral("Prénom :"), Prenom_);
    Ville_ = addLine(QStringLiteral("Ville"), width::Ville);
    f1->addRow(QStringLiteral("Ville : "), Ville_);
    Region_ = addLine(QStringLiteral("Region"), width::Region);
    f1->addRow(QStringLiteral("Région :"), Region_);
    Adresse_ = addLine(QStringLiteral("Adresse"), width::Adresse);
    f1->addRow(QStringLiteral("Adresse :"), Adresse_);
    auto *sexRow = new QHBoxLayout;
    homme_ = new QRadioButton(QStringLiteral("HOMME"), rapide);
    homme_->setObjectName(QStringLiteral("rb_Homme"));
    femme_ = new QRadioButton(QStringLiteral("FEMME"), rapide);
    femme_->setObjectName(QStringLiteral("rb_Femme"));
    // An exclusive group with ids 0 and 1, the Sexe values for HOMME and FEMME; both buttons call
    // sexClicked so that a default picture can follow the choice.
    auto *sexGroup = new QButtonGroup(this);
    sexGroup->addButton(homme_, 0);
    sexGroup->addButton(femme_, 1);
    sexRow->addWidget(homme_);
    sexRow->addWidget(femme_);
    sexRow->addStretch();
    f1->addRow(QStringLiteral("Sexe :"), sexRow);
    connect(homme_, &QRadioButton::clicked, this, &TFrm_ajt_Client::sexClicked);
    connect(femme_, &QRadioButton::clicked, this, &TFrm_ajt_Client::sexClicked);
    tabs_->addTab(rapide, QStringLiteral("rapide"));

    // "avancés"
    auto *avances = new QWidget;
    avances->setObjectName(QStringLiteral("tab_avances"));
    auto *f2 = newForm(avances);
    Carte_IdentNo_ = addLine(QStringLiteral("Carte_IdentNo"), width::Carte_IdentNo);
    f2->addRow(QStringLiteral("N° Carte d'identité "), Carte_IdentNo_);
    DatedeNaissance_ = new DateField(avances);
    DatedeNaissance_->setObjectName(QStringLiteral("edt_DatedeNaissance"));
    DatedeNaissance_->setAccessibleName(QStringLiteral("La date de naissance"));
    f2->addRow(QStringLiteral("La date de naissance :"), DatedeNaissance_);
    LieuDeNaissance_ = addLine(QStringLiteral("LieuDeNaissance"), width::LieuDeNaissance);
    f2->addRow(QStringLiteral("Lieu de naissance :"), LieuDeNaissance_);
    Profession_ = addLine(QStringLiteral("Profession"), width::Profession);
    f2->addRow(QStringLiteral("Profession :"), Profession_);
    Telephone2_ = addLine(QStringLiteral("Telephone2"), width::Telephone);
    f2->addRow(QStringLiteral("Téléphone 2 : "), Telephone2_);
    Telephone3_ = addLine(QStringLiteral("Telephone3"), width::Telephone);
    f2->addRow(QStringLiteral("Téléphone 3 : "), Telephone3_);
    Telephone4_ = addLine(QStringLiteral("Telephone4"), width::Telephone);
    f2->addRow(QStringLiteral("Téléphone 4 : "), Telephone4_);
    tabs_->addTab(avances, QStringLiteral("avancés"));

    // "passeport / registre commerce "
    auto *passeport = new QWidget;
    passeport->setObjectName(QStringLiteral("tab_passeport"));
    auto *f3 = newForm(passeport);
    PassportNo_ = addLine(QStringLiteral("PassportNo"), width::PassportNo);
    f3->addRow(QStringLiteral("N° Passport : "), PassportNo_);
    PDateDeDelivrance_ = new DateField(passeport);
    PDateDeDelivrance_->setObjectName(QStringLiteral("edt_PDateDeDelivrance"));
    PDateDeDelivrance_->setAccessibleName(QStringLiteral("Passeport délivré le"));
    f3->addRow(QStringLiteral("Délivé Le : "), PDateDeDelivrance_);
    PDateDeValidite_ = new DateField(passeport);
    PDateDeValidite_->setObjectName(QStringLiteral("edt_PDateDeValidite"));
    PDateDeValidite_->setAccessibleName(QStringLiteral("Passeport expire le"));
    f3->addRow(QStringLiteral("Expire le : "), PDateDeValidite_);
    PDelivrePar_ = addLine(QStringLiteral("PDelivrePar"), width::PDelivrePar);
    f3->addRow(QStringLiteral("Délivré par : "), PDelivrePar_);
    RC_RC_ = addLine(QStringLiteral("RC_RC"), width::RC_RC);
    f3->addRow(QStringLiteral("NIF : "), RC_RC_);
    RC_N_ART_ = addLine(QStringLiteral("RC_N_ART"), width::RC_N_ART);
    f3->addRow(QStringLiteral("NIS :"), RC_N_ART_);
    RC_IDENT_ = addLine(QStringLiteral("RC_IDENT"), width::RC_IDENT);
    f3->addRow(QStringLiteral("RC : "), RC_IDENT_);
    tabs_->addTab(passeport, QStringLiteral("passeport / registre commerce "));

    // "remarques"
    auto *rem = new QWidget;
    rem->setObjectName(QStringLiteral("tab_remarques"));
    auto *remLay = new QVBoxLayout(rem);
    remLay->setContentsMargins(16, 14, 16, 14);
    remarques_ = new QPlainTextEdit(rem);
    remarques_->setObjectName(QStringLiteral("mm_remarques"));
    remarques_->setAccessibleName(QStringLiteral("Remarques"));
    // Tab moves focus out of the remarks instead of inserting a tab character.
    remarques_->setTabChangesFocus(true);
    remLay->addWidget(remarques_);
    tabs_->addTab(rem, QStringLiteral("remarques"));

    // "solde initial"
    auto *solde = new QWidget;
    solde->setObjectName(QStringLiteral("tab_solde"));
    auto *f5 = newForm(solde);
    // The initial balance is typed as text of up to 20 characters and parsed by Money::read on
    // save; addLine also gives it the same validator as the other lines.
    SoldeIinital_ = addLine(QStringLiteral("SoldeIinital"), 20);
    SoldeIinital_->setAlignment(Qt::AlignRight);
    f5->addRow(QStringLiteral("Solde initial :"), SoldeIinital_);
    tabs_->addTab(solde, QStringLiteral("solde initial"));
    // Connected only after all tabs exist, so building the tabs does not call tabShown.
    connect(tabs_, &QTabWidget::currentChanged, this, &TFrm_ajt_Client::tabShown);

    // Buttons.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    save_ = new QPushButton(QStringLiteral("Sauvegarder"), this);
    save_->setObjectName(QStringLiteral("Btn_Ajouter"));
    // Save is the default button; with autoDefault off, Cancel does not take the default role when
    // it has focus.
    save_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Annuler"), this);
    cancel_->setObjectName(QStringLiteral("Btn_Annuler"));
    cancel_->setAutoDefault(false);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    body->addLayout(buttons);
    connect(save_, &QPushButton::clicked, this, &TFrm_ajt_Client::Btn_AjouterClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Enter and Escape work from every field.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // The event-filter loop just above covers only the children that exist at that point, which is
    // why it runs after every field is built.
    resize(900, 480);
}

QLineEdit *TFrm_ajt_Client::addLine(const QString &name, int maxLength) {
    // Parented to the dialog and moved into a form by addRow. It is named edt_<name>, and that
    // name is also its accessible name unless a caller overrides it, as for RaisonSocial.
    auto *e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("edt_") + name);
    zud::ui::limitWidth(e, maxLength);
    e->setValidator(new UpperCaseValidator(e));
    e->setAccessibleName(name);
    return e;
}

void TFrm_ajt_Client::prepare(const Client &c) {
    // record_ keeps every field the editor has no widget for: id, creation date, user, totals and
    // picture name. Btn_AjouterClick starts from it.
    record_ = c;
    tabs_->setCurrentIndex(0);
    // The dialog is reused, so the previous result code and any earlier error text are cleared.
    setResult(0);
    error_->hide();
    loadFields(c);
    const QDate today = QDate::currentDate();
    // A birth date can be at most yesterday. The proposed dates are 9125 days before today for the
    // birth date, and 1825 days before and after today for the passport issue and expiry dates.
    DatedeNaissance_->setLatest(today.addDays(-1));
    DatedeNaissance_->setProposedDate(today.addDays(-9125));
    PDateDeDelivrance_->setProposedDate(today.addDays(-1825));
    PDateDeValidite_->setProposedDate(today.addDays(1825));
}

void TFrm_ajt_Client::prepareNew(const Client &c) {
    modifying_ = false;
    prepare(c);
    // A new client starts on the default picture, which sexClicked then swaps when the sex
    // changes.
    UsesDefaultPicture = true;
    homme_->setChecked(record_.Sexe != 1);
    femme_->setChecked(record_.Sexe == 1);
    setPhoto(pictureFile(session_.AppPath(), defaultPictureName(record_.Sexe)));
    title_->setTitle(QStringLiteral("Ajouter un compte"));
    setWindowTitle(title_->title());
    // With no original name, checkClientName has no name to exempt for a new client.
    OriginalClientName.clear();
}

void TFrm_ajt_Client::prepareModify(const Client &c) {
    modifying_ = true;
    prepare(c);
    // A client without a readable picture of its own has the default one: nothing to write on save.
    const QPixmap own = isDefaultPictureName(c.ImgUrl) ? QPixmap() : pictureFile(session_.AppPath(), c.ImgUrl);
    UsesDefaultPicture = own.isNull();
    setPhoto(UsesDefaultPicture ? pictureFile(session_.AppPath(), defaultPictureName(c.Sexe)) : own);
    title_->setTitle(QStringLiteral("Modifer un compte"));
    setWindowTitle(title_->title());
    // Trimmed, so that it is compared with the trimmed name that Btn_AjouterClick checks.
    OriginalClientName = c.RaisonSocial.trimmed();
}

void TFrm_ajt_Client::loadFields(const Client &c) {
    const int typeIndex = type_->findData(c.type_client);
    // findData returns -1 for a type missing from the combo, such as kFournisseur; the box then
    // shows kClientFinale, and readFields saves that type.
    type_->setCurrentIndex(typeIndex >= 0 ? typeIndex : type_->findData(kClientFinale));
    RaisonSocial_->setText(c.RaisonSocial);
    Telephone_->setText(c.Telephone);
    Nom_->setText(c.Nom);
    Prenom_->setText(c.Prenom);
    Ville_->setText(c.Ville);
    Region_->setText(c.Region);
    Adresse_->setText(c.Adresse);
    homme_->setChecked(c.Sexe != 1);
    femme_->setChecked(c.Sexe == 1);
    Carte_IdentNo_->setText(c.Carte_IdentNo);
    DatedeNaissance_->setDateOrEmpty(c.DatedeNaissance);
    LieuDeNaissance_->setText(c.LieuDeNaissance);
    Profession_->setText(c.Profession);
    Telephone2_->setText(c.Telephone2);
    Telephone3_->setText(c.Telephone3);
    Telephone4_->setText(c.Telephone4);
    PassportNo_->setText(c.PassportNo);
    PDateDeDelivrance_->setDateOrEmpty(c.PDateDeDelivrance);
    PDateDeValidite_->setDateOrEmpty(c.PDateDeValidite);
    PDelivrePar_->setText(c.PDelivrePar);
    RC_RC_->setText(c.RC_RC);
    RC_N_ART_->setText(c.RC_N_ART);
    RC_IDENT_->setText(c.RC_IDENT);
    remarques_->setPlainText(c.remarques);
    // The initial balance is shown with Money::toString, the text that Btn_AjouterClick parses
    // back.
    SoldeIinital_->setText(c.SoldeIinital.toString());
}

// Reads every widget except the sex and the initial balance, which Btn_AjouterClick takes and
// checks itself; ImgUrl is also decided there.
void TFrm_ajt_Client::readFields(Client &c) const {
    c.type_client = type_->currentData().toInt();
    c.RaisonSocial = RaisonSocial_->text();
    c.Telephone = Telephone_->text();
    c.Nom = Nom_->text();
    c.Prenom = Prenom_->text();
    c.Ville = Ville_->text();
    c.Region = Region_->text();
    c.Adresse = Adresse_->text();
    c.Carte_IdentNo = Carte_IdentNo_->text();
    c.DatedeNaissance = DatedeNaissance_->dateOrEmpty();
    c.LieuDeNaissance = LieuDeNaissance_->text();
    c.Profession = Profession_->text();
    c.Telephone2 = Telephone2_->text();
    c.Telephone3 = Telephone3_->text();
    c.Telephone4 = Telephone4_->text();
    c.PassportNo = PassportNo_->text();
    c.PDateDeDelivrance = PDateDeDelivrance_->dateOrEmpty();
    c.PDateDeValidite = PDateDeValidite_->dateOrEmpty();
    c.PDelivrePar = PDelivrePar_->text();
    c.RC_RC = RC_RC_->text();
    c.RC_N_ART = RC_N_ART_->text();
    c.RC_IDENT = RC_IDENT_->text();
    c.remarques = remarques_->toPlainText();
}

void TFrm_ajt_Client::setPhoto(const QPixmap &pm) {
    // photo_ keeps the full-size picture that save writes; only the label gets the copy scaled to
    // 146 × 146.
    photo_ = pm;
    if (pm.isNull())
        photoBox_->clear();
    else
        photoBox_->setPixmap(pm.scaled(photoBox_->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFrm_ajt_Client::sexClicked() {
    // A client's own picture is left alone; only the default picture follows the HOMME/FEMME
    // choice.
    if (UsesDefaultPicture)
        setPhoto(pictureFile(session_.AppPath(), defaultPictureName(femme_->isChecked() ? 1 : 0)));
}

void TFrm_ajt_Client::Btn_AjouterClick() {
    error_->hide();
    // Starting from record_ keeps the fields that are not on screen.
    Client c = record_;
    readFields(c);
    // Trims the single-line texts; remarques keeps its blanks.
    trimFields(c);
    // The trimmed texts go back into the fields.
    const std::pair<QLineEdit *, QString *> written[] = {{RaisonSocial_, &c.RaisonSocial},
                                                         {Nom_, &c.Nom},
                                                         {Prenom_, &c.Prenom},
                                                         {Telephone_, &c.Telephone},
                                                         {Ville_, &c.Ville},
                                                         {Region_, &c.Region},
                                                         {Adresse_, &c.Adresse},
                                                         {Carte_IdentNo_, &c.Carte_IdentNo},
                                                         {LieuDeNaissance_, &c.LieuDeNaissance},
                                                         {Profession_, &c.Profession},
                                                         {Telephone2_, &c.Telephone2},
                                                         {Telephone3_, &c.Telephone3},
                                                         {Telephone4_, &c.Telephone4},
                                                         {PassportNo_, &c.PassportNo},
                                                         {PDelivrePar_, &c.PDelivrePar},
                                                         {RC_RC_, &c.RC_RC},
                                                         {RC_N_ART_, &c.RC_N_ART},
                                                         {RC_IDENT_, &c.RC_IDENT}};
    // Only texts that changed are set back, so the other fields are left untouched.
    for (const auto &[edit, value] : written)
        if (edit->text() != *value)
            edit->setText(*value);
    // 1 for FEMME and 0 otherwise, matching the button group ids.
    c.Sexe = femme_->isChecked() ? 1 : 0;

    NameCheck check = NameCheck::Ok;
    // When guardedRead returns false, the dialog stays open and nothing is saved.
    if (!zud::ui::guardedRead(this,
                              [&] { check = checkClientName(session_.db(), c.RaisonSocial, modifying_, OriginalClientName); }))
        return;
    // For an empty or duplicate name, the error shows, the first tab comes forward and the name
    // field gets focus.
    if (check != NameCheck::Ok) {
        error_->showText(nameCheckText(check));
        tabs_->setCurrentIndex(0);
        RaisonSocial_->setFocus();
        return;
    }
    const QString soldeText = SoldeIinital_->text().trimmed();
    // An empty field means a zero balance; otherwise Sign::Any also accepts a negative amount,
    // which leaves the client in credit.
    const Money::Reading solde = soldeText.isEmpty() ? Money::Reading{Money(), {}} : Money::read(soldeText, Money::Sign::Any);
    // An unreadable amount shows Money's refusal text and brings forward tab 4, the initial
    // balance.
    if (!solde.value) {
        error_->showText(QStringLiteral("Le solde initial n'est pas un montant valide : ") + solde.refusal);
        tabs_->setCurrentIndex(4);
        SoldeIinital_->setFocus();
        return;
    }
    c.SoldeIinital = *solde.value;

    // A default picture is stored by name only, the one for the chosen Sexe; no file is written.
    if (UsesDefaultPicture) {
        c.ImgUrl = defaultPictureName(c.Sexe);
    } else {
        // An own picture is stored under the client's id with no extension; for client 42 that is
        // contents/cust.data/42 under AppPath, written as PNG.
        const QString name = QString::number(c.id_client);
        const QString file = photoFile(session_.AppPath(), name);
        // mkpath creates the folder and any missing parents; if it fails, the save below fails
        // too.
        QDir().mkpath(photoFolder(session_.AppPath()));
        // Stored without extension; PNG keeps the picture intact through repeated saves.
        // When the file cannot be written the client keeps the picture name it had.
        if (photo_.save(file, "PNG"))
            c.ImgUrl = name;
        else
            zud::ui::As_MSG(QStringLiteral("Impossible de sauvegarder la photo. Contacter le support Tremaline"), true, this);
    }
    // record_ now holds the trimmed and checked client; accept() ends the modal run with OK.
    record_ = c;
    accept();
}

void TFrm_ajt_Client::titleDoubleClicked() {
    // Only a new client with a name typed gets the question. Yes runs the save, which can still
    // stop on a check and keep the dialog open. No discards, and any other answer leaves the
    // dialog open.
    if (!modifying_ && !RaisonSocial_->text().isEmpty()) {
        const int r = zud::ui::asConfirmation(QStringLiteral("Voulez vous enregistrer les modifications apportées ?"), QString(),
                                              this);
        if (r == zud::ui::mrYes)
            Btn_AjouterClick();
        else if (r == zud::ui::mrNo)
            reject();
        return;
    }
    // When modifying, or with an empty name, a double click on the title closes without saving.
    reject();
}

// Moves focus to the first field of the tab just shown.
void TFrm_ajt_Client::tabShown(int index) {
    QWidget *target = nullptr;
    switch (index) {
    case 0:
        target = RaisonSocial_;
        break;
    case 1:
        target = Carte_IdentNo_;
        break;
    case 2:
        target = PassportNo_;
        break;
    case 3:
        target = remarques_;
        break;
    case 4:
        target = SoldeIinital_;
        break;
    }
    if (target)
        target->setFocus();
}

void TFrm_ajt_Client::showEvent(QShowEvent *e) {
    // Focus is set after the base show, so each opening starts on the account name.
    QDialog::showEvent(e);
    RaisonSocial_->setFocus();
}

bool TFrm_ajt_Client::eventFilter(QObject *o, QEvent *e) {
    // Keys are left alone while a popup such as the open type list is active, so Escape closes the
    // popup rather than the dialog.
    if (e->type() == QEvent::KeyPress && !QApplication::activePopupWidget()) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Escape) {
            reject();
            // Returning true keeps the key from reaching the field.
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // In the remarks, Enter starts a new line; Ctrl+Enter saves from there.
            if (o == remarques_ && !(k->modifiers() & Qt::ControlModifier))
                return false;
            // On a button, Enter presses it ("Annuler" cancels); in the fields it saves.
            if (!zud::ui::pressFocusedButton(this))
                Btn_AjouterClick();
            return true;
        }
    }
    // Every other event goes on to its widget as usual.
    return QDialog::eventFilter(o, e);
}

} // namespace zud::clients::ui
