/*
 * Builds the expense list page on ListPage. kSource gives ListPage the expense loaders, and the
 * page defines the grid columns and adds a delete command beside the create and modify ones. A
 * footer label sums the amounts of the rows the grid shows, refreshed on each filtered signal. Add
 * and modify share one Tfrm_AddDepense. The write through Expenses.cpp happens only after the
 * dialog returns 1, and the page then locates the written row.
 */
#include "expenses/ui/ExpensesPage.h"

#include "expenses/ui/Tfrm_AddDepense.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListColumns.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>

namespace zud::expenses::ui {

using storage::RowSet;

namespace {
const QString kEmptyList = QStringLiteral("La liste est vide");

// There is no search function; only the grid's filter row narrows the list. insertPosition places
// a row by id_depense, matching the ORDER BY of the list query.
const zud::ui::ListSource kSource{
    .idColumn = dc::id_depense,
    .load = loadExpenseList,
    .loadRows = loadExpenses,
    .rowsToReread = [](storage::Connection &, const RowSet &listed,
                       const shell::Changes &changed) { return expenseRowsToReread(listed, changed); },
    .insertPosition = [](const RowSet &rows, qint64 id) { return storage::insertPosition(rows, dc::id_depense, id); },
    .search = nullptr};
} // namespace

ExpensesPage::ExpensesPage(zud::ui::AppContext &ctx, QWidget *parent)
    : ListPage(ctx,
               {.page = {QStringLiteral("ZevappsTaB_Depenses"), QStringLiteral("Dépenses")},
                .list = zud::ui::lists::Expenses,
                .actionBar = QStringLiteral("Top_barTab_Depenses"),
                .create = {QStringLiteral("btn_depenses_ajouter"), QStringLiteral("Ajouter [DEPENSES]")},
                .modify = {QStringLiteral("btn_depenses_modifier"), QStringLiteral("Modifier")},
                .createEntry = {QString(), QStringLiteral("Ajouter une dépenses")},
                .modifyEntry = {QString(), QStringLiteral("Modifer")},
                .contextMenu = QStringLiteral("PopupDepenses"),
                .grid = {QStringLiteral("Grid_Depenses"), QStringLiteral("Liste des dépenses")}},
               kSource, {}, parent) {
    auto *del = new QPushButton(QStringLiteral("Supprimer"), actionBar());
    del->setObjectName(QStringLiteral("btn_depenses_supprimer"));
    addBarCommand(del);
    QAction *delEntry = contextMenu()->addAction(QStringLiteral("Supprimer"));
    delEntry->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    addPageKey(delEntry);
    // The bar button and the menu entry run the same handler.
    connect(del, &QPushButton::clicked, this, &ExpensesPage::btn_depenses_supprimerClick);
    connect(delEntry, &QAction::triggered, this, &ExpensesPage::btn_depenses_supprimerClick);
    // ListPage's create and modify commands go through these hooks.
    onCreate = [this] { btn_depenses_ajouterClick(); };
    onModify = [this] { btn_depenses_modifierClick(); };

    std::vector<zud::ui::RowSetModel::Column> cols;
    cols.push_back(zud::ui::dateColumn(QStringLiteral("Ajouté le "), dc::Date_ent));
    cols.push_back(zud::ui::textColumn(QStringLiteral("Depense Details"), dc::DepenseDetails));
    cols.push_back(zud::ui::moneyColumn(QStringLiteral("Montant "), dc::Montant));
    cols.push_back(zud::ui::textColumn(QStringLiteral("Ajouté par"), dc::UserFullname));
    grid()->setColumns(std::move(cols));
    // Index 1 is the details column, the second entry pushed into cols. Reordering cols means
    // updating this index.
    grid()->view()->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch); // the details

    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("lbl_Total"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout()->addWidget(total_);
    // Every change of the rows shown (a load, rows re-read, the filter row) passes here.
    connect(grid(), &zud::ui::FilteredGrid::filtered, this, [this] { showTotal(); });

    dialog_ = new Tfrm_AddDepense(this);
    // Called once here, so the label shows a total before the first filtered signal arrives.
    showTotal();
}

void ExpensesPage::showTotal() {
    const zud::ui::RowSetModel *m = grid()->model();
    std::vector<int> shown;
    shown.reserve(size_t(m->rowCount()));
    // Model rows are the visible rows in view order, and sourceRow maps each one to its index in
    // the RowSet. For example, a filter showing 2 of 5 rows sums only those 2 amounts.
    for (int i = 0; i < m->rowCount(); ++i)
        shown.push_back(m->sourceRow(i));
    total_->setText(QStringLiteral("Total : ") + formatMoney(expensesTotal(m->rows(), shown)));
}

void ExpensesPage::btn_depenses_ajouterClick() {
    dialog_->prepareNew(today());
    // Only a dialog result of 1 goes on to store.
    if (zud::ui::ShowFFform(dialog_) != 1)
        return;
    const Expense e = dialog_->expense();
    // The user comes from the session; locate runs only when guarded yields an id.
    const auto id = zud::ui::guarded(this, [&] { return addExpense(context().db(), e, context().session.CurrentUser); });
    if (id)
        locate(*id);
}

void ExpensesPage::btn_depenses_modifierClick() {
    const qint64 id = currentId();
    // An id of 0 or less means there is no current row.
    if (id <= 0) {
        zud::ui::As_MSG(kEmptyList);
        return;
    }
    std::optional<Expense> stored;
    // The expense is read fresh from the database, not from the list row, so the dialog starts
    // from what is stored.
    if (!zud::ui::guardedRead(this, [&] { stored = loadExpense(context().db(), id); }))
        return;
    // The expense was deleted after the list loaded, so the list is reloaded instead of the dialog
    // opening.
    if (!stored) {
        zud::ui::guardedRead(this, [this] { reload(); });
        return;
    }
    dialog_->prepareModify(*stored);
    if (zud::ui::ShowFFform(dialog_) != 1)
        return;
    const Expense e = dialog_->expense();
    // The dialog kept the stored id and Id_User, so this updates that same row.
    if (zud::ui::guarded(this, [&] { modifyExpense(context().db(), e); }))
        locate(id);
}

void ExpensesPage::btn_depenses_supprimerClick() {
    const qint64 id = currentId();
    if (id <= 0) {
        zud::ui::As_MSG(kEmptyList);
        return;
    }
    // Proceeds only when the confirmation returns 6.
    if (zud::ui::asDestructiveConfirmation(QStringLiteral("Êtes-vous sûr de vouloir Supprimer la dépense sélectioné  ? "),
                                           QString()) != 6)
        return;
    // Unlike add and modify, nothing follows this write on the page.
    zud::ui::guarded(this, [&] { deleteExpense(context().db(), id); });
}

} // namespace zud::expenses::ui
