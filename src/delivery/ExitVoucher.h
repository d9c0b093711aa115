#pragma once
// Exit vouchers ("bons de sortie"): a voucher hands machines back to one client and may
// carry free lines (parts, services). It is edited in the scratch tables BonSortieTemp and
// BonSortieDetailsTemp and reaches BonSortie / BonSortieDetails only when saved. A saved
// voucher is a draft until validated: validation puts its machines in state 6, turns its
// payment into a payment record and recomputes the client's totals; devalidation undoes it.
// Every method that writes runs in one transaction. Amounts are whole cents (Money).
#include "shell/Changes.h"
#include "storage/Money.h"
#include "storage/Sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace zud::delivery {

using zud::Money; // amounts in whole cents (storage/Money.h)

// Texts shown by the delivery windows and pages.
namespace text {
inline QString titleNew() { return QStringLiteral("NOUVEAU | BON DE SORTIE"); }
inline QString titleModify() { return QStringLiteral("MODIFICATION | BON DE SORTIE"); }
inline QString listEmpty() { return QStringLiteral("La liste est vide"); }
inline QString listEmptyShort() { return QStringLiteral("Liste est vide"); }
inline QString listEmptyPage() { return QStringLiteral("Liste est vide "); }
inline QString alreadyOnVoucher() { return QStringLiteral("Bon de sortie déja créé"); }
inline QString clientLocked() { return QStringLiteral("Imposible de changer le  client vider la liste"); }
inline QString mandatoryFields() { return QStringLiteral("Remplir les champs obligatoires !"); }
inline QString saveWithoutClient() { return QStringLiteral("Oops , Selectioner un client pour sauvegarder "); }
inline QString askSaveChanges() { return QStringLiteral("Voulez vous enregistrer les modifications apportées ? "); }
inline QString confirmRemoveLine() { return QStringLiteral("Êtes vous sûr de vouloir supprimer ?"); }
inline QString validated(qint64 n) { return QStringLiteral("Le bon n° : [ %1 ] a été validé").arg(n); }
inline QString devalidated(qint64 n) { return QStringLiteral("Le bon n° : [ %1 ] a été dévalidé").arg(n); }
inline QString paymentDetails(qint64 n) { return QStringLiteral("Versement du bon = %1").arg(n); }
// A voucher's balance: what the client still owes ("Reste à payer"), or, when he paid more than
// the total, what is handed back to him ("À rendre"), always shown as a positive amount.
inline QString restCaption(Money rest) { return rest < Money() ? QStringLiteral("À rendre") : QStringLiteral("Reste à payer"); }
inline Money restShown(Money rest) { return rest < Money() ? -rest : rest; }
// A new voucher is only written with at least one line.
inline QString emptyVoucher() { return QStringLiteral("Le bon est vide"); }
// The question before a validated voucher is devalidated; `payment`: what its payment record
// holds (nothing or zero: it has none to take off the account).
inline QString confirmDevalidate(qint64 n, Money payment) {
    const QString ask = QStringLiteral("Dévalider le bon N° %1 ? ").arg(n);
    return payment.isZero()
               ? ask + QStringLiteral("Aucun versement de ce bon n'est enregistré sur le compte du client.")
               : ask + QStringLiteral("Le versement de %1 sera retiré du compte du client.").arg(formatMoney(payment));
}
} // namespace text

// Line kinds (TYPE_Details).
namespace lineType {
inline constexpr int Free = 0, Machine = 1;
}

struct ExitHeader {
    qint64 id_bonS = 0;
    qint64 id_client = 0;
    QDate Date_sortie;
    QTime Time_ent;
    qint64 Utilisateur_Code = 0;
    Money versement;
    Money MontantTotal;   // as last saved (the window shows ExitVoucher::total())
    Money PrixFraisTotal; // as last saved
    bool Valider = false;
    Money resteapayer() const { return MontantTotal - versement; }
};

struct ExitLine {
    qint64 Id_Bondetail = 0;
    int TYPE_Details = lineType::Free;
    qint64 id_bonR = -2;    // the machine's reception voucher; -2 on a free line
    qint64 Id_machine = -1; // -1 on a free line
    qint64 Id_famille = -1, id_marque = -1, Id_reference = -1, id_model = -1;
    Money Montant;        // unit price
    Money PrixFraisTotal; // machine lines: the machine's costs
    int article_Qte = 1;
    QString AutresDesignation;
    // Family, brand, model and reference joined by single blanks (machine line), or
    // "* " + AutresDesignation (free line).
    QString designation;
    bool isMachine() const { return TYPE_Details == lineType::Machine; }
    Money total() const { return Montant * article_Qte; }
};

// Why New_BONSortie_FromAtlier did not start a voucher.
enum class StartRefusal { None, NoMachine, AlreadyOnVoucher };

// One editing run of the voucher window over the scratch tables.
class ExitVoucher {
public:
    // `currentUser`: Utilisateur_Code of the logged-in user.
    ExitVoucher(storage::Connection &db, qint64 currentUser);

    // Empties the scratch tables and starts a header numbered Code_BonSortie + 1 (the number
    // is consumed only by save()), client 0, dated `today` at `now`. Returns the number.
    qint64 startNew(const QDate &today, const QTime &now);
    // New_BONSortie_FromAtlier: a new voucher for machine `idMachine`'s client with that
    // machine's line. Refused (nothing written) when the machine does not exist or is
    // already on a voucher (sortie).
    StartRefusal startForMachine(qint64 idMachine, const QDate &today, const QTime &now);
    // EditBon: copies saved voucher N into the scratch tables, modification mode.
    // false (scratch left empty) when there is no such voucher.
    bool openExisting(qint64 N);
    bool isNew() const { return isNew_; }

    ExitHeader header();
    bool isValidated(); // a validated voucher is shown read-only; its save writes nothing
    // Sets the client; false (nothing changed) once the voucher has lines.
    bool setClient(qint64 idClient);
    void setDate(const QDate &d);
    // Amounts and quantities are checked before anything is written: a negative amount, an
    // amount past Money::kMax, a quantity past Money::kMaxQuantity, or a line that brings the
    // voucher's total past Money::kMax throws zud::AmountError and writes nothing.
    void setPayment(Money versement);

    std::vector<ExitLine> lines(); // in line-number order
    qint64 lineCount();
    Money total(); // sum of Montant × article_Qte of the lines
    static QString totalName() { return QStringLiteral("Le montant total du bon"); }
    QList<qint64> machinesOnVoucher(); // Id_machine of the machine lines

    // Adds the machine's line (its MontantTotal, PrixFraisTotal, catalogue keys, reception
    // voucher); consumes bonS_details. false when the machine is missing, already on this
    // voucher, or belongs to another client. Re-adding a machine taken off this run keeps
    // it on the voucher.
    bool addMachineLine(qint64 idMachine);
    // Adds a free line; consumes bonS_details. The designation is trimmed and cut to 50
    // characters; an empty one is refused (false). Quantity at least 1.
    bool addFreeLine(const QString &designation, Money amount, int quantity);
    void setLinePrice(qint64 idBondetail, Money montant);
    // Free lines only (false for a machine line or a quantity below 1).
    bool setLineQuantity(qint64 idBondetail, int quantity);
    // Removes a line. A machine line of the saved voucher is remembered (savedToRestore):
    // the machine stays on the saved voucher until save() frees it (sortie false,
    // bonSortie -1); cancelling keeps it there.
    void removeLine(qint64 idBondetail);
    QList<qint64> savedToRestore() const { return savedToRestore_; }

    // SaveBon: refuses a new voucher without lines (storage::DbError text::emptyVoucher(),
    // nothing written, its number still free); a saved voucher emptied is saved (that cancels
    // it). Totals the lines into the header (MontantTotal, PrixFraisTotal), stamps the
    // user, marks the machine lines' machines sortie / bonSortie = N, frees the machines
    // taken off, replaces the stored voucher and journals it (3/2 new, 2/2 modified), in
    // one transaction. A new voucher whose number is already stored is refused
    // (storage::DbError, nothing written). A validated voucher is not saved: returns its
    // number and writes nothing. Requires a client (id_client > 0; otherwise DbError). A
    // total or a payment past the limit throws zud::AmountError, nothing written.
    // Records exits N and the machines marked or freed on its transaction (the client row is
    // not written; the client list finds the voucher's client from exits).
    qint64 save();
    // Drops the scratch copy; the stored voucher and its machines stay as they were.
    void cancel();

private:
    storage::Connection &db_;
    qint64 user_;
    bool isNew_ = true;
    QList<qint64> savedToRestore_;
    // Inside a write's transaction: an AmountError when the lines total past the limit.
    void checkTotal();
};

enum class Toggle { NotFound, Validated, Devalidated };

// btn_bonsSortie_ValiderClick: validates draft N or devalidates validated N, in one
// transaction. Validation: Valider true; the voucher's payment record (id_BonS = N) is
// updated or created (Montant = versement, date and time of the voucher, Utilisateur =
// `currentUser`, "Versement du bon = N", pSupprimer false); the client balance rule; each
// machine line's machine: sortie true, Date_sortie of the voucher, LastEtat_ent = its
// state, state 6; journal 4/2. Devalidation: Valider false; the payment record deleted;
// the balance rule; machines: sortie true, Date_sortie of the voucher, state back to
// LastEtat_ent; journal 5/2. Free lines touch no machine. Records exits N, the voucher's
// machines and the client's totals on its transaction.
Toggle toggleValidation(storage::Connection &db, qint64 N, qint64 currentUser);

// Client of a stored voucher, 0 when there is none.
qint64 exitVoucherClient(storage::Connection &db, qint64 N);
bool exitVoucherValidated(storage::Connection &db, qint64 N);
// What the payment records of voucher N hold (the amount devalidation takes off the client's
// account); zero when it has none.
Money exitVoucherPayment(storage::Connection &db, qint64 N);

// What the client of stored voucher N owes once N is validated (what it owes now when N
// already is): the client balance rule (clients::balanceTotals) with N's total counted and
// N's payment as its payment record. nullopt when N or its client is not stored. Reads only.
std::optional<Money> balanceOnceValidated(storage::Connection &db, qint64 N);

} // namespace zud::delivery
