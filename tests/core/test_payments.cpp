/*
 * Exercises the payments module against a temporary install: adding, modifying and deleting a
 * client's payments, with the client's Versment and balance recomputed and a journal entry written
 * for each accepted change. Every test starts from one client with an opening balance of 1000,00
 * and a validated exit voucher of 7100 cents whose validation recorded a payment of 5000 cents, so
 * Versment starts at 5000 cents and reaches 6000 after addFree(1000). The journal and paymentRows
 * helpers turn the stored state into text, so a test can prove that a refused or failed call left
 * it exactly as it was. A CommittedChanges on the connection collects, as texts, what each
 * committed write reported as changed.
 */
#include "clients/Clients.h"
#include "payments/Payments.h"
#include "shell/History.h"
#include "support/CommittedChanges.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

using namespace zud;
using namespace zud::payments;
using storage::Connection;
using zud::test::TempInstall;

namespace {

// Fixed dates and times, so stored dates and times can be compared exactly; kLater and kLaterAt
// differ from kDay and kAt in every part, so a modify visibly moves both.
const QDate kDay(2031, 3, 14);
const QTime kAt(9, 30, 0);
const QDate kLater(2031, 5, 20);
const QTime kLaterAt(16, 5, 7);
// The user recorded on payments and journal entries; the modify test passes 2 instead, to show
// that a modify replaces the stored user.
constexpr qint64 kUser = 1;

class Payments : public ::testing::Test {
protected:
    // The client goes through the clients module, but the voucher and its payment are written with
    // raw SQL. pSupprimer = 0 marks that payment row as a voucher's, which the protection tests
    // rely on. applyBalanceRule then folds the voucher and the payment into the client's totals.
    void SetUp() override {
        clients::Client c = clients::startNewClient(db(), kUser);
        c.RaisonSocial = QStringLiteral("KARIM");
        c.SoldeIinital = Money::fromCents(100000);
        client = clients::createClient(db(), c, kUser);
        // A validated exit voucher of 7100 whose validation recorded a payment of 5000.
        db().exec(QStringLiteral("INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, MontantTotal, versement, Valider) "
                                 "VALUES (7, %1, '2031-01-02', 7100, 5000, 1)")
                      .arg(client));
        db().exec(QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Details_ent, Montant, "
                                 "pSupprimer, Utilisateur) VALUES (%1, '2031-01-02', '10:00:00', 7, 'Versement du bon = 7', "
                                 "5000, 0, 1)")
                      .arg(client));
        // Kept so that tests can try to modify or delete the voucher's payment.
        voucherPayment = db().lastInsertId();
        clients::applyBalanceRule(db(), client);
    }

    Connection &db() { return inst.db(); }
    // Reloads the client on each call, so it shows the totals as stored by the last operation.
    Money versment() { return clients::loadClient(db(), client)->Versment; }
    // The payment entries of the journal, "action/object/link", sorted.
    QStringList journal() {
        QStringList out;
        // Only journal entries for payments are read, so other entries such as the client's
        // creation never appear. In the expected strings the object is 3, and the action is 0 for
        // an add, 2 for a modify and 1 for a delete.
        auto st = db().prepare(QStringLiteral("SELECT hAction, hObject, hLien FROM User_Historique WHERE hObject = ?"));
        st.bindInt(1, shell::hist::Versement);
        while (st.step())
            out << QStringLiteral("%1/%2/%3").arg(st.integer(0)).arg(st.integer(1)).arg(st.integer(2));
        // Sorting makes the result independent of insertion order.
        out.sort();
        return out;
    }
    // Every payment row as text, to see that nothing moved.
    QString paymentRows() {
        QStringList out;
        auto st = db().prepare(QStringLiteral("SELECT Id_versement, Id_Client, date_ent, Time_ent, id_BonS, Details_ent, "
                                              "Montant, pSupprimer FROM VersementListe ORDER BY Id_versement"));
        while (st.step()) {
            QStringList row;
            // All eight columns are read as text and joined with '|', one line per row in id
            // order, so a change to any column of any row shows up as a text difference.
            for (int c = 0; c < 8; ++c)
                row << st.text(c);
            out << row.join(u'|');
        }
        return out.join(u'\n');
    }
    // Adds a free payment (no voucher) at kDay and kAt, expects it to be accepted, and returns the
    // new id.
    qint64 addFree(qint64 cents, const QString &details = QStringLiteral("ACOMPTE")) {
        const Added a = addPayment(db(), client, {Money::fromCents(cents), details}, kDay, kAt, kUser);
        EXPECT_EQ(a.outcome, Outcome::Ok);
        return a.Id_versement;
    }

    TempInstall inst;
    qint64 client = 0, voucherPayment = 0;
};

TEST_F(Payments, FreeAndVoucherPaymentsMakeTheTotalAndTheClientsVersment) {
    test::CommittedChanges changed(db());
    // The details have spaces on both sides; they are stored trimmed, as checked further down.
    const Added a = addPayment(db(), client, {Money::fromCents(1000), QStringLiteral("  REGLEMENT  ")}, kDay, kAt, kUser);
    ASSERT_EQ(a.outcome, Outcome::Ok);
    // A single committed change is reported, naming both the client's totals and the new payment.
    EXPECT_EQ(changed.texts(), QStringList{QStringLiteral("client totals:%1 payments:%2").arg(client).arg(a.Id_versement)});

    const storage::RowSet rows = loadClientPayments(db(), client);
    ASSERT_EQ(rows.rowCount(), 2);
    // paymentsTotal sums every row, 5000 + 1000 = 6000 cents; given the row list {1}, it sums only
    // row 1, which is 1000.
    EXPECT_EQ(paymentsTotal(rows).cents(), 6000);
    EXPECT_EQ(paymentsTotal(rows, {1}).cents(), 1000);
    EXPECT_EQ(versment().cents(), 6000);
    // Balance = opening 100000 + voucher total 7100 − payments 6000 = 101100 cents.
    EXPECT_EQ(clients::loadClient(db(), client)->Solde().cents(), 100000 + 7100 - 6000);
    // Oldest first: the voucher's payment, then the free one.
    EXPECT_TRUE(rowIsVoucherPayment(rows, 0));
    EXPECT_FALSE(rowIsVoucherPayment(rows, 1));

    const std::optional<Payment> p = loadPayment(db(), a.Id_versement);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Id_Client, client);
    EXPECT_EQ(p->date_ent, kDay);
    EXPECT_EQ(p->Time_ent, kAt);
    EXPECT_EQ(p->Details_ent, QStringLiteral("REGLEMENT"));
    // A free payment has no voucher number and pSupprimer set, which marks it as one that can be
    // changed or deleted.
    EXPECT_EQ(p->id_BonS, 0);
    EXPECT_TRUE(p->pSupprimer);
    EXPECT_EQ(p->Utilisateur, kUser);
    EXPECT_EQ(journal(), QStringList{QStringLiteral("0/3/%1").arg(a.Id_versement)});
}

TEST_F(Payments, VoucherPaymentsAreNeitherModifiedNorDeleted) {
    addFree(1000);
    const QString before = paymentRows();
    const QStringList journalBefore = journal();
    // The new amount and dates do not matter: the voucher's payment is refused before anything is
    // written.
    EXPECT_EQ(modifyPayment(db(), voucherPayment, {Money::fromCents(9000), {}}, kLater, kLaterAt, kUser),
              Outcome::VoucherPayment);
    EXPECT_EQ(deletePayment(db(), voucherPayment, kUser), Outcome::VoucherPayment);
    // The second argument of outcomeText selects the wording used for a delete.
    EXPECT_EQ(outcomeText(Outcome::VoucherPayment), QStringLiteral("Impossible de modifier les versements des bons ici !"));
    EXPECT_EQ(outcomeText(Outcome::VoucherPayment, true), QStringLiteral("Impossible de supprimer les versements des bons !"));

    // A record marked as a voucher's, even without its number, is protected too.
    db().exec(QStringLiteral("INSERT INTO VersementListe (Id_Client, Montant, pSupprimer) VALUES (%1, 300, 0)").arg(client));
    const qint64 marked = db().lastInsertId();
    const QString withMarked = paymentRows();
    EXPECT_EQ(deletePayment(db(), marked, kUser), Outcome::VoucherPayment);
    EXPECT_EQ(paymentRows(), withMarked);
    // Rows added earlier are unchanged; the only difference is the marked row appended at the end.
    EXPECT_TRUE(paymentRows().startsWith(before));
    EXPECT_EQ(journal(), journalBefore);
    // Neither refusal recomputed the totals, so Versment is still 6000.
    EXPECT_EQ(versment().cents(), 6000);
}

TEST_F(Payments, ModifyingMovesTheDateAndTheBalance) {
    const qint64 id = addFree(1000);
    const Money was = versment();
    test::CommittedChanges changed(db());
    ASSERT_EQ(modifyPayment(db(), id, {Money::fromCents(1500), QStringLiteral("SOLDE")}, kLater, kLaterAt, 2), Outcome::Ok);
    // Raising the payment from 1000 to 1500 adds the difference of 500 to Versment.
    EXPECT_EQ((versment() - was).cents(), 500);
    EXPECT_EQ(changed.texts(), QStringList{QStringLiteral("client totals:%1 payments:%2").arg(client).arg(id)});
    const std::optional<Payment> p = loadPayment(db(), id);
    EXPECT_EQ(p->Montant.cents(), 1500);
    EXPECT_EQ(p->Details_ent, QStringLiteral("SOLDE"));
    EXPECT_EQ(p->date_ent, kLater);
    EXPECT_EQ(p->Time_ent, kLaterAt);
    EXPECT_EQ(p->Utilisateur, 2);
    EXPECT_TRUE(p->pSupprimer);
    // The journal now holds both the add entry and the modify entry, sorted by action.
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("0/3/%1").arg(id), QStringLiteral("2/3/%1").arg(id)}));
}

TEST_F(Payments, DeletingNamesTheDeletedPaymentInTheJournal) {
    const qint64 id = addFree(1000);
    test::CommittedChanges changed(db());
    ASSERT_EQ(deletePayment(db(), id, kUser), Outcome::Ok);
    EXPECT_FALSE(loadPayment(db(), id));
    // Only the voucher's payment of 5000 remains in Versment.
    EXPECT_EQ(versment().cents(), 5000);
    EXPECT_EQ(changed.texts(), QStringList{QStringLiteral("client totals:%1 payments:%2").arg(client).arg(id)});
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("0/3/%1").arg(id), QStringLiteral("1/3/%1").arg(id)}));
    // A payment that is gone (a second delete, or a modify from a stale list) is refused.
    EXPECT_EQ(deletePayment(db(), id, kUser), Outcome::NoPayment);
    EXPECT_EQ(modifyPayment(db(), id, {Money::fromCents(10), {}}, kDay, kAt, kUser), Outcome::NoPayment);
}

TEST_F(Payments, RefusalsWriteNothing) {
    const qint64 id = addFree(1000);
    const QString before = paymentRows();
    const QStringList journalBefore = journal();
    struct Case {
        qint64 cents;
        Outcome outcome;
    };
    // Zero and negative amounts are refused as NotPositive, and amounts above kMaxCents as
    // OverLimit. Each case is tried both as an add and as a modify of the existing payment, and no
    // committed change may be reported.
    for (const Case c : {Case{0, Outcome::NotPositive}, Case{-1, Outcome::NotPositive}, Case{-2500, Outcome::NotPositive},
                         Case{Money::kMaxCents + 1, Outcome::OverLimit}, Case{9'999'999'999'999'999, Outcome::OverLimit}}) {
        SCOPED_TRACE(c.cents);
        test::CommittedChanges changed(db());
        const Added a = addPayment(db(), client, {Money::fromCents(c.cents), QStringLiteral("X")}, kDay, kAt, kUser);
        EXPECT_EQ(a.outcome, c.outcome);
        // A refused add returns id 0.
        EXPECT_EQ(a.Id_versement, 0);
        EXPECT_EQ(modifyPayment(db(), id, {Money::fromCents(c.cents), {}}, kLater, kLaterAt, kUser), c.outcome);
        EXPECT_TRUE(changed.texts().isEmpty());
    }
    EXPECT_EQ(outcomeText(Outcome::NotPositive), QStringLiteral("Le montant doit être plus que 0 ! "));
    EXPECT_EQ(outcomeText(Outcome::OverLimit), QStringLiteral("Le montant ne peut pas dépasser 99 999 999,99"));
    // client + 1000 names a client that does not exist, so the add is refused with NoClient.
    EXPECT_EQ(addPayment(db(), client + 1000, {Money::fromCents(100), {}}, kDay, kAt, kUser).outcome, Outcome::NoClient);
    EXPECT_EQ(paymentRows(), before);
    EXPECT_EQ(journal(), journalBefore);
    EXPECT_EQ(versment().cents(), 6000);
    // The limit itself is a payment.
    EXPECT_EQ(modifyPayment(db(), id, {Money::kMax, {}}, kLater, kLaterAt, kUser), Outcome::Ok);
}

TEST_F(Payments, DetailsAreCutToTheirWidth) {
    // 80 copies of a non-ASCII letter are cut to width::Details_ent letters, so the width is
    // counted in characters.
    const qint64 id = addFree(100, QString(80, u'É'));
    EXPECT_EQ(loadPayment(db(), id)->Details_ent, QString(width::Details_ent, u'É'));
}

TEST_F(Payments, AnEngineErrorLeavesEverythingAsItWas) {
    const qint64 id = addFree(1000);
    const QString before = paymentRows();
    const QStringList journalBefore = journal();
    // The client's totals cannot be stored: the payment and its journal entry go too.
    db().exec(QStringLiteral("CREATE TRIGGER no_totals BEFORE UPDATE ON Clients BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    test::CommittedChanges changed(db());
    // All three calls throw DbError; the checks after them show that nothing was reported, no
    // transaction was left open, and the rows, journal and totals are unchanged. Each operation
    // therefore writes all or nothing.
    EXPECT_THROW(addPayment(db(), client, {Money::fromCents(700), {}}, kDay, kAt, kUser), storage::DbError);
    EXPECT_THROW(modifyPayment(db(), id, {Money::fromCents(700), {}}, kLater, kLaterAt, kUser), storage::DbError);
    EXPECT_THROW(deletePayment(db(), id, kUser), storage::DbError);
    EXPECT_TRUE(changed.texts().isEmpty());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(paymentRows(), before);
    EXPECT_EQ(journal(), journalBefore);
    EXPECT_EQ(versment().cents(), 6000);
}

} // namespace
