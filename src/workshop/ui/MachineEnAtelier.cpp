/*
 * Three workshop dialogs live here. TFrm_Loadtrav filters the price list and returns the chosen
 * entry's id. TFrm_utrav_effectdetails shows or edits a work's notes. Tfrm_MachineEnAtelier shows
 * one machine with its reception voucher, state panel and tabs of faults, works and state history,
 * and it writes state changes, repairer, SMS counts, works and work amounts. The machine window
 * creates one picker and one notes dialog and prepares them again on each use. openMachine must
 * run before each showing. The state selector only reacts once showEvent arms etatArmed_. Normal
 * closing goes through finish, guarded by closing_, while goToExitVoucher and modifyReception
 * leave with mrCancel.
 */
#include "workshop/ui/MachineEnAtelier.h"
#include "shell/MessageText.h"
#include "shell/ui/Kit.h"
#include "shell/ui/Look.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/ListView.h"
#include "shell/ui/Guard.h"
#include "sms/Sms.h"
#include "storage/DataServices.h"
#include "workshop/WorkshopLists.h"
#include "workshop/ui/WorkshopUi.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::workshop::ui {

using shell::Perm;
using zud::ui::As_MSG;
using zud::ui::asConfirmation;
using zud::ui::mrOk;
using zud::ui::mrYes;
using zud::ui::ShowFFform;

namespace {

// A label whose "caption" role is picked up by the program's style.
QLabel *caption(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setProperty("role", QStringLiteral("caption"));
    return l;
}

// A value label the user can select text from; its accessible name stands in for the caption
// beside it.
QLabel *value(QWidget *parent, const QString &accessible) {
    auto *l = new QLabel(parent);
    l->setProperty("role", QStringLiteral("value"));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setAccessibleName(accessible);
    l->setWordWrap(true);
    return l;
}

// Returns the frame and, through `form`, the new form layout the caller adds its rows to. The
// stretch keeps the rows at the top of the panel.
QFrame *panel(const QString &title, QWidget *parent, QFormLayout *&form) {
    auto *f = new QFrame(parent);
    f->setProperty("role", QStringLiteral("panel"));
    auto *v = new QVBoxLayout(f);
    v->setContentsMargins(12, 8, 12, 10);
    auto *t = new QLabel(title, f);
    t->setProperty("role", QStringLiteral("title"));
    v->addWidget(t);
    form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(5);
    v->addLayout(form);
    v->addStretch();
    return f;
}

// An absent amount shows as empty text, so "no price" stays apart from a zero amount.
QString moneyText(const std::optional<Money> &m) { return m ? formatMoney(*m) : QString(); }

// The state's label in the state's colour, bold (a value that is not a state: the unknown one's).
void showState(QLabel *label, int etat) {
    // -1 gives any value outside machines::states() the unknown state's look.
    zud::ui::setStyleProperty(label, "machineState", machines::states().contains(etat) ? etat : -1);
}

// The empty-list text of the machine window's lists.
QLabel *emptyOverlay(const QString &text, QAbstractItemView *view) {
    QLabel *l = zud::ui::addEmptyListText(view, text);
    l->setProperty("role", QStringLiteral("placeholderText"));
    return l;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Work picker

TFrm_Loadtrav::TFrm_Loadtrav(zud::ui::AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFrm_Loadtrav"));
    setWindowTitle(QStringLiteral("Sélectionnez un travail/service"));
    setProperty("role", QStringLiteral("workshop"));
    resize(520, 460);
    QVBoxLayout *lay = withTitleBar(this);
    auto *head = new QLabel(QStringLiteral("Sélectionnez un travail/service"), this);
    head->setProperty("role", QStringLiteral("title"));
    lay->addWidget(head);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("Edt_RechercheTrav"));
    search_->setPlaceholderText(QStringLiteral("Rechercher..."));
    search_->setAccessibleName(QStringLiteral("Rechercher un travail"));
    search_->setClearButtonEnabled(true);
    // The filter handles the arrows, F1 and Enter while the focus stays in the search box.
    search_->installEventFilter(this);
    lay->addWidget(search_);
    grid_ = new QTableWidget(0, 1, this);
    grid_->setObjectName(QStringLiteral("Grid_Liste_traveaux"));
    grid_->setAccessibleName(QStringLiteral("Liste des travaux et services"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Panne")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setAlternatingRowColors(true);
    lay->addWidget(grid_, 1);
    empty_ = emptyOverlay(QStringLiteral("<Aucun résultat>"), grid_);
    // A double click does the same as "Ajouter a la liste".
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    auto *row = new QHBoxLayout;
    addNew_ = new QPushButton(QStringLiteral("Nouveau travail/service (F1)"), this);
    addNew_->setObjectName(QStringLiteral("btn_NouveauTravail"));
    addNew_->setAutoDefault(false);
    connect(addNew_, &QPushButton::clicked, this, &TFrm_Loadtrav::addNew);
    row->addWidget(addNew_);
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("Ajouter a la liste"), this);
    ok->setObjectName(QStringLiteral("btn_AjouterALaListe"));
    ok->setProperty("role", QStringLiteral("primary"));
    ok->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("btn_Fermer"));
    close->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(close);
    lay->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TFrm_Loadtrav::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    zud::ui::upperCaseAsTyped(search_);
    // Each keystroke filters again.
    connect(search_, &QLineEdit::textChanged, this, &TFrm_Loadtrav::applyFilter);
}

// Rereads the price list each time, so entries added elsewhere show. Row r always matches
// entries_[r], and applyFilter relies on this.
void TFrm_Loadtrav::prepare(const QString &title) {
    setWindowTitle(title);
    // The "new entry" button only shows when the application supplies that action.
    addNew_->setVisible(bool(ctx_.actions.newPriceListEntry));
    entries_ = loadPriceList(ctx_.db());
    grid_->setRowCount(int(entries_.size()));
    for (int i = 0; i < entries_.size(); ++i) {
        auto *it = new QTableWidgetItem(entries_[i].description);
        it->setData(Qt::UserRole, entries_[i].id);
        grid_->setItem(i, 0, it);
    }
    // clear() emits textChanged only when there was text, so applyFilter is also called directly.
    search_->clear();
    applyFilter();
    search_->setFocus();
}

// Hides the rows whose description does not contain the search text and makes the first shown row
// current. For example, "VIDANGE", "PNEU", "VIDE" searched with "VID" leaves rows 0 and 2, and row
// 0 becomes current.
void TFrm_Loadtrav::applyFilter() {
    const QByteArray needle = search_->text().toUtf8();
    int first = -1;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const bool show = needle.isEmpty() || containsNoCase(entries_[r].description.toUtf8(), needle);
        grid_->setRowHidden(r, !show);
        if (show && first < 0)
            first = r;
    }
    empty_->setVisible(first < 0); // the search hides rows: the list itself keeps them
    if (first >= 0)
        grid_->setCurrentCell(first, 0);
    else
        grid_->setCurrentCell(-1, -1);
}

int TFrm_Loadtrav::visibleCount() const {
    int n = 0;
    for (int r = 0; r < grid_->rowCount(); ++r)
        n += grid_->isRowHidden(r) ? 0 : 1;
    return n;
}

qint64 TFrm_Loadtrav::selectedId() const {
    const int r = grid_->currentRow();
    // 0 means nothing usable is selected: no current row, or a row the filter hides.
    if (r < 0 || grid_->isRowHidden(r))
        return 0;
    return grid_->item(r, 0)->data(Qt::UserRole).toLongLong();
}

void TFrm_Loadtrav::moveCurrent(int delta) {
    int r = grid_->currentRow();
    // Steps over hidden rows and leaves the current row as it is when no shown row lies that way.
    // From row -1, moving up does nothing and moving down starts at row 0.
    for (int next = r + delta; next >= 0 && next < grid_->rowCount(); next += delta)
        if (!grid_->isRowHidden(next)) {
            grid_->setCurrentCell(next, 0);
            return;
        }
}

void TFrm_Loadtrav::choose() {
    // Refuses to close the dialog with nothing chosen, so a caller that gets mrOk can expect a
    // non-zero selectedId.
    if (visibleCount() == 0 || selectedId() == 0) {
        As_MSG(QStringLiteral(" Oops , La liste est vide ! . Vérifiez le filtre.ou bien ajouter un nouveau "
                              "travail/service "),
               true, this);
        return;
    }
    accept();
}

void TFrm_Loadtrav::addNew() {
    if (!ctx_.actions.newPriceListEntry)
        return;
    const QString typed = search_->text();
    // The trimmed search text is handed over as the starting text; a positive id means an entry
    // was saved.
    const qint64 id = ctx_.actions.newPriceListEntry(this, typed.trimmed());
    // Entries kept with "Sauvegarder | Ajouter" are stored even when the form is then cancelled:
    // the list is read again either way, and the typed search stays unless an entry was saved.
    const auto saved = id > 0 ? priceListEntry(ctx_.db(), id) : std::nullopt;
    const QString title = windowTitle();
    // prepare rereads the list and clears the search, so the title is passed back and the search
    // text is set again afterwards.
    prepare(title);
    // Setting the text runs applyFilter again. With the saved description as the search, the new
    // entry's row is among those shown.
    search_->setText(saved ? saved->description : typed);
    if (id <= 0)
        return;
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 0)->data(Qt::UserRole).toLongLong() == id)
            grid_->setCurrentCell(r, 0);
}

void TFrm_Loadtrav::keyPressEvent(QKeyEvent *e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // F1 or Ctrl+Enter opens the new-entry form from anywhere in the dialog.
    if (e->key() == Qt::Key_F1 || (enter && (e->modifiers() & Qt::ControlModifier))) {
        addNew();
        return;
    }
    if (enter) {
        // Enter presses the focused button when there is one; otherwise it chooses the current
        // row.
        if (!zud::ui::pressFocusedButton(this))
            choose();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFrm_Loadtrav::eventFilter(QObject *o, QEvent *e) {
    // These keys are consumed (true) so the line edit does not also act on them; every other key
    // goes on as usual.
    if (o == search_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Up:
            moveCurrent(-1);
            return true;
        case Qt::Key_Down:
            moveCurrent(1);
            return true;
        case Qt::Key_F1:
            addNew();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (k->modifiers() & Qt::ControlModifier)
                addNew();
            else
                choose();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// Work notes

TFrm_utrav_effectdetails::TFrm_utrav_effectdetails(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFrm_utrav_effectdetails"));
    setProperty("role", QStringLiteral("workshop"));
    resize(460, 300);
    QVBoxLayout *lay = withTitleBar(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo_Details_ent"));
    memo_->setAccessibleName(QStringLiteral("Détails du travail"));
    lay->addWidget(memo_, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    save_ = new QPushButton(QStringLiteral("Sauvegarder"), this);
    save_->setObjectName(QStringLiteral("btn_Sauvegarder"));
    save_->setProperty("role", QStringLiteral("primary"));
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("btn_Annuler"));
    row->addWidget(save_);
    row->addWidget(cancel);
    lay->addLayout(row);
    connect(save_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// In read-only mode the save button is hidden, so only Annuler (reject) can close the dialog.
void TFrm_utrav_effectdetails::prepare(const QString &designation, const QString &details, bool readOnly) {
    setWindowTitle(QStringLiteral("Details ") + designation);
    memo_->setPlainText(details);
    memo_->setReadOnly(readOnly);
    save_->setVisible(!readOnly);
    memo_->setFocus();
}

QString TFrm_utrav_effectdetails::details() const { return memo_->toPlainText(); }

// ---------------------------------------------------------------------------------------------
// Machine details window

Tfrm_MachineEnAtelier::Tfrm_MachineEnAtelier(zud::ui::AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Tfrm_MachineEnAtelier"));
    // The picker and notes dialogs are children made once and prepared again before each use.
    picker_ = new TFrm_Loadtrav(ctx, this);
    notes_ = new TFrm_utrav_effectdetails(this);
    buildUi();
}

void Tfrm_MachineEnAtelier::buildUi() {
    setProperty("role", QStringLiteral("machineWindow"));
    resize(980, 640);
    QVBoxLayout *lay = withTitleBar(this);
    lay->setSpacing(8);

    banner_ = new QFrame(this);
    banner_->setObjectName(QStringLiteral("pnl_SortieEnAttente"));
    banner_->setProperty("role", QStringLiteral("warning"));
    auto *bannerLay = new QHBoxLayout(banner_);
    bannerLay->setContentsMargins(8, 4, 6, 4);
    auto *bannerText = new QLabel(QStringLiteral("[Sortie] En attente de validation"), banner_);
    bannerText->setObjectName(QStringLiteral("lbl_SortieEnAttente"));
    bannerText->setProperty("role", QStringLiteral("warning"));
    exitBtn_ = new QPushButton(QStringLiteral("BON DE SORTIE "), banner_);
    exitBtn_->setObjectName(QStringLiteral("btn_BonDeSortie"));
    exitBtn_->setAccessibleName(QStringLiteral("Ouvrir le bon de sortie"));
    exitBtn_->setToolTip(QStringLiteral("Ouvrir le bon de sortie de cette machine"));
    exitBtn_->setAutoDefault(false);
    connect(exitBtn_, &QPushButton::clicked, this, &Tfrm_MachineEnAtelier::goToExitVoucher);
    bannerLay->addWidget(bannerText, 1);
    bannerLay->addWidget(exitBtn_);
    lay->addWidget(banner_);

    auto *panels = new QHBoxLayout;
    QFormLayout *f = nullptr;
    QFrame *pm = panel(QStringLiteral("MACHINE"), this, f);
    pm->setObjectName(QStringLiteral("pnl_Machine"));
    f->addRow(caption(QStringLiteral("MACHINE :"), pm), vDesignation_ = value(pm, QStringLiteral("Machine")));
    f->addRow(caption(QStringLiteral("N° SERIE :"), pm), vSerie_ = value(pm, QStringLiteral("Numéro de série")));
    f->addRow(caption(QStringLiteral("PERIORITE :"), pm), vPeriorite_ = value(pm, QStringLiteral("Priorité")));
    f->addRow(caption(QStringLiteral("REMARQUES : "), pm), vRemarques_ = value(pm, QStringLiteral("Remarques")));
    f->addRow(caption(QStringLiteral("FAMILLE :"), pm), vFamille_ = value(pm, QStringLiteral("Famille")));
    f->addRow(caption(QStringLiteral("Machine N° :"), pm), vMachineNo_ = value(pm, QStringLiteral("Numéro de machine")));
    panels->addWidget(pm, 4);

    QFrame *pb = panel(QStringLiteral("BON DE RECEPTION"), this, f);
    pb->setObjectName(QStringLiteral("pnl_Bon"));
    f->addRow(caption(QStringLiteral("N° BON :"), pb), vBon_ = value(pb, QStringLiteral("Numéro de bon")));
    f->addRow(caption(QStringLiteral("DATE DE BON : "), pb), vDateBon_ = value(pb, QStringLiteral("Date du bon")));
    f->addRow(caption(QStringLiteral("CLIENT :"), pb), vClient_ = value(pb, QStringLiteral("Client")));
    f->addRow(caption(QStringLiteral("TELEPHONE :"), pb), vTel_ = value(pb, QStringLiteral("Téléphone")));
    f->addRow(caption(QStringLiteral("VILLE :"), pb), vVille_ = value(pb, QStringLiteral("Ville")));
    modifier_ = new QPushButton(QStringLiteral("MODIFIER..."), pb);
    modifier_->setObjectName(QStringLiteral("btn_ModifierBonReception"));
    modifier_->setAutoDefault(false);
    connect(modifier_, &QPushButton::clicked, this, &Tfrm_MachineEnAtelier::modifyReception);
    f->addRow(QString(), modifier_);
    panels->addWidget(pb, 3);

    QFrame *ps = panel(QStringLiteral("ETAT"), this, f);
    ps->setObjectName(QStringLiteral("pnl_Etat"));
    f->addRow(caption(QStringLiteral("ETAT :"), ps), vEtat_ = value(ps, QStringLiteral("Etat")));
    etatBox_ = new QComboBox(ps);
    etatBox_->setObjectName(QStringLiteral("Machine_Etat"));
    etatBox_->setAccessibleName(QStringLiteral("Changer l'état"));
    // The item data is the state value, which is what findData matches. A state not in this list,
    // such as etat::Sortie, gets index -1, so the box shows no item.
    for (int e : {etat::EnAttente, etat::EnCours, etat::Repare, etat::NonRepare, etat::Endommage, etat::Annule})
        etatBox_->addItem(stateIcon(e), stateText(e), e);
    // Every index change, including those made by code, reaches Machine_EtatPropertiesChange;
    // etatArmed_ decides whether it acts.
    connect(etatBox_, &QComboBox::currentIndexChanged, this, &Tfrm_MachineEnAtelier::Machine_EtatPropertiesChange);
    cSelector_ = caption(QStringLiteral("CHANGER :"), ps);
    f->addRow(cSelector_, etatBox_);
    auto *rep = new QWidget(ps);
    auto *repLay = new QHBoxLayout(rep);
    repLay->setContentsMargins(0, 0, 0, 0);
    reparateurBox_ = new QComboBox(rep);
    reparateurBox_->setObjectName(QStringLiteral("DBLookup_Reparateur"));
    reparateurBox_->setAccessibleName(QStringLiteral("Réparateur"));
    repPost_ = new QPushButton(QStringLiteral("✔"), rep);
    repPost_->setObjectName(QStringLiteral("btn_Reparateur_Post"));
    repPost_->setAccessibleName(QStringLiteral("Enregistrer le réparateur"));
    repPost_->setToolTip(QStringLiteral("Enregistrer le réparateur"));
    repCancel_ = new QPushButton(QStringLiteral("✖"), rep);
    repCancel_->setObjectName(QStringLiteral("btn_Reparateur_Cancel"));
    repCancel_->setAccessibleName(QStringLiteral("Annuler le changement de réparateur"));
    repCancel_->setToolTip(QStringLiteral("Annuler le changement de réparateur"));
    for (QPushButton *b : {repPost_, repCancel_}) {
        b->setFixedWidth(32);
        b->setAutoDefault(false);
    }
    // Narrow mark buttons: the program's usual button padding would hide the mark.
    repPost_->setProperty("role", QStringLiteral("confirmMark"));
    repCancel_->setProperty("role", QStringLiteral("cancelMark"));
    vReparateur_ = value(rep, QStringLiteral("Réparateur"));
    repLay->addWidget(reparateurBox_, 1);
    // The box and the plain label share the row; applyModes shows only one of them, depending on
    // the permission.
    repLay->addWidget(vReparateur_, 1);
    repLay->addWidget(repPost_);
    repLay->addWidget(repCancel_);
    connect(repPost_, &QPushButton::clicked, this, &Tfrm_MachineEnAtelier::postRepairer);
    connect(repCancel_, &QPushButton::clicked, this, &Tfrm_MachineEnAtelier::cancelRepairer);
    f->addRow(caption(QStringLiteral("REPARATEUR :"), ps), rep);
    auto *sms = new QWidget(ps);
    auto *smsLay = new QHBoxLayout(sms);
    smsLay->setContentsMargins(0, 0, 0, 0);
    vSms_ = value(sms, QStringLiteral("SMS envoyés"));
    smsBtn_ = new QPushButton(QStringLiteral("Envoyer un SMS"), sms);
    smsBtn_->setObjectName(QStringLiteral("Btn_sendSMS"));
    smsBtn_->setToolTip(QStringLiteral("Envoyer un SMS au client (modèle selon l'état de la machine)"));
    smsBtn_->setAutoDefault(false);
    connect(smsBtn_, &QPushButton::clicked, this, &Tfrm_MachineEnAtelier::Btn_sendSMSClick);
    smsJournalBtn_ = new QPushButton(QStringLiteral("Journal des SMS"), sms);
    smsJournalBtn_->setObjectName(QStringLiteral("Btn_JournalSMS"));
    smsJournalBtn_->setToolTip(QStringLiteral("Les SMS envoyés ou tentés pour cette machine, avec la réponse du modem"));
    smsJournalBtn_->setAutoDefault(false);
    connect(smsJournalBtn_, &QPushButton::clicked, this, [this] {
        if (ctx_.actions.showSmsJournal)
            ctx_.actions.showSmsJournal(this, machine_.idMachine);
    });
    smsLay->addWidget(vSms_, 1);
    smsLay->addWidget(smsBtn_);
    smsLay->addWidget(smsJournalBtn_);
    f->addRow(caption(QStringLiteral("SMS ENVOYE ="), ps), sms);
    // This caption and value are shown only for a machine in the Sortie state.
    cAvantSortie_ = caption(QStringLiteral("E. AVANT DE SORTIRE:"), ps);
    vAvantSortie_ = value(ps, QStringLiteral("Etat avant la sortie"));
    f->addRow(cAvantSortie_, vAvantSortie_);
    panels->addWidget(ps, 3);
    lay->addLayout(panels);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl_Machine"));

    // Declared faults
    faultsStack_ = new QStackedWidget(tabs_);
    faults_ = new QListWidget(faultsStack_);
    faults_->setObjectName(QStringLiteral("Grid_PannesDeclare"));
    faults_->setAccessibleName(QStringLiteral("Pannes déclarées"));
    auto *noFault = new QLabel(QStringLiteral("Aucune panne n'a été déclaré a la récéption ! "), faultsStack_);
    noFault->setAlignment(Qt::AlignCenter);
    noFault->setProperty("role", QStringLiteral("placeholderPanel"));
    faultsStack_->addWidget(faults_);
    faultsStack_->addWidget(noFault);
    tabs_->addTab(faultsStack_, QStringLiteral("PANNES DECLARE"));

    // Works
    auto *worksPage = new QWidget(tabs_);
    auto *wl = new QVBoxLayout(worksPage);
    // Column 4 holds a Détails button set as a cell widget over an empty, non-editable item.
    // Columns 3 and 5 are the amounts workCellChanged accepts.
    works_ = new QTableWidget(0, 6, worksPage);
    works_->setObjectName(QStringLiteral("Grid_Travaux"));
    works_->setAccessibleName(QStringLiteral("Travaux effectués"));
    works_->setHorizontalHeaderLabels({QStringLiteral("AJOUTE "), QStringLiteral("HEURE"), QStringLiteral("TRAVAIL/SERVICE"),
                                       QStringLiteral("FRAIS"), QStringLiteral("Details"), QStringLiteral("MONTANT A PAYER")});
    works_->verticalHeader()->hide();
    works_->setSelectionBehavior(QAbstractItemView::SelectRows);
    works_->setSelectionMode(QAbstractItemView::SingleSelection);
    works_->setAlternatingRowColors(true);
    works_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    works_->setColumnWidth(0, 110);
    works_->setColumnWidth(1, 80);
    works_->setColumnWidth(3, 110);
    works_->setColumnWidth(4, 90);
    works_->setColumnWidth(5, 170);
    // The table gets Delete, and the viewport gets double clicks on an empty list; see
    // eventFilter.
    works_->installEventFilter(this);
    works_->viewport()->installEventFilter(this);
    worksEmpty_ = emptyOverlay(QStringLiteral("Pas de travaux"), works_);
    connect(works_, &QTableWidget::itemChanged, this, &Tfrm_MachineEnAtelier::workCellChanged);
    wl->addWidget(works_, 1);
    auto *foot = new QHBoxLayout;
    addBtn_ = new QPushButton(QStringLiteral("Ajouter un travail"), worksPage);
    addBtn_->setObjectName(QStringLiteral("btn_AjouterUnTravail"));
    delBtn_ = new QPushButton(QStringLiteral("Supprimer"), worksPage);
    delBtn_->setObjectName(QStringLiteral("btn_SupprimerTravail"));
    for (QPushButton *b : {addBtn_, delBtn_})
        b->setAutoDefault(false);
    connect(addBtn_, &QPushButton::clicked, this, &Tfrm_MachineEnAtelier::addWork);
    connect(delBtn_, &QPushButton::clicked, this, &Tfrm_MachineEnAtelier::deleteWork);
    fraisTotal_ = new QLabel(worksPage);
    fraisTotal_->setObjectName(QStringLiteral("lbl_TotalFrais"));
    worksTotal_ = new QLabel(worksPage);
    worksTotal_->setObjectName(QStringLiteral("lbl_MontantTotal"));
    worksTotal_->setProperty("role", QStringLiteral("total"));
    foot->addWidget(addBtn_);
    foot->addWidget(delBtn_);
    foot->addStretch();
    foot->addWidget(fraisTotal_);
    foot->addSpacing(24);
    foot->addWidget(worksTotal_);
    wl->addLayout(foot);
    tabs_->addTab(worksPage, QStringLiteral("TRAVAUX EFFECTUE"));

    // State history
    history_ = new QTableWidget(0, 5, tabs_);
    history_->setObjectName(QStringLiteral("Grid_HistoriqueEtat"));
    history_->setAccessibleName(QStringLiteral("Historique des états"));
    history_->setHorizontalHeaderLabels({QStringLiteral("ETAT DE LA MACHINE"), QStringLiteral("AJOUTE"), QStringLiteral("DATE"),
                                         QStringLiteral("HEURE"), QStringLiteral("MODIFIE PAR ")});
    history_->verticalHeader()->hide();
    history_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    history_->setSelectionBehavior(QAbstractItemView::SelectRows);
    history_->setAlternatingRowColors(true);
    history_->horizontalHeader()->setStretchLastSection(true);
    history_->setColumnWidth(0, 170);
    history_->setColumnWidth(1, 130);
    tabs_->addTab(history_, QStringLiteral("HISTORIQUE DES ETATS"));
    // The tooltips name the function keys that keyPressEvent maps to these tabs.
    tabs_->setTabToolTip(TabPannes, QStringLiteral("F8"));
    tabs_->setTabToolTip(TabTravaux, QStringLiteral("F9"));
    tabs_->setTabToolTip(TabHistorique, QStringLiteral("F7"));
    // Remembered so that an openMachine call without a tab reopens the last tab used.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { lastTab_ = i; });
    lay->addWidget(tabs_, 1);

    auto *bottom = new QHBoxLayout;
    generateExit_ = new QCheckBox(QStringLiteral("Générer un bon de sortie"), this);
    generateExit_->setObjectName(QStringLiteral("CB_GenererBonSortie"));
    generateExit_->setToolTip(QStringLiteral("Créer un bon de sortie pour cette machine en fermant la fenêtre"));
    smsAuto_ = new QCheckBox(QStringLiteral("Envoyer un sms automatiquement"), this);
    smsAuto_->setObjectName(QStringLiteral("CB_EnvoyerSmsAuto"));
    smsAuto_->setToolTip(QStringLiteral("Envoyer au client le SMS de l'état choisi (REPARE, NON-REPARE, ENDOMMAGE)"));
    bottom->addWidget(smsAuto_);
    bottom->addWidget(generateExit_);
    bottom->addStretch();
    closeBtn_ = new QPushButton(QStringLiteral("FERMER"), this);
    closeBtn_->setObjectName(QStringLiteral("btn_Fermer"));
    closeBtn_->setAutoDefault(false);
    closeBtn_->setMinimumWidth(120);
    // The close button, Escape and the window's close box all end in finish.
    connect(closeBtn_, &QPushButton::clicked, this, &Tfrm_MachineEnAtelier::finish);
    bottom->addWidget(closeBtn_);
    lay->addLayout(bottom);
}

bool Tfrm_MachineEnAtelier::openMachine(qint64 idMachine, int tab, bool addWorkOnShow) {
    // Disarmed first, so that fillMachine setting the selector to the stored state asks nothing.
    // It stays disarmed until showEvent.
    etatArmed_ = false;
    auto m = loadMachine(ctx_.db(), idMachine);
    if (!m)
        return false;
    machine_ = *m;
    closing_ = false;
    // These per-opening results are reset, because the same window is reused for each machine.
    exitRequested_ = 0;
    generateExit_->setChecked(false);
    receptionModified_ = false;
    addOnShow_ = addWorkOnShow;
    fillMachine();
    fillFaults();
    fillWorks();
    fillHistory();
    tabs_->setCurrentIndex(tab >= 0 ? tab : lastTab_);
    return true;
}

void Tfrm_MachineEnAtelier::fillMachine() {
    const MachineInfo &m = machine_;
    setWindowTitle(m.famille + QStringLiteral(" [ ") + m.designation() + QStringLiteral(" ] "));
    vDesignation_->setText(m.designation().simplified());
    vSerie_->setText(m.serial);
    vPeriorite_->setText(priorityText(m.periorite));
    vRemarques_->setText(m.remarques);
    vFamille_->setText(m.famille);
    vMachineNo_->setText(QString::number(m.idMachine));
    vBon_->setText(QString::number(m.idBonR));
    vDateBon_->setText(storage::shortDate(m.dateEntre));
    vClient_->setText(m.client);
    vTel_->setText(m.telephone);
    vVille_->setText(m.ville);
    vEtat_->setText(stateText(m.etat));
    showState(vEtat_, m.etat);
    vSms_->setText(QString::number(m.smsSent));
    vAvantSortie_->setText(stateText(m.lastEtat));

    // The selector is set to the stored state without a prompt. The earlier flag is then restored,
    // so a call made while armed leaves it armed.
    const bool armed = etatArmed_;
    etatArmed_ = false;
    etatBox_->setCurrentIndex(etatBox_->findData(m.etat));
    etatArmed_ = armed;

    // The repairer list is rebuilt on each fill.
    reparateurBox_->clear();
    QString repName;
    for (const Repairer &r : loadRepairers(ctx_.db())) {
        reparateurBox_->addItem(r.fullName, r.code);
        if (r.code == m.reparateur)
            repName = r.fullName;
    }
    // When the stored code is not among the repairers, a blank item with that code is put first.
    // The box can then show it, and finish and postRepairer see no change. repName stays empty in
    // that case.
    if (reparateurBox_->findData(m.reparateur) < 0)
        reparateurBox_->insertItem(0, QString(), m.reparateur);
    reparateurBox_->setCurrentIndex(reparateurBox_->findData(m.reparateur));
    vReparateur_->setText(repName);
    applyModes();
}

void Tfrm_MachineEnAtelier::applyModes() {
    // A machine already out (sortie) turns every editing control off, whatever the permissions.
    const bool ro = machine_.sortie;
    const auto &s = ctx_.session;
    canAdd_ = !ro && s.can(Perm::ATL_AjouterUnTrav);
    canDelete_ = !ro && s.can(Perm::ATL_SupprTravaill);
    const bool selector = !ro && s.can(Perm::ATL_ChangerEtat);
    const bool repairer = !ro && s.can(Perm::ATL_ChangerReparateur);
    addBtn_->setVisible(canAdd_);
    delBtn_->setVisible(canDelete_);
    etatBox_->setVisible(selector);
    cSelector_->setVisible(selector);
    reparateurBox_->setVisible(repairer);
    repPost_->setVisible(repairer);
    repCancel_->setVisible(repairer);
    vReparateur_->setVisible(!repairer);
    modifier_->setVisible(!ro);
    modifier_->setEnabled(bool(ctx_.actions.editReception));
    banner_->setVisible(machine_.situation() == Situation::AwaitingValidation);
    // The exit-voucher button needs both a voucher id above 0 and the editExit action.
    exitBtn_->setVisible(machine_.bonSortie > 0 && bool(ctx_.actions.editExit));
    generateExit_->setVisible(!ro && bool(ctx_.actions.newExitForMachine));
    smsBtn_->setVisible(!ro);
    smsBtn_->setEnabled(bool(ctx_.actions.sendMachineSms));
    smsJournalBtn_->setEnabled(bool(ctx_.actions.showSmsJournal));
    // The automatic SMS is sent along with a state change, so it is offered only where the state
    // selector is.
    smsAuto_->setVisible(!ro && selector);
    smsAuto_->setEnabled(bool(ctx_.actions.sendMachineSms));
    cAvantSortie_->setVisible(machine_.etat == etat::Sortie);
    vAvantSortie_->setVisible(machine_.etat == etat::Sortie);
    // The triggers only open editors; fillWorks also clears the editable flag per item, so only
    // frais and prix can be edited.
    works_->setEditTriggers(canEditWorks() ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                 QAbstractItemView::AnyKeyPressed
                                           : QAbstractItemView::NoEditTriggers);
}

bool Tfrm_MachineEnAtelier::canEditWorks() const { return !machine_.sortie && ctx_.session.can(Perm::ATL_ModifierTrav); }

void Tfrm_MachineEnAtelier::fillFaults() {
    faults_->clear();
    const QStringList list = loadDeclaredFaults(ctx_.db(), machine_.idMachine);
    for (const QString &t : list)
        faults_->addItem(t);
    faultsStack_->setCurrentIndex(list.isEmpty() ? 1 : 0);
}

void Tfrm_MachineEnAtelier::fillWorks() {
    fillingWorks_ = true;
    // The current work is remembered by id, not by row, because the rows are rebuilt below.
    const qint64 current = works_->currentRow() >= 0 && works_->item(works_->currentRow(), 0)
                               ? works_->item(works_->currentRow(), 0)->data(Qt::UserRole).toLongLong()
                               : 0;
    workRows_ = loadWorks(ctx_.db(), machine_.idMachine);
    works_->setRowCount(0);
    works_->setRowCount(int(workRows_.size()));
    const bool editable = canEditWorks();
    // If the remembered work is no longer listed, row 0 becomes current, or nothing when the list
    // is empty.
    int currentRow = workRows_.isEmpty() ? -1 : 0;
    for (int r = 0; r < workRows_.size(); ++r) {
        const WorkRow &w = workRows_[r];
        auto ro = [](QTableWidgetItem *it) {
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            return it;
        };
        auto *d = ro(new QTableWidgetItem(storage::DatePROshow(w.date)));
        d->setData(Qt::UserRole, w.id);
        works_->setItem(r, 0, d);
        works_->setItem(r, 1, ro(new QTableWidgetItem(storage::shortTime(w.time))));
        works_->setItem(r, 2, ro(new QTableWidgetItem(w.designation)));
        auto *frais = new QTableWidgetItem(formatMoney(w.frais));
        auto *prix = new QTableWidgetItem(moneyText(w.prix));
        // Frais and prix are the only cells that can stay editable, and only when canEditWorks
        // allows it.
        for (QTableWidgetItem *it : {frais, prix}) {
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!editable)
                ro(it);
        }
        works_->setItem(r, 3, frais);
        works_->setItem(r, 4, ro(new QTableWidgetItem));
        works_->setItem(r, 5, prix);
        auto *btn = new QPushButton(QStringLiteral("Détails"), works_);
        btn->setObjectName(QStringLiteral("btn_Details_%1").arg(w.id));
        btn->setAccessibleName(QStringLiteral("Détails de ") + w.designation);
        btn->setAutoDefault(false);
        const qint64 id = w.id;
        // The button captures the work's id and looks up the row at click time, so it finds the
        // right work even after the rows move.
        connect(btn, &QPushButton::clicked, this, [this, id] {
            for (int i = 0; i < workRows_.size(); ++i)
                if (workRows_[i].id == id)
                    showWorkDetails(i);
        });
        works_->setCellWidget(r, 4, btn);
        if (w.id == current)
            currentRow = r;
    }
    if (currentRow >= 0)
        works_->setCurrentCell(currentRow, 2);
    // Cleared only after every setItem, so none of the filling reaches workCellChanged.
    fillingWorks_ = false;
    updateFooter();
}

void Tfrm_MachineEnAtelier::updateFooter() {
    // A work without a price counts as zero. For example, prix of 100, none and 50 totals 150.
    Money prix, frais;
    for (const WorkRow &w : workRows_) {
        prix += w.prix.value_or(Money());
        frais += w.frais;
    }
    worksTotal_->setText(QStringLiteral("MONTANT TOTAL : ") + formatMoney(prix));
    fraisTotal_->setText(QStringLiteral("Total frais : ") + formatMoney(frais));
}

void Tfrm_MachineEnAtelier::fillHistory() {
    const auto rows = loadStateHistory(ctx_.db(), machine_.idMachine);
    // setRowCount sets the size and every cell is replaced by setItem; the cells cannot be edited.
    history_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const StateHistoryRow &h = rows[r];
        history_->setItem(r, 0, new QTableWidgetItem(stateIcon(h.etat), stateText(h.etat)));
        history_->setItem(r, 1, new QTableWidgetItem(storage::DatePROshow(h.date)));
        history_->setItem(r, 2, new QTableWidgetItem(storage::shortDate(h.date)));
        history_->setItem(r, 3, new QTableWidgetItem(storage::shortTime(h.time)));
        history_->setItem(r, 4, new QTableWidgetItem(h.user));
    }
}

void Tfrm_MachineEnAtelier::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    applyModes();
    // From here on, a change of the selector is taken as the user's request.
    etatArmed_ = true;
    if (addOnShow_) {
        addOnShow_ = false;
        // Deferred so that the picker opens after the window is on screen. The check is repeated
        // then, in case the window was closed or the rights changed in between.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && canAdd_) {
                tabs_->setCurrentIndex(TabTravaux);
                addWork();
            }
        });
    }
}

void Tfrm_MachineEnAtelier::Machine_EtatPropertiesChange(int index) {
    // Ignores changes made while disarmed and the -1 index that comes from clearing the box.
    if (!etatArmed_ || index < 0)
        return;
    const int target = etatBox_->itemData(index).toInt();
    if (target != machine_.etat) {
        const int answer = asConfirmation(selectorQuestion(machine_.etat), etatBox_->itemText(index), this);
        // The SMS of the new state goes before the change is written, and is counted and kept in
        // the SMS journal with it.
        std::optional<sms::SmsAttempt> smsSent;
        // The SMS only goes out when the change is confirmed, automatic SMS is ticked and the
        // action exists.
        if (answer == mrYes && smsAuto_->isChecked() && ctx_.actions.sendMachineSms) {
            // A state with no template, or an empty one, sends nothing.
            if (auto title = sms::templateForState(target); title && !title->isEmpty())
                smsSent = ctx_.actions.sendMachineSms(this, machine_.idMachine, *title);
        }
        qint64 written = 0;
        // Only a write that ran without error and returned a non-zero result reloads the machine.
        // Otherwise machine_ keeps the old state.
        if (answer == mrYes &&
            zud::ui::guarded(this,
                             [&] {
                                 written = applyStateChange(ctx_.db(), ctx_.session.CurrentUser, machine_.idMachine, target,
                                                            QDate::currentDate(), QTime::currentTime(),
                                                            smsSent ? &*smsSent : nullptr);
                             }) &&
            written != 0) {
            if (auto m = loadMachine(ctx_.db(), machine_.idMachine))
                machine_ = *m;
            vSms_->setText(QString::number(machine_.smsSent));
            fillHistory();
        }
    }
    // Whatever the answer or outcome, the box goes back to machine_.etat. It is disarmed meanwhile
    // so that this does not call the handler again.
    etatArmed_ = false;
    etatBox_->setCurrentIndex(etatBox_->findData(machine_.etat));
    vEtat_->setText(stateText(machine_.etat));
    showState(vEtat_, machine_.etat);
    etatArmed_ = true;
}

void Tfrm_MachineEnAtelier::Btn_sendSMSClick() {
    // A machine already out gets no SMS button action.
    if (machine_.sortie || !ctx_.actions.sendMachineSms)
        return;
    const auto title = sms::templateForState(machine_.etat);
    if (!title)
        return; // a cancelled machine is told nothing
    const std::optional<sms::SmsAttempt> sent = ctx_.actions.sendMachineSms(this, machine_.idMachine, *title);
    // Nothing is counted when no attempt comes back.
    if (!sent)
        return;
    bool counted = false;
    zud::ui::guarded(this, [&] { counted = recordSmsSent(ctx_.db(), ctx_.session.CurrentUser, machine_.idMachine, *sent); });
    if (!counted)
        return;
    // Only the count is copied from the reloaded machine; the rest of machine_ stays as it was.
    if (auto m = loadMachine(ctx_.db(), machine_.idMachine))
        machine_.smsSent = m->smsSent;
    vSms_->setText(QString::number(machine_.smsSent));
}

void Tfrm_MachineEnAtelier::addWork() {
    if (!canAdd_)
        return;
    picker_->prepare(QStringLiteral("Ajouter un travail pour : ") + machine_.designation());
    if (ShowFFform(picker_, this) != mrOk)
        return;
    const qint64 idTrave = picker_->selectedId();
    // Guards against a mrOk without a selection, although choose already refuses one.
    if (idTrave == 0)
        return;
    qint64 id = 0;
    if (!zud::ui::guarded(this,
                          [&] {
                              id = zud::workshop::addWork(ctx_.db(), ctx_.session.CurrentUser, machine_.idMachine, idTrave,
                                                          QDate::currentDate(), QTime::currentTime());
                          }) ||
        id == 0)
        return;
    fillWorks();
    // The new work becomes the current row after the refill.
    for (int r = 0; r < workRows_.size(); ++r)
        if (workRows_[r].id == id)
            works_->setCurrentCell(r, 2);
    tabs_->setCurrentIndex(TabTravaux);
}

void Tfrm_MachineEnAtelier::deleteWork() {
    if (!canDelete_)
        return;
    const int r = works_->currentRow();
    if (workRows_.isEmpty() || r < 0 || r >= workRows_.size()) {
        As_MSG(shell::emptyListText(), true, this);
        return;
    }
    // Copied because fillWorks replaces workRows_.
    const WorkRow w = workRows_[r];
    if (zud::ui::asDestructiveConfirmation(QStringLiteral("Êtes vous sûr de supprimer ? "), w.designation, this) != mrYes)
        return;
    zud::ui::guarded(this, [&] { zud::workshop::deleteWork(ctx_.db(), ctx_.session.CurrentUser, w.id); });
    // Refilled whatever the outcome, so the table matches what is stored.
    fillWorks();
}

void Tfrm_MachineEnAtelier::showWorkDetails(int row) {
    if (row < 0 || row >= workRows_.size())
        return;
    const WorkRow w = workRows_[row];
    // The notes are part of the work: editable only where its amounts are.
    const bool ro = !canEditWorks();
    notes_->prepare(w.designation, w.details, ro);
    const int r = ShowFFform(notes_, this);
    if (!ro && r == mrOk) {
        zud::ui::guarded(this, [&] { updateWorkDetails(ctx_.db(), ctx_.session.CurrentUser, w.id, notes_->details()); });
        fillWorks();
    }
}

void Tfrm_MachineEnAtelier::workCellChanged(QTableWidgetItem *item) {
    // Only frais (column 3) and prix (column 5) are handled; the text set while filling is
    // ignored.
    if (fillingWorks_ || !item || (item->column() != 3 && item->column() != 5))
        return;
    const int r = item->row();
    if (r < 0 || r >= workRows_.size() || !canEditWorks())
        return;
    WorkRow w = workRows_[r];
    const QString text = item->text().trimmed();
    // Emptying the price removes it. An empty frais goes through Money::read like any other text.
    if (item->column() == 5 && text.isEmpty()) {
        w.prix.reset();
    } else {
        // NotNegative makes Money::read refuse negative amounts; the refusal reason comes back in
        // m.refusal.
        const Money::Reading m = Money::read(text, Money::Sign::NotNegative);
        if (!m.value) {
            As_MSG(QStringLiteral("Montant invalide : ") + shell::literal(text) + QStringLiteral("<br>") +
                       shell::literal(m.refusal),
                   true, this);
            fillingWorks_ = true;
            // The cell gets back the amount still held in workRows_, under fillingWorks_ so that
            // this does not come back here.
            item->setText(item->column() == 3 ? formatMoney(w.frais) : moneyText(w.prix));
            fillingWorks_ = false;
            return;
        }
        if (item->column() == 3)
            w.frais = *m.value;
        else
            w.prix = *m.value;
    }
    if (!zud::ui::guarded(this, [&] { updateWorkAmounts(ctx_.db(), ctx_.session.CurrentUser, w.id, w.prix, w.frais); }))
        w = workRows_[r]; // the stored amounts stay
    workRows_[r] = w;
    fillingWorks_ = true;
    // The cell is rewritten with formatMoney, so whatever was typed shows in the program's usual
    // money form.
    item->setText(item->column() == 3 ? formatMoney(w.frais) : moneyText(w.prix));
    fillingWorks_ = false;
    updateFooter();
}

void Tfrm_MachineEnAtelier::postRepairer() {
    if (machine_.sortie || !ctx_.session.can(Perm::ATL_ChangerReparateur))
        return;
    const qint64 code = reparateurBox_->currentData().toLongLong();
    // An unchanged choice is not written.
    if (code == machine_.reparateur)
        return;
    if (!zud::ui::guarded(this, [&] { setReparateur(ctx_.db(), machine_.idMachine, code); }))
        return;
    // machine_ follows the box only after a successful write.
    machine_.reparateur = code;
    vReparateur_->setText(reparateurBox_->currentText());
}

// Goes back to the stored repairer. fillMachine made sure that code has an item, so findData finds
// it.
void Tfrm_MachineEnAtelier::cancelRepairer() { reparateurBox_->setCurrentIndex(reparateurBox_->findData(machine_.reparateur)); }

void Tfrm_MachineEnAtelier::modifyReception() {
    if (!ctx_.actions.editReception || machine_.sortie)
        return;
    const qint64 id = machine_.idMachine;
    // When the machine no longer loads afterwards, the window closes with mrCancel and
    // receptionModified_ set for the caller.
    ctx_.actions.editReception(machine_.idBonR);
    auto m = loadMachine(ctx_.db(), id);
    if (!m) {
        receptionModified_ = true;
        closing_ = true;
        done(zud::ui::mrCancel);
        return;
    }
    const int tab = tabs_->currentIndex();
    etatArmed_ = false;
    // The window is filled again on the same tab. openMachine clears receptionModified_ and
    // disarms the selector, so both are set again after it.
    openMachine(id, tab, false);
    receptionModified_ = true;
    etatArmed_ = true;
}

bool Tfrm_MachineEnAtelier::generateExit() const {
    // Only counts when the box is ticked, the machine is not out, and the application can create
    // the voucher.
    return generateExit_->isChecked() && !machine_.sortie && bool(ctx_.actions.newExitForMachine);
}

void Tfrm_MachineEnAtelier::goToExitVoucher() {
    if (machine_.bonSortie <= 0 || !ctx_.actions.editExit || closing_)
        return;
    // Leaves without the closing steps (the machine is on a voucher: nothing here was editable);
    // the caller opens the voucher.
    exitRequested_ = machine_.bonSortie;
    closing_ = true;
    done(zud::ui::mrCancel);
}

void Tfrm_MachineEnAtelier::finish() {
    // closing_ stops finish from running twice, for example when done() is followed by a close
    // event.
    if (closing_)
        return;
    closing_ = true;
    // An engine error is shown; the window still closes, leaving the stored totals as they were.
    zud::ui::guarded(this, [&] {
        if (!loadMachine(ctx_.db(), machine_.idMachine))
            return;
        std::optional<qint64> rep;
        // A repairer picked but not posted with ✔ is still written here, through closeMachine.
        if (!machine_.sortie && ctx_.session.can(Perm::ATL_ChangerReparateur)) {
            const qint64 code = reparateurBox_->currentData().toLongLong();
            if (code != machine_.reparateur)
                rep = code;
        }
        closeMachine(ctx_.db(), machine_.idMachine, rep);
    });
    // Closes with mrOk even when the machine no longer loads or closeMachine failed.
    done(mrOk);
}

void Tfrm_MachineEnAtelier::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        // Escape goes through finish rather than reject, so the closing steps always run.
        finish();
        return;
    case Qt::Key_F1:
        if (canAdd_) {
            tabs_->setCurrentIndex(TabTravaux);
            addWork();
        }
        return;
    case Qt::Key_F7:
        tabs_->setCurrentIndex(TabHistorique);
        return;
    case Qt::Key_F8:
        tabs_->setCurrentIndex(TabPannes);
        return;
    case Qt::Key_F9:
        tabs_->setCurrentIndex(TabTravaux);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: // Enter presses the button that has the focus, and never closes the window
        zud::ui::pressFocusedButton(this);
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void Tfrm_MachineEnAtelier::closeEvent(QCloseEvent *e) {
    // Closing the window directly is turned into finish. When finish calls done(), closing_ is
    // already set and the close goes through.
    if (!closing_) {
        e->ignore();
        finish();
        return;
    }
    QDialog::closeEvent(e);
}

bool Tfrm_MachineEnAtelier::eventFilter(QObject *o, QEvent *e) {
    // Delete is consumed even without the right to delete, so the table never handles that key
    // itself.
    if (o == works_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
        if (canDelete_)
            deleteWork();
        return true;
    }
    // Double-clicking an empty list adds a work. On a list with rows the click goes on, so cells
    // can still be edited.
    if (o == works_->viewport() && e->type() == QEvent::MouseButtonDblClick && workRows_.isEmpty()) {
        if (canAdd_)
            addWork();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace zud::workshop::ui
