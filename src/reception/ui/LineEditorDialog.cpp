/*
 * A dialog edits one machine line of a reception voucher. setup copies a MachineLine into line_
 * and its fields; LoadPannes replaces the memory FaultList. The four catalogue fields are
 * read-only: clicks and keys on them open TFLookup, each level filtered by the id of the level
 * above, and choosing a level clears the levels below it. Faults are added through
 * TFrm_LoadPannes, and an earlier client machine can be copied in through
 * Tfrm_Client_machines_BonEntre. When the dialog is shown, FormShow loads that client's machines.
 * After an accept, which needs a family, line() merges the edited fields and the fault text into a
 * copy of line_.
 */
#include "reception/ui/LineEditorDialog.h"
#include "shell/ui/Kit.h"
#include "shell/ui/Look.h"

#include "reception/ui/ClientMachinesDialog.h"
#include "reception/ui/LoadPannesDialog.h"
#include "reception/ui/ReceptionWidgets.h"
#include "reception/ui/TFLookup.h"
#include "shell/Machines.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::reception::ui {

namespace {
// autoDefault is off, so Enter in the dialog is never routed to a "+" button through Qt's
// default-button handling.
QPushButton *plusButton(const QString &name, const QString &accessible, QWidget *parent) {
    auto *b = new QPushButton(QStringLiteral("+"), parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    b->setToolTip(accessible);
    b->setFixedWidth(34);
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton{font-weight:bold;font-size:12pt;padding:2px;}"));
    return b;
}

// The field is read-only: its text changes only through chooseLevel and refreshIdentity, after a
// lookup choice or a catalogue addition.
QLineEdit *catalogueField(const QString &name, const QString &accessible, QWidget *parent) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setReadOnly(true);
    e->setPlaceholderText(QStringLiteral("Cliquer pour choisir…"));
    e->setCursor(Qt::PointingHandCursor);
    return e;
}

// The queries are indexed by int(level), so their order must match CatalogueLevel: Famille,
// Marque, Modele, Reference. An id with no row gives an invalid variant and so an empty text.
QString lookupText(storage::Connection &db, CatalogueLevel level, qint64 id) {
    static const char *sql[] = {"SELECT famille FROM familles WHERE id_famille=?", "SELECT marque FROM Marques WHERE id_marque=?",
                                "SELECT Model_ent FROM Models WHERE id_model=?",
                                "SELECT Reference_ent FROM References_list WHERE id_reference=?"};
    const QVariant v = db.scalar(QString::fromLatin1(sql[int(level)]), {id});
    return v.isValid() ? v.toString() : QString();
}

bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Marks a required field left empty (the dynamic property `missing`, red in the style sheet) or
// clears the mark.
void markMissing(QWidget *field, bool missing) {
    // Skipping an unchanged value avoids a needless restyle. When the value does change,
    // unpolish/polish makes the style sheet read the new `missing` value, which it would otherwise
    // ignore.
    if (field->property("missing").toBool() == missing)
        return;
    field->setProperty("missing", missing);
    field->style()->unpolish(field);
    field->style()->polish(field);
}
} // namespace

TFrm_Bon_R_detailsEdt::TFrm_Bon_R_detailsEdt(zud::ui::AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TFrm_Bon_R_detailsEdt"));
    setAccessibleName(QStringLiteral("Machine"));
    setProperty("role", QStringLiteral("machineLine"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 12);
    title_ = newTitleBar(QStringLiteral("lbl_Title"), this);
    connect(title_, &TitleBar::closeRequested, this, &QDialog::reject);
    lay->addWidget(title_);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    body->setSpacing(12);

    // Identity of the machine.
    auto *ident = new QGroupBox(QStringLiteral("Machine"), this);
    auto *g = new QGridLayout(ident);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("machine code : "), ident), row, 0);
    idMachine_ = new QLabel(ident);
    idMachine_->setObjectName(QStringLiteral("lbl_IdMachine"));
    idMachine_->setProperty("role", QStringLiteral("machineNumber"));
    g->addWidget(idMachine_, row++, 1, 1, 2);

    // Each catalogue level takes one grid row: a caption, a read-only field and a "+" button. The
    // event filter installed on the field turns clicks and typing into a lookup.
    auto addLevel = [&](const QString &caption, QLineEdit *&field, const QString &fieldName, QPushButton *&plus,
                        const QString &plusName, const QString &what) {
        g->addWidget(new QLabel(caption, ident), row, 0);
        field = catalogueField(fieldName, caption.trimmed(), ident);
        plus = plusButton(plusName, QStringLiteral("Ajouter ") + what, ident);
        g->addWidget(field, row, 1);
        g->addWidget(plus, row++, 2);
        field->installEventFilter(this);
    };
    addLevel(QStringLiteral("MACHINE (FAMILLE) :"), famille_, QStringLiteral("L_Famille"), btnFamille_,
             QStringLiteral("btn_famille"), QStringLiteral("une famille"));
    addLevel(QStringLiteral("MARQUE :"), marque_, QStringLiteral("L_marque"), btnMarque_, QStringLiteral("btn_marque"),
             QStringLiteral("une marque"));
    addLevel(QStringLiteral("MODELE : "), modele_, QStringLiteral("L_Modele"), btnModele_, QStringLiteral("btn_modele"),
             QStringLiteral("un modèle"));
    addLevel(QStringLiteral("REFERENCE :"), reference_, QStringLiteral("L_refrence"), btnReference_,
             QStringLiteral("btn_reference"), QStringLiteral("une référence"));

    g->addWidget(new QLabel(QStringLiteral("N° SERIE : "), ident), row, 0);
    serial_ = new QLineEdit(ident);
    serial_->setObjectName(QStringLiteral("dbedt_nSerie"));
    serial_->setAccessibleName(QStringLiteral("N° SERIE"));
    zud::ui::limitWidth(serial_, width::serial_n);
    serial_->installEventFilter(this);
    g->addWidget(serial_, row++, 1, 1, 2);

    g->addWidget(new QLabel(QStringLiteral("CODE BARRE (Automatique)"), ident), row, 0);
    barcode_ = new QLineEdit(ident);
    barcode_->setObjectName(QStringLiteral("DBAdvEdit1"));
    barcode_->setAccessibleName(QStringLiteral("CODE BARRE"));
    barcode_->setReadOnly(true);
    // With ClickFocus the automatic barcode field is skipped by Tab but can still be clicked to
    // select or copy its text.
    barcode_->setFocusPolicy(Qt::ClickFocus);
    g->addWidget(barcode_, row++, 1, 1, 2);

    g->addWidget(new QLabel(QStringLiteral("REPARATEUR :"), ident), row, 0);
    reparateur_ = new QComboBox(ident);
    reparateur_->setObjectName(QStringLiteral("AdvDBLookupComboBox1"));
    reparateur_->setAccessibleName(QStringLiteral("Utilisateur"));
    reparateur_->setToolTip(QStringLiteral("Utilisateur"));
    reparateur_->setPlaceholderText(QStringLiteral("Aucun réparateur"));
    reparateur_->installEventFilter(this);
    g->addWidget(reparateur_, row++, 1, 1, 2);

    g->addWidget(new QLabel(QStringLiteral("REMARQUE :"), ident), row, 0);
    auto *remRow = new QHBoxLayout;
    remarque_ = new QLineEdit(ident);
    remarque_->setObjectName(QStringLiteral("dbedt_remarque"));
    remarque_->setAccessibleName(QStringLiteral("REMARQUE"));
    zud::ui::limitWidth(remarque_, width::remarques);
    remarque_->setMinimumWidth(remarque_->fontMetrics().averageCharWidth() * 64); // a remark of a few words shows whole
    makeUpperCase(remarque_);
    remarks_ = new QToolButton(ident);
    remarks_->setObjectName(QStringLiteral("AdvGlowButton1"));
    remarks_->setText(QStringLiteral("<"));
    remarks_->setAccessibleName(QStringLiteral("Remarques toutes faites"));
    remarks_->setToolTip(QStringLiteral("Remarques toutes faites"));
    remarks_->setPopupMode(QToolButton::InstantPopup);
    auto *remMenu = new QMenu(remarks_);
    remMenu->setObjectName(QStringLiteral("pm_Remarques"));
    // The menu is rebuilt each time it opens, so remarks added elsewhere show up without reopening
    // the dialog. Choosing one appends " -" + remark to the current text, so "A" with remark "B"
    // becomes "A -B". With no remarks, one disabled item is shown.
    connect(remMenu, &QMenu::aboutToShow, this, [this, remMenu] {
        remMenu->clear();
        for (const QString &r : readyRemarks(ctx_.db()))
            remMenu->addAction(r, this, [this, r] { remarque_->setText(remarque_->text() + QStringLiteral(" -") + r); });
        if (remMenu->isEmpty())
            remMenu->addAction(QStringLiteral("(aucune remarque enregistrée)"))->setEnabled(false);
    });
    remarks_->setMenu(remMenu);
    remRow->addWidget(remarque_, 1);
    remRow->addWidget(remarks_);
    g->addLayout(remRow, row++, 1, 1, 2);

    g->addWidget(new QLabel(QStringLiteral("PERIORITE"), ident), row, 0);
    periorite_ = new QComboBox(ident);
    periorite_->setObjectName(QStringLiteral("AdvDBComboBox1"));
    periorite_->setAccessibleName(QStringLiteral("PERIORITE"));
    for (int p : machines::priorities()) // the index is the priority
        periorite_->addItem(machines::priorityText(p));
    // The placeholder is shown while the current index is -1, which is how setup displays a line
    // whose priority is not chosen yet.
    periorite_->setPlaceholderText(machines::priorityText(machines::priorite::NonChoisie));
    g->addWidget(periorite_, row++, 1, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(row, 1);
    body->addWidget(ident, 2);

    // Declared faults.
    auto *faultsBox = new QGroupBox(QStringLiteral("Pannes déclarées"), this);
    auto *fl = new QVBoxLayout(faultsBox);
    faultGrid_ = new QTableWidget(0, 2, faultsBox);
    faultGrid_->setObjectName(QStringLiteral("PannesGrid"));
    // Its header is already polished by the table's construction: polished again with the role.
    zud::ui::setStyleProperty(faultGrid_, "role", QStringLiteral("faultList"), true);
    faultGrid_->setAccessibleName(QStringLiteral("PANNES DECLARE"));
    faultGrid_->setHorizontalHeaderLabels({QStringLiteral("PANNES DECLARE"), QString()});
    faultGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    faultGrid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    faultGrid_->setColumnWidth(1, 110);
    faultGrid_->verticalHeader()->hide();
    faultGrid_->verticalHeader()->setDefaultSectionSize(30);
    faultGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    faultGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    faultGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    faultGrid_->installEventFilter(this);
    // Mouse events land on the viewport, not on the table itself, so the viewport also needs the
    // filter to catch the double-click that adds a fault.
    faultGrid_->viewport()->installEventFilter(this);
    faultsEmpty_ = zud::ui::addEmptyListText(faultGrid_, QStringLiteral("Double-clic pour ajouter "),
                                             QStringLiteral("lbl_PannesVide"));
    fl->addWidget(faultGrid_, 1);
    auto *fb = new QHBoxLayout;
    btnInsert_ = new QPushButton(QStringLiteral("+ AJOUTER UNE PANNE [ F1 ]"), faultsBox);
    btnInsert_->setObjectName(QStringLiteral("btn_Insert"));
    btnInsert_->setProperty("role", QStringLiteral("strong")); // as the voucher window's
    btnDelete_ = new QPushButton(QStringLiteral("Supprimer tout "), faultsBox);
    btnDelete_->setObjectName(QStringLiteral("btn_delete"));
    for (QPushButton *b : {btnInsert_, btnDelete_}) {
        b->setAutoDefault(false);
        fb->addWidget(b);
    }
    fb->addStretch();
    fl->addLayout(fb);
    body->addWidget(faultsBox, 1);
    lay->addLayout(body, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 8, 12, 0);
    btnDejaConsulte_ = new QPushButton(QStringLiteral("Machine déja consulté ? [ F3 ]"), this);
    btnDejaConsulte_->setObjectName(QStringLiteral("btn_MachineDejaConsulte"));
    btnAjouter_ = new QPushButton(QStringLiteral("Ajouter à la liste"), this);
    btnAjouter_->setObjectName(QStringLiteral("Btn_Ajouter"));
    btnAjouter_->setProperty("role", QStringLiteral("primary"));
    btnAnnuler_ = new QPushButton(QStringLiteral("Annuler"), this);
    btnAnnuler_->setObjectName(QStringLiteral("Btn_Annuler"));
    for (QPushButton *b : {btnDejaConsulte_, btnAjouter_, btnAnnuler_})
        b->setAutoDefault(false);
    bottom->addWidget(btnDejaConsulte_);
    bottom->addStretch();
    bottom->addWidget(btnAjouter_);
    bottom->addWidget(btnAnnuler_);
    lay->addLayout(bottom);

    // The lookup, the fault picker and the client-machines dialog are created once and reused each
    // time they are opened.
    lookup_ = new TFLookup(this);
    picker_ = new TFrm_LoadPannes(ctx_, this);
    machines_ = new Tfrm_Client_machines_BonEntre(ctx_, this);

    connect(btnFamille_, &QPushButton::clicked, this, [this] { catalogueAdd(CatalogueLevel::Famille); });
    connect(btnMarque_, &QPushButton::clicked, this, [this] { catalogueAdd(CatalogueLevel::Marque); });
    connect(btnModele_, &QPushButton::clicked, this, [this] { catalogueAdd(CatalogueLevel::Modele); });
    connect(btnReference_, &QPushButton::clicked, this, [this] { catalogueAdd(CatalogueLevel::Reference); });
    connect(btnInsert_, &QPushButton::clicked, this, &TFrm_Bon_R_detailsEdt::btn_InsertClick);
    connect(btnDelete_, &QPushButton::clicked, this, &TFrm_Bon_R_detailsEdt::btn_deleteClick);
    connect(btnDejaConsulte_, &QPushButton::clicked, this, &TFrm_Bon_R_detailsEdt::btn_MachineDejaConsulteClick);
    connect(btnAjouter_, &QPushButton::clicked, this, &TFrm_Bon_R_detailsEdt::Btn_AjouterClick);
    connect(btnAnnuler_, &QPushButton::clicked, this, &QDialog::reject);
    resize(960, 560);
}

// Call this before showing the dialog. The repairer list is refilled before findData, so the
// search runs against current users.
void TFrm_Bon_R_detailsEdt::setup(const QString &title, const QString &confirmCaption, const MachineLine &line, qint64 idClient) {
    title_->setTitle(title);
    btnAjouter_->setText(confirmCaption);
    line_ = line;
    idClient_ = idClient;
    fillRepairers();
    serial_->setText(line_.serial_n);
    barcode_->setText(line_.Code_barre);
    remarque_->setText(line_.remarques);
    // An empty priority, or one missing from machines::priorities() (indexOf gives -1), leaves the
    // combo on its placeholder.
    periorite_->setCurrentIndex(line_.Periorite ? int(machines::priorities().indexOf(*line_.Periorite)) : -1);
    const int rep = reparateur_->findData(line_.Reparateur);
    // A repairer of 0 or less shows no selection. A repairer id that is not in the refilled list
    // also gets index -1 from findData.
    reparateur_->setCurrentIndex(line_.Reparateur > 0 ? rep : -1);
    idMachine_->setText(QString::number(line_.Id_machine));
    refreshIdentity();
}

// Each item's data is the user id; line() and setup read the repairer through that data, not
// through the shown text.
void TFrm_Bon_R_detailsEdt::fillRepairers() {
    reparateur_->clear();
    for (const PickEntry &u : repairers(ctx_.db()))
        reparateur_->addItem(u.text, u.id);
}

// The rows replace the list as given: the one-fault-once check in FaultList::add is not applied
// here.
void TFrm_Bon_R_detailsEdt::LoadPannes(std::vector<DeclaredFault> faults) {
    faults_.assign(std::move(faults));
    refreshFaults();
}

// With no repairer selected, the line keeps its incoming Reparateur. With no priority selected,
// Periorite keeps its incoming value, which may be empty. The combo index is stored as the
// priority itself.
MachineLine TFrm_Bon_R_detailsEdt::line() const {
    MachineLine l = line_;
    l.serial_n = serial_->text();
    l.remarques = remarque_->text();
    l.Reparateur = reparateur_->currentIndex() >= 0 ? reparateur_->currentData().toLongLong() : line_.Reparateur;
    if (periorite_->currentIndex() >= 0)
        l.Periorite = periorite_->currentIndex();
    l.mPannes = faults_.mPannes();
    return l;
}

// FormShow runs on every show, so the client-machines list and the field enabling are refreshed
// each time the dialog opens.
void TFrm_Bon_R_detailsEdt::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    FormShow();
}

void TFrm_Bon_R_detailsEdt::FormShow() {
    // Get_Clientmachines returns a negative value for a client below 1, so the F3 button shows
    // only when the client has at least one earlier machine.
    const int n = machines_->Get_Clientmachines(idClient_);
    btnDejaConsulte_->setVisible(n > 0);
    applyEnabling();
    // Focus starts on the brand when a family is already chosen (the brand field is enabled only
    // then); otherwise it starts on the family.
    if (marque_->isEnabled())
        marque_->setFocus();
    else
        famille_->setFocus();
}

// The missing mark is only cleared here, once a family id is set; Btn_AjouterClick is the only
// place that sets it.
void TFrm_Bon_R_detailsEdt::refreshIdentity() {
    famille_->setText(line_.Famille);
    if (line_.Id_famille > 0)
        markMissing(famille_, false);
    marque_->setText(line_.Marque);
    modele_->setText(line_.Modele);
    reference_->setText(line_.reference_ent);
    applyEnabling();
}

// Enabling follows the displayed texts, not the ids. Example: family "PC" with an empty brand
// enables the brand field but disables the model and reference fields. If no addCatalogueEntry
// action is set, every "+" button is disabled.
void TFrm_Bon_R_detailsEdt::applyEnabling() {
    const bool fam = !famille_->text().isEmpty(), brand = !marque_->text().isEmpty(), model = !modele_->text().isEmpty();
    const bool canAdd = bool(ctx_.actions.addCatalogueEntry);
    marque_->setEnabled(fam);
    btnMarque_->setEnabled(fam && canAdd);
    modele_->setEnabled(fam && brand);
    btnModele_->setEnabled(fam && brand && canAdd);
    reference_->setEnabled(model);
    // A reference belongs to a model: it can only be added once a model is chosen.
    btnReference_->setEnabled(brand && model && canAdd);
    btnFamille_->setEnabled(canAdd);
}

// Resizing to 0 first drops the old items and the old SUPPRIMER buttons before the rows are
// rebuilt.
void TFrm_Bon_R_detailsEdt::refreshFaults() {
    faultGrid_->setRowCount(0);
    const auto &rows = faults_.rows();
    faultGrid_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        faultGrid_->setItem(i, 0, new QTableWidgetItem(rows[i].panne));
        auto *del = new QPushButton(QStringLiteral("SUPPRIMER"), faultGrid_);
        del->setObjectName(QStringLiteral("btn_panne_supp"));
        del->setAccessibleName(QStringLiteral("Supprimer la panne ") + rows[i].panne);
        del->setAutoDefault(false);
        del->setFocusPolicy(Qt::NoFocus);
        del->setProperty("role", QStringLiteral("inlineDelete"));
        // The button captures the fault id, not its row, and searches for that id when clicked.
        // Rows move up after a removal, so a captured row index could point at the wrong fault.
        connect(del, &QPushButton::clicked, this, [this, id = rows[i].id_panne] {
            for (int r = 0; r < faults_.size(); ++r)
                if (faults_.rows()[r].id_panne == id)
                    panne_supp(r);
        });
        faultGrid_->setCellWidget(i, 1, del);
    }
    // The last row, which is the fault just added, becomes the current one.
    if (faultGrid_->rowCount() > 0)
        faultGrid_->setCurrentCell(faultGrid_->rowCount() - 1, 0);
    faultGrid_->viewport()->update();
}

QLineEdit *TFrm_Bon_R_detailsEdt::levelField(CatalogueLevel level) const {
    switch (level) {
    case CatalogueLevel::Famille:
        return famille_;
    case CatalogueLevel::Marque:
        return marque_;
    case CatalogueLevel::Modele:
        return modele_;
    case CatalogueLevel::Reference:
        return reference_;
    }
    // Reached only for a value outside the four enum cases; it falls back to the family field.
    return famille_;
}

// Disabled fields open nothing. The parent id filters the entries: brands by family, models by
// brand, references by model; families have parent 0. The level's current id is passed last, for
// the lookup.
void TFrm_Bon_R_detailsEdt::openLookup(CatalogueLevel level) {
    QLineEdit *field = levelField(level);
    if (!field->isEnabled())
        return;
    const qint64 parent = level == CatalogueLevel::Marque      ? line_.Id_famille
                          : level == CatalogueLevel::Modele    ? line_.id_marque
                          : level == CatalogueLevel::Reference ? line_.id_model
                                                               : 0;
    lookup_->AsDoLookup(
        field, catalogueEntries(ctx_.db(), level, parent), [this, level](const PickEntry &e) { chooseLevel(level, e); },
        [this, level](const QString &T) { catalogueAdd(level, T); },
        level == CatalogueLevel::Famille  ? line_.Id_famille
        : level == CatalogueLevel::Marque ? line_.id_marque
        : level == CatalogueLevel::Modele ? line_.id_model
                                          : line_.Id_reference);
}

// Choosing a level clears every level below it, because those ids and texts belonged to the
// previous parent. Focus then moves to the next field, with the serial number after the reference.
void TFrm_Bon_R_detailsEdt::chooseLevel(CatalogueLevel level, const PickEntry &e) {
    switch (level) {
    case CatalogueLevel::Famille:
        line_.Id_famille = e.id, line_.Famille = e.text;
        line_.id_marque = line_.id_model = line_.Id_reference = 0;
        line_.Marque.clear(), line_.Modele.clear(), line_.reference_ent.clear();
        break;
    case CatalogueLevel::Marque:
        line_.id_marque = e.id, line_.Marque = e.text;
        line_.id_model = line_.Id_reference = 0;
        line_.Modele.clear(), line_.reference_ent.clear();
        break;
    case CatalogueLevel::Modele:
        line_.id_model = e.id, line_.Modele = e.text;
        line_.Id_reference = 0;
        line_.reference_ent.clear();
        break;
    case CatalogueLevel::Reference:
        line_.Id_reference = e.id, line_.reference_ent = e.text;
        break;
    }
    refreshIdentity();
    switch (level) {
    case CatalogueLevel::Famille:
        marque_->setFocus();
        break;
    case CatalogueLevel::Marque:
        modele_->setFocus();
        break;
    case CatalogueLevel::Modele:
        reference_->setFocus();
        break;
    case CatalogueLevel::Reference:
        serial_->setFocus();
        break;
    }
}

// Without an addCatalogueEntry action nothing happens. The new entry gets the same parent as in
// openLookup. An id above 0 is selected as if it had been picked, with its text read back from the
// database.
void TFrm_Bon_R_detailsEdt::catalogueAdd(CatalogueLevel level, const QString &typed) {
    if (!ctx_.actions.addCatalogueEntry)
        return;
    const qint64 parent = level == CatalogueLevel::Marque      ? line_.Id_famille
                          : level == CatalogueLevel::Modele    ? line_.id_marque
                          : level == CatalogueLevel::Reference ? line_.id_model
                                                               : 0;
    const qint64 added = ctx_.actions.addCatalogueEntry(this, int(level), parent, typed);
    if (added > 0)
        chooseLevel(level, {added, lookupText(ctx_.db(), level, added)});
}

// A duplicate fault shows a message and reopens the picker. The loop ends on a cancel, on a picked
// id of 0 or less, or after one new fault is added. A new fault carries the line's machine and
// voucher numbers.
void TFrm_Bon_R_detailsEdt::btn_InsertClick() {
    for (;;) {
        if (zud::ui::ShowFFform(picker_, this) != zud::ui::mrOk)
            return;
        const PickEntry p = picker_->picked();
        if (p.id <= 0)
            return;
        if (faults_.contains(p.id)) {
            zud::ui::As_MSG(text::faultAlreadyDeclared(), true, this);
            continue;
        }
        faults_.add({line_.Id_machine, line_.id_bonR, p.id, p.text});
        refreshFaults();
        faultGrid_->setFocus();
        return;
    }
}

// Out-of-range rows are ignored. A fault is removed only after the user confirms with Yes.
void TFrm_Bon_R_detailsEdt::panne_supp(int row) {
    if (row < 0 || row >= faults_.size())
        return;
    if (zud::ui::asDestructiveConfirmation(text::confirmRemoveFault(), faults_.rows()[row].panne, this) != zud::ui::mrYes)
        return;
    faults_.removeAt(row);
    refreshFaults();
}

void TFrm_Bon_R_detailsEdt::btn_deleteClick() {
    if (faults_.size() == 0)
        return;
    if (zud::ui::asDestructiveConfirmation(text::confirmRemoveAllFaults(), QString(), this) != zud::ui::mrYes)
        return;
    faults_.clear();
    refreshFaults();
}

// The hidden check also stops F3 when the client has no earlier machines. Focus goes to the end of
// the serial number whether or not a machine was chosen.
void TFrm_Bon_R_detailsEdt::btn_MachineDejaConsulteClick() {
    if (btnDejaConsulte_->isHidden())
        return;
    if (zud::ui::ShowFFform(machines_, this) == zud::ui::mrOk) {
        machines_->copyInto(line_);
        serial_->setText(line_.serial_n);
        refreshIdentity();
    }
    serial_->setFocus();
    serial_->end(false);
}

// The family id is checked rather than the field text, because the text alone could be left
// without a chosen id.
void TFrm_Bon_R_detailsEdt::Btn_AjouterClick() {
    if (line_.Id_famille <= 0) {
        // The family is the one required field: it is marked until chosen, and the cursor waits in it.
        markMissing(famille_, true);
        zud::ui::As_MSG(text::mandatoryFields(), true, this);
        famille_->setFocus();
        return;
    }
    accept();
}

// For the catalogue fields, a mouse press opens the lookup and is consumed. Navigation, function
// and modifier keys pass through unchanged, and any other key opens the lookup and is consumed.
// Other events on those fields run as usual.
bool TFrm_Bon_R_detailsEdt::eventFilter(QObject *o, QEvent *e) {
    const bool press = e->type() == QEvent::MouseButtonPress;
    const bool key = e->type() == QEvent::KeyPress;
    auto *k = key ? static_cast<QKeyEvent *>(e) : nullptr;
    for (CatalogueLevel level :
         {CatalogueLevel::Famille, CatalogueLevel::Marque, CatalogueLevel::Modele, CatalogueLevel::Reference}) {
        if (o != levelField(level))
            continue;
        if (press) {
            openLookup(level);
            return true;
        }
        if (key) {
            switch (k->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_F1:
            case Qt::Key_F3:
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
                return false;
            default:
                openLookup(level);
                // The key that opened the drop-down is the first letter of its search.
                if (lookup_->isVisible() && !k->text().isEmpty() && k->text().at(0).isPrint())
                    QCoreApplication::sendEvent(lookup_->searchBox(), k);
                return true;
            }
        }
        return false;
    }
    // A plain Enter in the serial number opens the fault picker. Enter with Ctrl, Alt or Shift
    // falls through to the default handling.
    if (key && o == serial_ && isEnter(k) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        btn_InsertClick();
        return true;
    }
    // Enter in the repairer combo moves focus to the serial number.
    if (key && o == reparateur_ && isEnter(k)) {
        serial_->setFocus();
        return true;
    }
    // Enter in the fault list confirms the whole line.
    if (key && o == faultGrid_ && isEnter(k)) {
        Btn_AjouterClick();
        return true;
    }
    if (o == faultGrid_->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        btn_InsertClick();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// F1 and F3 work from any focused widget that does not consume them. Enter presses the focused
// button if there is one; otherwise it confirms the line.
void TFrm_Bon_R_detailsEdt::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F1) {
        btn_InsertClick();
        return;
    }
    if (e->key() == Qt::Key_F3) {
        btn_MachineDejaConsulteClick();
        return;
    }
    if (isEnter(e)) {
        if (!zud::ui::pressFocusedButton(this))
            Btn_AjouterClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace zud::reception::ui
