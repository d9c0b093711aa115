/*
 * Stores, reads and lists the rows of the depenses table. Each write first validates the expense
 * with check. It then runs one statement inside a Transaction and records the written id with
 * touched before commit. loadExpenseList and loadExpenses share one SELECT joined to Utilisateurs.
 * expenseRowsToReread picks the list rows a ChangeSet makes stale, including rows whose user
 * changed.
 */
#include "expenses/Expenses.h"

#include "shell/Changes.h"
#include "storage/TextWidth.h"

namespace zud::expenses {

using storage::Connection;
using storage::RowSet;
using storage::Statement;
using storage::Transaction;

namespace {

// The LEFT JOIN keeps an expense whose user row is missing, with a null UserFullname. The string
// ends in a space, so a WHERE clause or kListOrder can be appended directly.
const char *const kListSelect = "SELECT d.id_depense, d.Date_ent, d.DepenseDetails, d.Montant, d.Id_User, "
                                "u.FullName AS UserFullname "
                                "FROM depenses d LEFT JOIN Utilisateurs u ON u.Utilisateur_Code = d.Id_User ";
const char *const kListOrder = "ORDER BY d.id_depense";

// Trimmed and then fitted to width::DepenseDetails, so the stored text is the trimmed text that
// acceptable tested.
QString details(const Expense &e) { return storage::fitWidth(e.DepenseDetails.trimmed(), width::DepenseDetails); }

// Money::checkAmount runs before acceptable; when acceptable fails, the error carries
// kMissingText.
void check(const Expense &e) {
    Money::checkAmount(e.Montant);
    if (!acceptable(e))
        throw AmountError(QString::fromUtf8(kMissingText));
}

} // namespace

bool acceptable(const Expense &e) {
    // With kMinimumCents 100, an amount of 1,00 (100 cents) fails and 1,01 (101 cents) passes.
    // Details of only spaces fail once trimmed.
    return !e.DepenseDetails.trimmed().isEmpty() && e.Montant.cents() > kMinimumCents && e.Montant.withinLimit();
}

qint64 addExpense(Connection &db, const Expense &e, qint64 user) {
    check(e);
    Transaction tx(db);
    Statement st = db.prepare(
        QStringLiteral("INSERT INTO depenses (DepenseDetails, Montant, Id_User, Date_ent) VALUES (?, ?, ?, ?)"));
    // Amounts are stored as integer cents, and the user comes from the argument rather than from
    // e.Id_User.
    st.bindText(1, details(e)).bindInt(2, e.Montant.cents()).bindInt(3, user).bindDate(4, e.Date_ent);
    st.exec();
    // Read inside the same transaction before commit, so it is the id of this insert.
    const qint64 id = db.lastInsertId();
    tx.touched(kind::Expenses, id);
    tx.commit();
    return id;
}

void modifyExpense(Connection &db, const Expense &e) {
    check(e);
    Transaction tx(db);
    Statement st = db.prepare(
        QStringLiteral("UPDATE depenses SET DepenseDetails = ?, Montant = ?, Date_ent = ? WHERE id_depense = ?"));
    st.bindText(1, details(e)).bindInt(2, e.Montant.cents()).bindDate(3, e.Date_ent).bindInt(4, e.id_depense);
    st.exec();
    // changes() counts the rows this UPDATE hit. A count of 0 means the expense was deleted
    // meanwhile, and the throw happens before commit.
    if (db.changes() != 1)
        throw storage::DbError(-1, QStringLiteral("La dépense n° %1 n'existe plus").arg(e.id_depense));
    tx.touched(kind::Expenses, e.id_depense);
    tx.commit();
}

void deleteExpense(Connection &db, qint64 id) {
    Transaction tx(db);
    Statement st = db.prepare(QStringLiteral("DELETE FROM depenses WHERE id_depense = ?"));
    st.bindInt(1, id);
    st.exec();
    // Deleting an id that is already gone still commits, but records no change.
    if (db.changes() > 0)
        tx.touched(kind::Expenses, id);
    tx.commit();
}

std::optional<Expense> loadExpense(Connection &db, qint64 id) {
    Statement st = db.prepare(
        QStringLiteral("SELECT id_depense, Date_ent, DepenseDetails, Montant, Id_User FROM depenses WHERE id_depense = ?"));
    st.bindInt(1, id);
    // No row gives nullopt, which ExpensesPage answers with a reload.
    if (!st.step())
        return std::nullopt;
    Expense e;
    e.id_depense = st.integer(0);
    // Date_ent is read as ISO text; a value that does not parse gives an invalid QDate.
    e.Date_ent = QDate::fromString(st.text(1), Qt::ISODate);
    e.DepenseDetails = st.text(2);
    // A NULL amount or NULL user reads as 0.
    e.Montant = Money::fromCents(st.isNull(3) ? 0 : st.integer(3));
    e.Id_User = st.isNull(4) ? 0 : st.integer(4);
    return e;
}

QString expenseListSql() { return QLatin1String(kListSelect) + QLatin1String(kListOrder); }

RowSet loadExpenseList(Connection &db) {
    Statement st = db.prepare(expenseListSql());
    RowSet rows;
    rows.load(st, dc::columns);
    return rows;
}

RowSet loadExpenses(Connection &db, const QList<qint64> &ids) {
    Statement st = db.prepare(QLatin1String(kListSelect) + QStringLiteral("WHERE d.id_depense = ? ") + QLatin1String(kListOrder));
    return storage::loadForIds(st, dc::columns, ids);
}

QList<qint64> expenseRowsToReread(const RowSet &listed, const storage::ChangeSet &changed) {
    QList<qint64> ids = changed.ids(kind::Expenses);
    // Adds the listed expenses whose Id_User is among the changed users, so their UserFullname is
    // read again.
    storage::appendListedIds(listed, dc::Id_User, changed.ids(shell::kind::Users), dc::id_depense, ids);
    storage::sortUnique(ids);
    return ids;
}

Money expensesTotal(const RowSet &rows, const std::vector<int> &which) {
    Money sum;
    // A NULL Montant counts as 0. For example, rows of 1500 cents and NULL sum to 1500 cents.
    for (int r : which)
        sum += Money::fromCents(rows.isNull(r, dc::Montant) ? 0 : rows.integer(r, dc::Montant));
    return sum;
}

} // namespace zud::expenses
