/*
 * Shows one view of the workshop's machines, either as a table or as a mosaic of cards; both share
 * one RowSetModel and one selection model. Searches and column filters narrow the list, and a
 * context menu acts on the current machine. loadView starts a ListFill into the model, and the
 * fill's signals refresh the counter and the "TOUS" search copy. reloadChanged rereads only the
 * machines a write touched and splices them back in loader order. The "TOUS" copy
 * (AtelierSearchText) is either extended slice by slice on this thread or built on a std::async
 * thread, and dropSearchText must stop and wait for that thread before the rows change. The
 * current machine is kept by id (keep, keptId_) across reloads and filters.
 */
#include "workshop/ui/AtelierPage.h"
#include "shell/Plural.h"
#include "shell/ui/Kit.h"
#include "shell/ui/ListFill.h"
#include "storage/Palette.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListColumns.h"
#include "shell/ui/ListView.h"
#include "shell/ui/RowSetModel.h"
#include "storage/DataServices.h"
#include "workshop/MachineStates.h"
#include "workshop/ui/MachineEnAtelier.h"
#include "workshop/ui/WorkshopUi.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <future>

namespace zud::workshop::ui {

using shell::Perm;
using storage::RowSet;
using zud::ui::As_MSG;
using zud::ui::RowSetModel;

namespace {

// Shown by checkCurrent when a command needs a current row and none is selected.
const QString kEmptyAtelier = QStringLiteral("La liste est vide  , Vérifier le filtre ");

// An empty stored date gives an empty cell instead of being parsed. Otherwise the ISO date is
// parsed and formatted by storage::DatePROshow.
QString relDateCell(const RowSet &rs, int r, int c) {
    return rs.utf8(r, c).isEmpty() ? QString() : storage::DatePROshow(QDate::fromString(rs.text(r, c), Qt::ISODate));
}

// One card of the "MOSAIQUE" display.
class CardDelegate : public QStyledItemDelegate {
public:
    // The delegate reads the RowSet directly rather than through model data. It needs the model to
    // map a visible row to its source row, because filtering hides rows without removing them from
    // the RowSet.
    CardDelegate(RowSetModel *model, QObject *parent) : QStyledItemDelegate(parent), model_(model) {}
    // A fixed size, which is what lets the card view use setUniformItemSizes(true).
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {320, 150}; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        const RowSet &rs = model_->rows();
        // index.row() counts only the rows the filter shows; sourceRow gives the row in the full
        // RowSet, which is where every column lookup must go.
        const int r = model_->sourceRow(index.row());
        // A 5-pixel gap around each card inside its 320x150 cell, so the box is 310x140.
        const QRect box = opt.rect.adjusted(5, 5, -5, -5);
        const bool selected = opt.state & QStyle::State_Selected;
        const int e = int(rs.integer(r, ac::etat_ent));
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // A selected card gets a 2-pixel theme-secondary border; the others get a 1-pixel soft
        // border.
        p->setPen(QPen(selected ? QColor(zud::Palette::current().themeSecondary) : QColor(zud::Palette::current().borderSoft),
                       selected ? 2 : 1));
        p->setBrush(selected ? QColor(zud::Palette::current().cardSelected) : QColor(zud::Palette::current().surface));
        p->drawRoundedRect(box, 5, 5);
        p->setPen(Qt::NoPen);
        // A 5-pixel strip down the card's left edge in the machine's state colour.
        p->setBrush(stateColor(e));
        p->drawRoundedRect(QRect(box.left(), box.top(), 5, box.height()), 2, 2);

        // The content starts 14 pixels in, clearing the 5-pixel strip. With the 140-pixel box this
        // leaves 124 pixels of height for text.
        const QRect in = box.adjusted(14, 8, -10, -8);
        QFont f = opt.font;
        QFont bold = f;
        bold.setBold(true);
        // With a 14-pixel font, lh is 16: the title takes 16 pixels and the five lines after it
        // end 98 pixels down, inside the 124 available.
        const int lh = QFontMetrics(f).height() + 2;
        // Draws the caption muted in a 78-pixel column, then the value in bold in the rest of the
        // width, elided on the right so a long value never spills into the next card.
        auto line = [&](int y, const QString &cap, const QString &val, const QColor &c = QColor(zud::Palette::current().text)) {
            p->setFont(f);
            p->setPen(QColor(zud::Palette::current().textMuted));
            const int cw = 78;
            p->drawText(QRect(in.left(), y, cw, lh), Qt::AlignLeft | Qt::AlignVCenter, cap);
            p->setPen(c);
            p->setFont(bold);
            p->drawText(QRect(in.left() + cw, y, in.width() - cw, lh), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(bold).elidedText(val, Qt::ElideRight, in.width() - cw));
        };
        p->setFont(bold);
        p->setPen(QColor(zud::Palette::current().themePrimary));
        // Family and designation separated by two spaces; the designation is simplified as in the
        // table's column, so stored line breaks or runs of spaces do not show.
        const QString title = rs.text(r, ac::famille) + QStringLiteral("  ") + rs.text(r, ac::DesignationSQL).simplified();
        p->drawText(QRect(in.left(), in.top(), in.width(), lh), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(bold).elidedText(title, Qt::ElideRight, in.width()));
        // The first line starts 2 pixels below the title; each later line steps down one lh.
        int y = in.top() + lh + 2;
        line(y, QStringLiteral("AJOUTE LE "), relDateCell(rs, r, ac::Date_entre));
        y += lh;
        line(y, QStringLiteral("CLIENT"), rs.text(r, ac::RaisonSocial));
        y += lh;
        line(y, QStringLiteral("ETAT"), stateText(e), stateColor(e));
        y += lh;
        line(y, QStringLiteral("N° BON "),
             QString::number(rs.integer(r, ac::id_bonR)) + QStringLiteral("   ") +
                 priorityText(zud::ui::priorityAt(rs, r, ac::Periorite)));
        y += lh;
        line(y, QStringLiteral("N° SÉRIE"), rs.text(r, ac::serial_n));
        // Undoes the save above, so the pens, brushes and fonts set here do not carry into the
        // next card the view paints.
        p->restore();
    }

private:
    RowSetModel *model_;
};

} // namespace

AtelierPage::AtelierPage(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("ZevappsTaB_Atelier"));
    setProperty("role", QStringLiteral("workshop"));
    model_ = new RowSetModel(this);
    fill_ = new zud::ui::ListFill(model_, this);
    // Each slice the fill reads updates the counter (and the search banner) and extends the "TOUS"
    // copy to the new rows.
    connect(fill_, &zud::ui::ListFill::progressed, this, [this] {
        showFillProgress();
        prepareSearchText();
    });
    connect(fill_, &zud::ui::ListFill::finished, this, [this] {
        showFillProgress();
        prepareSearchText();
    });
    // The error is rethrown inside guardedRead so it is handled the way the page's other reads
    // are.
    connect(fill_, &zud::ui::ListFill::failed, this, [this](const std::exception_ptr &error) {
        // The rows are incomplete: the list is read again when next shown or refreshed.
        loaded_ = false;
        updateCounter();
        if (zud::ui::abortedByRollback(error))
            zud::ui::guardedRead(this, [this] { reload(); }); // a write rolled back meanwhile
        else
            zud::ui::guardedRead(this, [&error] { std::rethrow_exception(error); });
    });
    // Must come before the filter row is given model_->columns() and before the column widths are
    // set.
    buildColumns();
    // Must come before buildMenu, which hands menu keys to actionBar_ and attaches the print menu
    // to printBtn_.
    buildActionBar();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->setSpacing(6);

    auto *searchRow = new QHBoxLayout;
    modeBtn_ = new QToolButton(this);
    modeBtn_->setObjectName(QStringLiteral("btn_ModeRecherche"));
    modeBtn_->setPopupMode(QToolButton::InstantPopup);
    modeBtn_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    modeBtn_->setMinimumWidth(120);
    modeBtn_->setAccessibleName(QStringLiteral("Recherche par"));
    // A disabled title entry, then one checkable entry per mode in an exclusive group. modeActs_
    // is filled in the enum's own order, which setSearchMode relies on when it compares an index
    // with int(m).
    auto *modeMenu = new QMenu(modeBtn_);
    modeMenu->setObjectName(QStringLiteral("pm_ModeRecherche"));
    auto *title = modeMenu->addAction(QStringLiteral("Recherche par >"));
    title->setEnabled(false);
    auto *group = new QActionGroup(modeMenu);
    for (SearchMode m : {SearchMode::Tous, SearchMode::Client, SearchMode::Designation, SearchMode::CodeBarre, SearchMode::NBon,
                         SearchMode::CodeMachine, SearchMode::DateDuBon}) {
        QAction *a = modeMenu->addAction(searchModeCaption(m));
        a->setCheckable(true);
        a->setChecked(m == SearchMode::Tous);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, m] { setSearchMode(m); });
        modeActs_.push_back(a);
    }
    modeMenu->addSeparator();
    motEntierAct_ = modeMenu->addAction(QStringLiteral("Mot entier"));
    motEntierAct_->setCheckable(true);
    connect(motEntierAct_, &QAction::toggled, this, &AtelierPage::setMotEntier);
    modeBtn_->setMenu(modeMenu);
    modeBtn_->setText(searchModeCaption(mode_));

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search_atelier"));
    search_->setStyleSheet(QStringLiteral("padding:5px;font-size:10pt;"));
    search_->setPlaceholderText(QStringLiteral("Rechercher une machine, un client, un code barre... (Entrée : détails)"));
    search_->setAccessibleName(QStringLiteral("Rechercher dans l'atelier"));
    // Enter and Up/Down in the search box are handled in eventFilter.
    search_->installEventFilter(this);
    zud::ui::upperCaseAsTyped(search_);
    // Every keystroke reapplies the search and the column filters.
    connect(search_, &QLineEdit::textChanged, this, &AtelierPage::search_atelierChange);

    auto *bannerClose = new QToolButton;
    bannerClose->setObjectName(QStringLiteral("btn_FermerRecherche"));
    bannerClose->setText(QStringLiteral("✕"));
    bannerClose->setAutoRaise(true);
    connect(bannerClose, &QToolButton::clicked, this, &AtelierPage::clearSearch);
    banner_ = new zud::ui::ResultBanner(QStringLiteral("pnl_ResultatRecherche"), QStringLiteral("lbl_ResultatRecherche"),
                                        bannerClose, this);
    banner_->layout()->setContentsMargins(10, 2, 2, 2);
    banner_->setBoldText(false);
    bannerText_ = banner_->label();

    searchRow->addWidget(modeBtn_);
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(banner_);
    lay->addLayout(searchRow);

    stack_ = new QStackedWidget(this);
    auto *listPage = new QWidget(stack_);
    auto *ll = new QVBoxLayout(listPage);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    grid_ = new QTableView(listPage);
    grid_->setObjectName(QStringLiteral("Grid_Atelier"));
    grid_->setAccessibleName(QStringLiteral("Liste des machines de l'atelier"));
    zud::ui::setUpRowList(grid_, model_);
    grid_->setWordWrap(false);
    grid_->horizontalHeader()->setSectionsMovable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->installEventFilter(this);
    // One width per column, in col order.
    const int widths[col::Count] = {118, 65,  110, 230, 120, 170, 95,  120, 70,  130,
                                    165, 170, 95,  110, 110, 110, 160, 100, 110, 110};
    for (int c = 0; c < col::Count; ++c)
        grid_->setColumnWidth(c, widths[c]);
    // Hidden until the smart view is switched on (setSmartView).
    filterRow_ = new zud::ui::ColumnFilterRow(
        grid_, QStringLiteral("RechercheROW_Atelier"),
        {QStringLiteral("filtre_col_"), QStringLiteral("Filtrer..."), QStringLiteral("Filtrer la colonne "), false, true},
        listPage);
    filterRow_->setColumns(model_->columns());
    filterRow_->hide();
    // A change in any column box reapplies the whole filter, together with the search text.
    connect(filterRow_, &zud::ui::ColumnFilterRow::changed, this, &AtelierPage::applyFilters);
    ll->addWidget(filterRow_);
    ll->addWidget(grid_, 1);
    stack_->addWidget(listPage);
    // An empty view says so, as the other lists do.
    zud::ui::addEmptyListText(grid_, QStringLiteral("<Liste est vide>"), QStringLiteral("lbl_Atelier_Empty"))
        ->setStyleSheet(QStringLiteral("font-size:12pt;"));

    auto *cardPage = new QWidget(stack_);
    auto *cl = new QVBoxLayout(cardPage);
    cl->setContentsMargins(0, 0, 0, 0);
    cards_ = new QListView(cardPage);
    cards_->setObjectName(QStringLiteral("Cards_Atelier"));
    cards_->setProperty("role", QStringLiteral("cards"));
    cards_->setAccessibleName(QStringLiteral("Machines de l'atelier en mosaïque"));
    cards_->setModel(model_);
    // The cards share the table's selection model, so the current row is the same in both
    // displays. The currentChanged connection below therefore covers both.
    cards_->setSelectionModel(grid_->selectionModel());
    cards_->setViewMode(QListView::IconMode);
    cards_->setFlow(QListView::LeftToRight);
    cards_->setWrapping(true);
    cards_->setResizeMode(QListView::Adjust);
    cards_->setMovement(QListView::Static);
    cards_->setUniformItemSizes(true);
    cards_->setSpacing(2);
    cards_->setSelectionMode(QAbstractItemView::SingleSelection);
    cards_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cards_->setItemDelegate(new CardDelegate(model_, cards_));
    cards_->setContextMenuPolicy(Qt::CustomContextMenu);
    cards_->installEventFilter(this);
    cardCaption_ = new QLabel(cardPage);
    cardCaption_->setObjectName(QStringLiteral("lbl_CardIndex"));
    cardCaption_->setAlignment(Qt::AlignRight);
    cl->addWidget(cards_, 1);
    cl->addWidget(cardCaption_);
    stack_->addWidget(cardPage);
    lay->addWidget(stack_, 1);

    connect(grid_, &QTableView::doubleClicked, this, [this] { openDetails(); });
    connect(cards_, &QListView::doubleClicked, this, [this] { openDetails(); });
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { showMenu(grid_->viewport()->mapToGlobal(p)); });
    connect(cards_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { showMenu(cards_->viewport()->mapToGlobal(p)); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateCardCaption(); });
    // The header menu lists each column with its visibility. The two exit columns are offered only
    // in the handed-back view (etat::Sortie). A toggle is stored in userHidden_ so that
    // applyColumnAvailability keeps the user's choice on later loads.
    connect(grid_->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu m(this);
        m.setObjectName(QStringLiteral("pm_ColonnesAtelier"));
        m.addSection(QStringLiteral("Colonnes"));
        for (int c = 0; c < col::Count; ++c) {
            if ((c == col::DateSortie || c == col::Sortie) && loadedView_ != etat::Sortie)
                continue;
            QAction *a = m.addAction(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            a->setCheckable(true);
            a->setChecked(!grid_->isColumnHidden(c));
            connect(a, &QAction::toggled, this, [this, c](bool on) {
                userHidden_[c] = !on;
                grid_->setColumnHidden(c, !on);
                filterRow_->relayout();
            });
        }
        m.exec(grid_->horizontalHeader()->mapToGlobal(p));
    });

    buildMenu();
    updatePrintCommands();
    // userHidden_ must be sized before applyColumnAvailability and setView index it. The columns
    // set to true are hidden until the user shows them.
    userHidden_.assign(col::Count, false);
    for (int c : {col::DateBon, col::Marque, col::Modele, col::Reference, col::Remarque, col::CodeMachine, col::DateSortie})
        userHidden_[c] = true;
    applyColumnAvailability();
    // setCurrentIndex does not emit activated, so no load happens here; the list is read on first
    // show. A view missing from the box leaves no selection.
    viewBox_->setCurrentIndex(viewBox_->findData(ctx_.session.AtelierView));
    updateCounter();
}

// Maps each display column to a loader column. AJOUTE and DATE DU BON both read Date_entre, and
// SORTIE and DATE DE SORTIE both read Date_sortie, each pair in two formats.
void AtelierPage::buildColumns() {
    using namespace zud::ui;
    std::vector<RowSetModel::Column> cols(col::Count);
    cols[col::Ajoute] = relativeDateColumn(QStringLiteral("AJOUTE"), ac::Date_entre);
    cols[col::NBon] = numberColumn(QStringLiteral("N° BON"), ac::id_bonR);
    cols[col::Famille] = textColumn(QStringLiteral("FAMILLE"), ac::famille);
    cols[col::Designation] = listColumn(QStringLiteral("Désignation (MACHINE)"), [](const RowSet &rs, int r) -> QVariant {
        return rs.text(r, ac::DesignationSQL).simplified();
    });
    cols[col::Etat] = stateColumn(ac::etat_ent);
    cols[col::Client] = textColumn(QStringLiteral("CLIENT"), ac::RaisonSocial);
    cols[col::Periorite] = priorityColumn(ac::Periorite);
    cols[col::Serie] = textColumn(QStringLiteral("N° SERIE"), ac::serial_n);
    cols[col::Heure] = textColumn(QStringLiteral("HEURE"), ac::Time_ent);
    cols[col::Reparateur] = textColumn(QStringLiteral("REPARATEUR"), ac::reparateurTXT);
    cols[col::ModifieBon] = dateColumn(QStringLiteral("MODIFIE LE (BON)"), ac::LastModifdata);
    cols[col::ModifieTravaux] = dateColumn(QStringLiteral("MODIFIE LE (TRAVAUX+ETAT)"), ac::LastTravauxModif);
    cols[col::DateBon] = dateColumn(QStringLiteral("DATE DU BON"), ac::Date_entre);
    cols[col::Marque] = textColumn(QStringLiteral("MARQUE"), ac::marque);
    cols[col::Modele] = textColumn(QStringLiteral("MODELE"), ac::Model_ent);
    cols[col::Reference] = textColumn(QStringLiteral("REFERENCE"), ac::Reference_ent);
    cols[col::Remarque] = textColumn(QStringLiteral("REMARQUE"), ac::remarques);
    cols[col::CodeMachine] = numberColumn(QStringLiteral("CODE MACHINE"), ac::Id_machine);
    cols[col::DateSortie] = dateColumn(QStringLiteral("DATE DE SORTIE"), ac::Date_sortie);
    cols[col::Sortie] = relativeDateColumn(QStringLiteral("SORTIE"), ac::Date_sortie);
    model_->setColumns(std::move(cols));
}

void AtelierPage::buildActionBar() {
    actionBar_ = new QWidget;
    actionBar_->setObjectName(QStringLiteral("Top_barTab_atelier"));
    actionBar_->setProperty("role", QStringLiteral("workshopBar"));
    auto *h = new QHBoxLayout(actionBar_);
    h->setContentsMargins(8, 4, 8, 4);
    viewBox_ = new QComboBox(actionBar_);
    viewBox_->setObjectName(QStringLiteral("atelier_changeVIEW"));
    viewBox_->setAccessibleName(QStringLiteral("Vue de l'atelier"));
    viewBox_->setMinimumWidth(210);
    // The still-in-the-workshop view, one view per state (its text and icon), every machine.
    viewBox_->addItem(QIcon(), QStringLiteral("EN ATELIER (TOUS LES ETATS)"), 5);
    for (int e : machines::states())
        viewBox_->addItem(stateIcon(e), stateText(e), e);
    viewBox_->addItem(QIcon(), QStringLiteral("TOUTES LES MACHINES"), kAllView);
    // activated fires only on a user's choice, so the index changes made in code (loadView, the
    // constructor) never start a load themselves.
    connect(viewBox_, &QComboBox::activated, this, [this](int i) { setView(viewBox_->itemData(i).toInt()); });
    counter_ = new QLabel(actionBar_);
    counter_->setObjectName(QStringLiteral("lbl_Atelier_NbrMachine"));
    counter_->setProperty("role", QStringLiteral("count"));
    // A toggle button, as on the other list pages.
    smart_ = new QPushButton(QStringLiteral("Vue intelligente"), actionBar_);
    smart_->setObjectName(QStringLiteral("chk_VueIntelligente"));
    smart_->setCheckable(true);
    smart_->setAutoDefault(false);
    // The toggle drives setSmartView, which shows or hides the column filter row.
    connect(smart_, &QPushButton::toggled, this, &AtelierPage::setSmartView);
    // Print drop-down: the entries of the context menu's "Imprimer" (made with the menu).
    printBtn_ = new QToolButton(actionBar_);
    printBtn_->setObjectName(QStringLiteral("btn_Atelier_Imprimer"));
    printBtn_->setText(QStringLiteral("Imprimer"));
    printBtn_->setPopupMode(QToolButton::InstantPopup);
    printBtn_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    apercu_ = new QCheckBox(QStringLiteral("Aperçu"), actionBar_);
    apercu_->setObjectName(QStringLiteral("CB_Atelier_AprPrint"));
    // On by default; its state is passed to printReception as the first print option.
    apercu_->setChecked(true);
    detailsBtn_ = new QPushButton(QStringLiteral("Détails de la machine "), actionBar_);
    detailsBtn_->setObjectName(QStringLiteral("btn_Atelier_MachineDetails"));
    connect(detailsBtn_, &QPushButton::clicked, this, [this] { openDetails(); });
    h->addWidget(viewBox_);
    h->addWidget(counter_);
    h->addWidget(printBtn_);
    h->addWidget(apercu_);
    h->addStretch();
    h->addWidget(smart_);
    h->addWidget(detailsBtn_);
}

// The entry's key is given to both the page and the action bar (through addListEntry), so it works
// wherever the focus is; triggering runs fn.
QAction *AtelierPage::addMenuAction(QMenu *m, const QString &text, const QKeySequence &key, const char *name,
                                    std::function<void()> fn) {
    QAction *a = addListEntry(m, text, key, name, {this, actionBar_});
    connect(a, &QAction::triggered, this, std::move(fn));
    return a;
}

void AtelierPage::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("Pm_Atelier"));
    stateMenu_ = new QMenu(QStringLiteral("Changer l'état "), menu_);
    stateMenu_->setObjectName(QStringLiteral("mnu_ChangerEtat"));
    // Each state entry calls changeStateOfCurrent with that state.
    fillStateMenu(stateMenu_, [this](int e) { changeStateOfCurrent(e); });
    // The page's keys work wherever the focus is on the page: the list or the cards, the search
    // box, the filter row and the action bar (which the main window places apart).
    giveMenuKeysTo(stateMenu_, {this, actionBar_});
    // The state submenu's action, the work and exit actions, the voucher edit and the separator
    // are kept so Pm_AtelierPopup can hide them for a handed-back machine.
    stateMenuAct_ = menu_->addMenu(stateMenu_);
    addWorkAct_ = addMenuAction(menu_, QStringLiteral("Ajouter un travail..."), QKeySequence(Qt::Key_F1), "act_AjouterUnTravail",
                                [this] { addWorkOnCurrent(); });
    exitAct_ = addMenuAction(menu_, QStringLiteral("Générer un bon de sortie... "), QKeySequence(QStringLiteral("Ctrl+S")),
                             "act_GenererBonSortie", [this] { newExitForCurrent(); });
    sepAfterState_ = menu_->addSeparator();
    addMenuAction(menu_, QStringLiteral("Liste des travaux..."), QKeySequence(Qt::Key_F9), "act_ListeTravaux",
                  [this] { openDetails(Tfrm_MachineEnAtelier::TabTravaux); });
    addMenuAction(menu_, QStringLiteral("Pannes déclarés"), QKeySequence(Qt::Key_F8), "act_PannesDeclares",
                  [this] { openDetails(Tfrm_MachineEnAtelier::TabPannes); });
    addMenuAction(menu_, QStringLiteral("Historique des états "), QKeySequence(Qt::Key_F7), "act_HistoriqueEtats",
                  [this] { openDetails(Tfrm_MachineEnAtelier::TabHistorique); });
    menu_->addSeparator();
    modifyBonAct_ = addMenuAction(menu_, QStringLiteral("Modifier le bon de récéption "), QKeySequence(),
                                  "act_ModifierBonReception", [this] { modifyReceptionOfCurrent(); });
    QMenu *vue = menu_->addMenu(QStringLiteral("VUE"));
    vue->setObjectName(QStringLiteral("mnu_Vue"));
    addMenuAction(vue, QStringLiteral("LISTE"), QKeySequence(QStringLiteral("Ctrl+L")), "act_VueListe",
                  [this] { setCardDisplay(false); });
    addMenuAction(vue, QStringLiteral("MOSAIQUE"), QKeySequence(QStringLiteral("Ctrl+M")), "act_VueMosaique",
                  [this] { setCardDisplay(true); });
    // The same QMenu serves the context menu and printBtn_, so the two share entries and keys.
    printMenu_ = menu_->addMenu(QStringLiteral("Imprimer"));
    printMenu_->setObjectName(QStringLiteral("pm_Atelier_Print"));
    using zud::ui::ReceptionDoc;
    addMenuAction(printMenu_, QStringLiteral("Bon  (N° BON)"), QKeySequence(QStringLiteral("Ctrl+P")), "BonNBON1",
                  [this] { printCurrent(ReceptionDoc::VoucherA4); });
    addMenuAction(printMenu_, QStringLiteral("Bon Format \"A6\" (N°machine)"), QKeySequence(QStringLiteral("Ctrl+Alt+P")),
                  "BonFormatA6Nmachine1", [this] { printCurrent(ReceptionDoc::SheetA6); });
    addMenuAction(printMenu_, QStringLiteral("Imprimer l'étiquette (Code barre)"), QKeySequence(), "Imprimerltiquette1",
                  [this] { printCurrent(ReceptionDoc::Labels); });
    printBtn_->setMenu(printMenu_);
    // Refreshes the enabled state each time the menu opens, since ctx_.actions.printReception is
    // read at that moment.
    connect(printMenu_, &QMenu::aboutToShow, this, &AtelierPage::updatePrintCommands);
    menu_->addSeparator();
    addMenuAction(menu_, QStringLiteral("Détails de la machine... "), QKeySequence(), "act_DetailsMachine",
                  [this] { openDetails(); });

    // Keys of the list that are not menu entries.
    auto *find = new QAction(this);
    find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, this, [this] { setSmartView(!smartView()); });
    addAction(find);
    actionBar_->addAction(find);
}

// The machine window is made on first use and reused after that, parented to the page.
Tfrm_MachineEnAtelier *AtelierPage::machineWindow() {
    if (!machineWindow_)
        machineWindow_ = new Tfrm_MachineEnAtelier(ctx_, this);
    return machineWindow_;
}

// ---------------------------------------------------------------------------------------------
// Views and rows

void AtelierPage::setView(int view) {
    // An invalid view falls back to kDefaultView before it is stored in the session, so the
    // session never keeps a view the box cannot show.
    if (!isValidView(view))
        view = kDefaultView;
    ctx_.session.AtelierView = view;
    // A view change offers the exit columns afresh: "SORTIE" shown, "DATE DE SORTIE" available.
    userHidden_[col::Sortie] = false;
    userHidden_[col::DateSortie] = true;
    loadView(view);
}

void AtelierPage::loadView(int view) {
    if (!isValidView(view))
        view = kDefaultView;
    // The current machine's id is taken before the rows are replaced, so showReloaded can select
    // it again.
    const qint64 keep = currentId();
    loadedView_ = view;
    // The search copy points at the rows the fill is about to replace, so any background build is
    // stopped and waited for first.
    dropSearchText();
    // The first rows now, the rest while the list is on screen. Unread until it succeeds.
    loaded_ = false;
    fill_->start(ctx_.db(), atelierSql(view), ac::columns, ac::Id_machine);
    // Painting stays off until showReloaded has restored the selection and the filter, so the new
    // rows never show unfiltered.
    setUpdatesEnabled(false);
    loaded_ = true;
    // Current from now: a write while it fills is a new reason to read it.
    ctx_.refresh.loaded(zud::ui::lists::Atelier);
    applyColumnAvailability();
    {
        // Moves the box to the loaded view without emitting its signals.
        QSignalBlocker b(viewBox_);
        viewBox_->setCurrentIndex(viewBox_->findData(view));
    }
    showReloaded(keep);
}

void AtelierPage::reload() { loadView(ctx_.session.AtelierView); }

// Returns false without touching the list whenever only a full read is right: not loaded, still
// filling, or showing a view other than the session's.
bool AtelierPage::reloadChanged(const shell::Changes &changed) {
    // While the list fills, it is read again from the start.
    if (!loaded_ || isFilling() || loadedView_ != ctx_.session.AtelierView)
        return false;
    // The ids come from both the listed rows and the stored ones, so rows that entered or left the
    // view are caught too.
    QList<qint64> ids = atelierRowsToReread(ctx_.db(), model_->rows(), changed);
    // Past a few hundred rows, reading the view again is as quick.
    if (!shell::fewEnoughToReread(ids))
        return false;
    reloadMachines(ids);
    return true;
}

// Rereads the given machines and replaces their rows in place, keeping the loader's order. While a
// fill is running it reads the whole view instead.
void AtelierPage::reloadMachines(const QList<qint64> &ids) {
    if (isFilling()) {
        reload();
        return;
    }
    const qint64 keep = currentId();
    std::vector<RowSet> fresh;
    fresh.reserve(ids.size());
    // Every fresh row is read before any change, so a read that throws leaves the list as it was.
    for (qint64 id : ids)
        fresh.push_back(loadAtelierMachine(ctx_.db(), loadedView_, id));
    setUpdatesEnabled(false);
    // The background copy holds a pointer to these rows, so it is stopped before editRows changes
    // them.
    dropSearchText();
    model_->editRows([&](RowSet &rows) {
        for (int i = 0; i < ids.size(); ++i) {
            const qint64 id = ids[i];
            // The old row is removed and the fresh one, if the view still lists the machine, is
            // inserted where the loader's order puts it. For example, a machine moved out of view
            // 1 reads back no row, so it only disappears.
            const int old = rows.rowCount() ? rows.findInt(ac::Id_machine, id) : -1;
            if (old >= 0)
                rows.removeRow(old);
            const RowSet &one = fresh[size_t(i)];
            if (one.rowCount() == 1)
                rows.insertRow(atelierInsertPosition(rows, one.utf8(0, ac::Date_entre), id), one, 0);
        }
    });
    showReloaded(keep);
}

// Reselects the kept machine, or else the first row.
void AtelierPage::showReloaded(qint64 keep) {
    if (!(keep && locate(keep)))
        selectFirst();
    updateCounter();
    // A search typed before the reload is applied again to the new rows.
    if (!search_->text().isEmpty())
        search_atelierChange();
    setUpdatesEnabled(true);
    // Built only once the rows are stable and painting is back on.
    prepareSearchText();
    emit reloaded();
}

// Prepares the "TOUS" copy only when it can be used: the list is loaded, the mode is "TOUS" and no
// background build is pending.
void AtelierPage::prepareSearchText() {
    // Ready before the user types, so that the first keystroke is as quick as the next ones.
    if (!loaded_ || mode_ != SearchMode::Tous || tousBuild_.valid())
        return;
    if (isFilling() || tousIndex_) {
        // While the list is read, the copy follows it a slice at a time: a keystroke never
        // waits for the copy of every row, and the copy is whole when the last row is in.
        if (!tousIndex_)
            tousIndex_ = std::make_shared<AtelierSearchText>();
        // Extended on this thread: each call folds only the rows added since the last one.
        tousIndex_->extend(model_->rows());
        return;
    }
    // Rows read at once or edited: made beside the user interface. The rows are not changed
    // before dropSearchText has waited for it.
    const RowSet *rows = &model_->rows();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    tousStop_ = stop;
    tousBuild_ = std::async(std::launch::async, [rows, stop] { return std::make_shared<AtelierSearchText>(*rows, stop.get()); });
}

// Waits for any background build so it cannot read rows the page is destroying.
AtelierPage::~AtelierPage() { dropSearchText(); }

void AtelierPage::dropSearchText() {
    // A copy still being made for rows about to change is stopped, not waited for.
    if (tousBuild_.valid()) {
        // Sets the stop flag so the task ends early. Its result is incomplete and is discarded by
        // the reset below.
        tousStop_->store(true);
        tousBuild_.wait();
    }
    tousBuild_ = {};
    tousIndex_.reset();
}

// Returns the copy the "TOUS" filter uses. get() blocks until a background build finishes; the
// copy is then extended to rows appended since. The pointer lives until the next dropSearchText.
const AtelierSearchText *AtelierPage::searchText() {
    if (tousBuild_.valid())
        tousIndex_ = tousBuild_.get();
    if (!tousIndex_)
        tousIndex_ = std::make_shared<AtelierSearchText>();
    tousIndex_->extend(model_->rows()); // the rows read since the last slice
    return tousIndex_.get();
}

void AtelierPage::applyColumnAvailability() {
    // The exit columns are shown only in the handed-back view and only when the user has not
    // hidden them. Every other column follows userHidden_ alone.
    const bool v6 = loadedView_ == etat::Sortie;
    for (int c = 0; c < col::Count; ++c) {
        bool hidden = userHidden_.empty() ? false : userHidden_[c];
        if (c == col::DateSortie || c == col::Sortie)
            hidden = !v6 || userHidden_[c];
        grid_->setColumnHidden(c, hidden);
    }
    // The filter boxes follow the columns, so they are laid out again after visibility changes.
    filterRow_->relayout();
}

bool AtelierPage::isFilling() const { return fill_->isFilling(); }

void AtelierPage::finishFill() { fill_->finish(); }

QString AtelierPage::counterText() const {
    // Counts every row read, not only the filtered ones, with a note added while the fill is still
    // running.
    const QString n = shell::counted(model_->rows().rowCount(), QStringLiteral("MACHINE"), QStringLiteral("MACHINES"));
    return isFilling() ? n + zud::ui::fillingNote() : n;
}

// A search on screen updates its banner count as more rows arrive.
void AtelierPage::showFillProgress() {
    updateCounter();
    if (!search_->text().isEmpty())
        showSearchResult();
}

void AtelierPage::updateCounter() {
    counter_->setText(counterText());
    updateCardCaption();
}

void AtelierPage::updateCardCaption() {
    const int r = currentVisibleRow();
    // Shows the 1-based position of the current row over the visible rows. The third of 40 rows
    // shows "3 / 40 "; no current row shows "0 / 40 ".
    cardCaption_->setText(QStringLiteral("%1 / %2 ").arg(r < 0 ? 0 : r + 1).arg(model_->rowCount()));
}

int AtelierPage::currentVisibleRow() const {
    // The selection model is shared by the table and the cards, so this row counts only visible
    // rows.
    const QModelIndex i = grid_->selectionModel()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

qint64 AtelierPage::currentId() const {
    const int r = currentVisibleRow();
    // 0 stands for no current machine here and in every caller that keeps an id.
    return r < 0 ? 0 : model_->idAt(r);
}

// True only when a row is current and the filter shows at least one row.
bool AtelierPage::hasCurrent() const { return currentVisibleRow() >= 0 && model_->rowCount() > 0; }

void AtelierPage::setCurrentVisibleRow(int row) {
    // An out-of-range row clears the selection, so nothing is current.
    if (row < 0 || row >= model_->rowCount()) {
        grid_->selectionModel()->clear();
        updateCardCaption();
        return;
    }
    const QModelIndex i = model_->index(row, 0);
    // Selects the whole row. The cards are scrolled too only when they are the page on screen.
    grid_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid_->scrollTo(i);
    if (stack_->currentIndex() == 1)
        cards_->scrollTo(i);
    updateCardCaption();
}

// Makes the machine current if the filter shows it; returns false otherwise.
bool AtelierPage::locate(qint64 idMachine) {
    int r = model_->visibleRowOfId(idMachine);
    // A row not read yet is waited for.
    if (r < 0 && isFilling() && fill_->readUntil(idMachine))
        r = model_->visibleRowOfId(idMachine);
    if (r < 0)
        return false;
    setCurrentVisibleRow(r);
    return true;
}

void AtelierPage::selectFirst() { setCurrentVisibleRow(model_->rowCount() > 0 ? 0 : -1); }

// Moves the current row by delta within the visible rows, clamped at both ends.
void AtelierPage::moveCurrent(int delta) {
    if (model_->rowCount() == 0)
        return;
    // With no current row (-1), moving down selects row 0. Moving up from row 0 stays on row 0.
    const int r = std::clamp(currentVisibleRow() + delta, 0, model_->rowCount() - 1);
    setCurrentVisibleRow(r);
}

// ---------------------------------------------------------------------------------------------
// Search and column filters

void AtelierPage::setSearchMode(SearchMode m) {
    // modeActs_ was filled in enum order, so the entry at index int(m) is the one checked.
    mode_ = m;
    modeBtn_->setText(searchModeCaption(m));
    for (size_t i = 0; i < modeActs_.size(); ++i)
        modeActs_[i]->setChecked(int(i) == int(m));
    // Digits-only modes get a validator. Text already typed that is not all digits is cleared with
    // signals blocked, because search_atelierChange is called explicitly below.
    if (searchModeDigitsOnly(m)) {
        search_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), search_));
        if (!QRegularExpression(QStringLiteral("^[0-9]*$")).match(search_->text()).hasMatch()) {
            QSignalBlocker b(search_);
            search_->clear();
        }
    } else {
        search_->setValidator(nullptr);
    }
    search_atelierChange();
    search_->setFocus();
    // Switching to "TOUS" may need the search copy, so it is prepared now rather than at the first
    // keystroke.
    prepareSearchText();
}

void AtelierPage::setMotEntier(bool on) {
    motEntier_ = on;
    // Keeps the menu entry in step without emitting toggled again, which would call back into this
    // method.
    if (motEntierAct_->isChecked() != on) {
        QSignalBlocker b(motEntierAct_);
        motEntierAct_->setChecked(on);
    }
    search_atelierChange();
}

void AtelierPage::search_atelierChange() {
    // Lets the fill pause, so the filtered answer shows before more rows are read.
    fill_->giveWay(); // the answer shown before the next rows are read
    applyFilters();
    // An empty search hides the banner; the filters are still applied above so the full list comes
    // back.
    if (search_->text().isEmpty()) {
        banner_->hide();
        return;
    }
    showSearchResult();
}

void AtelierPage::showSearchResult() {
    // While the list fills, the count so far says so.
    const int n = model_->rowCount();
    const QString text = n == 0 ? QStringLiteral("Oops ! Aucun résultat ")
                                : QStringLiteral("Resultat de recherche :") + QString::number(n);
    // The banner's count is the number of visible rows.
    banner_->showResult(isFilling() ? text + zud::ui::fillingNote() : text, n > 0 || isFilling());
}

void AtelierPage::clearSearch() {
    search_->clear();
    banner_->hide();
}

void AtelierPage::setColumnFilter(int column, const QString &text) {
    if (QLineEdit *box = filterRow_->box(column))
        box->setText(text.toUpper());
}

void AtelierPage::applyFilters() {
    // Falls back to keptId_, the machine that was current before a search hid every row.
    const qint64 keep = currentId() ? currentId() : keptId_;
    // "TOUS" looks into one folded copy of the searched fields (while the list fills, of the
    // rows read so far; the rows that come after are tested field by field).
    const bool tous = mode_ == SearchMode::Tous && !search_->text().isEmpty();
    // Column filters compare the text each cell shows.
    model_->setFilter(filterRow_->narrow(atelierSearch(mode_, search_->text(), motEntier_, tous ? searchText() : nullptr)));
    if (!(keep && locate(keep)))
        selectFirst();
    // A search that hides every row leaves none current: the row is remembered and made
    // current again when the search is cleared.
    keptId_ = currentId() ? 0 : keep;
    updateCardCaption();
}

void AtelierPage::setSmartView(bool on) {
    // Keeps the button in step when called from Ctrl+F, without calling back through toggled.
    if (smart_->isChecked() != on) {
        QSignalBlocker b(smart_);
        smart_->setChecked(on);
    }
    filterRow_->setVisible(on);
    if (!on)
        filterRow_->clearAll(); // applies the filters again when one was typed
}

bool AtelierPage::smartView() const { return smart_->isChecked(); }

// ---------------------------------------------------------------------------------------------
// Commands

bool AtelierPage::checkCurrent() {
    if (!hasCurrent()) {
        As_MSG(kEmptyAtelier, true, this);
        return false;
    }
    return true;
}

// Opens the machine window on the current machine at the given tab. A machine the window cannot
// open gets the empty-list message.
void AtelierPage::openDetails(int tab, bool addWork) {
    if (!hasCurrent()) {
        As_MSG(shell::emptyListText(), true, this);
        return;
    }
    const qint64 id = currentId();
    Tfrm_MachineEnAtelier *w = machineWindow();
    if (!w->openMachine(id, tab, addWork)) {
        As_MSG(shell::emptyListText(), true, this);
        return;
    }
    // The lists show what the window wrote once it has closed.
    shell::RefreshHub::Hold hold(ctx_.refresh);
    zud::ui::ShowFFform(w);
    // Left through "BON DE SORTIE ": no closing steps, the machine's exit voucher opens.
    if (const qint64 exit = w->exitRequested()) {
        if (ctx_.actions.editExit)
            ctx_.actions.editExit(exit);
        return;
    }
    setUpdatesEnabled(false);
    // What the window wrote (its closing stores the machine's totals), and what "MODIFIER..."
    // saved of its voucher.
    hold.release();
    // The machine is made current again after the refresh may have moved or reread its row.
    locate(id);
    setUpdatesEnabled(true);
    // "Générer un bon de sortie" ticked: a new exit voucher for the machine.
    if (w->generateExit() && ctx_.actions.newExitForMachine)
        ctx_.actions.newExitForMachine(this, id);
}

void AtelierPage::changeStateOfCurrent(int e) {
    if (!checkCurrent())
        return;
    if (zud::ui::refused(ctx_.session, Perm::ATL_ChangerEtat, this))
        return;
    const RowSet &rs = model_->rows();
    // The visible row is mapped to the source row before any column is read.
    const int r = model_->sourceRow(currentVisibleRow());
    // No frozen display here: the confirmation shows over the page, which must go on painting
    // under the dimmed veil (the refresh that follows rereads a single row).
    ChangeMachine_Etat(ctx_, rs.integer(r, ac::id_bonR), rs.integer(r, ac::Id_machine), e, this);
}

// Asks for both the current row and the right before opening the work tab. A handed-back machine
// (sortie not 0) gets no work added and no message.
void AtelierPage::addWorkOnCurrent() {
    if (!checkCurrent())
        return;
    if (zud::ui::refused(ctx_.session, Perm::ATL_AjouterUnTrav, this))
        return;
    const RowSet &rs = model_->rows();
    if (rs.integer(model_->sourceRow(currentVisibleRow()), ac::sortie) != 0)
        return;
    openDetails(Tfrm_MachineEnAtelier::TabTravaux, true);
}

void AtelierPage::updatePrintCommands() {
    // The print entries, the button and the preview box are enabled only when the print action is
    // provided.
    const bool can = bool(ctx_.actions.printReception);
    for (QAction *a : printMenu_->actions())
        a->setEnabled(can);
    printMenu_->menuAction()->setEnabled(can);
    printBtn_->setEnabled(can);
    apercu_->setEnabled(can);
}

void AtelierPage::printCurrent(zud::ui::ReceptionDoc doc) {
    if (!ctx_.actions.printReception || !checkCurrent())
        return;
    const RowSet &rs = model_->rows();
    const int r = model_->sourceRow(currentVisibleRow());
    // The A4 voucher is asked for with machine 0; the A6 sheet and the labels are asked for with
    // the current machine's id.
    const qint64 machine = doc == zud::ui::ReceptionDoc::VoucherA4 ? 0 : rs.integer(r, ac::Id_machine);
    ctx_.actions.printReception(this, rs.integer(r, ac::id_bonR), doc, machine, {apercu_->isChecked(), false});
}

void AtelierPage::newExitForCurrent() {
    if (!ctx_.actions.newExitForMachine)
        return;
    if (!hasCurrent()) {
        As_MSG(shell::emptyListText(), true, this);
        return;
    }
    // The exit command says when the machine is already on a voucher, and checks the right.
    ctx_.actions.newExitForMachine(this, currentId());
}

// A handed-back machine's reception voucher is not offered for editing.
void AtelierPage::modifyReceptionOfCurrent() {
    if (!checkCurrent() || !ctx_.actions.editReception)
        return;
    const RowSet &rs = model_->rows();
    const int r = model_->sourceRow(currentVisibleRow());
    if (rs.integer(r, ac::sortie) != 0)
        return;
    ctx_.actions.editReception(rs.integer(r, ac::id_bonR));
}

void AtelierPage::setCardDisplay(bool cardsOn) {
    // Page 1 of the stack is the cards, page 0 the table. The current row is scrolled into view in
    // whichever is shown, which also takes the focus.
    stack_->setCurrentIndex(cardsOn ? 1 : 0);
    const int r = currentVisibleRow();
    if (r >= 0)
        (cardsOn ? static_cast<QAbstractItemView *>(cards_) : grid_)->scrollTo(model_->index(r, 0));
    (cardsOn ? static_cast<QWidget *>(cards_) : grid_)->setFocus();
    updateCardCaption();
}

bool AtelierPage::cardDisplay() const { return stack_->currentIndex() == 1; }

// Before the context menu opens, hides the entries a handed-back machine or a missing right rules
// out. The entries whose action is not provided are shown but disabled.
void AtelierPage::Pm_AtelierPopup() {
    bool sortie = false;
    if (hasCurrent())
        sortie = model_->rows().integer(model_->sourceRow(currentVisibleRow()), ac::sortie) != 0;
    stateMenuAct_->setVisible(!sortie && ctx_.session.can(Perm::ATL_ChangerEtat));
    addWorkAct_->setVisible(!sortie && ctx_.session.can(Perm::ATL_AjouterUnTrav));
    modifyBonAct_->setVisible(!sortie);
    modifyBonAct_->setEnabled(bool(ctx_.actions.editReception));
    exitAct_->setVisible(!sortie);
    exitAct_->setEnabled(bool(ctx_.actions.newExitForMachine));
    sepAfterState_->setVisible(!sortie);
    updatePrintCommands();
}

void AtelierPage::showMenu(const QPoint &global) {
    // Entries hidden for one row are shown again after the menu closes, so their keys still work
    // on the next row; the commands check again themselves.
    Pm_AtelierPopup();
    menu_->exec(global);
    // Entries hidden for one row keep their keys for the next one: the commands check again.
    for (QAction *a : {stateMenuAct_, addWorkAct_, exitAct_, modifyBonAct_, sepAfterState_})
        a->setVisible(true);
}

void AtelierPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Shows the window system makes (such as restoring from minimised) neither reload nor clear
    // the filters.
    if (e->spontaneous())
        return;
    // It opens on the newest machine (the highest number).
    if (!loaded_) {
        // The first show reads the view and makes the highest machine id current. Later shows only
        // ask the refresh hub to reread if a write made the list stale.
        if (zud::ui::guardedRead(this, [this] { reload(); }))
            locate(model_->highestId());
    } else {
        ctx_.refresh.ensureFresh(zud::ui::lists::Atelier);
    }
    clearFilters();
    updateCounter();
    updatePrintCommands();
}

void AtelierPage::clearFilters() {
    {
        // Blocked so clearing the boxes does not apply the filters once per box. The search is
        // cleared next, and applyFilters runs once at the end even if the search was already
        // empty.
        const QSignalBlocker quiet(filterRow_);
        filterRow_->clearAll();
    }
    clearSearch();
    applyFilters();
}

// Handles keys only; every other event goes on to QWidget.
bool AtelierPage::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == search_) {
        // Without a current row, keys in the search box get their normal behaviour.
        if (!hasCurrent())
            return false;
        if (enter) {
            // In bar-code mode the text is selected so the next scan replaces it. In other modes
            // the focus moves to the list before the window opens.
            if (mode_ == SearchMode::CodeBarre)
                search_->selectAll();
            else
                (cardDisplay() ? static_cast<QWidget *>(cards_) : grid_)->setFocus();
            openDetails();
            return true;
        }
        // Up and Down in the search box move the current row without leaving the box.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            moveCurrent(k->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        return false;
    }
    // Enter (as Ctrl+Enter) opens the current machine, as a double-click does.
    if ((o == grid_ || o == cards_) && enter && !(k->modifiers() & (Qt::AltModifier | Qt::ShiftModifier))) {
        openDetails();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace zud::workshop::ui
