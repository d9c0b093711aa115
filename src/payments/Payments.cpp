/*
 * Reads and writes the rows of VersementListe for a client's payments. addPayment, modifyPayment
 * and deletePayment return a refusal as an Outcome, which outcomeText turns into a message. Add
 * and modify refuse bad amounts through amountOutcome before any transaction. Inside one
 * Transaction, each write then checks that the client or payment exists and, for an existing
 * payment, that changeable allows it. It records the id with touched, adds a history entry and
 * applies the client's balance rule before commit. A client's payments load in date order and can
 * be summed.
 */
#include "payments/Payments.h"
#include "storage/TextWidth.h"

#include "clients/Clients.h"
#include "shell/History.h"

namespace zud::payments {

using storage::Connection;
using storage::Statement;

// A payment is a voucher's when it has a voucher id, or when pSupprimer is false. For example, (0,
// true) can be changed here, while (0, false) and (12, true) cannot.
bool isVoucherPayment(qint64 id_BonS, bool pSupprimer) { return id_BonS > 0 || !pSupprimer; }

std::optional<Payment> loadPayment(Connection &db, qint64 Id_versement) {
    // coalesce fills NULLs: no voucher reads as 0, a NULL pSupprimer as 1, and a NULL amount or
    // user as 0.
    Statement st = db.prepare(QStringLiteral(
        "SELECT Id_versement, Id_Client, date_ent, Time_ent, coalesce(id_BonS, 0), Details_ent, coalesce(Montant, 0), "
        "coalesce(pSupprimer, 1), coalesce(Utilisateur, 0) FROM VersementListe WHERE Id_versement = ?"));
    st.bindInt(1, Id_versement);
    if (!st.step())
        return std::nullopt;
    Payment p;
    p.Id_versement = st.integer(0);
    p.Id_Client = st.integer(1);
    p.date_ent = st.date(2);
    p.Time_ent = st.time(3);
    p.id_BonS = st.integer(4);
    p.Details_ent = st.text(5);
    p.Montant = Money::fromCents(st.integer(6));
    p.pSupprimer = st.integer(7) != 0;
    p.Utilisateur = st.integer(8);
    return p;
}

QString outcomeText(Outcome o, bool deleting) {
    switch (o) {
    case Outcome::Ok:
        return {};
    case Outcome::NotPositive:
        return amountRefusalText();
    case Outcome::OverLimit:
        return Money::limitText();
    case Outcome::VoucherPayment:
        return deleting ? QStringLiteral("Impossible de supprimer les versements des bons !")
                        : QStringLiteral("Impossible de modifier les versements des bons ici !");
    case Outcome::NoPayment:
        return QStringLiteral("Ce versement n'existe plus.");
    case Outcome::NoClient:
        return QStringLiteral("Ce client n'existe plus.");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

namespace {

QString storedDetails(const QString &typed) { return storage::fitWidth(typed.trimmed(), width::Details_ent); }

// The journal entry and the client's totals, inside the caller's transaction.
void recordAndBalance(Connection &db, qint64 user, int action, qint64 Id_versement, qint64 client) {
    shell::AddHistory(db, user, action, shell::hist::Versement, Id_versement);
    clients::applyBalanceRule(db, client);
}

} // namespace

namespace {
// Why an entry's amount cannot be stored, or Ok.
Outcome amountOutcome(const Entry &entry) {
    // Zero and negative amounts are refused before any database access; for example, 0 cents gives
    // NotPositive.
    if (entry.Montant.cents() <= 0)
        return Outcome::NotPositive;
    return entry.Montant.withinLimit() ? Outcome::Ok : Outcome::OverLimit;
}
} // namespace

Outcome changeable(const std::optional<Payment> &p) {
    if (!p)
        return Outcome::NoPayment;
    if (isVoucherPayment(*p))
        return Outcome::VoucherPayment;
    return Outcome::Ok;
}

Added addPayment(Connection &db, qint64 client, const Entry &entry, const QDate &today, const QTime &now, qint64 user) {
    // The amount is checked before the transaction opens, so a refused amount touches nothing.
    if (const Outcome o = amountOutcome(entry); o != Outcome::Ok)
        return {o, 0};
    storage::Transaction tx(db);
    // An early return here leaves tx without commit.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM Clients WHERE id_client = ?"), {client}).isValid())
        return {Outcome::NoClient, 0};
    Statement st = db.prepare(
        QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Details_ent, Montant, pSupprimer, "
                       "Utilisateur) VALUES (?, ?, ?, NULL, ?, ?, 1, ?)"));
    st.bindInt(1, client).bindDate(2, today).bindTime(3, now).bindText(4, storedDetails(entry.Details_ent));
    st.bindInt(5, entry.Montant.cents()).bindInt(6, user);
    st.exec();
    const qint64 id = db.lastInsertId();
    tx.touched(kind::Payments, id);
    recordAndBalance(db, user, shell::hist::Ajoute, id, client);
    tx.commit();
    return {Outcome::Ok, id};
}

Outcome modifyPayment(Connection &db, qint64 Id_versement, const Entry &entry, const QDate &today, const QTime &now,
                      qint64 user) {
    if (const Outcome o = amountOutcome(entry); o != Outcome::Ok)
        return o;
    storage::Transaction tx(db);
    // Loaded inside the transaction, so the checks and the update see the same row.
    const std::optional<Payment> p = loadPayment(db, Id_versement);
    if (const Outcome o = changeable(p); o != Outcome::Ok)
        return o;
    Statement st = db.prepare(
        QStringLiteral("UPDATE VersementListe SET Montant = ?, Details_ent = ?, date_ent = ?, Time_ent = ?, pSupprimer = 1, "
                       "Utilisateur = ? WHERE Id_versement = ?"));
    st.bindInt(1, entry.Montant.cents()).bindText(2, storedDetails(entry.Details_ent)).bindDate(3, today);
    st.bindTime(4, now).bindInt(5, user).bindInt(6, Id_versement);
    st.exec();
    tx.touched(kind::Payments, Id_versement);
    // The client comes from the stored row, not from the caller.
    recordAndBalance(db, user, shell::hist::Modifie, Id_versement, p->Id_Client);
    tx.commit();
    return Outcome::Ok;
}

Outcome deletePayment(Connection &db, qint64 Id_versement, qint64 user) {
    storage::Transaction tx(db);
    const std::optional<Payment> p = loadPayment(db, Id_versement);
    if (const Outcome o = changeable(p); o != Outcome::Ok)
        return o;
    Statement st = db.prepare(QStringLiteral("DELETE FROM VersementListe WHERE Id_versement = ?"));
    st.bindInt(1, Id_versement);
    st.exec();
    tx.touched(kind::Payments, Id_versement);
    // p->Id_Client is read before commit, from the row loaded before the delete.
    recordAndBalance(db, user, shell::hist::Supprime, Id_versement, p->Id_Client);
    tx.commit();
    return Outcome::Ok;
}

// ---- The payments of one client ------------------------------------------------------

QString clientPaymentsSql() {
    return QStringLiteral("SELECT Id_versement, date_ent, Time_ent, Details_ent, coalesce(Montant, 0) AS Montant, "
                          "coalesce(id_BonS, 0) AS id_BonS, coalesce(pSupprimer, 1) AS pSupprimer\n"
                          "FROM VersementListe WHERE Id_Client = ?\n"
                          "ORDER BY date_ent, Time_ent, Id_versement");
}

storage::RowSet loadClientPayments(Connection &db, qint64 client) {
    Statement st = db.prepare(clientPaymentsSql());
    st.bindInt(1, client);
    storage::RowSet rows;
    rows.load(st, pc::columns);
    return rows;
}

bool rowIsVoucherPayment(const storage::RowSet &rows, int row) {
    // Relies on the coalesce in clientPaymentsSql, so id_BonS and pSupprimer are never NULL in
    // these rows.
    return isVoucherPayment(rows.integer(row, pc::id_BonS), rows.integer(row, pc::pSupprimer) != 0);
}

Money paymentsTotal(const storage::RowSet &rows) {
    Money sum;
    for (int r = 0; r < rows.rowCount(); ++r)
        sum += Money::fromCents(rows.integer(r, pc::Montant));
    return sum;
}

Money paymentsTotal(const storage::RowSet &rows, const std::vector<int> &which) {
    Money sum;
    // which holds row indexes into rows, summed in the order given.
    for (int r : which)
        sum += Money::fromCents(rows.integer(r, pc::Montant));
    return sum;
}

} // namespace zud::payments
