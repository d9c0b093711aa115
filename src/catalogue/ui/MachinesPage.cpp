/*
 * A settings page that shows the four catalogue levels as ListPanels side by side. Selecting a row
 * in one list reloads the next list with the entries under that row, so a choice cascades from
 * families down to references. reloadAll refills all four lists from the top, with reloading_ set
 * so the cascade does not reload lower levels a second time. The page registers reloadAll with the
 * shared refresh hub. Add and modify first check the Configurations permission and then run the
 * catalogue actions. After a change, afterChange puts the list on the new or edited entry. The
 * public btn_*Click methods are entry points that map onto add, modify and toggleSearch.
 */
#include "catalogue/ui/MachinesPage.h"

#include "catalogue/Catalogue.h"
#include "catalogue/ui/CatalogueActions.h"
#include "catalogue/ui/CatalogueStyle.h"
#include "catalogue/ui/ListPanel.h"
#include "shell/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::catalogue::ui {

namespace {
constexpr zud::shell::ListName kListName = zud::ui::lists::Machines;

// Texts of one level; kLevels is indexed by level, 0 families through 3 references. `name` also
// rebuilds the search button name in toggleSearch.
struct LevelTexts {
    const char *title;
    const char *name;       // object name suffix
    const char *add;        // add button object name
    const char *edit;       // modify button object name
    const char *addCaption; // context menu
    const char *editAccessible;
    const char *hint;
};
const LevelTexts kLevels[4] = {
    {"FAMILLES", "Familles", "btn_configAddFamille", "btn_configEditFamille", "Ajouter une famille", "Modifier la famille",
     "F1 : pour ajouter une famille."},
    {"MARQUES", "Marques", "btn_configAddMarques", "btn_configEDITMarques", "Ajouter une marque", "Modifier la marque",
     "F2 : pour ajouter une marque."},
    {"MODELES", "Models", "btn_configAddModels", "btn_configEDITModels", "Ajouter un model", "Modifier le modèle",
     "F3 : pour ajouter un modèle."},
    {"REFERENCES", "References", "btn_configAddReferences", "btn_configEditReferences", "Ajouter une référence",
     "Modifier la référence", "F4 : pour ajouter une référence."},
};
} // namespace

MachinesPage::MachinesPage(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Config_Machines"));
    setAccessibleName(QStringLiteral("Machines"));
    setProperty("role", QStringLiteral("cataloguePage"));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 12);
    lay->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Machines"), this);
    title->setProperty("role", QStringLiteral("pageTitle"));
    head->addWidget(title);
    head->addStretch();
    auto *quickHint = new QLabel(QStringLiteral("Vous pouvez ajouter tout d'un coup. Cliquez ici "), this);
    quickHint->setProperty("role", QStringLiteral("hint"));
    head->addWidget(quickHint);
    auto *quick = new QPushButton(QStringLiteral("+ Ajouter rapidement"), this);
    quick->setObjectName(QStringLiteral("AdvGlowButton4"));
    quick->setProperty("role", QStringLiteral("accent"));
    quick->setToolTip(QStringLiteral("Ajouter une famille, une marque, un modèle et une référence à la suite"));
    connect(quick, &QPushButton::clicked, this, &MachinesPage::AdvGlowButton4Click);
    head->addWidget(quick);
    lay->addLayout(head);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    for (int level = 0; level < 4; ++level) {
        const LevelTexts &t = kLevels[level];
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        auto *panel = new ListPanel(QString::fromUtf8(t.title), QString::fromUtf8(t.name), this);
        lists_[level] = panel;
        // The header is hidden because each list has one column, and the panel's title already
        // names it.
        panel->view()->horizontalHeader()->hide();
        // Column 0 of the RowSet is the id, because setRows is given idColumn 0; column 1 is the
        // text that is shown and searched.
        panel->setColumns({textColumn(QString::fromUtf8(t.title), 1)});
        panel->setFilterColumns({1});

        QToolButton *addBtn = panel->addButton(QString::fromUtf8(t.add), QStringLiteral("+"), QString::fromUtf8(t.addCaption),
                                               QString::fromUtf8(t.hint));
        QToolButton *editBtn = panel->addButton(QString::fromUtf8(t.edit), QStringLiteral("*"),
                                                QString::fromUtf8(t.editAccessible));
        QToolButton *searchBtn = panel->addButton(QStringLiteral("btn_conf_machienssearch_") + QString::fromUtf8(t.name),
                                                  QString(), QStringLiteral("Recherche"));
        searchBtn->setIcon(searchIcon());
        searchBtn->setCheckable(true);

        // parentOf is called at click time, so the new entry goes under the row selected then.
        connect(addBtn, &QToolButton::clicked, this, [this, level] { add(level, parentOf(level)); });
        connect(editBtn, &QToolButton::clicked, this, [this, level] { modify(level); });
        connect(searchBtn, &QToolButton::clicked, this, [this, level] { toggleSearch(level); });
        panel->addMenuCommand(QString::fromUtf8(t.addCaption), [this, level] { add(level, parentOf(level)); });
        panel->addMenuCommand(QStringLiteral("Modifier "), [this, level] { modify(level); });
        panel->addMenuCommand(QStringLiteral("Recherche"), [this, level] { toggleSearch(level); });

        // References have no list below them. During reloadAll the cascade is suppressed, because
        // reloadAll loads each level itself, in order.
        connect(panel, &ListPanel::currentChanged, this, [this, level] {
            if (!reloading_ && level < 3)
                loadLevel(level + 1);
        });
        // Enter on an empty list does nothing, while a double click still calls modify, which then
        // shows the empty-list message.
        connect(panel, &ListPanel::enterPressed, this, [this, level] {
            if (!lists_[level]->isEmpty())
                modify(level);
        });
        connect(panel, &ListPanel::doubleClicked, this, [this, level] { modify(level); });
        // The arrows wrap around: Right from references (3) goes to (3+1)%4 = 0, and Left from
        // families (0) goes to (0+3)%4 = 3.
        connect(panel, &ListPanel::stepRight, this, [this, level] { lists_[(level + 1) % 4]->view()->setFocus(); });
        connect(panel, &ListPanel::stepLeft, this, [this, level] { lists_[(level + 3) % 4]->view()->setFocus(); });
        connect(panel, &ListPanel::filterReturn, this, [panel] { panel->view()->setFocus(); });

        column->addWidget(panel, 1);
        auto *hint = new QLabel(QString::fromUtf8(t.hint), this);
        hint->setProperty("role", QStringLiteral("hint"));
        column->addWidget(hint);
        row->addLayout(column, 1);

        // The F-key codes are consecutive, so levels 0 to 3 get F1 to F4.
        auto *key = new QShortcut(QKeySequence(Qt::Key_F1 + level), this);
        connect(key, &QShortcut::activated, this, [this, level] { add(level, parentOf(level)); });
    }
    lay->addLayout(row, 1);

    // The lists are filled once before the page registers with the refresh hub. The handle it gets
    // back is removed in the destructor.
    reloadAll();

    zud::shell::RefreshHub::List entry;
    entry.name = kListName;
    entry.reload = [this] { reloadAll(); };
    entry.isShown = [this] { return isVisible(); };
    refreshHandle_ = ctx_.refresh.add(std::move(entry));
}

MachinesPage::~MachinesPage() { ctx_.refresh.remove(refreshHandle_); }

void MachinesPage::showEvent(QShowEvent *e) {
    // Asks the hub about the machines list before the base class shows the page.
    ctx_.refresh.ensureFresh(kListName);
    QWidget::showEvent(e);
}

void MachinesPage::loadLevel(int level) {
    // Requires level ≥ 1. With no current row above, the parent is 0, so the list gets an empty
    // RowSet instead of a query. Its own currentChanged(0) then empties the lists further down.
    const qint64 parent = lists_[level - 1]->currentId();
    lists_[level]->setRows(parent > 0 ? Catalogue(ctx_.session).entries(level, parent) : storage::RowSet(), 0);
}

void MachinesPage::reloadAll() {
    reloading_ = true;
    // Only families are read with parent 0. Each lower level is read under whatever row setRows
    // kept or chose in the level above.
    lists_[0]->setRows(Catalogue(ctx_.session).entries(Famille, 0), 0);
    for (int level = 1; level < 4; ++level)
        loadLevel(level);
    reloading_ = false;
}

// Families have no parent, so 0 is returned for them.
qint64 MachinesPage::parentOf(int level) const { return level == 0 ? 0 : lists_[level - 1]->currentId(); }

void MachinesPage::afterChange(int level, qint64 id) {
    ctx_.refresh.ensureFresh(kListName);
    // If the entry is hidden by an active filter, locate leaves the current row unchanged. Focus
    // is only moved when the page is on screen.
    lists_[level]->locate(id);
    if (isVisible())
        lists_[level]->view()->setFocus();
}

qint64 MachinesPage::add(int level, qint64 parentId) {
    // A refusal returns 0, the same as a cancelled editor, so callers treat both as "nothing
    // added".
    if (zud::ui::refused(ctx_.session, shell::Perm::Configurations, this))
        return 0;
    const qint64 id = addEntry(ctx_, this, level, parentId);
    if (id > 0)
        afterChange(level, id);
    return id;
}

void MachinesPage::modify(int level) {
    if (zud::ui::refused(ctx_.session, shell::Perm::Configurations, this))
        return;
    // The empty check comes before the editor opens, so modifyEntry always gets the id of an
    // existing row.
    if (lists_[level]->isEmpty()) {
        zud::ui::As_MSG(emptyListMessage(), true, this);
        return;
    }
    const qint64 id = modifyEntry(ctx_, this, level, lists_[level]->currentId());
    if (id > 0)
        afterChange(level, id);
}

void MachinesPage::toggleSearch(int fromLevel) {
    // The state is read from the families list only; all four lists are then switched together so
    // their filters stay in step.
    const bool on = !lists_[0]->searchVisible();
    for (ListPanel *p : lists_) {
        p->setSearchVisible(on);
        // The button name is rebuilt from the panel's object name: "Panel_Marques" loses its
        // "Panel_" prefix and gives "btn_conf_machienssearch_Marques". Setting it checked keeps
        // every toggle in step, even when the search was started from a menu or another list.
        if (auto *b = p->findChild<QToolButton *>(QStringLiteral("btn_conf_machienssearch_") +
                                                  p->objectName().mid(int(qstrlen("Panel_")))))
            b->setChecked(on);
    }
    // Focus goes to the filter of the list that asked for the search, or back to its grid when the
    // search is closed.
    if (on)
        lists_[fromLevel]->filterEdit()->setFocus();
    else
        lists_[fromLevel]->view()->setFocus();
}

// The add entry points take the parent from the list one level up at the time of the call.
qint64 MachinesPage::btn_configAddFamilleClick() { return add(Famille, 0); }
qint64 MachinesPage::btn_configAddMarquesClick() { return add(Marque, parentOf(Marque)); }
qint64 MachinesPage::btn_configAddModelsClick() { return add(Modele, parentOf(Modele)); }
qint64 MachinesPage::btn_configAddReferencesClick() { return add(Reference, parentOf(Reference)); }
void MachinesPage::btn_configEditFamilleClick() { modify(Famille); }
void MachinesPage::btn_configEDITMarquesClick() { modify(Marque); }
void MachinesPage::btn_configEDITModelsClick() { modify(Modele); }
void MachinesPage::btn_configEditReferencesClick() { modify(Reference); }
void MachinesPage::btn_conf_machienssearchClick() { toggleSearch(Famille); }

void MachinesPage::AdvGlowButton4Click() {
    // Each step adds under the entry the previous step created; the chain stops at
    // the first editor that is cancelled, keeping what was already added.
    qint64 parent = 0;
    for (int level = Famille; level <= Reference; ++level) {
        // The id returned by one level's add is the parent handed to the next level.
        parent = add(level, parent);
        if (parent <= 0)
            return;
    }
}

} // namespace zud::catalogue::ui
