#pragma once
// Payments on account (VersementListe): a client's payment records, and the free payments
// entered by hand — added, modified and deleted, each with the client's balance totals and
// its journal entry in one transaction. Payments made by an exit voucher's validation are
// listed with the others but only their voucher changes them. No widgets here.
#include "storage/Changes.h"
#include "storage/Money.h"
#include "storage/RowSet.h"
#include "storage/Sql.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace zud::payments {

namespace width {
inline constexpr int Details_ent = 60;
}

struct Payment {
    qint64 Id_versement = 0;
    qint64 Id_Client = 0;
    QDate date_ent;
    QTime Time_ent;
    qint64 id_BonS = 0; // the exit voucher whose validation made it; 0 for a payment entered by hand
    QString Details_ent;
    Money Montant;
    bool pSupprimer = true; // entered by hand: it may be modified and deleted here
    qint64 Utilisateur = 0;
};

// A payment made by an exit voucher's validation (it carries the voucher's number, or is
// marked as not deletable): only validation and devalidation change it.
bool isVoucherPayment(qint64 id_BonS, bool pSupprimer);
inline bool isVoucherPayment(const Payment &p) { return isVoucherPayment(p.id_BonS, p.pSupprimer); }

std::optional<Payment> loadPayment(storage::Connection &db, qint64 Id_versement);

// Why a change was not made (nothing written), or Ok.
enum class Outcome {
    Ok,
    NotPositive,    // an amount of 0 or less
    OverLimit,      // an amount past Money::kMax
    VoucherPayment, // the payment belongs to an exit voucher
    NoPayment,      // the payment no longer exists
    NoClient,       // the client does not exist
};
// The message shown for a refusal; `deleting` picks the voucher payment's wording.
QString outcomeText(Outcome o, bool deleting = false);
// Ok for a free payment that may be modified or deleted; NoPayment or VoucherPayment otherwise.
Outcome changeable(const std::optional<Payment> &p);
inline QString amountRefusalText() { return QStringLiteral("Le montant doit être plus que 0 ! "); }

// What the entry dialog gives.
struct Entry {
    Money Montant;
    QString Details_ent; // cut to its width
};

// The changes below write, in one transaction: the payment; the journal entry (a payment,
// action 0 added / 2 modified / 1 deleted, with its Id_versement); the client balance rule
// (clients::applyBalanceRule: TotalVente and Versment stored on the client). `today` and
// `now` are the date and time of the entry. The transaction records the payment
// (kind::Payments) and the client's totals that moved. An engine error leaves everything as
// it was (the error is thrown).

namespace kind {
inline constexpr storage::ChangeKind Payments{"payments"}; // Id_versement
}

struct Added {
    Outcome outcome = Outcome::Ok;
    qint64 Id_versement = 0; // the new payment when Ok
};
// A free payment of `client` (pSupprimer true, no voucher), recorded by `user`.
Added addPayment(storage::Connection &db, qint64 client, const Entry &entry, const QDate &today, const QTime &now, qint64 user);
// A free payment's new amount and details; its date and time move to `today` and `now`.
Outcome modifyPayment(storage::Connection &db, qint64 Id_versement, const Entry &entry, const QDate &today, const QTime &now,
                      qint64 user);
// Deletes a free payment.
Outcome deletePayment(storage::Connection &db, qint64 Id_versement, qint64 user);

// ---- The payments of one client ------------------------------------------------------

// Result columns of loadClientPayments, in order (checked at each load).
namespace pc {
using K = storage::RowSet::Kind;
inline constexpr auto columns = storage::columnList({{"Id_versement", K::Int},
                                                     {"date_ent", K::Text},
                                                     {"Time_ent", K::Text},
                                                     {"Details_ent", K::Text},
                                                     {"Montant", K::Int},
                                                     {"id_BonS", K::Int},
                                                     {"pSupprimer", K::Int}});
inline constexpr int Id_versement = columns.at("Id_versement"), date_ent = columns.at("date_ent"),
                     Time_ent = columns.at("Time_ent"), Details_ent = columns.at("Details_ent"), Montant = columns.at("Montant"),
                     id_BonS = columns.at("id_BonS"), pSupprimer = columns.at("pSupprimer");
} // namespace pc

// Every payment of `client`, oldest first (date, time, then number).
storage::RowSet loadClientPayments(storage::Connection &db, qint64 client);
QString clientPaymentsSql(); // the statement loadClientPayments runs (one parameter: the client)
bool rowIsVoucherPayment(const storage::RowSet &rows, int row);
// The "Total versements" of the rows: all of them, or the rows listed in `which` (the rows the
// filter shows). Checked sums (zud::AmountError past what an amount holds).
Money paymentsTotal(const storage::RowSet &rows);
Money paymentsTotal(const storage::RowSet &rows, const std::vector<int> &which);

} // namespace zud::payments
