/*
 * Reads and writes the works done on a machine, the price list they come from, and the machine's
 * totals, repairer, declared faults, state history and canned remarks. Each write on a machine
 * opens a Transaction, checks amounts with Money::checkAmount, writes, adds its journal entry,
 * records the machine with touched and commits. Machine totals are checked through sumWorks after
 * the row is written and before commit, so a total past the limit throws inside the transaction.
 * The remark writes use a transaction too, but add no journal entry and record nothing.
 */
#include "workshop/Works.h"
#include "storage/TextWidth.h"

#include "catalogue/Works.h"

#include "shell/History.h"
#include "storage/DataServices.h"

namespace zud::workshop {

using storage::Connection;
using storage::Statement;
using storage::Transaction;

namespace {
// A NULL amount reads as 0 cents, so sums and costs never carry an empty value.
Money moneyAt(Statement &st, int col) { return Money::fromCents(st.isNull(col) ? 0 : st.integer(col)); }

// A missing price (no price for the account type) is not checked; the cost always is.
void checkWorkAmounts(std::optional<Money> prix, Money frais) {
    if (prix)
        Money::checkAmount(*prix, Money::Sign::NotNegative, QStringLiteral("Le prix"));
    Money::checkAmount(frais, Money::Sign::NotNegative, QStringLiteral("Le montant des frais"));
}

// Inside a write's transaction: the machine's totals stay within the limit.
void checkMachineTotals(Connection &db, qint64 idMachine) {
    // Must run after the write and before commit: the sums then include the new or changed row,
    // and a throw leaves the transaction uncommitted.
    const Totals t = sumWorks(db, idMachine);
    Money::checkAmount(t.montant, Money::Sign::NotNegative, QStringLiteral("Le montant total de la machine"));
    Money::checkAmount(t.frais, Money::Sign::NotNegative, QStringLiteral("Le total des frais de la machine"));
}
} // namespace

QList<WorkRow> loadWorks(Connection &db, qint64 idMachine) {
    QList<WorkRow> out;
    Statement st = db.prepare(
        QStringLiteral("SELECT id_trav_effct, Designation, Prix, PrixFrais, Date_ent, Time_ent, Details_ent "
                       "FROM Trav_effect WHERE Id_machine=? ORDER BY id_trav_effct"));
    st.bindInt(1, idMachine);
    while (st.step()) {
        WorkRow w;
        w.id = st.integer(0);
        w.designation = st.text(1);
        // A NULL Prix stays an empty optional, unlike PrixFrais, which reads as 0 through moneyAt.
        if (!st.isNull(2))
            w.prix = Money::fromCents(st.integer(2));
        w.frais = moneyAt(st, 3);
        w.date = st.date(4);
        w.time = st.time(5);
        w.details = st.text(6);
        out << w;
    }
    return out;
}

namespace {
// Ends with a blank so that an ORDER BY or WHERE clause can be appended directly.
const char *kPriceListSelect = "SELECT id_trave, description, Prix_cRev, Prix_cSoc, Prix_cFinal, PrixFrais FROM Liste_traveaux ";

PriceListEntry readEntry(Statement &st) {
    PriceListEntry e;
    e.id = st.integer(0);
    e.description = st.text(1);
    e.prixRev = moneyAt(st, 2);
    e.prixSoc = moneyAt(st, 3);
    e.prixFinal = moneyAt(st, 4);
    e.frais = moneyAt(st, 5);
    return e;
}
} // namespace

QList<PriceListEntry> loadPriceList(Connection &db) {
    QList<PriceListEntry> out;
    Statement st = db.prepare(QLatin1String(kPriceListSelect) + QStringLiteral("ORDER BY description"));
    while (st.step())
        out << readEntry(st);
    return out;
}

std::optional<PriceListEntry> priceListEntry(Connection &db, qint64 idTrave) {
    Statement st = db.prepare(QLatin1String(kPriceListSelect) + QStringLiteral("WHERE id_trave=?"));
    st.bindInt(1, idTrave);
    if (!st.step())
        return std::nullopt;
    return readEntry(st);
}

// Only the three sale prices are passed on, so the cost (frais) never affects the price chosen.
std::optional<Money> priceForAccountType(const PriceListEntry &e, int typeClient) {
    // One rule for the whole program: the price list's own.
    catalogue::Work w;
    w.prixRev = e.prixRev;
    w.prixSoc = e.prixSoc;
    w.prixFinal = e.prixFinal;
    return catalogue::priceForAccountType(w, typeClient);
}

qint64 addWork(Connection &db, qint64 user, qint64 idMachine, qint64 idTrave, const QDate &today, const QTime &now) {
    Transaction tx(db);
    Statement m = db.prepare(
        QStringLiteral("SELECT brd.sortie, c.type_client, c.id_client FROM BonEntreDetails brd "
                       "LEFT JOIN BonEntre br ON br.id_bonR = brd.id_bonR LEFT JOIN Clients c ON c.id_client = br.id_client "
                       "WHERE brd.Id_machine=? LIMIT 1"));
    m.bindInt(1, idMachine);
    // A missing machine, or one whose sortie is set, returns 0 before any write.
    if (!m.step() || m.integer(0) != 0)
        return 0;
    // Whether a client was found is taken from the Clients row's id, not from the voucher. A NULL
    // type_client counts as type 0 when the client exists.
    const bool clientFound = !m.isNull(2);
    const int typeClient = m.isNull(1) ? 0 : int(m.integer(1));
    m.reset();
    auto entry = priceListEntry(db, idTrave);
    if (!entry)
        return 0;
    // Without a client the work is stored with a NULL price. With a client, the account type picks
    // the column: type 1, for example, uses Prix_cSoc.
    const std::optional<Money> prix = clientFound ? priceForAccountType(*entry, typeClient) : std::nullopt;
    checkWorkAmounts(prix, entry->frais);

    Statement ins = db.prepare(
        QStringLiteral("INSERT INTO Trav_effect (Id_machine, Prix, Designation, Date_ent, Time_ent, Details_ent, PrixFrais) "
                       "VALUES (?,?,?,?,?,NULL,?)"));
    ins.bindInt(1, idMachine);
    if (prix)
        ins.bindInt(2, prix->cents());
    else
        ins.bindNull(2);
    // The price-list description is cut to 40 characters (kDesignationWidth) to fit
    // Trav_effect.Designation.
    ins.bindText(3, storage::fitWidth(entry->description, kDesignationWidth));
    ins.bindDate(4, today).bindTime(5, now).bindInt(6, entry->frais.cents());
    ins.exec();
    // Read straight after the insert, before any other statement on the connection can change it.
    const qint64 id = db.lastInsertId();
    // Runs after the insert, so the new work's amounts are part of the sums being checked.
    checkMachineTotals(db, idMachine);

    Statement up = db.prepare(QStringLiteral("UPDATE BonEntreDetails SET LastTravauxModif=? WHERE Id_machine=?"));
    up.bindDate(1, today).bindInt(2, idMachine);
    up.exec();
    shell::AddHistory(db, user, shell::hist::Ajoute, shell::hist::TravailMachine, idMachine);
    tx.touched(shell::kind::Machines, idMachine);
    tx.commit();
    return id;
}

namespace {
// Returns -1 when the work row does not exist, which the three functions below treat as "nothing
// to do".
qint64 machineOfWork(Connection &db, qint64 idWork) {
    QVariant v = db.scalar(QStringLiteral("SELECT Id_machine FROM Trav_effect WHERE id_trav_effct=?"), {idWork});
    return v.isValid() ? v.toLongLong() : -1;
}
} // namespace

void updateWorkAmounts(Connection &db, qint64 user, qint64 idWork, std::optional<Money> prix, Money frais) {
    // Checked before the transaction opens, so bad amounts throw without touching the file.
    checkWorkAmounts(prix, frais);
    Transaction tx(db);
    const qint64 machine = machineOfWork(db, idWork);
    // An unknown work returns without writing and without a journal entry.
    if (machine < 0)
        return;
    Statement st = db.prepare(QStringLiteral("UPDATE Trav_effect SET Prix=?, PrixFrais=? WHERE id_trav_effct=?"));
    if (prix)
        st.bindInt(1, prix->cents());
    else
        st.bindNull(1);
    st.bindInt(2, frais.cents()).bindInt(3, idWork);
    st.exec();
    // The changed work is already in the table, so this sum sees the new amounts.
    checkMachineTotals(db, machine);
    shell::AddHistory(db, user, shell::hist::Modifie, shell::hist::TravailMachine, machine);
    tx.touched(shell::kind::Machines, machine);
    tx.commit();
}

void updateWorkDetails(Connection &db, qint64 user, qint64 idWork, const QString &details) {
    Transaction tx(db);
    const qint64 machine = machineOfWork(db, idWork);
    if (machine < 0)
        return;
    Statement st = db.prepare(QStringLiteral("UPDATE Trav_effect SET Details_ent=? WHERE id_trav_effct=?"));
    st.bindText(1, details).bindInt(2, idWork);
    st.exec();
    shell::AddHistory(db, user, shell::hist::Modifie, shell::hist::TravailMachine, machine);
    tx.touched(shell::kind::Machines, machine);
    tx.commit();
}

// No totals check follows the delete.
bool deleteWork(Connection &db, qint64 user, qint64 idWork) {
    Transaction tx(db);
    const qint64 machine = machineOfWork(db, idWork);
    if (machine < 0)
        return false;
    Statement st = db.prepare(QStringLiteral("DELETE FROM Trav_effect WHERE id_trav_effct=?"));
    st.bindInt(1, idWork);
    st.exec();
    shell::AddHistory(db, user, shell::hist::Supprime, shell::hist::TravailMachine, machine);
    tx.touched(shell::kind::Machines, machine);
    tx.commit();
    return true;
}

// Both sums use the same WHERE text bound to idMachine; montant comes from Prix and frais from
// PrixFrais.
Totals sumWorks(Connection &db, qint64 idMachine) {
    const QString where = QStringLiteral("where Id_machine=?");
    return {storage::Sum_COL(db, QStringLiteral("Trav_effect"), QStringLiteral("Prix"), where, {idMachine}),
            storage::Sum_COL(db, QStringLiteral("Trav_effect"), QStringLiteral("PrixFrais"), where, {idMachine})};
}

Totals closeMachine(Connection &db, qint64 idMachine, std::optional<qint64> reparateur) {
    Transaction tx(db);
    // Throws before the UPDATE when the sums are past the limit, so stored totals are never over
    // it.
    checkMachineTotals(db, idMachine);
    const Totals t = sumWorks(db, idMachine);
    Statement st = db.prepare(
        QStringLiteral("UPDATE BonEntreDetails SET MontantTotal=?, PrixFraisTotal=?, Reparateur=coalesce(?, Reparateur) "
                       "WHERE Id_machine=?"));
    st.bindInt(1, t.montant.cents()).bindInt(2, t.frais.cents());
    // A NULL bound to coalesce keeps the stored Reparateur; a value replaces it.
    if (reparateur)
        st.bindInt(3, *reparateur);
    else
        st.bindNull(3);
    st.bindInt(4, idMachine);
    st.exec();
    tx.touched(shell::kind::Machines, idMachine);
    tx.commit();
    return t;
}

// Unlike the work writes, this adds no journal entry.
void setReparateur(Connection &db, qint64 idMachine, qint64 reparateur) {
    Transaction tx(db);
    Statement st = db.prepare(QStringLiteral("UPDATE BonEntreDetails SET Reparateur=? WHERE Id_machine=?"));
    st.bindInt(1, reparateur).bindInt(2, idMachine);
    st.exec();
    tx.touched(shell::kind::Machines, idMachine);
    tx.commit();
}

QList<Repairer> loadRepairers(Connection &db) {
    QList<Repairer> out;
    Statement st = db.prepare(
        QStringLiteral("SELECT Utilisateur_Code, FullName FROM Utilisateurs ORDER BY FullName, Utilisateur_Code"));
    while (st.step())
        out << Repairer{st.integer(0), st.text(1)};
    return out;
}

QStringList loadDeclaredFaults(Connection &db, qint64 idMachine) {
    QStringList out;
    Statement st = db.prepare(
        QStringLiteral("SELECT lp.Pane_ent FROM panes_dclare pd LEFT JOIN Liste_panes lp ON lp.id_panes = pd.id_pane "
                       "WHERE pd.Id_machine=? ORDER BY pd.rowid"));
    st.bindInt(1, idMachine);
    while (st.step())
        out << st.text(0);
    return out;
}

QList<StateHistoryRow> loadStateHistory(Connection &db, qint64 idMachine) {
    QList<StateHistoryRow> out;
    Statement st = db.prepare(
        QStringLiteral("SELECT h.Id_historique, h.etat, h.date_entre, h.Time_ent, u.FullName FROM historique_etat h "
                       "LEFT JOIN Utilisateurs u ON u.Utilisateur_Code = h.ID_User WHERE h.Id_machine=? "
                       "ORDER BY h.date_entre, h.Time_ent, h.Id_historique"));
    st.bindInt(1, idMachine);
    while (st.step())
        out << StateHistoryRow{st.integer(0), int(st.integer(1)), st.date(2), st.time(3), st.text(4)};
    return out;
}

// Trimmed, capitalised and cut to 40 characters, then trimmed again because the cut can leave
// trailing blanks. For example, "  abc " becomes "ABC".
QString normalizeRemark(const QString &text) { return storage::fitWidth(text.trimmed().toUpper(), kRemarkWidth).trimmed(); }

QList<Remark> loadRemarks(Connection &db) {
    QList<Remark> out;
    Statement st = db.prepare(QStringLiteral("SELECT rowid, Remarque_ent FROM Remarques ORDER BY rowid"));
    while (st.step())
        out << Remark{st.integer(0), st.text(1)};
    return out;
}

qint64 addRemark(Connection &db, const QString &text) {
    const QString t = normalizeRemark(text);
    // Text that is blank after normalising returns 0 without opening a transaction.
    if (t.isEmpty())
        return 0;
    Transaction tx(db);
    Statement st = db.prepare(QStringLiteral("INSERT INTO Remarques (Remarque_ent) VALUES (?)"));
    st.bindText(1, t);
    st.exec();
    const qint64 id = db.lastInsertId();
    tx.commit();
    return id;
}

bool updateRemark(Connection &db, qint64 rowId, const QString &text) {
    const QString t = normalizeRemark(text);
    // Returns true once the text is non-empty, whether or not a row had that rowid.
    if (t.isEmpty())
        return false;
    Transaction tx(db);
    Statement st = db.prepare(QStringLiteral("UPDATE Remarques SET Remarque_ent=? WHERE rowid=?"));
    st.bindText(1, t).bindInt(2, rowId);
    st.exec();
    tx.commit();
    return true;
}

void deleteRemark(Connection &db, qint64 rowId) {
    Transaction tx(db);
    // Deleting a rowid that does not exist writes nothing and raises no error.
    Statement st = db.prepare(QStringLiteral("DELETE FROM Remarques WHERE rowid=?"));
    st.bindInt(1, rowId);
    st.exec();
    tx.commit();
}

} // namespace zud::workshop
