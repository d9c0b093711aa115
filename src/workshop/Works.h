#pragma once
// Works done on a machine (Trav_effect), the price list they are picked from
// (Liste_traveaux), the faults declared at reception, the state history, the
// machine totals, the repairer, and the list of canned remarks. Each write is one
// transaction with its journal entry. The writes on a machine record it on their
// transaction (shell::kind::Machines) when they wrote; the canned remarks are no list's rows
// and record nothing.
#include "shell/Changes.h"
#include "storage/Money.h"
#include "storage/Sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace zud::workshop {

inline constexpr int kDesignationWidth = 40; // Trav_effect.Designation
inline constexpr int kRemarkWidth = 40;      // Remarques.Remarque_ent

struct WorkRow {
    qint64 id = 0;
    QString designation;
    std::optional<Money> prix; // empty when the client's account type has no price
    Money frais;
    QDate date;
    QTime time;
    QString details;
};
QList<WorkRow> loadWorks(storage::Connection &db, qint64 idMachine);

struct PriceListEntry {
    qint64 id = 0;
    QString description;
    Money prixRev, prixSoc, prixFinal, frais;
};
QList<PriceListEntry> loadPriceList(storage::Connection &db);
std::optional<PriceListEntry> priceListEntry(storage::Connection &db, qint64 idTrave);

// Price of a work for an account type: 0 resellers (Prix_cRev), 1 companies (Prix_cSoc),
// 2 end clients (Prix_cFinal); none for suppliers (3) and any other type.
std::optional<Money> priceForAccountType(const PriceListEntry &e, int typeClient);

// Adds the price-list entry `idTrave` to the machine: Designation (cut to 40 characters),
// the price by the voucher client's account type, the cost, today's date and time;
// LastTravauxModif = today; journal (ajouté, un travail sur une machine). Returns the new
// id_trav_effct, or 0 when the machine is on an exit voucher, missing, or the entry is gone.
qint64 addWork(storage::Connection &db, qint64 user, qint64 idMachine, qint64 idTrave, const QDate &today = QDate::currentDate(),
               const QTime &now = QTime::currentTime());

// Amounts: a price or a cost that is negative or past Money::kMax, or a write that brings the
// machine's totals past it, throws zud::AmountError and writes nothing.

// Saves the amounts of an existing work (journal: modifié, un travail sur une machine).
void updateWorkAmounts(storage::Connection &db, qint64 user, qint64 idWork, std::optional<Money> prix, Money frais);
// Saves the notes of an existing work (same journal entry).
void updateWorkDetails(storage::Connection &db, qint64 user, qint64 idWork, const QString &details);
// Deletes a work (journal: supprimé, un travail sur une machine). False when it was already gone.
bool deleteWork(storage::Connection &db, qint64 user, qint64 idWork);

// Sums of the machine's works: MontantTotal (Prix) and PrixFraisTotal (PrixFrais).
struct Totals {
    Money montant, frais;
};
Totals sumWorks(storage::Connection &db, qint64 idMachine);
// Closing the machine window: stores the recomputed totals and, when given, the repairer,
// in one transaction. Returns the stored totals.
Totals closeMachine(storage::Connection &db, qint64 idMachine, std::optional<qint64> reparateur = std::nullopt);
// Posts the repairer of a machine.
void setReparateur(storage::Connection &db, qint64 idMachine, qint64 reparateur);

struct Repairer {
    qint64 code = 0;
    QString fullName;
};
QList<Repairer> loadRepairers(storage::Connection &db);

// Faults declared at reception, as texts.
QStringList loadDeclaredFaults(storage::Connection &db, qint64 idMachine);

struct StateHistoryRow {
    qint64 idHistorique = 0;
    int etat = 0;
    QDate date;
    QTime time;
    QString user;
};
// Oldest first.
QList<StateHistoryRow> loadStateHistory(storage::Connection &db, qint64 idMachine);

// Canned remarks (Remarques), keyed by rowid since the table has no key.
struct Remark {
    qint64 rowId = 0;
    QString text;
};
QList<Remark> loadRemarks(storage::Connection &db);
// Texts are stored trimmed, in capitals, cut to 40 characters. Empty texts are refused (0 / false).
qint64 addRemark(storage::Connection &db, const QString &text);
bool updateRemark(storage::Connection &db, qint64 rowId, const QString &text);
void deleteRemark(storage::Connection &db, qint64 rowId);
QString normalizeRemark(const QString &text);

} // namespace zud::workshop
