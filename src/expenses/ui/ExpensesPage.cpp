#include "expenses/ui/ExpensesPage.h"

#include "expenses/ui/Tfrm_AddDepense.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListColumns.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::expenses::ui {

using storage::RowSet;

namespace {
const QString kEmptyList = QStringLiteral("La liste est vide");
}

ExpensesPage::ExpensesPage(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setAccessibleName(QStringLiteral("Dépenses"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 12);
    lay->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Dépenses"), this);
    title->setObjectName(QStringLiteral("PageTitle"));
    lay->addWidget(title);

    grid_ = new zud::ui::FilteredGrid(QStringLiteral("Grid_Depenses"), this);
    std::vector<zud::ui::RowSetModel::Column> cols;
    cols.push_back(zud::ui::dateColumn(QStringLiteral("Ajouté le "), dc::Date_ent));
    cols.push_back(zud::ui::textColumn(QStringLiteral("Depense Details"), dc::DepenseDetails));
    cols.push_back(zud::ui::moneyColumn(QStringLiteral("Montant "), dc::Montant));
    cols.push_back(zud::ui::textColumn(QStringLiteral("Ajouté par"), dc::UserFullname));
    grid_->setColumns(std::move(cols));
    lay->addWidget(grid_, 1);
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("lbl_Total"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lay->addWidget(total_);
    connect(grid_, &zud::ui::FilteredGrid::filtered, this, [this] { showTotal(); });
    connect(grid_, &zud::ui::FilteredGrid::activated, this, [this] { btn_depenses_modifierClick(); });

    actionBar_ = new QWidget;
    actionBar_->setObjectName(QStringLiteral("Top_barTab_Depenses"));
    auto *bar = new QHBoxLayout(actionBar_);
    bar->setContentsMargins(12, 6, 12, 6);
    auto button = [this, bar](const char *name, const QString &text, void (ExpensesPage::*slot)(), const char *role) {
        auto *b = new QPushButton(text, actionBar_);
        b->setObjectName(QLatin1String(name));
        if (role)
            b->setProperty("role", QLatin1String(role));
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button("btn_depenses_ajouter", QStringLiteral("Ajouter [DEPENSES]"), &ExpensesPage::btn_depenses_ajouterClick, "primary");
    button("btn_depenses_modifier", QStringLiteral("Modifier"), &ExpensesPage::btn_depenses_modifierClick, nullptr);
    button("btn_depenses_supprimer", QStringLiteral("Supprimer"), &ExpensesPage::btn_depenses_supprimerClick, nullptr);
    bar->addStretch();

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupDepenses"));
    auto entry = [this](const QString &text, const QKeySequence &key, void (ExpensesPage::*slot)()) {
        QAction *a = menu_->addAction(text);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        grid_->view()->addAction(a);
    };
    entry(QStringLiteral("Ajouter une dépenses"), QKeySequence(Qt::Key_F1), &ExpensesPage::btn_depenses_ajouterClick);
    entry(QStringLiteral("Modifer"), QKeySequence(Qt::Key_F2), &ExpensesPage::btn_depenses_modifierClick);
    entry(QStringLiteral("Supprimer"), QKeySequence(Qt::SHIFT | Qt::Key_Delete), &ExpensesPage::btn_depenses_supprimerClick);
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { menu_->popup(grid_->view()->viewport()->mapToGlobal(at)); });

    dialog_ = new Tfrm_AddDepense(this);
    showTotal();
}

void ExpensesPage::showTotal() {
    const zud::ui::RowSetModel *m = grid_->model();
    std::vector<int> shown;
    shown.reserve(size_t(m->rowCount()));
    for (int i = 0; i < m->rowCount(); ++i)
        shown.push_back(m->sourceRow(i));
    total_->setText(QStringLiteral("Total : ") + formatMoney(expensesTotal(m->rows(), shown)));
}

void ExpensesPage::reload() {
    grid_->setRows(loadExpenseList(ctx_.db()), dc::id_depense);
    loaded_ = true;
    ctx_.refresh.loaded(zud::ui::lists::Expenses);
    showTotal();
}

bool ExpensesPage::reloadChanged(const storage::ChangeSet &changed) {
    if (!loaded_)
        return false;
    QList<qint64> ids = expenseRowsToReread(grid_->model()->rows(), changed);
    if (!shell::fewEnoughToReread(ids))
        return false;
    if (ids.isEmpty())
        return true;
    const RowSet fresh = loadExpenses(ctx_.db(), ids);
    grid_->editRows([&](RowSet &list) {
        for (qint64 id : ids)
            for (int r = list.rowCount() ? list.findInt(dc::id_depense, id) : -1; r >= 0; r = list.findInt(dc::id_depense, id))
                list.removeRow(r);
        for (int r = 0; r < fresh.rowCount(); ++r)
            list.insertRow(storage::insertPosition(list, dc::id_depense, fresh.integer(r, dc::id_depense)), fresh, r);
    });
    showTotal();
    return true;
}

qint64 ExpensesPage::currentId() const { return grid_->currentId(); }
bool ExpensesPage::locate(qint64 id) { return grid_->locate(id); }
void ExpensesPage::selectFirst() { grid_->selectFirst(); }

void ExpensesPage::btn_depenses_ajouterClick() {
    dialog_->prepareNew(today());
    if (zud::ui::ShowFFform(dialog_) != 1)
        return;
    const Expense e = dialog_->expense();
    const auto id = zud::ui::guarded(this, [&] { return addExpense(ctx_.db(), e, ctx_.session.CurrentUser); });
    if (id)
        locate(*id);
}

void ExpensesPage::btn_depenses_modifierClick() {
    const qint64 id = currentId();
    if (id <= 0) {
        zud::ui::As_MSG(kEmptyList);
        return;
    }
    std::optional<Expense> stored;
    if (!zud::ui::guardedRead(this, [&] { stored = loadExpense(ctx_.db(), id); }))
        return;
    if (!stored) {
        zud::ui::guardedRead(this, [this] { reload(); });
        return;
    }
    dialog_->prepareModify(*stored);
    if (zud::ui::ShowFFform(dialog_) != 1)
        return;
    const Expense e = dialog_->expense();
    if (zud::ui::guarded(this, [&] { modifyExpense(ctx_.db(), e); }))
        locate(id);
}

void ExpensesPage::btn_depenses_supprimerClick() {
    const qint64 id = currentId();
    if (id <= 0) {
        zud::ui::As_MSG(kEmptyList);
        return;
    }
    if (zud::ui::asDestructiveConfirmation(QStringLiteral("Êtes-vous sûr de vouloir Supprimer la dépense sélectioné  ? "),
                                           QString()) != 6)
        return;
    zud::ui::guarded(this, [&] { deleteExpense(ctx_.db(), id); });
}

void ExpensesPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!loaded_) {
        if (zud::ui::guardedRead(this, [this] { reload(); }))
            grid_->locate(grid_->model()->highestId());
    } else {
        ctx_.refresh.ensureFresh(zud::ui::lists::Expenses);
    }
}

} // namespace zud::expenses::ui
