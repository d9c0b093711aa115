/*
 * Shows the logged-in user's task rows in a grid under four counter tiles, with a badge on the
 * first tile, and routes the menu's workshop commands to the workshop page. Load_MesTaches
 * replaces the rows and counters and keeps the selected machine when it is still listed. The
 * workshop commands go through onWorkshop. When the context menu is not open, onWorkshop wraps the
 * command between PM_MESTAchesPopup and PM_MESTAchesClose. Popup puts the workshop list in
 * kDefaultView so the task's machine can be located there, and Close returns it to the view
 * remembered in the session. State changes skip the workshop and call ChangeMachine_Etat with the
 * row's own voucher and machine ids.
 */
#include "workshop/ui/MesTachesPanel.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListView.h"
#include "shell/ui/RowSetModel.h"
#include "storage/DataServices.h"
#include "workshop/MachineStates.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/MachineEnAtelier.h"
#include "workshop/ui/WorkshopUi.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace zud::workshop::ui {

using shell::Perm;
using storage::RowSet;
using zud::ui::RowSetModel;

namespace {
// Grid column indices; tCount sizes the column vector, so a new column goes before it.
enum TaskCol { tAjoute, tEtat, tPeriorite, tBon, tDesignation, tClient, tDateBon, tCodeMachine, tCount };
}

MesTachesPanel::MesTachesPanel(zud::ui::AppContext &ctx, AtelierPage *atelier, QWidget *parent)
    : QWidget(parent), ctx_(ctx), atelier_(atelier) {
    setObjectName(QStringLiteral("MesTaches"));
    setProperty("role", QStringLiteral("workshop"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->setSpacing(8);

    auto *tiles = new QGridLayout;
    tiles->setSpacing(8);
    // -1 marks the first tile as stateless: only tiles 1 to 3 get the machineState property and a
    // caption from stateText.
    const int colors[4] = {-1, etat::Repare, etat::NonRepare, etat::Endommage};
    const QString captions[4] = {QStringLiteral("MES TACHES"), stateText(colors[1]), stateText(colors[2]), stateText(colors[3])};
    for (int i = 0; i < 4; ++i) {
        auto *tile = new QFrame(this);
        tile->setProperty("role", QStringLiteral("tile"));
        auto *tl = new QVBoxLayout(tile);
        tl->setContentsMargins(12, 6, 12, 8);
        auto *head = new QHBoxLayout;
        auto *cap = new QLabel(captions[i], tile);
        cap->setProperty("role", QStringLiteral("caption"));
        head->addWidget(cap);
        head->addStretch();
        // Only the first tile carries the badge, hidden until Load_MesTaches gives it a non-empty
        // text.
        if (i == 0) {
            badgeLabel_ = new QLabel(tile);
            badgeLabel_->setObjectName(QStringLiteral("lbl_MesTachesBadge"));
            badgeLabel_->setProperty("role", QStringLiteral("badge"));
            badgeLabel_->setAccessibleName(QStringLiteral("Nombre de tâches"));
            badgeLabel_->hide();
            head->addWidget(badgeLabel_);
        }
        tl->addLayout(head);
        // Index i matches the counter order set in Load_MesTaches: mesTaches, repare, nonRepare,
        // endommage.
        values_[i] = new QLabel(QStringLiteral("0"), tile);
        values_[i]->setObjectName(QStringLiteral("lbl_Compteur_%1").arg(i));
        values_[i]->setProperty("role", QStringLiteral("count"));
        values_[i]->setAccessibleName(captions[i]);
        if (colors[i] >= 0)
            values_[i]->setProperty("machineState", colors[i]);
        tl->addWidget(values_[i]);
        tiles->addWidget(tile, 0, i);
    }
    lay->addLayout(tiles);

    model_ = new RowSetModel(this);
    using C = RowSetModel::Column;
    // Each slot is filled by its enum index, so the assignments below may come in any order.
    std::vector<C> cols(tCount);
    // AJOUTE LE and the hidden DATE DU BON both read tc::Date_entre, the first as a relative date.
    cols[tAjoute] = zud::ui::relativeDateColumn(QStringLiteral("AJOUTE LE"), tc::Date_entre);
    cols[tEtat] = stateColumn(tc::etat_ent);
    cols[tPeriorite] = priorityColumn(tc::Periorite);
    cols[tBon] = zud::ui::numberColumn(QStringLiteral("N° BON"), tc::id_bonR);
    // simplified() trims the designation and collapses inner runs of whitespace, line breaks
    // included, so a multi-line text shows on one line.
    cols[tDesignation] = listColumn(QStringLiteral("Désignation"),
                                    [](const RowSet &rs, int r) -> QVariant { return rs.text(r, tc::Designation).simplified(); });
    cols[tClient] = zud::ui::textColumn(QStringLiteral("CLIENT"), tc::RaisonSocial);
    cols[tDateBon] = zud::ui::dateColumn(QStringLiteral("DATE DU BON"), tc::Date_entre);
    cols[tCodeMachine] = zud::ui::numberColumn(QStringLiteral("CODE MACHINE"), tc::Id_machine);
    model_->setColumns(std::move(cols));

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid_MesTaches"));
    grid_->setAccessibleName(QStringLiteral("Mes tâches"));
    zud::ui::setUpRowList(grid_, model_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnHidden(tDateBon, true);
    grid_->setColumnHidden(tCodeMachine, true);
    grid_->setColumnWidth(tAjoute, 110);
    grid_->setColumnWidth(tEtat, 120);
    grid_->setColumnWidth(tPeriorite, 95);
    grid_->setColumnWidth(tBon, 70);
    grid_->setColumnWidth(tDesignation, 240);
    // Lets eventFilter turn Enter in the grid into openTask.
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this] { openTask(); });
    // exec blocks until the menu closes, so menuOpen_ stays true for any entry chosen from it and
    // onWorkshop does not switch the workshop a second time.
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PM_MESTAchesPopup();
        menu_->exec(grid_->viewport()->mapToGlobal(p));
        PM_MESTAchesClose();
    });
    lay->addWidget(grid_, 1);
    zud::ui::addEmptyListText(grid_, QStringLiteral("Aucune tâche en attente ou en cours"))
        ->setProperty("role", QStringLiteral("placeholderText"));

    // The menu is built after the connect above; the lambda only reads menu_ when it runs.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PM_MESTAches"));
    stateMenu_ = new QMenu(QStringLiteral("Changer l'état "), menu_);
    stateMenu_->setObjectName(QStringLiteral("mnu_ChangerEtatTache"));
    fillStateMenu(stateMenu_, [this](int e) { changeStateOfCurrent(e); });
    // The state entries' Ctrl+Alt keys are added to the grid, so they work while the menu is
    // closed.
    giveMenuKeysTo(stateMenu_, {grid_});
    stateAct_ = menu_->addMenu(stateMenu_);
    addWorkAct_ = addEntry(QStringLiteral("Ajouter un travail..."), QKeySequence(Qt::Key_F1), "act_TacheAjouterTravail",
                           [this] { onWorkshop([this] { atelier_->addWorkOnCurrent(); }); });
    menu_->addSeparator();
    addEntry(QStringLiteral("Liste des travaux..."), QKeySequence(Qt::Key_F9), "act_TacheListeTravaux",
             [this] { onWorkshop([this] { atelier_->openDetails(Tfrm_MachineEnAtelier::TabTravaux); }); });
    addEntry(QStringLiteral("Pannes déclarés"), QKeySequence(Qt::Key_F8), "act_TachePannes",
             [this] { onWorkshop([this] { atelier_->openDetails(Tfrm_MachineEnAtelier::TabPannes); }); });
    addEntry(QStringLiteral("Historique des états "), QKeySequence(Qt::Key_F7), "act_TacheHistorique",
             [this] { onWorkshop([this] { atelier_->openDetails(Tfrm_MachineEnAtelier::TabHistorique); }); });
    menu_->addSeparator();
    addEntry(QStringLiteral("Modifier le bon de récéption "), QKeySequence(), "act_TacheModifierBon",
             [this] { onWorkshop([this] { atelier_->modifyReceptionOfCurrent(); }); });
    // The workshop's three prints, for the task's machine (found in the workshop list first).
    printMenu_ = menu_->addMenu(QStringLiteral("Imprimer"));
    printMenu_->setObjectName(QStringLiteral("pm_MesTaches_Print"));
    using zud::ui::ReceptionDoc;
    const struct {
        const char *text;
        const char *key;
        const char *name;
        ReceptionDoc doc;
    } prints[] = {{"Bon  (N° BON)", "Ctrl+P", "MenuItem57", ReceptionDoc::VoucherA4},
                  {"Bon Format \"A6\" (N°machine)", "Ctrl+Alt+P", "MenuItem58", ReceptionDoc::SheetA6},
                  {"Imprimer l'étiquette", "", "MenuItem59", ReceptionDoc::Labels}};
    // doc is copied into a local first so each lambda captures its own value.
    for (const auto &p : prints) {
        // The label's empty key gives an empty sequence, so addListEntry attaches no shortcut to
        // it.
        QAction *a = addListEntry(printMenu_, QString::fromUtf8(p.text), QKeySequence(QString::fromLatin1(p.key)), p.name,
                                  {grid_});
        const ReceptionDoc doc = p.doc;
        connect(a, &QAction::triggered, this, [this, doc] { onWorkshop([this, doc] { atelier_->printCurrent(doc); }); });
    }
    menu_->addSeparator();
    addEntry(QStringLiteral("Détails de la machine... "), QKeySequence(), "act_TacheDetails",
             [this] { onWorkshop([this] { atelier_->openDetails(); }); });
    // No context menu until Load_MesTaches finds at least one row.
    grid_->setContextMenuPolicy(Qt::NoContextMenu);
    // Printing stays disabled until ctx_.actions.printReception is set; showEvent and the popup
    // check again.
    updatePrintCommands();
}

// The entry's shortcut works only with focus in the grid; fn runs on each trigger.
QAction *MesTachesPanel::addEntry(const QString &text, const QKeySequence &key, const char *name, std::function<void()> fn) {
    QAction *a = addListEntry(menu_, text, key, name, {grid_});
    connect(a, &QAction::triggered, this, std::move(fn));
    return a;
}

void MesTachesPanel::Load_MesTaches() {
    // Read before setRows replaces the rows; 0 when nothing is current.
    const qint64 keep = currentId();
    // Rows are keyed by tc::Id_machine, so currentId and locate deal in machine ids.
    model_->setRows(loadMesTaches(ctx_.db(), ctx_.session.CurrentUser), tc::Id_machine);
    const int n = model_->rowCount();
    grid_->setContextMenuPolicy(n > 0 ? Qt::CustomContextMenu : Qt::NoContextMenu);
    // When nothing was selected (keep is 0) or the machine has left the list, the first row is
    // selected; on an empty list nothing is.
    if (!(keep && locate(keep)))
        selectFirst();
    // The counters come from their own query, not from the rows just loaded.
    counters_ = loadTaskCounters(ctx_.db(), ctx_.session.CurrentUser);
    const qint64 values[4] = {counters_.mesTaches, counters_.repare, counters_.nonRepare, counters_.endommage};
    for (int i = 0; i < 4; ++i)
        values_[i]->setText(QString::number(values[i]));
    // An empty badge text hides the label; badgeChanged fires only when the text differs from the
    // last one.
    const QString b = badgeText(counters_.mesTaches);
    badgeLabel_->setText(b);
    badgeLabel_->setVisible(!b.isEmpty());
    if (b != badge_) {
        badge_ = b;
        emit badgeChanged(b);
    }
}

// Maps the grid's current row to its row in model_->rows(); -1 when there is no current index or
// it lies past the row count.
int MesTachesPanel::currentSourceRow() const {
    const QModelIndex i = grid_->selectionModel()->currentIndex();
    if (!i.isValid() || i.row() >= model_->rowCount())
        return -1;
    return model_->sourceRow(i.row());
}

qint64 MesTachesPanel::currentId() const {
    const QModelIndex i = grid_->selectionModel()->currentIndex();
    return i.isValid() ? model_->idAt(i.row()) : 0;
}

// -1 from visibleRowOfId means the machine is not shown; otherwise its whole row becomes the only
// selection.
bool MesTachesPanel::locate(qint64 idMachine) {
    const int r = model_->visibleRowOfId(idMachine);
    if (r < 0)
        return false;
    grid_->selectionModel()->setCurrentIndex(model_->index(r, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

void MesTachesPanel::selectFirst() {
    if (model_->rowCount() > 0)
        grid_->selectionModel()->setCurrentIndex(model_->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MesTachesPanel::PM_MESTAchesPopup() {
    // loadView may change the session's AtelierView, so the value is saved here and written back
    // after it, for PM_MESTAchesClose to return to.
    restoreView_ = ctx_.session.AtelierView;
    if (!atelier_->isLoaded() || atelier_->loadedView() != kDefaultView)
        atelier_->loadView(kDefaultView);
    ctx_.session.AtelierView = restoreView_;
    menuOpen_ = true;
    const int r = currentSourceRow();
    // A nonzero sortie on the current row hides both entries, as does a missing permission; with
    // no current row sortie is false.
    const bool sortie = r >= 0 && model_->rows().integer(r, tc::sortie) != 0;
    stateAct_->setVisible(!sortie && ctx_.session.can(Perm::ATL_ChangerEtat));
    addWorkAct_->setVisible(!sortie && ctx_.session.can(Perm::ATL_AjouterUnTrav));
    updatePrintCommands();
}

// An unset printReception disables every print entry and the submenu itself.
void MesTachesPanel::updatePrintCommands() {
    const bool can = bool(ctx_.actions.printReception);
    for (QAction *a : printMenu_->actions())
        a->setEnabled(can);
    printMenu_->menuAction()->setEnabled(can);
}

void MesTachesPanel::PM_MESTAchesClose() {
    menuOpen_ = false;
    // The next popup decides visibility again, so the entries are shown back here.
    stateAct_->setVisible(true);
    addWorkAct_->setVisible(true);
    // setView is skipped when the workshop already shows the remembered view.
    if (atelier_->loadedView() != ctx_.session.AtelierView)
        atelier_->setView(ctx_.session.AtelierView);
}

// False with no current task or when the workshop list does not hold its machine; the command is
// then not run.
bool MesTachesPanel::locateInWorkshop() {
    const qint64 id = currentId();
    return id != 0 && atelier_->locate(id);
}

void MesTachesPanel::onWorkshop(const std::function<void()> &fn) {
    // An empty list or no current row shows the empty-list message and runs nothing.
    if (currentSourceRow() < 0) {
        zud::ui::As_MSG(shell::emptyListText(), true, this);
        return;
    }
    // Reached by a key while the menu is closed: switch the workshop around the command too.
    const bool wrap = !menuOpen_;
    if (wrap)
        PM_MESTAchesPopup();
    // fn runs only if the workshop list now has the task's machine current.
    if (locateInWorkshop())
        fn();
    if (wrap)
        PM_MESTAchesClose();
}

void MesTachesPanel::openTask() {
    onWorkshop([this] { atelier_->openDetails(); });
}

// Does not switch the workshop view: the voucher and machine ids come straight from the task row,
// after the permission check.
void MesTachesPanel::changeStateOfCurrent(int e) {
    const int r = currentSourceRow();
    if (r < 0) {
        zud::ui::As_MSG(shell::emptyListText(), true, this);
        return;
    }
    if (zud::ui::refused(ctx_.session, Perm::ATL_ChangerEtat, this))
        return;
    const RowSet &rs = model_->rows();
    ChangeMachine_Etat(ctx_, rs.integer(r, tc::id_bonR), rs.integer(r, tc::Id_machine), e, this);
}

void MesTachesPanel::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Only shows the program makes, such as switching the tab, reload the list, inside
    // guardedRead; spontaneous ones from the window system do not.
    if (!e->spontaneous())
        zud::ui::guardedRead(this, [this] { Load_MesTaches(); });
    updatePrintCommands();
}

bool MesTachesPanel::eventFilter(QObject *o, QEvent *e) {
    if (o == grid_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Enter (as Ctrl+Enter) opens the current task, as a double-click does.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & (Qt::AltModifier | Qt::ShiftModifier))) {
            openTask();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace zud::workshop::ui
