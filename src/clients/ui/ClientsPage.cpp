/*
 * Builds the accounts page: a table view over a RowSetModel, a column filter row that starts
 * hidden, a result banner, a count footer, the details window and a context menu. The menu's
 * shortcuts are also put on the action bar, which the host places apart from the page. Rows are
 * first read in showEvent through reload, and only changed clients are re-read through
 * reloadChanged. Both go through setRows, which drops the search index; applyFilter rebuilds it
 * when the type view or search text needs it. applyFilter merges the type view, the search text
 * and the column filters into one model filter, then restores the current client by id. The
 * refresh-hub entry added in the constructor is removed in the destructor.
 */
#include "clients/ui/ClientsPage.h"
#include "shell/Plural.h"
#include "shell/ui/Kit.h"

#include <algorithm>

#include "clients/ui/ClientCommands.h"
#include "clients/ui/ClientDetails.h"
#include "clients/ui/ClientSelect.h"
#include "clients/ui/ClientWidgets.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListColumns.h"
#include "shell/ui/ListView.h"
#include "storage/DataServices.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::clients::ui {

using storage::RowSet;
using zud::ui::RowSetModel;

// ---- Page --------------------------------------------------------------------------

ClientsPage::ClientsPage(zud::ui::AppContext &ctx, QWidget *parent)
    : QWidget(parent), ctx_(ctx), commands_(new ClientCommands(ctx, this)) {
    setObjectName(QStringLiteral("ZevappsTaB_Clients"));
    setAccessibleName(QStringLiteral("COMPTES"));
    setProperty("role", QStringLiteral("clientsPage"));

    model_ = new RowSetModel(this);
    // This index covers no rows. The first setRows drops it, and applyFilter builds a new one from
    // the model's rows when a search or the type view needs it.
    search_ = std::make_shared<ClientSearch>(RowSet(), ClientSearch::Fields::List);
    // Must run before the width loop and filterColumns, which both read the model's columns.
    buildColumns();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 4);
    lay->setSpacing(6);

    auto *closeBar = new QToolButton;
    closeBar->setObjectName(QStringLiteral("Client_Fermer_FilterRecherche"));
    closeBar->setToolTip(QStringLiteral("Fermer la recherche"));
    resultBar_ = new zud::ui::ResultBanner(QStringLiteral("clients_FilterRecherche"),
                                           QStringLiteral("clients_FilterRecherche_Text"), closeBar, this);
    resultText_ = resultBar_->label();
    lay->addWidget(resultBar_);
    connect(closeBar, &QToolButton::clicked, this, &ClientsPage::Client_Fermer_FilterRechercheClick);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid_Clients_DBTv1"));
    grid_->setAccessibleName(QStringLiteral("Liste des comptes"));
    zud::ui::setUpRowList(grid_, model_);
    grid_->setWordWrap(false);
    grid_->setIconSize(QSize(20, 20));
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setContextMenuPolicy(Qt::DefaultContextMenu);
    grid_->installEventFilter(this);
    // Widths by column index, in buildColumns' order: 27 entries for its 27 columns. For example,
    // index 3 ("Compte ") gets 220 and index 26 ("Sexe") gets 80. Any extra column falls back to
    // 120.
    const int widths[] = {110, 100, 140, 220, 100, 200, 120, 120, 220, 110, 110, 110, 110, 140,
                          140, 110, 110, 110, 120, 140, 140, 130, 140, 140, 140, 220, 80};
    for (int c = 0; c < model_->columnCount(); ++c)
        grid_->setColumnWidth(c, c < int(std::size(widths)) ? widths[c] : 120);
    // The indexes 1 and 4 follow the column order of buildColumns; reordering the columns there
    // means changing these too.
    grid_->setColumnHidden(1, true); // "Date de creation"
    grid_->setColumnHidden(4, true); // "SOLDE"

    filterRow_ = new zud::ui::ColumnFilterRow(
        grid_, QStringLiteral("Clients_FilterRow"),
        {QStringLiteral("flt_"), QStringLiteral("Filtrer"), QStringLiteral("Filtre "), true, false}, this);
    filterRow_->setColumns(filterColumns());
    filterRow_->hide();
    // Every change in the filter row re-runs the whole filter, including the type view and the
    // search text.
    connect(filterRow_, &zud::ui::ColumnFilterRow::changed, this, &ClientsPage::applyFilter);
    lay->addWidget(filterRow_);
    lay->addWidget(grid_, 1);

    zud::ui::addEmptyListText(grid_, QStringLiteral("<Liste est vide>"), QStringLiteral("lbl_Clients_Empty"))
        ->setStyleSheet(QStringLiteral("font-size:12pt;"));

    footer_ = new QLabel(this);
    footer_->setObjectName(QStringLiteral("lbl_Clients_Count"));
    footer_->setProperty("role", QStringLiteral("count"));
    lay->addWidget(footer_);

    // A double-click opens the details of the current row, whatever cell was clicked.
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex &) { showDetails(); });

    // Context menu and keys.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PM_Clients"));
    // Each action goes both into the context menu and onto the page. WidgetWithChildrenShortcut
    // makes its key fire only while the focus is inside a widget that holds the action.
    auto makeAction = [this](const char *name, const QString &text, const QKeySequence &key, void (ClientsPage::*slot)()) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        menu_->addAction(a);
        this->addAction(a);
        return a;
    };
    makeAction("Ajouterunclient1", QStringLiteral("Ajouter un client"), QKeySequence(Qt::Key_Insert),
               &ClientsPage::Btn_Clients_AjouterClick);
    makeAction("Modifier1", QStringLiteral("Modifier "), QKeySequence(Qt::Key_F2), &ClientsPage::Btn_Clients_ModiferClick);
    QAction *del = makeAction("Supprimer1", QStringLiteral("Supprimer"), QKeySequence(),
                              &ClientsPage::Btn_Clients_SupprimerClick);
    // Delete is bound to the grid alone as a WidgetShortcut, so Delete in the search box still
    // erases text rather than running the command.
    del->setVisible(false);
    auto *delKey = new QShortcut(QKeySequence(Qt::Key_Delete), grid_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(delKey, &QShortcut::activated, this, &ClientsPage::Btn_Clients_SupprimerClick);
    versementsAction_ = makeAction("Versement1", QStringLiteral("Versement"), QKeySequence(Qt::Key_F4),
                                   &ClientsPage::btn_Clients_VersementsClick);
    makeAction("CompteDtails1", QStringLiteral("Compte Détails "), QKeySequence(Qt::Key_F5), &ClientsPage::CompteDtails1Click);

    buildActionBar();
    // The page's keys work wherever the focus is on the page: the list, its filter row, the
    // search box and the rest of the action bar (which the main window places apart).
    for (QAction *a : menu_->actions())
        if (!a->shortcut().isEmpty())
            actionBar_->addAction(a);
    // Must come after buildActionBar, which creates searchEdit_; this filter lets Up and Down in
    // the search box move the list.
    searchEdit_->installEventFilter(this);
    details_ = new Tfrm_UserProper(ctx_, *this, this);

    // The handle is kept for the destructor's remove. The callback given here hides the result
    // banner and empties the search box.
    refreshHandle_ = zud::ui::addPageList(ctx_.refresh, zud::ui::lists::Clients, this,
                                          [this] { Client_Fermer_FilterRechercheClick(); });
    // The rows are read when the page first comes on screen (showEvent).
}

ClientsPage::~ClientsPage() { ctx_.refresh.remove(refreshHandle_); }

// Column order matters elsewhere: the width table, the hidden columns 1 and 4, and filterColumns'
// index 2 all depend on it.
void ClientsPage::buildColumns() {
    using namespace zud::ui;
    std::vector<RowSetModel::Column> cols;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    cols.push_back(relativeDateColumn(QStringLiteral("Ajouté"), col::Date_Creation));
    cols.push_back(dateColumn(QStringLiteral("Date de creation"), col::Date_Creation));
    // The type column shows no text. Its icon comes through DecorationRole and its name through
    // the tooltip, so sorting is set to the integer type instead of the empty display.
    cols.push_back(listColumn(
        QStringLiteral("Type de compte"), [](const RowSet &, int) -> QVariant { return QString(); }, Qt::AlignCenter,
        [](const RowSet &rs, int r, int role) -> QVariant {
            const int t = int(rs.integer(r, col::type_client));
            if (role == Qt::DecorationRole)
                return typeIcon(t);
            if (role == Qt::ToolTipRole)
                return typeText(t);
            return {};
        }));
    cols.back().sort.value = integerSort(col::type_client);
    cols.push_back(textColumn(QStringLiteral("Compte "), col::RaisonSocial));
    cols.push_back(listColumn(
        QStringLiteral("SOLDE"), [](const RowSet &rs, int r) -> QVariant { return formatMoney(rowSolde(rs, r)); }, right));
    // Sorting on cents orders balances by amount rather than by their formatted text.
    cols.back().sort.value = [](const RowSet &rs, int r) { return rowSolde(rs, r).cents(); };
    cols.push_back(listColumn(QStringLiteral("Nom et Prénom"), [](const RowSet &rs, int r) -> QVariant {
        return rs.text(r, col::Nom) + QLatin1Char(' ') + rs.text(r, col::Prenom);
    }));
    cols.push_back(textColumn(QStringLiteral("Ville"), col::Ville));
    cols.push_back(textColumn(QStringLiteral("Région"), col::Region));
    cols.push_back(textColumn(QStringLiteral("Adresse"), col::Adresse));
    cols.push_back(phoneColumn(QStringLiteral("Téléphone"), col::Telephone));
    cols.push_back(phoneColumn(QStringLiteral("Telephone2"), col::Telephone2));
    cols.push_back(phoneColumn(QStringLiteral("Telephone3"), col::Telephone3));
    cols.push_back(phoneColumn(QStringLiteral("Telephone4"), col::Telephone4));
    cols.push_back(textColumn(QStringLiteral("Société"), col::Societe));
    cols.push_back(textColumn(QStringLiteral("N° Carte Identité"), col::Carte_IdentNo));
    cols.push_back(textColumn(QStringLiteral("RC"), col::RC_RC));
    cols.push_back(textColumn(QStringLiteral("N° ART"), col::RC_N_ART));
    cols.push_back(textColumn(QStringLiteral("IDENT"), col::RC_IDENT));
    cols.push_back(dateColumn(QStringLiteral("Date de naissance"), col::DatedeNaissance));
    cols.push_back(textColumn(QStringLiteral("Lieu de naissance"), col::LieuDeNaissance));
    cols.push_back(textColumn(QStringLiteral("Profession"), col::Profession));
    cols.push_back(textColumn(QStringLiteral("Passeport No°"), col::PassportNo));
    cols.push_back(dateColumn(QStringLiteral("P Date de délivrance"), col::PDateDeDelivrance));
    cols.push_back(dateColumn(QStringLiteral("P Date d'expiration"), col::PDateDeValidite));
    cols.push_back(textColumn(QStringLiteral("P Délivré Par"), col::PDelivrePar));
    cols.push_back(listColumn(QStringLiteral("Remarques"),
                              [](const RowSet &rs, int r) -> QVariant { return rs.text(r, col::remarques).simplified(); }));
    cols.push_back(listColumn(QStringLiteral("Sexe"),
                              [](const RowSet &rs, int r) -> QVariant { return sexeText(int(rs.integer(r, col::Sexe))); }));
    model_->setColumns(std::move(cols));
}

std::vector<RowSetModel::Column> ClientsPage::filterColumns() const {
    std::vector<RowSetModel::Column> cols = model_->columns();
    // The grid shows only an icon here, so the column filters get the type's text for this column;
    // this relies on the type column staying at index 2.
    cols[2].display = [](const RowSet &rs, int r) -> QVariant { return typeText(int(rs.integer(r, col::type_client))); };
    return cols;
}

void ClientsPage::buildActionBar() {
    // The bar is created without a parent and is passed to the host alongside the page, apart from
    // the page's layout.
    actionBar_ = new QWidget;
    actionBar_->setObjectName(QStringLiteral("Top_barTab_Clients"));
    actionBar_->setAttribute(Qt::WA_StyledBackground, true);
    actionBar_->setProperty("role", QStringLiteral("clientsBar"));
    auto *lay = new QHBoxLayout(actionBar_);
    lay->setContentsMargins(8, 6, 8, 6);
    lay->setSpacing(8);
    auto button = [&](const char *name, const QString &text, const QString &tip, void (ClientsPage::*slot)()) {
        auto *b = new QPushButton(text, actionBar_);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        // TabFocus keeps a click on a button from taking the focus away from the list or search
        // box.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        lay->addWidget(b);
        return b;
    };
    button("Btn_Clients_Ajouter", QStringLiteral("Ajouter un compte"), QStringLiteral("Ajouter un compte (Inser)"),
           &ClientsPage::Btn_Clients_AjouterClick)
        ->setProperty("role", QStringLiteral("primary"));
    button("Btn_Clients_Modifer", QStringLiteral("Modifier"), QStringLiteral("Modifier le compte (F2)"),
           &ClientsPage::Btn_Clients_ModiferClick);
    button("Btn_Clients_Supprimer", QStringLiteral("Supprimer"), QString(), &ClientsPage::Btn_Clients_SupprimerClick)->hide();
    versements_ = button("btn_Clients_Versements", QStringLiteral("Versements"), QStringLiteral("Versements du compte (F4)"),
                         &ClientsPage::btn_Clients_VersementsClick);
    button("Btn_Clients_Details", QStringLiteral("Compte Détails "), QStringLiteral("Détails du compte (F5)"),
           &ClientsPage::CompteDtails1Click);
    lay->addStretch(1);

    typeView_ = new QComboBox(actionBar_);
    typeView_->setObjectName(QStringLiteral("ClientsTypeView"));
    typeView_->setAccessibleName(QStringLiteral("Comptes affichés"));
    // applyFilter and ClientsTypeViewChange read the item data, not the item text.
    typeView_->addItem(QStringLiteral("Tous les comptes"), kViewAll);
    typeView_->addItem(QStringLiteral("Tous sauf les fournisseurs"), kViewNoSuppliers);
    lay->addWidget(typeView_);
    // Connected only after both items are added, so filling the combo box does not trigger a
    // filter pass before the search box exists.
    connect(typeView_, &QComboBox::currentIndexChanged, this, &ClientsPage::ClientsTypeViewChange);

    smartButton_ = new QToolButton(actionBar_);
    smartButton_->setObjectName(QStringLiteral("smrtbtn_clients"));
    smartButton_->setText(QStringLiteral("Vue intelligente"));
    smartButton_->setCheckable(true);
    smartButton_->setToolTip(QStringLiteral("Filtres par colonne (F)"));
    lay->addWidget(smartButton_);
    connect(smartButton_, &QToolButton::toggled, this, &ClientsPage::setColumnFiltersVisible);

    searchEdit_ = new QLineEdit(actionBar_);
    // ClientsModule finds the search box by this object name to make it the page's focus proxy, so
    // renaming it breaks that lookup.
    searchEdit_->setObjectName(QStringLiteral("Clients_Edt_Recherche"));
    searchEdit_->setPlaceholderText(QStringLiteral("Recherche"));
    searchEdit_->setToolTip(QStringLiteral("Recherche > Raison social, Nom et Prenom, Ville, Région"));
    searchEdit_->setAccessibleName(QStringLiteral("Recherche"));
    searchEdit_->setAccessibleDescription(searchEdit_->toolTip());
    searchEdit_->setClearButtonEnabled(true);
    // Typed search text is upper-cased as it is entered.
    searchEdit_->setValidator(new UpperCaseValidator(searchEdit_));
    searchEdit_->setMinimumWidth(260);
    lay->addWidget(searchEdit_);
    connect(searchEdit_, &QLineEdit::textChanged, this, &ClientsPage::Clients_Edt_RechercheChange);
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this] { grid_->setFocus(); });
}

// ---- The list --------------------------------------------------------------------

void ClientsPage::reload() {
    // The rows, loaded_ and the hub's loaded notice are set inside the guarded read in that order.
    // The filter and selection are then reapplied outside it.
    zud::ui::guardedRead(this, [&] {
        RowSet rows = loadClientRows(ctx_.db());
        setRows(std::move(rows));
        loaded_ = true;
        ctx_.refresh.loaded(zud::ui::lists::Clients);
    });
    applyFilter();
}

void ClientsPage::setRows(RowSet rows) {
    // The filter in place reads the search keys of the old rows: lift it first. The keys
    // of the new rows are built by the first search that needs them.
    model_->setFilter(nullptr);
    search_.reset();
    // id_client is named as the id column, which currentId, locate and highestId use to map rows
    // to clients.
    model_->setRows(std::move(rows), col::id_client);
}

// Returns false when the list has never been read or fewEnoughToReread rejects the id count,
// leaving the list untouched. An empty id list means nothing shown changed, and the method returns
// true.
bool ClientsPage::reloadChanged(const shell::Changes &changed) {
    if (!loaded_)
        return false;
    QList<qint64> ids = clientRowsToReread(ctx_.db(), changed);
    if (!shell::fewEnoughToReread(ids))
        return false;
    if (ids.isEmpty())
        return true;
    zud::ui::guardedRead(this, [&] {
        const RowSet fresh = loadClientRows(ctx_.db(), ids);
        // The old rows of each id are removed first, then the fresh rows are inserted in order. An
        // id with no fresh row, such as a client no longer returned by loadClientRows, simply
        // drops out of the list.
        RowSet rows = model_->rows();
        for (qint64 id : ids) {
            // findInt is only called when rows remain, so an empty set skips the lookup.
            const int old = rows.rowCount() ? rows.findInt(col::id_client, id) : -1;
            if (old >= 0)
                rows.removeRow(old);
        }
        for (int r = 0; r < fresh.rowCount(); ++r)
            rows.insertRow(clientInsertPosition(rows, fresh.integer(r, col::id_client)), fresh, r);
        setRows(std::move(rows));
    });
    applyFilter();
    return true;
}

void ClientsPage::applyFilter() {
    // The client to keep is the current one, or the one remembered while a search showed nothing.
    const qint64 keep = currentId() ? currentId() : keptId_;
    // The null checks let this run before the type view, search box or filter row exist. In that
    // case it falls back to all accounts and empty text.
    const int view = typeView_ ? typeView_->currentData().toInt() : kViewAll;
    const storage::SearchNeedle typed(searchEdit_ ? searchEdit_->text() : QString());
    zud::ui::RowFilter accept;
    // With every account shown and no text, accept stays empty, so no search index is built and
    // only the column filters apply.
    if (view != kViewAll || !typed.isEmpty()) {
        if (!search_)
            search_ = std::make_shared<ClientSearch>(model_->rows(), ClientSearch::Fields::List);
        // The lambda holds its own copy of the index pointer, so it stays valid for as long as the
        // filter is installed, even after search_ is reset.
        accept = [search = search_, view, typed](const RowSet &, int r) { return search->accepts(r, view, typed); };
    }
    model_->setFilter(filterRow_ ? filterRow_->narrow(std::move(accept)) : std::move(accept));
    // For example, with client 42 current, typing text that matches no row leaves no current row,
    // so keptId_ becomes 42. Clearing the text later finds 42 again through locate, and keptId_
    // goes back to 0.
    if (!(keep && locate(keep)))
        selectFirst();
    // A search that hides every row leaves none current: the row is remembered and made
    // current again when the search is cleared.
    keptId_ = currentId() ? 0 : keep;
    updateCounts();
}

void ClientsPage::updateCounts() {
    const int n = model_->rowCount();
    // The footer always counts the rows that pass the filter. The banner only appears while search
    // text is present.
    footer_->setText(shell::counted(n, QStringLiteral("compte")));
    if (!searchEdit_ || searchEdit_->text().isEmpty()) {
        resultBar_->hide();
        return;
    }
    resultBar_->showResult(n == 0 ? QStringLiteral("Oups ! acunne resultat ")
                                  : QStringLiteral("Resultat de recherche :") + QString::number(n),
                           n > 0);
}

qint64 ClientsPage::currentId() const {
    const QModelIndex i = grid_ ? grid_->currentIndex() : QModelIndex();
    // 0 stands for "no current row" in applyFilter and in the module's currentClient action.
    return i.isValid() ? model_->idAt(i.row()) : 0;
}

// Both checks are needed: a current index can remain valid while the filtered model shows no rows.
bool ClientsPage::hasCurrentRow() const { return grid_->currentIndex().isValid() && model_->rowCount() > 0; }

bool ClientsPage::locate(qint64 id) {
    // Only rows that pass the current filter are found, so a hidden client returns false.
    const int row = model_->visibleRowOfId(id);
    if (row < 0)
        return false;
    // The cursor goes to whatever column sits at the left edge of the viewport, so locating a row
    // does not scroll the list sideways.
    const int column = grid_->horizontalHeader()->logicalIndexAt(0) >= 0 ? grid_->horizontalHeader()->logicalIndexAt(0) : 0;
    grid_->setCurrentIndex(model_->index(row, column));
    grid_->scrollTo(model_->index(row, column));
    return true;
}

void ClientsPage::selectFirst() {
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

bool ClientsPage::moveCurrent(int delta) {
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid())
        return false;
    // The column is kept. For example, row 0 with delta -1, or the last row with delta 1, returns
    // false without moving.
    const int row = i.row() + delta;
    if (row < 0 || row >= model_->rowCount())
        return false;
    grid_->setCurrentIndex(model_->index(row, i.column()));
    grid_->scrollTo(model_->index(row, i.column()));
    return true;
}

// Tries progressively wider steps. It first reads the list if needed and brings it up to date. If
// the id is not among all rows at all, not just the visible ones, it reloads and tries again. Only
// then does it clear the search text, the column filters and the type view. Returns false when the
// id is still not shown after all that.
bool ClientsPage::locateShowingAll(qint64 id) {
    if (!loaded_)
        reload();
    ctx_.refresh.ensureFresh(zud::ui::lists::Clients);
    if (locate(id))
        return true;
    if (model_->rows().findInt(col::id_client, id) < 0) {
        reload(); // a client added while the list was not kept up to date
        if (locate(id))
            return true;
    }
    // Clearing the text and changing the type view each re-run the filter through their signals
    // before the final locate.
    searchEdit_->clear();
    filterRow_->clearAll();
    // Index 0 is "Tous les comptes". The check avoids an extra filter pass when that view is
    // already selected.
    if (typeView_->currentIndex() != 0)
        typeView_->setCurrentIndex(0);
    return locate(id);
}

// ---- Commands ----------------------------------------------------------------------

void ClientsPage::Btn_Clients_AjouterClick() {
    const qint64 id = commands_->addClient(this, QString());
    // An id of 0 or less leaves the list where it was.
    if (id <= 0)
        return;
    locateShowingAll(id);
}

void ClientsPage::Btn_Clients_ModiferClick() {
    // The permission check comes before the empty-list check, so a refused user sees the refusal
    // even on an empty list.
    if (zud::ui::refused(ctx_.session, shell::Perm::Client_Modifier, this))
        return;
    if (!hasCurrentRow()) {
        zud::ui::As_MSG(shell::emptyListText(), true, this);
        return;
    }
    const qint64 id = currentId();
    commands_->modifyClient(this, id);
    // The edited client is selected again by id rather than by row position.
    locate(id);
}

TFrm_Load_Select_Client *ClientsPage::selector() {
    // Created once, parented to the page, and reused by the module's selectClient action on every
    // call.
    if (!selector_)
        selector_ = new TFrm_Load_Select_Client(ctx_, *commands_, this);
    return selector_;
}

void ClientsPage::Btn_Clients_SupprimerClick() {
    zud::ui::As_MSG(QStringLiteral("La suppression à été désactivé pour l'instant"), true, this);
}

void ClientsPage::CompteDtails1Click() {
    if (!hasCurrentRow()) {
        zud::ui::As_MSG(QStringLiteral("La liste est vide  , Vérifier le filtre "), true, this);
        return;
    }
    showDetails();
}

// Has no empty-list check; the double-click, the Enter key and CompteDtails1Click all end here.
void ClientsPage::showDetails() { details_->FormShow(); }

void ClientsPage::btn_Clients_VersementsClick() {
    // Without a payments action this returns without a message. showEvent also disables the button
    // and the F4 action in that case.
    if (!ctx_.actions.openPayments)
        return;
    if (!hasCurrentRow()) {
        zud::ui::As_MSG(QStringLiteral("La liste est vide "), true, this);
        return;
    }
    const qint64 id = currentId();
    // The window refreshes the lists after each change it makes; the list goes back to the
    // client it was on (the window may have moved it to another client).
    ctx_.actions.openPayments(id, 0);
    locate(id);
}

void ClientsPage::clearSearch() { searchEdit_->clear(); }

void ClientsPage::ClientsTypeViewChange() {
    // Only ClientTypeFilter is set here; the list itself is narrowed by the view value that
    // applyFilter reads.
    ClientTypeFilter = typeView_->currentData().toInt() == kViewNoSuppliers ? QStringLiteral("(type_client<>3) ")
                                                                            : QStringLiteral("(type_client<>9999) ");
    // With text present, clearing the box runs the filter once through textChanged. Calling
    // applyFilter as well would run it twice.
    if (searchEdit_->text().isEmpty())
        applyFilter();
    else
        searchEdit_->clear(); // runs the search with empty text
}

void ClientsPage::Clients_Edt_RechercheChange() { applyFilter(); }

void ClientsPage::Client_Fermer_FilterRechercheClick() {
    resultBar_->hide();
    // The filter re-runs through textChanged when text was present. When the box is already empty,
    // no signal follows, and the banner is hidden by the line above.
    searchEdit_->clear();
}

void ClientsPage::setColumnFiltersVisible(bool on) {
    // On a direct call, the inner call through toggled does the same work first; this outer call
    // then repeats it.
    if (smartButton_->isChecked() != on)
        smartButton_->setChecked(on); // comes back here through toggled
    filterRow_->setVisible(on);
    if (!on) {
        // The signals are blocked so that clearing each filter does not run the filter once per
        // column. The single applyFilter below covers the change.
        const QSignalBlocker quiet(filterRow_);
        filterRow_->clearAll();
    }
    applyFilter();
}

void ClientsPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Only shows that the application itself triggers, such as switching to this tab, reload or
    // reset the page. Spontaneous shows from the window system leave the list as it was.
    if (e->spontaneous())
        return;
    // It opens on the newest client.
    if (!loaded_) {
        reload();
        // highestId is taken as the newest client. If it is not visible, the first row is used
        // instead.
        if (!locate(model_->highestId()))
            selectFirst();
    }
    ctx_.refresh.ensureFresh(zud::ui::lists::Clients);
    // The button and the F4 action follow whether a payments action is set at each show.
    versements_->setEnabled(bool(ctx_.actions.openPayments));
    versementsAction_->setEnabled(bool(ctx_.actions.openPayments));
    // Opening the page clears the column filters and reapplies the type view.
    if (smartButton_->isChecked())
        setColumnFiltersVisible(false);
    // Also empties the search box when it holds text.
    ClientsTypeViewChange();
}

bool ClientsPage::eventFilter(QObject *o, QEvent *e) {
    if (o == searchEdit_ && e->type() == QEvent::KeyPress) {
        // Up and Down move the list's current row from the search box.
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            // The key is consumed even at either end of the list, so the cursor in the search box
            // never moves.
            moveCurrent(k->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    if (o == grid_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Enter opens the current account, as a double-click does.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            if (grid_->currentIndex().isValid())
                showDetails();
            // Enter is consumed even without a current row, so the table's own Enter handling
            // never runs.
            return true;
        }
        // Plain F allows only the keypad modifier, and Ctrl+F requires Control alone. Shift+F or
        // Alt+F therefore falls through to the table.
        const bool plainF = k->key() == Qt::Key_F && !(k->modifiers() & ~Qt::KeypadModifier);
        const bool ctrlF = k->key() == Qt::Key_F && k->modifiers() == Qt::ControlModifier;
        if (plainF || ctrlF) {
            setColumnFiltersVisible(!smartButton_->isChecked());
            return true;
        }
    }
    if (o == grid_ && e->type() == QEvent::ContextMenu) {
        // The menu opens at the pointer, whatever cell was clicked.
        menu_->popup(static_cast<QContextMenuEvent *>(e)->globalPos());
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace zud::clients::ui
