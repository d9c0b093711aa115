/*
 * Builds the three settings pages and ties their controls to the settings functions. GeneralPage
 * and ShopPage share one editing cycle. showEvent loads the stored values unless edits are
 * pending, and a loading_ flag keeps those programmatic changes from marking the page modified.
 * Any user change enables the post and cancel buttons; post saves and clears the mark, while
 * cancel simply reloads. The VALIDER_AUTO checkbox and the style radios instead save the moment
 * they change. Each database access runs through guarded or guardedRead, whose boolean result
 * decides whether a page keeps or drops its state.
 */
#include "settings/ui/SettingsPages.h"

#include "clients/Clients.h"
#include "clients/ui/ClientWidgets.h"
#include "reception/ReceptionLookups.h"
#include "shell/ui/Guard.h"
#include "settings/ui/Themes.h"
#include "shell/ui/Kit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::settings::ui {

namespace {

// Every page starts with the same margins, the same spacing and a title label whose object name is
// PageTitle; sections are then appended below it.
QVBoxLayout *pageLayout(QWidget *page, const QString &title) {
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(18, 14, 18, 12);
    lay->setSpacing(12);
    auto *t = new QLabel(title, page);
    t->setObjectName(QStringLiteral("PageTitle"));
    lay->addWidget(t);
    return lay;
}

// A framed section of a page with its title; its fields go in the returned form.
QFormLayout *section(const QString &title, QVBoxLayout *page, QWidget *parent) {
    // The card is appended to the page layout straight away, so sections appear in the order the
    // constructor creates them.
    auto *card = new QFrame(parent);
    card->setProperty("card", true);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(16, 12, 16, 14);
    l->setSpacing(8);
    auto *t = new QLabel(title, card);
    t->setProperty("role", QStringLiteral("sectionTitle"));
    l->addWidget(t);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->addLayout(form);
    page->addWidget(card);
    return form;
}

// The record navigator's post and cancel buttons, enabled while the record is edited.
QHBoxLayout *navigator(QWidget *parent, QPushButton *&post, QPushButton *&cancel) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    cancel = new QPushButton(QStringLiteral("Annuler"), parent);
    cancel->setObjectName(QStringLiteral("btn_Annuler"));
    post = new QPushButton(QStringLiteral("Enregistrer"), parent);
    post->setObjectName(QStringLiteral("btn_Enregistrer"));
    post->setProperty("role", QStringLiteral("primary"));
    row->addWidget(cancel);
    row->addWidget(post);
    return row;
}

void fill(QComboBox *box, const std::vector<reception::PickEntry> &entries, qint64 selected) {
    // Signals are blocked so that refilling the box does not emit currentIndexChanged.
    const QSignalBlocker quiet(box);
    box->clear();
    // The first, empty item carries id 0, the none value of Defaults, so a default of 0 shows as
    // blank.
    box->addItem(QString(), qint64(0));
    for (const reception::PickEntry &e : entries)
        box->addItem(e.text, e.id);
    // An id that is not in the list, such as a family no longer in the catalogue, selects the
    // blank item, and posting then stores 0.
    const int at = box->findData(selected);
    box->setCurrentIndex(at < 0 ? 0 : at);
}

} // namespace

// ------------------------------------------------------------------ Général

GeneralPage::GeneralPage(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Config_General"));
    setAccessibleName(QStringLiteral("Général"));
    QVBoxLayout *lay = pageLayout(this, QStringLiteral("Général"));

    QFormLayout *reception = section(QStringLiteral("BON DE RECEPTION"), lay, this);
    famille_ = new QComboBox(this);
    famille_->setObjectName(QStringLiteral("BonR_Def_famille"));
    famille_->setAccessibleName(QStringLiteral("Famille (par défaut)"));
    famille_->setMinimumWidth(320);
    reception->addRow(QStringLiteral("Famille (par défaut) :"), famille_);
    reparateur_ = new QComboBox(this);
    reparateur_->setObjectName(QStringLiteral("DefReparateur"));
    reparateur_->setAccessibleName(QStringLiteral("Réparateur (par défaut)"));
    reparateur_->setToolTip(QStringLiteral("Utilisateur"));
    reception->addRow(QStringLiteral("Réparateur  (par défaut) :"), reparateur_);
    remarks_ = new QPushButton(QStringLiteral("Liste des remarques"), this);
    remarks_->setObjectName(QStringLiteral("btn_ListeRemarques"));
    remarks_->setAccessibleName(QStringLiteral("Gérer les remarques"));
    // The button shows whether the editRemarks hook was set when the page was built. The click
    // handler checks the hook again before calling it.
    remarks_->setEnabled(bool(ctx_.actions.editRemarks));
    connect(remarks_, &QPushButton::clicked, this, [this] {
        if (ctx_.actions.editRemarks)
            ctx_.actions.editRemarks(window());
    });
    reception->addRow(QStringLiteral("Gérer les remarques"), remarks_);

    QFormLayout *clients = section(QStringLiteral("COMPTES"), lay, this);
    auto *typeRow = new QHBoxLayout;
    types_ = new QButtonGroup(this);
    types_->setExclusive(true);
    // Each button's group id is the client type value itself, so checkedId gives the type to store
    // without any mapping.
    for (int t : {clients::kRevendeur, clients::kSociete, clients::kClientFinale}) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("Clients_def_TypeCli_%1").arg(t));
        b->setCheckable(true);
        b->setIcon(clients::ui::typeIcon(t));
        b->setIconSize(QSize(32, 32));
        b->setText(clients::typeText(t));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAccessibleName(clients::typeText(t));
        types_->addButton(b, t);
        typeRow->addWidget(b);
    }
    typeRow->addStretch();
    clients->addRow(QStringLiteral("Type de client (par défaut) : "), typeRow);

    // The post and cancel row sits after the COMPTES section and before BON DE SORTIE. The
    // checkbox in that last section saves by itself and is not covered by these buttons.
    lay->addLayout(navigator(this, post_, cancel_));

    QFormLayout *exits = section(QStringLiteral("BON DE SORTIE"), lay, this);
    validerAuto_ = new QCheckBox(QStringLiteral("Valider le bon de sortie Automatiquement"), this);
    validerAuto_->setObjectName(QStringLiteral("cb_VALIDER_AUTO"));
    exits->addRow(validerAuto_);
    lay->addStretch();

    // load makes its changes with loading_ set, so only user edits enable post and cancel.
    auto changed = [this] {
        if (!loading_)
            setModified(true);
    };
    connect(famille_, &QComboBox::currentIndexChanged, this, changed);
    connect(reparateur_, &QComboBox::currentIndexChanged, this, changed);
    connect(types_, &QButtonGroup::idToggled, this, changed);
    connect(post_, &QPushButton::clicked, this, &GeneralPage::post);
    connect(cancel_, &QPushButton::clicked, this, &GeneralPage::cancel);
    // Saved at once: a crash never loses it.
    connect(validerAuto_, &QCheckBox::toggled, this, [this](bool on) {
        // The checkbox is saved when it is toggled, not on post. If the write fails, the tick is
        // put back with signals blocked, so the revert does not trigger another save. load sets
        // the box while loading_ is set, so showing the stored value does not write it back.
        if (!loading_ && !zud::ui::guarded(this, [&] { saveValiderAuto(ctx_.db(), on); })) {
            const QSignalBlocker quiet(validerAuto_);
            validerAuto_->setChecked(!on);
        }
    });
    // The page starts clean, with both buttons disabled until the first edit.
    setModified(false);
}

void GeneralPage::setModified(bool on) {
    modified_ = on;
    post_->setEnabled(on);
    cancel_->setEnabled(on);
}

Defaults GeneralPage::shown() const {
    Defaults d;
    d.BonR_Def_famille = famille_->currentData().toLongLong();
    d.DefReparateur = reparateur_->currentData().toLongLong();
    // With no button checked, checkedId is -1 and the type falls back to the final client.
    d.Clients_def_TypeCli = types_->checkedId() < 0 ? clients::kClientFinale : types_->checkedId();
    return d;
}

void GeneralPage::load() {
    loading_ = true;
    // If the read fails part way, the controls keep whatever they already showed. The page is
    // still marked clean afterwards.
    zud::ui::guardedRead(this, [this] {
        storage::Connection &db = ctx_.db();
        const Defaults d = readDefaults(db);
        fill(famille_, reception::catalogueEntries(db, reception::CatalogueLevel::Famille, 0), d.BonR_Def_famille);
        fill(reparateur_, reception::repairers(db), d.DefReparateur);
        // A stored type that has no button leaves the previous check in place.
        if (QAbstractButton *b = types_->button(d.Clients_def_TypeCli))
            b->setChecked(true);
        Params p;
        // A fresh Params is used, so a missing VALIDER_AUTO row shows the box unticked.
        readParams(db, p);
        validerAuto_->setChecked(p.validerAuto);
    });
    loading_ = false;
    setModified(false);
}

void GeneralPage::post() {
    // Returns at once when nothing has been edited.
    if (!modified_)
        return;
    const Defaults d = shown();
    // On failure the page stays modified, so the same values can be posted again.
    if (zud::ui::guarded(this, [&] { saveDefaults(ctx_.db(), d); }))
        setModified(false);
}

void GeneralPage::cancel() { load(); }

void GeneralPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Reloading only when the page is clean keeps unsaved edits across hiding and showing it,
    // while a clean page picks up values stored elsewhere.
    if (!modified_)
        load();
}

// ------------------------------------------------------------------ Boutique informations

ShopPage::ShopPage(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Config_Boutique"));
    setAccessibleName(QStringLiteral("Boutique informations"));
    QVBoxLayout *lay = pageLayout(this, QStringLiteral("Boutique informations"));
    struct F {
        const char *name, *label;
        int width;
    };
    // Each field is limited to the same width that saveShop cuts its text to.
    const F fields[8] = {{"raisonsocial", "Raison sociale : ", width::raisonsocial},
                         {"InfoLine1", "Info 1 :", width::line},
                         {"InfoLine2", "Info 2 :", width::line},
                         {"InfoLine3", "Info 3 :", width::line},
                         {"CondiLine1", "Condition 1 :", width::line},
                         {"CondiLine2", "Condition 2 :", width::line},
                         {"CondiLine3", "Condition 3 :", width::line},
                         {"CondiLine4", "Condition 4 :", width::line}};
    QFormLayout *identity = section(QStringLiteral("IDENTITE :"), lay, this);
    QFormLayout *conditions = section(QStringLiteral("CONDITIONS GENERALES :"), lay, this);
    for (int i = 0; i < 8; ++i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(fields[i].name));
        const QString label = QString::fromUtf8(fields[i].label);
        // The accessible name is the label without its trailing colon. For example, "Raison
        // sociale : " trims to "Raison sociale :", drops the colon and trims again to "Raison
        // sociale".
        e->setAccessibleName(label.trimmed().chopped(1).trimmed());
        e->setMinimumWidth(420);
        zud::ui::limitWidth(e, fields[i].width);
        // The first field, the company name, gets makeUpperCase, in line with saveShop storing
        // that name upper-cased.
        if (i == 0)
            zud::ui::makeUpperCase(e);
        // The page filters each field's events, so postOrCancelKey can post or cancel from inside
        // the fields.
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!loading_)
                setModified(true);
        });
        (i < 4 ? identity : conditions)->addRow(label, e);
        // The first four fields go in the identity section and the last four in the conditions
        // section. fields_ keeps them in the same order as the Shop texts that load and post use.
        fields_[i] = e;
    }
    lay->addLayout(navigator(this, post_, cancel_));
    lay->addStretch();
    connect(post_, &QPushButton::clicked, this, &ShopPage::post);
    connect(cancel_, &QPushButton::clicked, this, &ShopPage::cancel);
    setModified(false);
}

void ShopPage::setModified(bool on) {
    modified_ = on;
    post_->setEnabled(on);
    cancel_->setEnabled(on);
}

void ShopPage::load() {
    loading_ = true;
    // Texts are set while loading_ is raised, so the textChanged signals from filling the fields
    // do not mark the page modified.
    zud::ui::guardedRead(this, [this] {
        const Shop s = printing::loadShop(ctx_.db());
        const QString texts[8] = {s.raisonsocial, s.InfoLine1,  s.InfoLine2,  s.InfoLine3,
                                  s.CondiLine1,   s.CondiLine2, s.CondiLine3, s.CondiLine4};
        for (int i = 0; i < 8; ++i)
            fields_[i]->setText(texts[i]);
    });
    loading_ = false;
    setModified(false);
}

void ShopPage::post() {
    if (!modified_)
        return;
    Shop s;
    QString *texts[8] = {&s.raisonsocial, &s.InfoLine1,  &s.InfoLine2,  &s.InfoLine3,
                         &s.CondiLine1,   &s.CondiLine2, &s.CondiLine3, &s.CondiLine4};
    for (int i = 0; i < 8; ++i)
        *texts[i] = fields_[i]->text();
    // After a successful save the page reloads, so the fields show the text as stored: the name
    // upper-cased and every text cut to width. On failure the edits stay and the page stays
    // modified.
    if (zud::ui::guarded(this, [&] { saveShop(ctx_.db(), s, ctx_.session.CurrentUser); }))
        load();
}

void ShopPage::cancel() { load(); }

bool ShopPage::eventFilter(QObject *o, QEvent *e) {
    // When the helper handles the event as a post or cancel key, the event is consumed; every
    // other event goes on to the default handling.
    if (zud::ui::postOrCancelKey(
            e, modified_, [this] { post(); }, [this] { cancel(); }))
        return true;
    return QWidget::eventFilter(o, e);
}

void ShopPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!modified_)
        load();
}

// ------------------------------------------------------------------ Affichage

DisplayPage::DisplayPage(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Config_Affichage"));
    QVBoxLayout *lay = pageLayout(this, QStringLiteral("Affichage"));
    QFormLayout *form = section(QStringLiteral("MENU STYLE : "), lay, this);
    colored_ = new QRadioButton(QStringLiteral("Coloré (par dafault)"), this);
    colored_->setObjectName(QStringLiteral("cb_Config_Menustyle_colored"));
    modern_ = new QRadioButton(QStringLiteral("Moderne"), this);
    modern_->setObjectName(QStringLiteral("cb_Config_Menustyle_Moderne"));
    // Coloured is checked at construction, so the page shows that style until load runs.
    colored_->setChecked(true);
    form->addRow(colored_);
    form->addRow(modern_);
    auto *hint = new QLabel(QStringLiteral("Le style des onglets et des tuiles du menu d'accueil, pour tous les "
                                           "utilisateurs. Le thème de couleurs se choisit avec le bouton du "
                                           "haut de la fenêtre."),
                            this);
    hint->setProperty("role", QStringLiteral("hint"));
    hint->setWordWrap(true);
    form->addRow(hint);
    lay->addStretch();
    // Clicked, or chosen with the arrow keys (which check without a click).
    connect(colored_, &QRadioButton::toggled, this, [this](bool on) {
        // toggled fires on both radios when the choice moves. Reacting only to the one turned on
        // saves the new style once.
        if (on)
            choose(MenuStyle::Colored);
    });
    connect(modern_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            choose(MenuStyle::Modern);
    });
}

MenuStyle DisplayPage::style() const { return modern_->isChecked() ? MenuStyle::Modern : MenuStyle::Colored; }

void DisplayPage::load(MenuStyle style) {
    {
        // Signals are blocked while the stored style is checked, so loading does not call choose
        // and write the style back.
        const QSignalBlocker quiet1(colored_), quiet2(modern_);
        (style == MenuStyle::Modern ? modern_ : colored_)->setChecked(true);
    }
    // The menu is updated even when the radio already showed this style.
    if (ctx_.actions.setMenuStyle)
        ctx_.actions.setMenuStyle(style == MenuStyle::Modern);
}

void DisplayPage::choose(MenuStyle style) {
    // The result of the save is ignored, so the style is applied to the menu even when writing it
    // fails.
    zud::ui::guarded(this, [&] { saveMenuStyle(ctx_.db(), style); });
    if (ctx_.actions.setMenuStyle)
        ctx_.actions.setMenuStyle(style == MenuStyle::Modern);
    // After the menu style changes, AS_Themecolor is called again with the session's current theme
    // id.
    AS_Themecolor(ctx_, this, ctx_.session.CurrentStylish);
}

} // namespace zud::settings::ui
