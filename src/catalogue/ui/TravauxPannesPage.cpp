/*
 * Builds the settings page that shows the known faults and the priced works in two tabs, with a
 * side menu whose checked button and the page title follow the current tab. Each list is a
 * ListPanel filled from the database and registered with the refresh hub under its list name, so
 * the hub can reload it, find its selected row, locate an id or ask whether it is shown. The
 * destructor removes both registrations. The add, modify and delete commands first check the
 * Configurations permission. After a successful save, the page asks the hub to refresh that list
 * and then selects the saved id.
 */
#include "catalogue/ui/TravauxPannesPage.h"

#include "catalogue/Catalogue.h"
#include "catalogue/Works.h"
#include "catalogue/ui/CatalogueActions.h"
#include "catalogue/ui/CatalogueStyle.h"
#include "catalogue/ui/ListPanel.h"
#include "shell/ui/Dialogs.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::catalogue::ui {

namespace {
// These names are used both to register each list with the hub and to ask the hub for fresh data,
// so the two uses must stay the same value.
constexpr zud::shell::ListName kFaultsList = zud::ui::lists::Faults;
constexpr zud::shell::ListName kWorksList = zud::ui::lists::Works;

// Qt::TabFocus lets the button take focus from the keyboard only, so clicking it leaves focus
// where it was, for example on the table. The role string is stored as a dynamic property on the
// button.
QPushButton *commandButton(QWidget *parent, const QString &name, const QString &text, const char *role) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setProperty("role", QString::fromLatin1(role));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// A NULL amount shows as an empty cell rather than as zero. Any other value is read as cents and
// passed through formatMoney, so 12345 is shown as the money value 123.45.
QVariant amountCell(const storage::RowSet &rs, int r, int col) {
    if (rs.isNull(r, col))
        return QString();
    return formatMoney(Money::fromCents(rs.integer(r, col)));
}
} // namespace

// The menu is built before the tabs and the title label exists before showTab runs, because
// onTabChanged writes to title_, menuWorks_ and menuFaults_.
TravauxPannesPage::TravauxPannesPage(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Config_TravauxPannes"));
    setAccessibleName(QStringLiteral("Travaux & Pannes"));
    setProperty("role", QStringLiteral("cataloguePage"));

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildMenu());

    auto *main = new QVBoxLayout;
    main->setContentsMargins(18, 14, 18, 12);
    main->setSpacing(10);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lbl_TravPannesTitle"));
    title_->setProperty("role", QStringLiteral("pageTitle"));
    main->addWidget(title_);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("Tab_TravPannes"));
    // The tab order must match the Tab enum: faults at index 0 (PannesTab), works at index 1
    // (TravauxTab). The doubled && shows one literal ampersand, since a single & marks a mnemonic
    // in Qt.
    tabs_->addTab(buildFaultsTab(), QStringLiteral("PANNES CONNUE"));
    tabs_->addTab(buildWorksTab(), QStringLiteral("TRAVAUX && SERVICES "));
    connect(tabs_, &QTabWidget::currentChanged, this, &TravauxPannesPage::onTabChanged);
    main->addWidget(tabs_, 1);
    outer->addLayout(main, 1);

    // Both lists are filled once here, before they are registered with the hub.
    reloadFaults();
    reloadWorks();
    showTab(TravauxTab);
    onTabChanged(tabs_->currentIndex());

    // Each registration is a set of callbacks that capture the panel pointer. The handle that add
    // returns is kept so the destructor can remove the exact entry.
    auto registerList = [this](zud::shell::ListName name, ListPanel *panel, std::function<void()> reload) {
        zud::shell::RefreshHub::List l;
        l.name = name;
        l.reload = std::move(reload);
        l.currentId = [panel] { return panel->currentId(); };
        l.locate = [panel](qint64 id) { return panel->locate(id); };
        l.selectFirst = [panel] { panel->selectFirst(); };
        l.isShown = [panel] { return panel->isVisible(); };
        return ctx_.refresh.add(std::move(l));
    };
    faultsHandle_ = registerList(kFaultsList, faults_, [this] { reloadFaults(); });
    worksHandle_ = registerList(kWorksList, works_, [this] { reloadWorks(); });
}

// This runs before the QWidget base destructor deletes the child panels, so the hub loses its
// callbacks while the panels they point to still exist.
TravauxPannesPage::~TravauxPannesPage() {
    ctx_.refresh.remove(faultsHandle_);
    ctx_.refresh.remove(worksHandle_);
}

// The side menu has a fixed width of 180. Each of its two checkable buttons switches tab through
// showTab.
QWidget *TravauxPannesPage::buildMenu() {
    auto *menu = new QWidget(this);
    menu->setObjectName(QStringLiteral("TravPannesMenu"));
    menu->setProperty("role", QStringLiteral("sideMenu"));
    menu->setAttribute(Qt::WA_StyledBackground, true);
    menu->setFixedWidth(180);
    auto *lay = new QVBoxLayout(menu);
    lay->setContentsMargins(0, 14, 0, 0);
    lay->setSpacing(2);
    menuWorks_ = new QPushButton(QStringLiteral("Liste des travaux"), menu);
    menuWorks_->setObjectName(QStringLiteral("Menu_ListeTravaux"));
    menuFaults_ = new QPushButton(QStringLiteral("Liste des pannes"), menu);
    menuFaults_->setObjectName(QStringLiteral("Menu_ListePannes"));
    // The exclusive group keeps exactly one menu button checked once one has been checked.
    auto *group = new QButtonGroup(menu);
    group->setExclusive(true);
    for (QPushButton *b : {menuWorks_, menuFaults_}) {
        b->setProperty("role", QStringLiteral("menu"));
        b->setCheckable(true);
        group->addButton(b);
        lay->addWidget(b);
    }
    lay->addStretch();
    connect(menuWorks_, &QPushButton::clicked, this, [this] { showTab(TravauxTab); });
    connect(menuFaults_, &QPushButton::clicked, this, [this] { showTab(PannesTab); });
    return menu;
}

// The faults tab has a single text column taken from result column 1, with the header hidden, and
// the filter searches that same column. Enter, a double click and Return in the filter all open
// the selected fault for modification.
QWidget *TravauxPannesPage::buildFaultsTab() {
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("Tab_Pannes"));
    auto *lay = new QVBoxLayout(tab);
    lay->setContentsMargins(0, 10, 0, 0);

    faults_ = new ListPanel(QStringLiteral("PANNES CONNUES"), QStringLiteral("Pannes"), tab);
    faults_->view()->horizontalHeader()->hide();
    faults_->setColumns({textColumn(QStringLiteral("Panne"), 1)});
    faults_->setFilterColumns({1});

    QToolButton *add = faults_->addButton(QStringLiteral("btn_config_Pannes_Ajouter"), QStringLiteral("+ Ajouter "),
                                          QStringLiteral("Ajouter une panne"), QStringLiteral("F1 : ajouter une panne"));
    add->setStyleSheet(QStringLiteral("QToolButton{padding:2px 10px;}"));
    QToolButton *edit = faults_->addButton(QStringLiteral("btn_config_Pannes_modifier"), QString(),
                                           QStringLiteral("Modifier la panne"));
    edit->setIcon(editIcon());
    // The search button is checkable so that toggleSearch can show whether the search field is
    // open.
    faultsSearch_ = faults_->addButton(QStringLiteral("btn_config_Pannes_Recherche"), QString(), QStringLiteral("Recherche"));
    faultsSearch_->setIcon(searchIcon());
    faultsSearch_->setCheckable(true);
    connect(add, &QToolButton::clicked, this, &TravauxPannesPage::btn_config_Pannes_AjouterClick);
    connect(edit, &QToolButton::clicked, this, &TravauxPannesPage::btn_config_Pannes_modifierClick);
    connect(faultsSearch_, &QToolButton::clicked, this, &TravauxPannesPage::btn_config_Pannes_RechercheClick);
    faults_->addMenuCommand(QStringLiteral("Ajouter une panne"), [this] { btn_config_Pannes_AjouterClick(); });
    faults_->addMenuCommand(QStringLiteral("Modifer"), [this] { btn_config_Pannes_modifierClick(); });
    faults_->addMenuCommand(QStringLiteral("Rechereche"), [this] { btn_config_Pannes_RechercheClick(); });
    connect(faults_, &ListPanel::enterPressed, this, &TravauxPannesPage::btn_config_Pannes_modifierClick);
    connect(faults_, &ListPanel::doubleClicked, this, &TravauxPannesPage::btn_config_Pannes_modifierClick);
    // Return in the filter opens the selected fault at once. The works tab instead moves focus to
    // its table.
    connect(faults_, &ListPanel::filterReturn, this, &TravauxPannesPage::btn_config_Pannes_modifierClick);
    lay->addWidget(faults_, 1);

    auto *hint = new QLabel(QStringLiteral("F1 : pour ajouter une panne."), tab);
    hint->setProperty("role", QStringLiteral("hint"));
    lay->addWidget(hint);

    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), tab);
    connect(key, &QShortcut::activated, this, &TravauxPannesPage::btn_config_Pannes_AjouterClick);
    return tab;
}

// The works tab has a command bar above the list, with search pushed to the right by the stretch,
// and five columns: the description and four amounts.
QWidget *TravauxPannesPage::buildWorksTab() {
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("Tab_Travaux"));
    auto *lay = new QVBoxLayout(tab);
    lay->setContentsMargins(0, 10, 0, 0);
    lay->setSpacing(8);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    QPushButton *add = commandButton(tab, QStringLiteral("btn_configTravauxAjouter"), QStringLiteral("+ AJOUTER UN TRAVAIL"),
                                     "accent");
    add->setToolTip(QStringLiteral("Cliquer sur la touche F1 pour ajouter rapidement "));
    QPushButton *edit = commandButton(tab, QStringLiteral("btn_configTravauxModifier"), QStringLiteral("Modifier"), "command");
    QPushButton *del = commandButton(tab, QStringLiteral("btn_configTravauxSupprimer"), QStringLiteral("Supprimer"), "danger");
    worksSearch_ = commandButton(tab, QStringLiteral("btn_configTravauxRecherche"), QStringLiteral("Recherche"), "command");
    worksSearch_->setIcon(searchIcon());
    worksSearch_->setCheckable(true);
    bar->addWidget(add);
    bar->addWidget(edit);
    bar->addWidget(del);
    bar->addStretch();
    bar->addWidget(worksSearch_);
    lay->addLayout(bar);
    connect(add, &QPushButton::clicked, this, &TravauxPannesPage::btn_configTravauxAjouterClick);
    connect(edit, &QPushButton::clicked, this, &TravauxPannesPage::btn_configTravauxModifierClick);
    connect(del, &QPushButton::clicked, this, &TravauxPannesPage::btn_configTravauxSupprimerClick);
    connect(worksSearch_, &QPushButton::clicked, this, &TravauxPannesPage::btn_configTravauxRechercheClick);

    works_ = new ListPanel(QStringLiteral("TRAVAUX & SERVICES"), QStringLiteral("Travaux"), tab);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Each amount column is right-aligned and shows formatted money, but it sorts with integerSort
    // on the raw cents column. Amounts therefore order numerically: 900 sorts before 12000, which
    // a text sort would reverse.
    auto amount = [right](const char *header, int col) {
        return zud::ui::RowSetModel::Column{QString::fromUtf8(header),
                                            [col](const storage::RowSet &rs, int r) { return amountCell(rs, r, col); },
                                            right,
                                            nullptr,
                                            {zud::ui::integerSort(col)}};
    };
    // Result columns of Works::list(): 0 id, 1 description, 2 Prix_cRev, 3 Prix_cSoc, 4 Prix_cFinal, 5 PrixFrais.
    works_->setColumns({
        textColumn(QStringLiteral("Travail/Service "), 1),
        amount("FRAIS", 5),
        amount("PRIX REVENDEUR ", 2),
        amount("PRIX SOCIETE", 3),
        amount("PRIX CLIENT FINALE", 4),
    });
    // Only the description is searched; the amounts are not.
    works_->setFilterColumns({1});
    // With stretch-last turned off, the description column absorbs any spare width. Columns 1 to 3
    // stay 150 pixels wide and column 4 (client price) stays 180.
    QHeaderView *h = works_->view()->horizontalHeader();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= 4; ++c) {
        h->setSectionResizeMode(c, QHeaderView::Fixed);
        works_->view()->setColumnWidth(c, c == 4 ? 180 : 150);
    }
    // On an empty list, Enter does nothing. A double click goes through hasRows instead and shows
    // the empty-list message.
    connect(works_, &ListPanel::enterPressed, this, [this] {
        if (!works_->isEmpty())
            btn_configTravauxModifierClick();
    });
    connect(works_, &ListPanel::doubleClicked, this, &TravauxPannesPage::btn_configTravauxModifierClick);
    // Return in the filter only moves focus to the table, so a second Enter opens the selected
    // row.
    connect(works_, &ListPanel::filterReturn, this, [this] { works_->view()->setFocus(); });
    lay->addWidget(works_, 1);

    auto *hint = new QLabel(QStringLiteral("Cliquer sur la touche F1 pour ajouter rapidement "), tab);
    hint->setProperty("role", QStringLiteral("hint"));
    lay->addWidget(hint);

    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), tab);
    connect(key, &QShortcut::activated, this, &TravauxPannesPage::btn_configTravauxAjouterClick);
    return tab;
}

// onTabChanged is also called directly because currentChanged is emitted only when the index
// actually changes. This keeps the title and menu correct even when the tab was already current.
void TravauxPannesPage::showTab(int tab) {
    tabs_->setCurrentIndex(tab);
    onTabChanged(tab);
}

// Any index other than TravauxTab is treated as the faults tab.
void TravauxPannesPage::onTabChanged(int tab) {
    const bool works = tab == TravauxTab;
    title_->setText(works ? QStringLiteral("Liste des travaux") : QStringLiteral("Liste des pannes"));
    menuWorks_->setChecked(works);
    menuFaults_->setChecked(!works);
}

// Both lists are brought up to date on every show, spontaneous or not.
void TravauxPannesPage::showEvent(QShowEvent *e) {
    // Opening the page shows the works.
    if (!e->spontaneous())
        showTab(TravauxTab);
    ctx_.refresh.ensureFresh(kFaultsList);
    ctx_.refresh.ensureFresh(kWorksList);
    QWidget::showEvent(e);
}

void TravauxPannesPage::reloadFaults() { faults_->setRows(Catalogue(ctx_.session).entries(Panne, 0), 0); }
void TravauxPannesPage::reloadWorks() { works_->setRows(Works(ctx_.session).list(), 0); }

// Returns true unless refused reports that the session lacks the Configurations permission. The
// page is passed as the parent for anything refused shows.
bool TravauxPannesPage::allowed() { return !zud::ui::refused(ctx_.session, shell::Perm::Configurations, this); }

bool TravauxPannesPage::hasRows(ListPanel *list) {
    if (!list->isEmpty())
        return true;
    zud::ui::As_MSG(emptyListMessage(), true, this);
    return false;
}

// The refresh comes before locate so that a just-created row is already in the list when it is
// selected. Focus is taken only when the page is visible.
void TravauxPannesPage::showSaved(ListPanel *list, zud::shell::ListName name, qint64 id, bool focus) {
    ctx_.refresh.ensureFresh(name);
    list->locate(id);
    if (focus && isVisible())
        list->view()->setFocus();
}

// The new state is read from the list, not from the button, so the button is brought back in line
// even if the two had drifted apart.
void TravauxPannesPage::toggleSearch(ListPanel *list, QAbstractButton *button) {
    const bool on = !list->searchVisible();
    list->setSearchVisible(on);
    button->setChecked(on);
    if (on)
        list->filterEdit()->setFocus();
}

// Returns 0 when the permission is refused. Otherwise it returns whatever addEntry gave, and only
// a positive id refreshes the list and selects the new row.
qint64 TravauxPannesPage::btn_config_Pannes_AjouterClick() {
    if (!allowed())
        return 0;
    const qint64 id = addEntry(ctx_, this, Panne, 0);
    if (id > 0)
        showSaved(faults_, kFaultsList, id, true);
    return id;
}

void TravauxPannesPage::btn_config_Pannes_modifierClick() {
    if (!allowed())
        return;
    if (!hasRows(faults_))
        return;
    // Modifies the fault selected in the list.
    const qint64 id = modifyEntry(ctx_, this, Panne, faults_->currentId());
    if (id > 0)
        showSaved(faults_, kFaultsList, id, true);
}

void TravauxPannesPage::btn_config_Pannes_RechercheClick() { toggleSearch(faults_, faultsSearch_); }

// Same pattern as adding a fault: 0 when refused, and a positive id is shown and focused.
qint64 TravauxPannesPage::btn_configTravauxAjouterClick() {
    if (!allowed())
        return 0;
    const qint64 id = addWork(ctx_, this);
    if (id > 0)
        showSaved(works_, kWorksList, id, true);
    return id;
}

void TravauxPannesPage::btn_configTravauxModifierClick() {
    if (!allowed())
        return;
    if (!hasRows(works_))
        return;
    // Unlike the other saves, this one passes focus as false, so it selects the row but leaves
    // keyboard focus where it is.
    const qint64 id = modifyWork(ctx_, this, works_->currentId());
    if (id > 0)
        showSaved(works_, kWorksList, id, false);
}

void TravauxPannesPage::btn_configTravauxSupprimerClick() {
    if (!allowed())
        return;
    if (!hasRows(works_))
        return;
    // The list is refreshed only when deleteWork reports success. Nothing is located afterwards,
    // since the row is gone.
    if (deleteWork(ctx_, this, works_->currentId()))
        ctx_.refresh.ensureFresh(kWorksList);
}

void TravauxPannesPage::btn_configTravauxRechercheClick() { toggleSearch(works_, worksSearch_); }

} // namespace zud::catalogue::ui
