/*
 * Inserts rows with plain SQL into the client, reception, catalogue, user and price-list tables,
 * with none of the program's own checks. Each method writes at once on the given connection. The
 * caller chooses every id except two: the state-history id, taken from the Id_historique counter,
 * and the price-list id, taken from the insert. Rows refer to each other only through the ids a
 * test passes, so client, voucher and catalogue ids must agree with the machines' for a coherent
 * shop.
 */
#pragma once
// Machines written straight into the tables, as reception leaves them, for the workshop tests.
#include "storage/Counters.h"
#include "storage/Sql.h"

#include <QDate>
#include <QString>
#include <optional>

namespace zud::test {

struct MachineRow {
    // Stored in etat_ent; the history row written beside the machine is always state 0 whatever
    // this is.
    int etat = 0;
    qint64 reparateur = 0; // 0: the fixture's repairer
    // Sets both the sortie and the bonSortie columns to 1.
    bool sortie = false;
    int lastEtat = 0;
    // Empty gives the barcode 100000 + id, e.g. 100007 for machine 7.
    QString codeBarre;
    QString mPannes;
    QString serial;
    std::optional<int> periorite = 1; // empty: not chosen
};

class WorkshopFixture {
public:
    explicit WorkshopFixture(storage::Connection &db) : db_(db) {}

    // The repairer of the machines that name none (user 1 unless a test hires another).
    qint64 repairer = 1;

    void client(qint64 id, const QString &name, int typeClient, const QString &tel = QString(),
                const QString &ville = QString()) {
        storage::Statement st = db_.prepare(
            QStringLiteral("INSERT INTO Clients (id_client, RaisonSocial, type_client, Telephone, Ville) VALUES (?,?,?,?,?)"));
        st.bindInt(1, id).bindText(2, name).bindInt(3, typeClient).bindText(4, tel).bindText(5, ville);
        st.exec();
    }
    // The default date is today, read at each call; the voucher is written unvalidated (Valider
    // 0), by user 1, at 09:30:00.
    void voucher(qint64 idBonR, qint64 client, const QDate &date = QDate::currentDate()) {
        storage::Statement st = db_.prepare(
            QStringLiteral("INSERT INTO BonEntre (id_bonR, id_client, Date_entre, Utilisateur_Code, Time_ent, Valider) "
                           "VALUES (?,?,?,1,'09:30:00',0)"));
        st.bindInt(1, idBonR).bindInt(2, client).bindDate(3, date);
        st.exec();
    }
    // A family/brand/model/reference chain, every id equal to `id`.
    void catalogue(qint64 id, const QString &marque, const QString &model, const QString &ref) {
        // The family name is built from the id, e.g. id 3 gives 'FAMILLE 3'; the id is formatted
        // into the SQL rather than bound.
        db_.exec(QStringLiteral("INSERT INTO familles (id_famille, famille) VALUES (%1, 'FAMILLE %1')").arg(id));
        storage::Statement m = db_.prepare(QStringLiteral("INSERT INTO Marques (id_famille, id_marque, marque) VALUES (?,?,?)"));
        m.bindInt(1, id).bindInt(2, id).bindText(3, marque);
        m.exec();
        storage::Statement mo = db_.prepare(QStringLiteral("INSERT INTO Models (id_marque, id_model, Model_ent) VALUES (?,?,?)"));
        mo.bindInt(1, id).bindInt(2, id).bindText(3, model);
        mo.exec();
        storage::Statement r = db_.prepare(
            QStringLiteral("INSERT INTO References_list (id_model, id_reference, Reference_ent) VALUES (?,?,?)"));
        r.bindInt(1, id).bindInt(2, id).bindText(3, ref);
        r.exec();
    }
    // A machine on voucher idBonR with its first state-history row (state 0), catalogue `cat`.
    void machine(qint64 idBonR, qint64 id, const MachineRow &s = {}, qint64 cat = 0) {
        storage::Statement st = db_.prepare(QStringLiteral(
            "INSERT INTO BonEntreDetails (id_bonR, Id_machine, Id_famille, id_marque, Id_reference, id_model, serial_n, "
            "sortie, etat_ent, Reparateur, Periorite, LastModifdata, bonSortie, mPannes, Code_barre, MontantTotal, "
            "LastEtat_ent, Sms_Sent, PrixFraisTotal) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?,0,0)"));
        // The one `cat` fills family, brand, reference and model alike, matching a chain catalogue
        // wrote with every id equal.
        st.bindInt(1, idBonR).bindInt(2, id).bindInt(3, cat).bindInt(4, cat).bindInt(5, cat).bindInt(6, cat);
        st.bindText(7, s.serial)
            .bindInt(8, s.sortie ? 1 : 0)
            .bindInt(9, s.etat)
            .bindInt(10, s.reparateur ? s.reparateur : repairer);
        // An unchosen priority is stored as NULL, a chosen one as its value.
        if (s.periorite)
            st.bindInt(11, *s.periorite);
        else
            st.bindNull(11);
        // LastModifdata is today; bonSortie follows sortie.
        st.bindDate(12, QDate::currentDate()).bindInt(13, s.sortie ? 1 : 0);
        st.bindText(14, s.mPannes).bindText(15, s.codeBarre.isEmpty() ? QString::number(100000 + id) : s.codeBarre);
        st.bindInt(16, s.lastEtat);
        st.exec();
        // The history id comes from advancing the Id_historique counter, not from the caller.
        const qint64 h = storage::Counters(db_).advance(storage::Counter::Id_historique);
        storage::Statement hs = db_.prepare(QStringLiteral(
            "INSERT INTO historique_etat (Id_machine, Id_historique, date_entre, Time_ent, etat, ID_User, Id_bonR) "
            "VALUES (?,?,?,'09:30:00',0,1,?)"));
        // The history row is dated today, at 09:30:00, by user 1, in state 0 regardless of the
        // row's etat.
        hs.bindInt(1, id).bindInt(2, h).bindDate(3, QDate::currentDate()).bindInt(4, idBonR);
        hs.exec();
    }
    void user(qint64 code, const QString &fullName) {
        storage::Statement st = db_.prepare(
            QStringLiteral("INSERT INTO Utilisateurs (Utilisateur_Code, UtilisateurNom, FullName) VALUES (?,?,?)"));
        // The one name fills both UtilisateurNom and FullName.
        st.bindInt(1, code).bindText(2, fullName).bindText(3, fullName);
        st.exec();
    }
    // A price-list entry; amounts in cents. Returns id_trave.
    qint64 priceEntry(const QString &description, qint64 rev, qint64 soc, qint64 fin, qint64 frais) {
        storage::Statement st = db_.prepare(QStringLiteral(
            "INSERT INTO Liste_traveaux (description, Prix_cRev, Prix_cSoc, Prix_cFinal, PrixFrais) VALUES (?,?,?,?,?)"));
        st.bindText(1, description).bindInt(2, rev).bindInt(3, soc).bindInt(4, fin).bindInt(5, frais);
        st.exec();
        // id_trave is not bound, so lastInsertId gives the id the engine assigned to the row.
        return db_.lastInsertId();
    }
    // Runs a single-value query such as count(*), with optional bound parameters, and returns that
    // value as a 64-bit integer.
    qint64 count(const QString &sql, const QVariantList &params = {}) { return db_.scalar(sql, params).toLongLong(); }

private:
    storage::Connection &db_;
};

} // namespace zud::test
