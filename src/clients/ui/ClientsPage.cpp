#include "clients/ui/ClientsPage.h"

#include <algorithm>

#include "clients/ui/ClientCommands.h"
#include "clients/ui/ClientDetails.h"
#include "clients/ui/ClientSelect.h"
#include "clients/ui/ClientWidgets.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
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
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::clients::ui {

using storage::RowSet;
using zud::ui::RowSetModel;

// ---- Column filter row -------------------------------------------------------------

ColumnFilterRow::ColumnFilterRow(QTableView *grid, QWidget *parent) : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("Clients_FilterRow"));
    setFixedHeight(28);
    QHeaderView *h = grid_->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, &ColumnFilterRow::place);
    connect(h, &QHeaderView::sectionMoved, this, &ColumnFilterRow::place);
    connect(h, &QHeaderView::geometriesChanged, this, &ColumnFilterRow::place);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFilterRow::place);
}

void ColumnFilterRow::rebuild() {
    for (QLineEdit *b : boxes_)
        delete b;
    boxes_.clear();
    QAbstractItemModel *m = grid_->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("flt_%1").arg(c));
        const QString header = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
        b->setPlaceholderText(QStringLiteral("Filtrer"));
        b->setAccessibleName(QStringLiteral("Filtre ") + header);
        b->setToolTip(QStringLiteral("Filtre de la colonne « ") + header + QStringLiteral(" »"));
        b->setValidator(new UpperCaseValidator(b));
        connect(b, &QLineEdit::textChanged, this, &ColumnFilterRow::changed);
        boxes_.push_back(b);
    }
    place();
}

void ColumnFilterRow::place() {
    QHeaderView *h = grid_->horizontalHeader();
    // The row and the grid share a parent.
    const int x0 = grid_->viewport()->mapTo(grid_, QPoint(0, 0)).x() + grid_->x() - x();
    for (int c = 0; c < int(boxes_.size()); ++c) {
        QLineEdit *b = boxes_[c];
        if (h->isSectionHidden(c)) {
            b->hide();
            continue;
        }
        b->setGeometry(x0 + h->sectionViewportPosition(c), 1, h->sectionSize(c), height() - 2);
        b->show();
    }
}

void ColumnFilterRow::clearAll() {
    bool any = false;
    for (QLineEdit *b : boxes_) {
        if (!b->text().isEmpty()) {
            b->blockSignals(true);
            b->clear();
            b->blockSignals(false);
            any = true;
        }
    }
    if (any)
        emit changed();
}

QStringList ColumnFilterRow::texts() const {
    QStringList out;
    for (QLineEdit *b : boxes_)
        out << (b->isHidden() ? QString() : b->text());
    return out;
}

QLineEdit *ColumnFilterRow::box(int column) const {
    return column >= 0 && column < int(boxes_.size()) ? boxes_[column] : nullptr;
}

// ---- Page --------------------------------------------------------------------------

namespace {

RowSetModel::Column column(const QString &header, std::function<QVariant(const RowSet &, int)> display,
                           Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    RowSetModel::Column c;
    c.header = header;
    c.display = std::move(display);
    c.align = align;
    return c;
}

QVariant textCell(const RowSet &rs, int r, int c) { return rs.text(r, c); }
QVariant dateCell(const RowSet &rs, int r, int c) {
    return storage::shortDate(QDate::fromString(rs.text(r, c), Qt::ISODate));
}

} // namespace

ClientsPage::ClientsPage(zud::ui::AppContext &ctx, QWidget *parent)
    : QWidget(parent), ctx_(ctx), commands_(new ClientCommands(ctx, this)) {
    setObjectName(QStringLiteral("ZevappsTaB_Clients"));
    setAccessibleName(QStringLiteral("COMPTES"));
    setStyleSheet(QStringLiteral(
        "QFrame#clients_FilterRecherche{border-radius:3px;}"
        "QFrame#clients_FilterRecherche QLabel{font-weight:bold;color:#1B2733;}"
        "QToolButton#Client_Fermer_FilterRecherche{border:none;font-weight:bold;color:#1B2733;}"
        "QLabel#lbl_Clients_Empty{color:#7A8694;font-size:12pt;}"
        "QLabel#lbl_Clients_Count{color:#4A5866;padding:4px 6px;}"
        "QTableView{gridline-color:#E1E6EC;selection-background-color:#2B8CDB;}"
        "QHeaderView::section{background:#EEF2F6;border:none;border-right:1px solid #D5DCE4;"
        "border-bottom:1px solid #C9D3DD;padding:4px 6px;font-weight:bold;}"));

    model_ = new RowSetModel(this);
    search_ = std::make_shared<ClientSearch>(RowSet(), ClientSearch::Fields::List);
    buildColumns();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 4);
    lay->setSpacing(6);

    resultBar_ = new QFrame(this);
    resultBar_->setObjectName(QStringLiteral("clients_FilterRecherche"));
    resultBar_->setAttribute(Qt::WA_StyledBackground, true);
    auto *rbLay = new QHBoxLayout(resultBar_);
    rbLay->setContentsMargins(10, 4, 4, 4);
    resultText_ = new QLabel(resultBar_);
    resultText_->setObjectName(QStringLiteral("clients_FilterRecherche_Text"));
    auto *closeBar = new QToolButton(resultBar_);
    closeBar->setObjectName(QStringLiteral("Client_Fermer_FilterRecherche"));
    closeBar->setText(QStringLiteral("X"));
    closeBar->setAccessibleName(QStringLiteral("Fermer la recherche"));
    closeBar->setToolTip(QStringLiteral("Fermer la recherche"));
    rbLay->addWidget(resultText_, 1);
    rbLay->addWidget(closeBar);
    resultBar_->hide();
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
    const int widths[] = {110, 100, 140, 220, 100, 200, 120, 120, 220, 110, 110, 110, 110, 140, 140, 110, 110, 110,
                          120, 140, 140, 130, 140, 140, 140, 220, 80};
    for (int c = 0; c < model_->columnCount(); ++c)
        grid_->setColumnWidth(c, c < int(std::size(widths)) ? widths[c] : 120);
    grid_->setColumnHidden(1, true); // "Date de creation"
    grid_->setColumnHidden(4, true); // "SOLDE"

    filterRow_ = new ColumnFilterRow(grid_, this);
    filterRow_->rebuild();
    filterRow_->hide();
    connect(filterRow_, &ColumnFilterRow::changed, this, &ClientsPage::applyFilter);
    lay->addWidget(filterRow_);
    lay->addWidget(grid_, 1);

    empty_ = new QLabel(QStringLiteral("<Liste est vide>"), grid_->viewport());
    empty_->setObjectName(QStringLiteral("lbl_Clients_Empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid_->viewport()->installEventFilter(this);

    footer_ = new QLabel(this);
    footer_->setObjectName(QStringLiteral("lbl_Clients_Count"));
    lay->addWidget(footer_);

    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex &) { showDetails(); });

    // Context menu and keys.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PM_Clients"));
    auto makeAction = [this](const char *name, const QString &text, QKeySequence key, void (ClientsPage::*slot)()) {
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
    QAction *del = makeAction("Supprimer1", QStringLiteral("Supprimer"), QKeySequence(), &ClientsPage::Btn_Clients_SupprimerClick);
    del->setVisible(false);
    auto *delKey = new QShortcut(QKeySequence(Qt::Key_Delete), grid_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(delKey, &QShortcut::activated, this, &ClientsPage::Btn_Clients_SupprimerClick);
    versementsAction_ = makeAction("Versement1", QStringLiteral("Versement"), QKeySequence(Qt::Key_F4),
                                   &ClientsPage::btn_Clients_VersementsClick);
    makeAction("CompteDtails1", QStringLiteral("Compte Détails "), QKeySequence(Qt::Key_F5), &ClientsPage::CompteDtails1Click);

    buildActionBar();
    details_ = new Tfrm_UserProper(ctx_, *this, this);

    zud::shell::RefreshHub::List list;
    list.name = zud::ui::lists::Clients;
    list.reload = [this] { reload(); };
    list.currentId = [this] { return currentId(); };
    list.locate = [this](qint64 id) { return locate(id); };
    list.selectFirst = [this] { selectFirst(); };
    list.isShown = [this] { return isVisible(); };
    list.reloadChanged = [this](const shell::Changes &c) { return reloadChanged(c); };
    refreshHandle_ = ctx_.refresh.add(std::move(list));
    // The rows are read when the page first comes on screen (showEvent).
}

ClientsPage::~ClientsPage() { ctx_.refresh.remove(refreshHandle_); }

void ClientsPage::buildColumns() {
    std::vector<RowSetModel::Column> cols;
    auto text = [](int c) { return [c](const RowSet &rs, int r) { return textCell(rs, r, c); }; };
    auto date = [](int c) { return [c](const RowSet &rs, int r) { return dateCell(rs, r, c); }; };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    cols.push_back(column(QStringLiteral("Ajouté"), [](const RowSet &rs, int r) -> QVariant {
                        return storage::DatePROshow(QDate::fromString(rs.text(r, col::Date_Creation), Qt::ISODate));
                    }));
    cols.push_back(column(QStringLiteral("Date de creation"), date(col::Date_Creation)));
    RowSetModel::Column type = column(QStringLiteral("Type de compte"),
                                      [](const RowSet &, int) -> QVariant { return QString(); }, Qt::AlignCenter);
    type.extra = [](const RowSet &rs, int r, int role) -> QVariant {
        const int t = int(rs.integer(r, col::type_client));
        if (role == Qt::DecorationRole)
            return typeIcon(t);
        if (role == Qt::ToolTipRole)
            return typeText(t);
        return {};
    };
    cols.push_back(type);
    cols.push_back(column(QStringLiteral("Compte "), text(col::RaisonSocial)));
    cols.push_back(column(QStringLiteral("SOLDE"), [](const RowSet &rs, int r) -> QVariant { return rowSolde(rs, r).toString(); },
                    right));
    cols.push_back(column(QStringLiteral("Nom et Prénom"), [](const RowSet &rs, int r) -> QVariant {
                        return rs.text(r, col::Nom) + QLatin1Char(' ') + rs.text(r, col::Prenom);
                    }));
    cols.push_back(column(QStringLiteral("Ville"), text(col::Ville)));
    cols.push_back(column(QStringLiteral("Région"), text(col::Region)));
    cols.push_back(column(QStringLiteral("Adresse"), text(col::Adresse)));
    cols.push_back(column(QStringLiteral("Téléphone"), text(col::Telephone)));
    cols.push_back(column(QStringLiteral("Telephone2"), text(col::Telephone2)));
    cols.push_back(column(QStringLiteral("Telephone3"), text(col::Telephone3)));
    cols.push_back(column(QStringLiteral("Telephone4"), text(col::Telephone4)));
    cols.push_back(column(QStringLiteral("Société"), text(col::Societe)));
    cols.push_back(column(QStringLiteral("N° Carte Identité"), text(col::Carte_IdentNo)));
    cols.push_back(column(QStringLiteral("RC"), text(col::RC_RC)));
    cols.push_back(column(QStringLiteral("N° ART"), text(col::RC_N_ART)));
    cols.push_back(column(QStringLiteral("IDENT"), text(col::RC_IDENT)));
    cols.push_back(column(QStringLiteral("Date de naissance"), date(col::DatedeNaissance)));
    cols.push_back(column(QStringLiteral("Lieu de naissance"), text(col::LieuDeNaissance)));
    cols.push_back(column(QStringLiteral("Profession"), text(col::Profession)));
    cols.push_back(column(QStringLiteral("Passeport No°"), text(col::PassportNo)));
    cols.push_back(column(QStringLiteral("P Date de délivrance"), date(col::PDateDeDelivrance)));
    cols.push_back(column(QStringLiteral("P Date d'expiration"), date(col::PDateDeValidite)));
    cols.push_back(column(QStringLiteral("P Délivré Par"), text(col::PDelivrePar)));
    cols.push_back(column(QStringLiteral("Remarques"), [](const RowSet &rs, int r) -> QVariant {
                        return rs.text(r, col::remarques).simplified();
                    }));
    cols.push_back(column(QStringLiteral("Sexe"), [](const RowSet &rs, int r) -> QVariant {
                        return sexeText(int(rs.integer(r, col::Sexe)));
                    }));
    // The type column filters on its text.
    columns_ = std::make_shared<std::vector<RowSetModel::Column>>(cols);
    (*columns_)[2].display = [](const RowSet &rs, int r) -> QVariant { return typeText(int(rs.integer(r, col::type_client))); };
    model_->setColumns(std::move(cols));
}

void ClientsPage::buildActionBar() {
    actionBar_ = new QWidget;
    actionBar_->setObjectName(QStringLiteral("Top_barTab_Clients"));
    actionBar_->setAttribute(Qt::WA_StyledBackground, true);
    actionBar_->setStyleSheet(QStringLiteral(
        "QWidget#Top_barTab_Clients{background:#F4F6F9;border-bottom:1px solid #D5DCE4;}"
        "QPushButton{padding:6px 14px;border:1px solid #B9C4D0;border-radius:3px;background:white;}"
        "QPushButton:hover{background:#EAF2FB;}"
        "QPushButton#Btn_Clients_Ajouter{background:#1F6FB2;color:white;border-color:#1F6FB2;font-weight:bold;}"
        "QToolButton#smrtbtn_clients{padding:5px 10px;border:1px solid #B9C4D0;border-radius:3px;background:white;}"
        "QToolButton#smrtbtn_clients:checked{background:#2B8CDB;color:white;border-color:#2B8CDB;}"
        "QLineEdit#Clients_Edt_Recherche{padding:5px;border:1px solid #B9C4D0;border-radius:3px;background:white;}"
        "QComboBox{padding:4px 8px;}"));
    auto *lay = new QHBoxLayout(actionBar_);
    lay->setContentsMargins(8, 6, 8, 6);
    lay->setSpacing(8);
    auto button = [&](const char *name, const QString &text, const QString &tip, void (ClientsPage::*slot)()) {
        auto *b = new QPushButton(text, actionBar_);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        lay->addWidget(b);
        return b;
    };
    button("Btn_Clients_Ajouter", QStringLiteral("Ajouter un compte"), QStringLiteral("Ajouter un compte (Inser)"),
           &ClientsPage::Btn_Clients_AjouterClick);
    button("Btn_Clients_Modifer", QStringLiteral("Modifier"), QStringLiteral("Modifier le compte (F2)"),
           &ClientsPage::Btn_Clients_ModiferClick);
    button("Btn_Clients_Supprimer", QStringLiteral("Supprimer"), QString(), &ClientsPage::Btn_Clients_SupprimerClick)
        ->hide();
    versements_ = button("btn_Clients_Versements", QStringLiteral("Versements"),
                         QStringLiteral("Versements du compte (F4)"), &ClientsPage::btn_Clients_VersementsClick);
    button("Btn_Clients_Details", QStringLiteral("Compte Détails "), QStringLiteral("Détails du compte (F5)"),
           &ClientsPage::CompteDtails1Click);
    lay->addStretch(1);

    typeView_ = new QComboBox(actionBar_);
    typeView_->setObjectName(QStringLiteral("ClientsTypeView"));
    typeView_->setAccessibleName(QStringLiteral("Comptes affichés"));
    typeView_->addItem(QStringLiteral("Tous les comptes"), kViewAll);
    typeView_->addItem(QStringLiteral("Tous sauf les fournisseurs"), kViewNoSuppliers);
    lay->addWidget(typeView_);
    connect(typeView_, &QComboBox::currentIndexChanged, this, &ClientsPage::ClientsTypeViewChange);

    smartButton_ = new QToolButton(actionBar_);
    smartButton_->setObjectName(QStringLiteral("smrtbtn_clients"));
    smartButton_->setText(QStringLiteral("Vue intelligente"));
    smartButton_->setCheckable(true);
    smartButton_->setToolTip(QStringLiteral("Filtres par colonne (F)"));
    lay->addWidget(smartButton_);
    connect(smartButton_, &QToolButton::toggled, this, &ClientsPage::setColumnFiltersVisible);

    searchEdit_ = new QLineEdit(actionBar_);
    searchEdit_->setObjectName(QStringLiteral("Clients_Edt_Recherche"));
    searchEdit_->setPlaceholderText(QStringLiteral("Recherche"));
    searchEdit_->setToolTip(QStringLiteral("Recherche > Raison social, Nom et Prenom, Ville, Région"));
    searchEdit_->setAccessibleName(QStringLiteral("Recherche"));
    searchEdit_->setAccessibleDescription(searchEdit_->toolTip());
    searchEdit_->setClearButtonEnabled(true);
    searchEdit_->setValidator(new UpperCaseValidator(searchEdit_));
    searchEdit_->setMinimumWidth(260);
    lay->addWidget(searchEdit_);
    connect(searchEdit_, &QLineEdit::textChanged, this, &ClientsPage::Clients_Edt_RechercheChange);
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this] { grid_->setFocus(); });
}

// ---- The list --------------------------------------------------------------------

void ClientsPage::reload() {
    zud::ui::guardedRead(this, [&] {
        RowSet rows = loadClientRows(ctx_.db());
        setRows(std::move(rows));
        loaded_ = true;
    });
    applyFilter();
}

void ClientsPage::setRows(RowSet rows) {
    // The filter in place reads the search keys of the old rows: lift it first. The keys
    // of the new rows are built by the first search that needs them.
    model_->setFilter(nullptr);
    search_.reset();
    model_->setRows(std::move(rows), col::id_client);
}

bool ClientsPage::reloadChanged(const shell::Changes &changed) {
    if (!loaded_)
        return false;
    const QList<qint64> ids = clientRowsToReread(ctx_.db(), changed);
    if (ids.isEmpty())
        return true;
    if (ids.size() > 500)
        return false;
    zud::ui::guardedRead(this, [&] {
        const RowSet fresh = loadClientRows(ctx_.db(), ids);
        RowSet rows = model_->rows();
        for (qint64 id : ids) {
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
    const qint64 keep = currentId();
    const int view = typeView_ ? typeView_->currentData().toInt() : kViewAll;
    const QByteArray folded = searchEdit_ ? ClientSearch::fold(searchEdit_->text()) : QByteArray();
    std::vector<std::pair<int, QString>> columnFilters;
    if (filterRow_ && !filterRow_->isHidden()) {
        const QStringList texts = filterRow_->texts();
        for (int c = 0; c < texts.size(); ++c)
            if (!texts[c].isEmpty())
                columnFilters.emplace_back(c, texts[c].toUpper());
    }
    if (view == kViewAll && folded.isEmpty() && columnFilters.empty()) {
        model_->setFilter(nullptr);
    } else {
        if (!search_)
            search_ = std::make_shared<ClientSearch>(model_->rows(), ClientSearch::Fields::List);
        std::shared_ptr<ClientSearch> search = search_;
        std::shared_ptr<std::vector<RowSetModel::Column>> cols = columns_;
        model_->setFilter([search, cols, view, folded, columnFilters](const RowSet &rs, int r) {
            if (!search->accepts(r, view, folded))
                return false;
            for (const auto &[c, t] : columnFilters)
                if (!(*cols)[c].display(rs, r).toString().toUpper().contains(t))
                    return false;
            return true;
        });
    }
    if (!(keep && locate(keep)))
        selectFirst();
    updateCounts();
}

void ClientsPage::updateCounts() {
    const int n = model_->rowCount();
    footer_->setText(n == 1 ? QStringLiteral("1 compte") : QStringLiteral("%1 comptes").arg(n));
    empty_->setVisible(n == 0);
    empty_->setGeometry(grid_->viewport()->rect());
    if (!searchEdit_ || searchEdit_->text().isEmpty()) {
        resultBar_->hide();
        return;
    }
    if (n == 0) {
        resultBar_->setStyleSheet(QStringLiteral("QFrame#clients_FilterRecherche{background:rgb(242,126,134);}"));
        resultText_->setText(QStringLiteral("Oups ! acunne resultat "));
    } else {
        resultBar_->setStyleSheet(QStringLiteral("QFrame#clients_FilterRecherche{background:rgb(170,235,160);}"));
        resultText_->setText(QStringLiteral("Resultat de recherche :") + QString::number(n));
    }
    resultBar_->setAccessibleName(resultText_->text());
    resultBar_->show();
}

qint64 ClientsPage::currentId() const {
    const QModelIndex i = grid_ ? grid_->currentIndex() : QModelIndex();
    return i.isValid() ? model_->idAt(i.row()) : 0;
}

bool ClientsPage::hasCurrentRow() const { return grid_->currentIndex().isValid() && model_->rowCount() > 0; }

bool ClientsPage::locate(qint64 id) {
    const int row = model_->visibleRowOfId(id);
    if (row < 0)
        return false;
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
    const int row = i.row() + delta;
    if (row < 0 || row >= model_->rowCount())
        return false;
    grid_->setCurrentIndex(model_->index(row, i.column()));
    grid_->scrollTo(model_->index(row, i.column()));
    return true;
}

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
    searchEdit_->clear();
    filterRow_->clearAll();
    if (typeView_->currentIndex() != 0)
        typeView_->setCurrentIndex(0);
    return locate(id);
}

// ---- Commands ----------------------------------------------------------------------

void ClientsPage::Btn_Clients_AjouterClick() {
    shell::Changes changed;
    const qint64 id = commands_->addClient(this, QString(), &changed);
    if (id <= 0)
        return;
    ctx_.refresh.RefreshDATABASE(changed);
    locateShowingAll(id);
}

void ClientsPage::Btn_Clients_ModiferClick() {
    if (zud::ui::refused(ctx_.session, shell::Perm::Client_Modifier, this))
        return;
    if (!hasCurrentRow()) {
        zud::ui::As_MSG(shell::emptyListText(), true, this);
        return;
    }
    const qint64 id = currentId();
    shell::Changes changed;
    if (commands_->modifyClient(this, id, &changed))
        afterModify(id, changed);
    else
        locate(id);
}

void ClientsPage::afterModify(qint64 id, const shell::Changes &changed) {
    ctx_.refresh.RefreshDATABASE(changed);
    locate(id);
}

TFrm_Load_Select_Client *ClientsPage::selector() {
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

void ClientsPage::showDetails() { details_->FormShow(); }

void ClientsPage::btn_Clients_VersementsClick() {
    if (!ctx_.actions.openPayments)
        return;
    if (!hasCurrentRow()) {
        zud::ui::As_MSG(QStringLiteral("La liste est vide "), true, this);
        return;
    }
    const qint64 id = currentId();
    ctx_.actions.openPayments(id, 0);
    // The window may have changed the client's payments and balance.
    ctx_.refresh.RefreshDATABASE();
    locate(id);
}

void ClientsPage::clearSearch() { searchEdit_->clear(); }

void ClientsPage::ClientsTypeViewChange() {
    ClientTypeFilter = typeView_->currentData().toInt() == kViewNoSuppliers ? QStringLiteral("(type_client<>3) ")
                                                                            : QStringLiteral("(type_client<>9999) ");
    if (searchEdit_->text().isEmpty())
        applyFilter();
    else
        searchEdit_->clear(); // runs the search with empty text
}

void ClientsPage::Clients_Edt_RechercheChange() { applyFilter(); }

void ClientsPage::Client_Fermer_FilterRechercheClick() {
    resultBar_->hide();
    searchEdit_->clear();
}

void ClientsPage::setColumnFiltersVisible(bool on) {
    if (smartButton_->isChecked() != on)
        smartButton_->setChecked(on); // comes back here through toggled
    filterRow_->setVisible(on);
    if (!on)
        filterRow_->clearAll();
    else
        filterRow_->rebuild();
    applyFilter();
}

void ClientsPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (e->spontaneous())
        return;
    if (!loaded_) {
        reload();
        selectFirst();
    }
    ctx_.refresh.ensureFresh(zud::ui::lists::Clients);
    versements_->setEnabled(bool(ctx_.actions.openPayments));
    versementsAction_->setEnabled(bool(ctx_.actions.openPayments));
    // Opening the page clears the column filters and reapplies the type view.
    if (smartButton_->isChecked())
        setColumnFiltersVisible(false);
    ClientsTypeViewChange();
}

bool ClientsPage::eventFilter(QObject *o, QEvent *e) {
    if (o == grid_->viewport() && e->type() == QEvent::Resize)
        empty_->setGeometry(grid_->viewport()->rect());
    if (o == grid_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool plainF = k->key() == Qt::Key_F && !(k->modifiers() & ~Qt::KeypadModifier);
        const bool ctrlF = k->key() == Qt::Key_F && k->modifiers() == Qt::ControlModifier;
        if (plainF || ctrlF) {
            setColumnFiltersVisible(!smartButton_->isChecked());
            return true;
        }
    }
    if (o == grid_ && e->type() == QEvent::ContextMenu) {
        menu_->popup(static_cast<QContextMenuEvent *>(e)->globalPos());
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace zud::clients::ui
