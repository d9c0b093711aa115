/*
 * Maps the Perm flags to the columns of User_Autorisations and reads or writes one user's row.
 * kColumns must list the columns in the Perm enumeration's order, because permColumn indexes it by
 * enum value, load() puts result column i into flags[i], and save() binds flags[i] at placeholder
 * i + 2.
 */
#include "shell/Session.h"

namespace zud::shell {

namespace {
const char *kColumns[kPermCount] = {
    "Client_Ajouter",        "Client_Supprimer",  "Client_Modifier",   "Vers_Ajouter",    "Vers_Modifier",    "Vers_Suppr",
    "ATL_ChangerReparateur", "ATL_AjouterUnTrav", "ATL_SupprTravaill", "ATL_ChangerEtat", "BonR_Ajouter",     "BonR_Modifier",
    "BonR_Supprimer",        "BonR_Imprimer",     "BonS_Ajouter",      "BonS_Modifier",   "BonS_Supprimer",   "BonS_Imprimer",
    "BonS_validerNonV",      "Statistiques",      "Configurations",    "Admin",           "ATL_ModifierTrav",
};
}

QString permColumn(Perm p) { return QLatin1String(kColumns[static_cast<int>(p)]); }

// When the user has no row, step() is false and every flag keeps its default of false. Values are
// read by position, not by column name.
Permissions Permissions::load(storage::Connection &db, qint64 user) {
    Permissions p;
    QStringList cols;
    for (const char *c : kColumns)
        cols << QLatin1String(c);
    storage::Statement st = db.prepare(
        QStringLiteral("SELECT %1 FROM User_Autorisations WHERE Utilisateur_Code=?").arg(cols.join(u',')));
    st.bindInt(1, user);
    if (st.step())
        for (int i = 0; i < kPermCount; ++i)
            p.flags[i] = st.integer(i) != 0;
    return p;
}

// The row is replaced by a delete followed by an insert inside one transaction. Placeholder 1 is
// the user and the flags follow it: Perm::Admin, at index 21, is bound at placeholder 23.
void Permissions::save(storage::Connection &db, qint64 user) const {
    QStringList cols;
    QStringList marks;
    for (const char *c : kColumns) {
        cols << QLatin1String(c);
        marks << QStringLiteral("?");
    }
    storage::Transaction tx(db);
    storage::Statement del = db.prepare(QStringLiteral("DELETE FROM User_Autorisations WHERE Utilisateur_Code=?"));
    del.bindInt(1, user);
    del.exec();
    storage::Statement st = db.prepare(QStringLiteral("INSERT INTO User_Autorisations (Utilisateur_Code,%1) VALUES (?,%2)")
                                           .arg(cols.join(u','), marks.join(u',')));
    st.bindInt(1, user);
    for (int i = 0; i < kPermCount; ++i)
        st.bindInt(i + 2, flags[i] ? 1 : 0);
    st.exec();
    tx.commit();
}

} // namespace zud::shell
