/*
 * Moves reception and exit vouchers between their stored tables and the *Temp scratch tables that
 * the voucher windows edit. EditBon empties the scratch and copies one voucher's rows into it.
 * SaveBon reads the voucher number back from the scratch header, writes the scratch rows back and
 * empties the scratch, so the scratch must hold a header (loaded by EditBon or inserted by the
 * window) before SaveBon. Each public method except scratchVoucherId opens its own Transaction, so
 * a thrown DbError undoes its writes. The copies use INSERT … SELECT *, which relies on each *Temp
 * table having its twin's columns in the same order.
 */
#include "storage/Scratch.h"

#include "storage/Counters.h"
#include "storage/DataServices.h"

namespace zud::storage {

namespace {
// Binds `id` to the first parameter only; SQL that writes ?1 twice, as in the machine update of
// ExitScratch::SaveBon, gets that same value in both places.
void execWithId(Connection &db, const QString &sql, qint64 id) {
    Statement st = db.prepare(sql);
    st.bindInt(1, id);
    st.exec();
}

// All four scratch tables go at once, so no row of a previously edited voucher survives into the
// next edit.
void clearReceptionTemp(Connection &db) {
    db.exec(QStringLiteral(" delete from BonEntreTemp;\n delete from BonEntreDetailsTemp;\n"
                           " delete from panes_dclareTemp;\n delete from historique_etatTemp;"));
}

// A new voucher takes a number no stored voucher has, whatever its client: when the counter
// lags behind the stored vouchers, the save is refused rather than giving one number twice.
void refuseTakenNumber(Connection &db, const QString &table, const QString &key, qint64 n, const QString &what) {
    // Example: with n = 42 on BonEntre, any stored row with id_bonR=42 makes the count positive
    // and the throw unwinds the caller's transaction before the counter advances.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?").arg(table, key), {n}).toLongLong() > 0)
        throw DbError(-1, QStringLiteral("Le numéro %1 est déjà celui d'un %2 enregistré "
                                         "(le compteur des numéros est en retard).")
                              .arg(n)
                              .arg(what));
}

void clearExitTemp(Connection &db) { db.exec(QStringLiteral(" delete from BonSortieTemp;\n delete from BonSortieDetailsTemp;")); }
} // namespace

// ------------------------------------------------------------------ reception

void ReceptionScratch::Clear_table_BonTemp() {
    Transaction tx(db_);
    clearReceptionTemp(db_);
    tx.commit();
}

// Clearing first means the scratch holds voucher N alone; when N is not stored, the scratch stays
// empty and scratchVoucherId returns 0.
void ReceptionScratch::EditBon(qint64 N) {
    Transaction tx(db_);
    clearReceptionTemp(db_);
    execWithId(db_, QStringLiteral("INSERT INTO BonEntreTemp\nSelect * from BonEntre\nwhere id_bonR=?"), N);
    execWithId(db_, QStringLiteral("INSERT INTO BonEntreDetailsTemp\nSelect * from BonEntreDetails\nwhere id_bonR=?"), N);
    execWithId(db_, QStringLiteral("INSERT INTO panes_dclareTemp\nSelect * from panes_dclare\nwhere id_bonR=?"), N);
    execWithId(db_, QStringLiteral("INSERT INTO historique_etatTemp\nSelect * from historique_etat\nwhere id_bonR=?"), N);
    tx.commit();
}

qint64 ReceptionScratch::scratchVoucherId() {
    // An empty scratch, or a NULL id, makes scalar return an invalid QVariant, hence 0.
    QVariant v = db_.scalar(QStringLiteral("SELECT id_bonR FROM BonEntreTemp LIMIT 1"));
    return v.isValid() ? v.toLongLong() : 0;
}

qint64 ReceptionScratch::SaveBon(bool headerIsNew) {
    Transaction tx(db_);
    // The number comes from the scratch header, not from the caller, so the rows saved are those
    // of the voucher actually in the scratch.
    const qint64 N = scratchVoucherId();
    if (N == 0)
        throw DbError(-1, QStringLiteral("Aucun bon de réception en cours d'édition"));
    if (headerIsNew) {
        // The header row is posted for the first time: its number is consumed now.
        refuseTakenNumber(db_, QStringLiteral("BonEntre"), QStringLiteral("id_bonR"), N, QStringLiteral("bon de réception"));
        // The counter advances only after the number was found free.
        Counters(db_).advance(Counter::Code_BonReception);
    } else {
        // An existing voucher is replaced wholesale: all its stored rows go, then the scratch rows
        // go in, so lines removed in the window disappear from the stored voucher too.
        execWithId(db_, QStringLiteral(" delete from BonEntre where id_bonR=?"), N);
        execWithId(db_, QStringLiteral(" delete from BonEntreDetails where id_bonR=?"), N);
        execWithId(db_, QStringLiteral(" delete from panes_dclare where id_bonR=?"), N);
        execWithId(db_, QStringLiteral(" delete from historique_etat where id_bonR=?"), N);
    }
    db_.exec(QStringLiteral("INSERT INTO BonEntre\nSelect * from BonEntreTemp;\n"
                            "INSERT INTO BonEntreDetails\nSelect * from BonEntreDetailsTemp;\n"
                            "INSERT INTO panes_dclare\nSelect * from panes_dclareTemp;\n"
                            "INSERT INTO historique_etat\nSelect * from historique_etatTemp;"));
    // The scratch is emptied inside the transaction, so it is kept whenever the save fails.
    clearReceptionTemp(db_);
    tx.commit();
    return N;
}

// ----------------------------------------------------------------------- exit

void ExitScratch::Clear_table_BonTemp() {
    Transaction tx(db_);
    clearExitTemp(db_);
    tx.commit();
}

void ExitScratch::EditBon(qint64 N) {
    Transaction tx(db_);
    clearExitTemp(db_);
    execWithId(db_, QStringLiteral("INSERT INTO BonSortieTemp\nSelect * from BonSortie\nwhere id_bonS=?"), N);
    execWithId(db_, QStringLiteral("INSERT INTO BonSortieDetailsTemp\nSelect * from BonSortieDetails\nwhere id_bonS=?"), N);
    tx.commit();
}

qint64 ExitScratch::scratchVoucherId() {
    QVariant v = db_.scalar(QStringLiteral("SELECT id_bonS FROM BonSortieTemp LIMIT 1"));
    return v.isValid() ? v.toLongLong() : 0;
}

qint64 ExitScratch::SaveBon(bool headerIsNew, qint64 currentUser) {
    Transaction tx(db_);
    const qint64 N = scratchVoucherId();
    if (N == 0)
        throw DbError(-1, QStringLiteral("Aucun bon de sortie en cours d'édition"));
    if (headerIsNew)
        refuseTakenNumber(db_, QStringLiteral("BonSortie"), QStringLiteral("id_bonS"), N, QStringLiteral("bon de sortie"));
    // Both totals come from the scratch lines of voucher N: the sum of amount times quantity, and
    // the sum of line costs.
    const Money total = Sum_COL(db_, QStringLiteral("BonSortieDetailsTemp"), QStringLiteral("Montant*article_Qte"),
                                QStringLiteral("where id_bons=?"), {N});
    const Money costs = Sum_COL(db_, QStringLiteral("BonSortieDetailsTemp"), QStringLiteral("PrixFraisTotal"),
                                QStringLiteral("where id_bons=?"), {N});
    {
        // resteapayer is the new total minus the payment already on the header, a NULL payment
        // counting as 0: total.cents() = 15000 with versement 5000 leaves 10000, with versement
        // NULL leaves 15000.
        Statement st = db_.prepare(
            QStringLiteral("UPDATE BonSortieTemp SET MontantTotal=?, PrixFraisTotal=?, Utilisateur_Code=?, "
                           "resteapayer=? - coalesce(versement,0) WHERE id_bonS=?"));
        st.bindInt(1, total.cents()).bindInt(2, costs.cents()).bindInt(3, currentUser).bindInt(4, total.cents()).bindInt(5, N);
        st.exec();
    }
    // The machines on the voucher's machine lines are now taken out on it.
    execWithId(db_,
               QStringLiteral("UPDATE BonEntreDetails SET sortie=1, bonSortie=?1 WHERE Id_machine IN "
                              "(SELECT Id_machine FROM BonSortieDetailsTemp WHERE TYPE_Details=1 AND id_bonS=?1)"),
               N);
    // The number check ran before the totals, and the counter advances only for a new voucher; an
    // existing one has its stored header and lines deleted so the updated scratch rows can replace
    // them.
    if (headerIsNew) {
        Counters(db_).advance(Counter::Code_BonSortie);
    } else {
        execWithId(db_, QStringLiteral(" delete from BonSortie where id_bonS=?"), N);
        execWithId(db_, QStringLiteral(" delete from BonSortieDetails where id_bonS=?"), N);
    }
    // The header copied here is the one just updated with totals, user and balance.
    db_.exec(QStringLiteral("INSERT INTO BonSortie\nSelect * from BonSortieTemp;\n"
                            "INSERT INTO BonSortieDetails\nSelect * from BonSortieDetailsTemp;"));
    clearExitTemp(db_);
    tx.commit();
    return N;
}

} // namespace zud::storage
