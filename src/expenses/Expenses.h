#pragma once
// The shop's expenses (`depenses`): dated amounts with what they were spent on and the user who
// entered them. Each write is one transaction and records the expense it wrote.
#include "storage/Changes.h"
#include "storage/Money.h"
#include "storage/RowSet.h"
#include "storage/Sql.h"

#include <QDate>
#include <QList>
#include <optional>

namespace zud::expenses {

namespace kind {
inline constexpr storage::ChangeKind Expenses{"expenses"}; // id_depense
}

namespace width {
inline constexpr int DepenseDetails = 60;
}

// An expense must be more than this (1,00): an amount of 1 or less is refused.
inline constexpr qint64 kMinimumCents = 100;

struct Expense {
    qint64 id_depense = 0; // 0: not stored yet
    QDate Date_ent;
    Money Montant;
    QString DepenseDetails;
    qint64 Id_User = 0; // who entered it; kept when the expense is modified
};

// What the dialog and every write check: details not blank once trimmed, and an amount
// strictly above kMinimumCents and within Money::kMax.
bool acceptable(const Expense &e);
inline constexpr const char *kMissingText = "Remplir les champs obligatoires !";

// Each throws an AmountError (nothing written) for an expense that is not acceptable.
// Adds `e` entered by `user` (its Id_User ignored); returns the new id_depense.
qint64 addExpense(storage::Connection &db, const Expense &e, qint64 user);
// Writes the date, amount and details of expense `e.id_depense`; its Id_User stays.
// A DbError when the expense no longer exists.
void modifyExpense(storage::Connection &db, const Expense &e);
// Deletes it; nothing when it is already gone.
void deleteExpense(storage::Connection &db, qint64 id);
std::optional<Expense> loadExpense(storage::Connection &db, qint64 id);

// Result columns of the expense list, in order (checked at each load).
namespace dc {
using K = storage::RowSet::Kind;
inline constexpr auto columns = storage::columnList({{"id_depense", K::Int},
                                                     {"Date_ent", K::Text},
                                                     {"DepenseDetails", K::Text},
                                                     {"Montant", K::Int},
                                                     {"Id_User", K::Int},
                                                     {"UserFullname", K::Text}});
inline constexpr int id_depense = columns.at("id_depense"), Date_ent = columns.at("Date_ent"),
                     DepenseDetails = columns.at("DepenseDetails"), Montant = columns.at("Montant"),
                     Id_User = columns.at("Id_User"), UserFullname = columns.at("UserFullname");
} // namespace dc

// Every expense with the name of the user who entered it, in the order stored.
storage::RowSet loadExpenseList(storage::Connection &db);
QString expenseListSql(); // the statement loadExpenseList runs
// The list rows of the given expenses (those that still exist), in list order.
storage::RowSet loadExpenses(storage::Connection &db, const QList<qint64> &ids);
// The expenses whose list rows `changed` touches, ascending, once each: those written and
// those of `listed` whose user was written (a renamed user).
QList<qint64> expenseRowsToReread(const storage::RowSet &listed, const storage::ChangeSet &changed);
// The sum of the amounts of the given rows (checked, exact to the cent).
Money expensesTotal(const storage::RowSet &rows, const std::vector<int> &which);

} // namespace zud::expenses
