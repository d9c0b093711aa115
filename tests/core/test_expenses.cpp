/*
 * Checks the expense rules. acceptable and addExpense agree on which amounts and details pass, and
 * a refused expense raises AmountError without writing a row. One expense is then taken through
 * add, load, modify, listing, total and delete, checking which fields a modify may change.
 */
#include "expenses/Expenses.h"
#include "support/CommittedChanges.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

using namespace zud;
using namespace zud::expenses;
using zud::test::TempInstall;

namespace {

const QDate kDay(2031, 3, 14);

// Every test expense is dated kDay, so only the amount and the details vary between cases.
Expense expense(qint64 cents, const QString &details) {
    Expense e;
    e.Date_ent = kDay;
    e.Montant = Money::fromCents(cents);
    e.DepenseDetails = details;
    return e;
}

qint64 count(storage::Connection &db) { return db.scalar(QStringLiteral("SELECT count(*) FROM depenses")).toLongLong(); }

} // namespace

TEST(Expenses, AmountMustExceedOneAndDetailsMustNotBeBlank) {
    TempInstall inst;
    struct Case {
        qint64 cents;
        const char *details;
        bool accepted;
    };
    // The amount limit sits at 100 cents: 100 is refused and 101 accepted, and zero and negative
    // amounts are refused too. Blank or all-space details are refused whatever the amount.
    const Case cases[] = {{100, "LOYER", false},  {101, "LOYER", true}, {0, "LOYER", false},
                          {-500, "LOYER", false}, {5000, "   ", false}, {5000, "", false}};
    for (const Case &c : cases) {
        const Expense e = expense(c.cents, QString::fromLatin1(c.details));
        EXPECT_EQ(acceptable(e), c.accepted) << c.cents << " '" << c.details << "'";
        // The count is taken again for each case, so the comparison covers only this one
        // addExpense call.
        const qint64 before = count(inst.db());
        if (c.accepted) {
            EXPECT_GT(addExpense(inst.db(), e, 1), 0);
            EXPECT_EQ(count(inst.db()), before + 1);
        } else {
            EXPECT_THROW(addExpense(inst.db(), e, 1), AmountError) << c.cents;
            EXPECT_EQ(count(inst.db()), before);
        }
    }
}

TEST(Expenses, ModifyKeepsTheUserWhoEnteredItAndRecordsTheExpense) {
    TempInstall inst;
    auto &db = inst.db();
    db.exec(QStringLiteral("INSERT INTO Utilisateurs (Utilisateur_Code, UtilisateurNom, FullName) VALUES (7, 'N', 'NADIA')"));
    // Collects the ids committed for each kind; after a single add, only the new expense's id may
    // appear under kind::Expenses.
    test::CommittedChanges changes(db);
    const qint64 id = addExpense(db, expense(12345, QStringLiteral("  PIECES  ")), 7);
    EXPECT_EQ(changes.ids(kind::Expenses), QList<qint64>{id});

    // The stored details come back without their surrounding spaces, and the user is the one
    // passed to addExpense.
    Expense e = *loadExpense(db, id);
    EXPECT_EQ(e.DepenseDetails, QStringLiteral("PIECES"));
    EXPECT_EQ(e.Id_User, 7);
    e.Id_User = 1; // what the dialog holds never replaces who entered it
    e.Montant = Money::fromCents(999);
    e.Date_ent = kDay.addDays(1);
    modifyExpense(db, e);
    const Expense stored = *loadExpense(db, id);
    EXPECT_EQ(stored.Id_User, 7);
    EXPECT_EQ(stored.Montant.cents(), 999);
    EXPECT_EQ(stored.Date_ent, kDay.addDays(1));

    const storage::RowSet rows = loadExpenses(db, {id});
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.text(0, dc::UserFullname), QStringLiteral("NADIA"));
    // expensesTotal sums the listed rows at the given indices; with only row 0, it is the modified
    // amount of 999 cents.
    EXPECT_EQ(expensesTotal(rows, {0}).cents(), 999);

    deleteExpense(db, id);
    EXPECT_EQ(count(db), 0);
    // Once the row is deleted, modifying the same id throws instead of silently changing nothing.
    EXPECT_THROW(modifyExpense(db, e), storage::DbError);
}
