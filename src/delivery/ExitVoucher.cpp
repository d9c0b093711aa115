/*
 * Edits one exit voucher through the scratch tables BonSortieTemp (a single header row) and
 * BonSortieDetailsTemp (its lines), then works on stored vouchers. A start or open call (startNew,
 * startForMachine, openExisting) fills the scratch, and each later edit reads the voucher number
 * and client from header(). Line edits run in a transaction and call checkTotal before committing.
 * save copies the scratch to the stored tables through ExitScratch::SaveBon. savedToRestore_ is
 * shared by removeLine (adds), addMachineLine (drops) and save (frees those machines). The free
 * functions toggle a stored voucher's validation, which moves its payment record, machine states
 * and client balance.
 */
#include "delivery/ExitVoucher.h"
#include "storage/TextWidth.h"

#include "clients/Clients.h"
#include "shell/History.h"
#include "shell/Machines.h"
#include "storage/Counters.h"
#include "storage/DataServices.h"
#include "storage/Scratch.h"

namespace zud::delivery {

using storage::Connection;
using storage::Counter;
using storage::Counters;
using storage::DbError;
using storage::Statement;
using storage::Transaction;

namespace {

// Longest text a free line keeps (AutresDesignation).
constexpr int kDesignationWidth = 50;

// Binds the values positionally, in list order, and runs the statement once; it is used only for
// writes, so no result is read.
void execWithIds(Connection &db, const QString &sql, const QVariantList &ids) {
    Statement st = db.prepare(sql);
    st.bindAll(ids);
    st.exec();
}

// Collects column 0 of every result row, in the statement's order; no rows gives an empty list.
QList<qint64> integers(Connection &db, const QString &sql, const QVariantList &params) {
    QList<qint64> out;
    Statement st = db.prepare(sql);
    st.bindAll(params);
    while (st.step())
        out << st.integer(0);
    return out;
}

} // namespace

// db_ is held by reference, so the connection must outlive the object; user_ is written as
// Utilisateur_Code on new vouchers and passed to SaveBon and the history.
ExitVoucher::ExitVoucher(Connection &db, qint64 currentUser) : db_(db), user_(currentUser) {}

// Replaces whatever the scratch held with a blank header: client 0, zero amounts, not validated.
// Until setClient runs, save refuses it. isNew_ makes save create rather than replace.
qint64 ExitVoucher::startNew(const QDate &today, const QTime &now) {
    Transaction tx(db_);
    storage::ExitScratch(db_).Clear_table_BonTemp();
    // The counter is only read here, not advanced.
    const qint64 id = Counters(db_).peekNext(Counter::Code_BonSortie);
    Statement st = db_.prepare(
        QStringLiteral("INSERT INTO BonSortieTemp (id_bonS, id_client, Date_sortie, Time_ent, Utilisateur_Code, versement, "
                       "MontantTotal, resteapayer, PrixFraisTotal, Valider) VALUES (?, 0, ?, ?, ?, 0, 0, 0, 0, 0)"));
    st.bindInt(1, id).bindDate(2, today).bindTime(3, now).bindInt(4, user_);
    st.exec();
    tx.commit();
    isNew_ = true;
    savedToRestore_.clear();
    return id;
}

// Refuses a machine with no entry line, or one whose sortie flag is set. Otherwise it starts a
// fresh voucher for the entry voucher's client, so the client check in addMachineLine passes on
// the new line.
StartRefusal ExitVoucher::startForMachine(qint64 idMachine, const QDate &today, const QTime &now) {
    Statement st = db_.prepare(QStringLiteral("SELECT coalesce(d.sortie, 0), b.id_client FROM BonEntreDetails d "
                                              "INNER JOIN BonEntre b ON b.id_bonR = d.id_bonR WHERE d.Id_machine = ?"));
    st.bindInt(1, idMachine);
    if (!st.step())
        return StartRefusal::NoMachine;
    if (st.integer(0) != 0)
        return StartRefusal::AlreadyOnVoucher;
    const qint64 client = st.integer(1);
    Transaction tx(db_);
    startNew(today, now);
    setClient(client);
    if (!addMachineLine(idMachine))
        return StartRefusal::NoMachine; // rolled back: the scratch stays as it was
    tx.commit();
    return StartRefusal::None;
}

// savedToRestore_ is cleared even on failure. An unknown number empties the scratch, so header()
// then finds no row. A known one is loaded by EditBon and later saved as a replacement (isNew_
// false).
bool ExitVoucher::openExisting(qint64 N) {
    savedToRestore_.clear();
    if (!db_.scalar(QStringLiteral("SELECT 1 FROM BonSortie WHERE id_bonS=?"), {N}).isValid()) {
        storage::ExitScratch(db_).Clear_table_BonTemp();
        return false;
    }
    storage::ExitScratch(db_).EditBon(N);
    isNew_ = false;
    return true;
}

// Reads the one scratch header row; null amounts and flag read as 0. With an empty scratch the
// default ExitHeader is returned, and callers reject it through id_bonS <= 0. Amounts are stored
// in cents.
ExitHeader ExitVoucher::header() {
    ExitHeader h;
    Statement st = db_.prepare(QStringLiteral(
        "SELECT id_bonS, id_client, Date_sortie, Time_ent, Utilisateur_Code, coalesce(versement, 0), "
        "coalesce(MontantTotal, 0), coalesce(PrixFraisTotal, 0), coalesce(Valider, 0) FROM BonSortieTemp LIMIT 1"));
    if (st.step()) {
        h.id_bonS = st.integer(0);
        h.id_client = st.integer(1);
        h.Date_sortie = st.date(2);
        h.Time_ent = st.time(3);
        h.Utilisateur_Code = st.integer(4);
        h.versement = Money::fromCents(st.integer(5));
        h.MontantTotal = Money::fromCents(st.integer(6));
        h.PrixFraisTotal = Money::fromCents(st.integer(7));
        h.Valider = st.integer(8) != 0;
    }
    return h;
}

// A missing row or a null flag gives an invalid or null value, which converts to 0, so the result
// is false.
bool ExitVoucher::isValidated() {
    return db_.scalar(QStringLiteral("SELECT coalesce(Valider, 0) FROM BonSortieTemp LIMIT 1")).toLongLong() != 0;
}

// Refused once any line exists, because addMachineLine checked each machine against the current
// client. The count and the update share one transaction.
bool ExitVoucher::setClient(qint64 idClient) {
    Transaction tx(db_);
    if (lineCount() > 0)
        return false;
    execWithIds(db_, QStringLiteral("UPDATE BonSortieTemp SET id_client=?"), {idClient});
    tx.commit();
    return true;
}

void ExitVoucher::setDate(const QDate &d) {
    Transaction tx(db_);
    Statement st = db_.prepare(QStringLiteral("UPDATE BonSortieTemp SET Date_sortie=?"));
    st.bindDate(1, d).exec();
    tx.commit();
}

// The payment is checked to be non-negative before the write and stored in cents.
void ExitVoucher::setPayment(Money versement) {
    Money::checkAmount(versement, Money::Sign::NotNegative, QStringLiteral("Le versement"));
    Transaction tx(db_);
    execWithIds(db_, QStringLiteral("UPDATE BonSortieTemp SET versement=?"), {versement.cents()});
    tx.commit();
}

// Lines come in Id_Bondetail order, which is the order they were added, since each id comes from
// advancing the bonS_details counter. Null ids read as -1 and a null id_bonR as -2, the same
// values addFreeLine writes. Missing catalogue names join as empty text.
std::vector<ExitLine> ExitVoucher::lines() {
    std::vector<ExitLine> out;
    Statement st = db_.prepare(QStringLiteral(
        "SELECT l.Id_Bondetail, coalesce(l.TYPE_Details, 0), l.id_bonR, l.Id_machine, l.Id_famille, l.id_marque, "
        "l.Id_reference, l.id_model, coalesce(l.Montant, 0), coalesce(l.PrixFraisTotal, 0), "
        "coalesce(l.article_Qte, 1), l.AutresDesignation, "
        "coalesce(f.famille, ''), coalesce(m.marque, ''), coalesce(mo.Model_ent, ''), coalesce(r.Reference_ent, '') "
        "FROM BonSortieDetailsTemp l "
        "LEFT JOIN familles f ON f.id_famille = l.Id_famille "
        "LEFT JOIN Marques m ON m.id_marque = l.id_marque "
        "LEFT JOIN Models mo ON mo.id_model = l.id_model "
        "LEFT JOIN References_list r ON r.id_reference = l.Id_reference "
        "ORDER BY l.Id_Bondetail"));
    // Maps a null column to the given sentinel instead of reading it as an integer.
    auto idOr = [&st](int c, qint64 none) { return st.isNull(c) ? none : st.integer(c); };
    while (st.step()) {
        ExitLine l;
        l.Id_Bondetail = st.integer(0);
        l.TYPE_Details = int(st.integer(1));
        l.id_bonR = idOr(2, -2);
        l.Id_machine = idOr(3, -1);
        l.Id_famille = idOr(4, -1);
        l.id_marque = idOr(5, -1);
        l.Id_reference = idOr(6, -1);
        l.id_model = idOr(7, -1);
        l.Montant = Money::fromCents(st.integer(8));
        l.PrixFraisTotal = Money::fromCents(st.integer(9));
        l.article_Qte = int(st.integer(10));
        l.AutresDesignation = st.text(11);
        // Lines that isMachine() accepts get family, brand, model and reference names joined by
        // spaces; the others get "* " before their free text.
        l.designation = l.isMachine() ? st.text(12) + u' ' + st.text(13) + u' ' + st.text(14) + u' ' + st.text(15)
                                      : QStringLiteral("* ") + l.AutresDesignation;
        out.push_back(std::move(l));
    }
    return out;
}

// Counts every scratch line, whatever its voucher number or type.
qint64 ExitVoucher::lineCount() { return storage::Count_Table(db_, QStringLiteral("BonSortieDetailsTemp"), QStringLiteral("*")); }

Money ExitVoucher::total() {
    return storage::Sum_COL(db_, QStringLiteral("BonSortieDetailsTemp"), QStringLiteral("Montant*article_Qte"),
                            QStringLiteral("where id_bons=?"), {header().id_bonS});
}

// Called after each line change, before the commit. A rejected total leaves the change
// uncommitted, and the transaction rolls it back when it goes out of scope.
void ExitVoucher::checkTotal() { Money::checkAmount(total(), Money::Sign::NotNegative, totalName()); }

// Only machine lines are read, in line order; free lines carry -1 and are skipped.
QList<qint64> ExitVoucher::machinesOnVoucher() {
    return integers(db_,
                    QStringLiteral("SELECT Id_machine FROM BonSortieDetailsTemp WHERE TYPE_Details=? "
                                   "ORDER BY Id_Bondetail"),
                    {lineType::Machine});
}

// A machine is accepted only when a voucher is open, the machine has an entry line for the
// voucher's client, and it is not on this scratch already. Example while editing voucher 12: a
// machine with sortie=1 and bonSortie=12 may come back, but one with bonSortie=9 is refused.
bool ExitVoucher::addMachineLine(qint64 idMachine) {
    Transaction tx(db_);
    const ExitHeader h = header();
    if (h.id_bonS <= 0)
        return false;
    Statement m = db_.prepare(QStringLiteral(
        "SELECT d.id_bonR, b.id_client, coalesce(d.sortie, 0), coalesce(d.bonSortie, -1), d.Id_famille, d.id_marque, "
        "d.Id_reference, d.id_model, coalesce(d.MontantTotal, 0), coalesce(d.PrixFraisTotal, 0) "
        "FROM BonEntreDetails d INNER JOIN BonEntre b ON b.id_bonR = d.id_bonR WHERE d.Id_machine = ?"));
    m.bindInt(1, idMachine);
    if (!m.step() || m.integer(1) != h.id_client)
        return false;
    // A machine on another voucher stays there; one on this saved voucher may come back.
    if (m.integer(2) != 0 && m.integer(3) != h.id_bonS)
        return false;
    // A duplicate machine line is refused before any counter is advanced.
    if (db_.scalar(QStringLiteral("SELECT 1 FROM BonSortieDetailsTemp WHERE TYPE_Details=? AND Id_machine=?"),
                   {lineType::Machine, idMachine})
            .isValid())
        return false;
    // The line id is taken before the insert; a refusal after this point leaves the counter
    // advanced only if the transaction is committed.
    const qint64 idLine = Counters(db_).advance(Counter::bonS_details);
    Statement ins = db_.prepare(
        QStringLiteral("INSERT INTO BonSortieDetailsTemp (id_bonS, id_bonR, Id_Bondetail, Id_machine, Id_famille, id_marque, "
                       "Id_reference, id_model, Montant, article_Qte, TYPE_Details, PrixFraisTotal) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"));
    ins.bindInt(1, h.id_bonS).bindInt(2, m.integer(0)).bindInt(3, idLine).bindInt(4, idMachine);
    // Copies family, brand, reference and model (result columns 4–7) into parameters 5–8, writing
    // -1 for a null.
    for (int i = 0; i < 4; ++i)
        ins.bindInt(5 + i, m.isNull(4 + i) ? -1 : m.integer(4 + i));
    // The price defaults to the entry line's MontantTotal, and the quantity is fixed at 1.
    ins.bindInt(9, m.integer(8)).bindInt(10, lineType::Machine).bindInt(11, m.integer(9));
    ins.exec();
    checkTotal();
    tx.commit();
    // Once the machine is back on the voucher, save must not free it.
    savedToRestore_.removeAll(idMachine);
    return true;
}

// The text is trimmed and then cut to kDesignationWidth. Text that is empty after trimming, or a
// quantity below 1, returns false before any amount check or write.
bool ExitVoucher::addFreeLine(const QString &designation, Money amount, int quantity) {
    const QString text = storage::fitWidth(designation.trimmed(), kDesignationWidth);
    if (text.isEmpty() || quantity < 1)
        return false;
    Money::checkAmount(amount, Money::Sign::NotNegative, QStringLiteral("Le prix"));
    Money::checkQuantity(quantity);
    Transaction tx(db_);
    const qint64 id = header().id_bonS;
    if (id <= 0)
        return false;
    const qint64 idLine = Counters(db_).advance(Counter::bonS_details);
    // Free lines carry id_bonR -2 and -1 for every machine and catalogue id, matching the
    // sentinels lines() reports for nulls; PrixFraisTotal is left unset.
    Statement ins = db_.prepare(
        QStringLiteral("INSERT INTO BonSortieDetailsTemp (id_bonS, id_bonR, Id_Bondetail, Id_machine, Id_famille, id_marque, "
                       "Id_reference, id_model, Montant, article_Qte, TYPE_Details, AutresDesignation) "
                       "VALUES (?, -2, ?, -1, -1, -1, -1, -1, ?, ?, ?, ?)"));
    ins.bindInt(1, id).bindInt(2, idLine).bindInt(3, amount.cents()).bindInt(4, quantity);
    ins.bindInt(5, lineType::Free).bindText(6, text);
    ins.exec();
    checkTotal();
    tx.commit();
    return true;
}

// Applies to machine and free lines alike. An unknown id changes nothing, yet the total is still
// checked.
void ExitVoucher::setLinePrice(qint64 idBondetail, Money montant) {
    Money::checkAmount(montant, Money::Sign::NotNegative, QStringLiteral("Le prix"));
    Transaction tx(db_);
    execWithIds(db_, QStringLiteral("UPDATE BonSortieDetailsTemp SET Montant=? WHERE Id_Bondetail=?"),
                {montant.cents(), idBondetail});
    checkTotal();
    tx.commit();
}

// Only free lines take a quantity, so a machine line id changes nothing and returns false.
bool ExitVoucher::setLineQuantity(qint64 idBondetail, int quantity) {
    if (quantity < 1)
        return false;
    Money::checkQuantity(quantity);
    Transaction tx(db_);
    execWithIds(db_, QStringLiteral("UPDATE BonSortieDetailsTemp SET article_Qte=? WHERE Id_Bondetail=? AND TYPE_Details=?"),
                {quantity, idBondetail, lineType::Free});
    // changes() is read straight after the update, before checkTotal runs further statements.
    const bool done = db_.changes() > 0;
    checkTotal();
    tx.commit();
    return done;
}

// An unknown line id returns without a write. On a new voucher no machine is recorded, because no
// stored voucher holds it.
void ExitVoucher::removeLine(qint64 idBondetail) {
    Transaction tx(db_);
    Statement st = db_.prepare(
        QStringLiteral("SELECT coalesce(TYPE_Details, 0), Id_machine, id_bonS FROM BonSortieDetailsTemp WHERE Id_Bondetail=?"));
    st.bindInt(1, idBondetail);
    if (!st.step())
        return;
    const bool machine = st.integer(0) == lineType::Machine;
    const qint64 idMachine = st.integer(1), N = st.integer(2);
    // A machine of the saved voucher stays on it until the voucher is saved without it.
    const bool onSavedVoucher =
        machine && !isNew_ &&
        db_.scalar(QStringLiteral("SELECT 1 FROM BonSortieDetails WHERE id_bonS=? AND Id_machine=? AND TYPE_Details=?"),
                   {N, idMachine, lineType::Machine})
            .isValid();
    execWithIds(db_, QStringLiteral("DELETE FROM BonSortieDetailsTemp WHERE Id_Bondetail=?"), {idBondetail});
    tx.commit();
    // Each machine is recorded once, so save frees it once.
    if (onSavedVoucher && !savedToRestore_.contains(idMachine))
        savedToRestore_ << idMachine;
}

// Checks run in this order: a voucher is open, not validated, has a client, is not an empty new
// voucher, was not validated elsewhere, and has no machine taken by another voucher. Any failure
// throws before a write, so the stored voucher is left as it was.
qint64 ExitVoucher::save() {
    Transaction tx(db_);
    const ExitHeader h = header();
    if (h.id_bonS <= 0)
        throw DbError(-1, QStringLiteral("Aucun bon de sortie en cours d'édition"));
    if (h.Valider) {
        // A validated voucher is read-only: nothing of it is written, the scratch copy goes.
        storage::ExitScratch(db_).Clear_table_BonTemp();
        tx.commit();
        savedToRestore_.clear();
        return h.id_bonS;
    }
    if (h.id_client <= 0)
        throw DbError(-1, text::saveWithoutClient());
    // An empty new voucher would only take a number; emptying a saved one is how it is cancelled.
    if (isNew_ && lineCount() == 0)
        throw DbError(-1, text::emptyVoucher());
    const qint64 N = h.id_bonS;
    // Validated since it was opened: replacing it by the draft copy would undo the validation
    // but keep its payment record and its machines handed back.
    if (!isNew_ && exitVoucherValidated(db_, N))
        throw DbError(-1, QStringLiteral("Le bon de sortie %1 a été validé entre-temps : dévalidez-le avant de le "
                                         "modifier.")
                              .arg(N));
    // A machine line whose machine went on another voucher in the meantime is not taken from it.
    const qint64 elsewhere =
        db_.scalar(QStringLiteral("SELECT count(*) FROM BonSortieDetailsTemp l INNER JOIN BonEntreDetails d "
                                  "ON d.Id_machine = l.Id_machine WHERE l.TYPE_Details = ? AND coalesce(d.sortie, 0) <> 0 "
                                  "AND coalesce(d.bonSortie, -1) <> ?"),
                   {lineType::Machine, N})
            .toLongLong();
    if (elsewhere > 0)
        throw DbError(-1, QStringLiteral("Une machine de ce bon est déjà sur un autre bon de sortie."));
    // Lines read from a file written before the limit may carry more.
    checkTotal();
    Money::checkAmount(h.versement, Money::Sign::NotNegative, QStringLiteral("Le versement"));

    // The client row is not written: the lists that show a voucher's client find it from the
    // voucher.
    tx.touched(shell::kind::Exits, N);
    if (!isNew_) {
        // Machines taken off the voucher in this run and not put back (addMachineLine forgets
        // those): free again.
        Statement free = db_.prepare(
            QStringLiteral("UPDATE BonEntreDetails SET sortie=0, bonSortie=-1 WHERE Id_machine=? AND bonSortie=?"));
        // One prepared statement is reset and reused. The bonSortie=N condition leaves alone any
        // machine now on another voucher, and changes() reports only those actually freed.
        for (qint64 m : savedToRestore_) {
            free.reset();
            free.bindInt(1, m).bindInt(2, N);
            free.exec();
            if (db_.changes() > 0)
                tx.touched(shell::kind::Machines, m);
        }
    }
    // The machines still on the voucher are reported as changed too, whatever SaveBon does to
    // them.
    tx.touched(shell::kind::Machines, machinesOnVoucher());
    storage::ExitScratch(db_).SaveBon(isNew_, user_);
    shell::AddHistory(db_, user_, isNew_ ? shell::hist::Cree : shell::hist::Modifie, shell::hist::BonSortie, N);
    tx.commit();
    savedToRestore_.clear();
    return N;
}

// Only the scratch goes; machines taken off during the run stay on the stored voucher, because
// only save frees them.
void ExitVoucher::cancel() {
    storage::ExitScratch(db_).Clear_table_BonTemp();
    savedToRestore_.clear();
}

// ------------------------------------------------------------------ validation

namespace {
// Raw stored values, with amounts in cents.
struct StoredVoucher {
    qint64 client = 0;
    QDate date;
    QTime time;
    qint64 versement = 0;
    bool validated = false;
    qint64 MontantTotal = 0;
};

// When several rows share the number, ORDER BY id_client LIMIT 1 picks the one with the lowest
// client id. No row gives nullopt.
std::optional<StoredVoucher> storedVoucher(Connection &db, qint64 N) {
    Statement st = db.prepare(
        QStringLiteral("SELECT id_client, Date_sortie, Time_ent, coalesce(versement, 0), coalesce(Valider, 0), "
                       "coalesce(MontantTotal, 0) FROM BonSortie WHERE id_bonS=? ORDER BY id_client LIMIT 1"));
    st.bindInt(1, N);
    if (!st.step())
        return std::nullopt;
    return StoredVoucher{st.integer(0), st.date(1), st.time(2), st.integer(3), st.integer(4) != 0, st.integer(5)};
}

// The voucher's payment record: the first one is brought up to date, any other dropped,
// so that a validated voucher has exactly one.
void writeVoucherPayment(Connection &db, qint64 N, const StoredVoucher &v, qint64 user) {
    // Sorted so that records.first() is the lowest id. Example: records 40 and 52 leave 40 updated
    // and 52 deleted.
    const QList<qint64> records = integers(
        db, QStringLiteral("SELECT Id_versement FROM VersementListe WHERE id_BonS=? ORDER BY Id_versement"), {N});
    const QString details = text::paymentDetails(N);
    if (records.isEmpty()) {
        Statement ins = db.prepare(QStringLiteral(
            "INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Details_ent, Montant, pSupprimer, "
            "Utilisateur) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"));
        ins.bindInt(1, v.client).bindDate(2, v.date).bindTime(3, v.time).bindInt(4, N).bindText(5, details);
        ins.bindInt(6, v.versement).bindInt(7, user);
        ins.exec();
        return;
    }
    Statement up = db.prepare(
        QStringLiteral("UPDATE VersementListe SET Id_Client=?, date_ent=?, Time_ent=?, Details_ent=?, Montant=?, pSupprimer=0, "
                       "Utilisateur=? WHERE Id_versement=?"));
    up.bindInt(1, v.client).bindDate(2, v.date).bindTime(3, v.time).bindText(4, details).bindInt(5, v.versement);
    up.bindInt(6, user).bindInt(7, records.first());
    up.exec();
    execWithIds(db, QStringLiteral("DELETE FROM VersementListe WHERE id_BonS=? AND Id_versement<>?"), {N, records.first()});
}
} // namespace

// Flips the stored Valider flag. Validating writes the payment record; devalidating deletes every
// record under N. Both then rerun the client's balance rule, report the machines and update their
// states, all in one transaction. An unknown voucher returns NotFound before any write.
Toggle toggleValidation(Connection &db, qint64 N, qint64 currentUser) {
    Transaction tx(db);
    const std::optional<StoredVoucher> v = storedVoucher(db, N);
    if (!v)
        return Toggle::NotFound;
    const bool validate = !v->validated;
    execWithIds(db, QStringLiteral("UPDATE BonSortie SET Valider=? WHERE id_bonS=?"), {validate ? 1 : 0, N});
    if (validate)
        writeVoucherPayment(db, N, *v, currentUser);
    else
        execWithIds(db, QStringLiteral("DELETE FROM VersementListe WHERE id_BonS=?"), {N});

    // Only the client's totals move (recorded as such by the balance rule), which only the
    // client list shows: the lists that show its name do not re-read all its rows.
    tx.touched(shell::kind::Exits, N);
    clients::applyBalanceRule(db, v->client);

    // The machines of the voucher's machine lines; free lines name none.
    const QString onVoucher = QStringLiteral(
        " WHERE Id_machine IN (SELECT Id_machine FROM BonSortieDetails WHERE id_bonS=? AND TYPE_Details=?)");
    // The machines are read before their states change, from the stored lines, not the scratch.
    tx.touched(shell::kind::Machines,
               integers(db, QStringLiteral("SELECT Id_machine FROM BonEntreDetails") + onVoucher, {N, lineType::Machine}));
    // The state value is put into the SQL text through arg, so it appears in both CASE arms.
    const int handedBack = machines::etat::Sortie;
    // SQL reads old column values on the right-hand side. Example: validating with etat_ent=2 sets
    // LastEtat_ent=2 and etat_ent to the handed-back state; devalidating later restores 2. A null
    // LastEtat_ent keeps the state.
    const QString set =
        validate
            // A machine already handed back keeps the state it had before it (its earlier state
            // is never lost).
            ? QStringLiteral("UPDATE BonEntreDetails SET sortie=1, Date_sortie=?, "
                             "LastEtat_ent=CASE WHEN etat_ent=%1 THEN LastEtat_ent ELSE etat_ent END, etat_ent=%1")
                  .arg(handedBack)
            // Only a machine that was handed back goes back to its earlier state.
            : QStringLiteral("UPDATE BonEntreDetails SET sortie=1, Date_sortie=?, "
                             "etat_ent=CASE WHEN etat_ent=%1 THEN coalesce(LastEtat_ent, etat_ent) ELSE etat_ent END")
                  .arg(handedBack);
    Statement up = db.prepare(set + onVoucher);
    // Parameter 1 is the stored voucher date; 2 and 3 belong to the onVoucher subquery.
    up.bindDate(1, v->date).bindInt(2, N).bindInt(3, lineType::Machine);
    up.exec();

    shell::AddHistory(db, currentUser, validate ? shell::hist::Valide : shell::hist::Devalide, shell::hist::BonSortie, N);
    tx.commit();
    return validate ? Toggle::Validated : Toggle::Devalidated;
}

// A missing voucher gives client 0.
qint64 exitVoucherClient(Connection &db, qint64 N) {
    const std::optional<StoredVoucher> v = storedVoucher(db, N);
    return v ? v->client : 0;
}

bool exitVoucherValidated(Connection &db, qint64 N) {
    const std::optional<StoredVoucher> v = storedVoucher(db, N);
    return v && v->validated;
}

// Projects the client's balance as if voucher N were validated. Example for an unvalidated
// voucher: total 10000, payment 4000 and 1000 already recorded under N give TotalVente +10000 and
// Versment +3000. A voucher that is already validated gives the current balance. A missing voucher
// or client gives nullopt.
std::optional<Money> balanceOnceValidated(Connection &db, qint64 N) {
    const std::optional<StoredVoucher> v = storedVoucher(db, N);
    if (!v)
        return std::nullopt;
    std::optional<clients::Client> c = clients::loadClient(db, v->client);
    if (!c)
        return std::nullopt;
    const clients::BalanceTotals totals = clients::balanceTotals(db, v->client);
    c->TotalVente = totals.TotalVente;
    c->Versment = totals.Versment;
    if (!v->validated) {
        // What validation changes: the voucher's total is counted, and its payment becomes the
        // voucher's one payment record (in place of any record left under its number).
        const Money leftOver = storage::Sum_COL(db, QStringLiteral("VersementListe"), QStringLiteral("Montant"),
                                                QStringLiteral("Where (id_BonS=?) and (Id_Client=?)"), {N, v->client});
        c->TotalVente += Money::fromCents(v->MontantTotal);
        c->Versment += Money::fromCents(v->versement) - leftOver;
    }
    return c->Solde();
}

// Sums every payment record under N, whatever its client; none gives zero.
Money exitVoucherPayment(Connection &db, qint64 N) {
    return Money::fromCents(
        db.scalar(QStringLiteral("SELECT coalesce(sum(Montant), 0) FROM VersementListe WHERE id_BonS=?"), {N}).toLongLong());
}

} // namespace zud::delivery
