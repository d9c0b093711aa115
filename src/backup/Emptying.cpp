/*
 * Empties the business data of the database after checking the user's password. emptyDatabase
 * holds the installation lock, clears every table of emptiedTables and the scratch tables, then
 * sets each counter of resetCounters to zero on COMPTER, all inside one transaction committed at
 * the end.
 */
#include "backup/Emptying.h"

#include "backup/InstallHold.h"
#include "shell/Passwords.h"

#include <QFileInfo>

namespace zud::backup {

bool emptyingPasswordAccepted(storage::Connection &db, qint64 user, const QString &typed) {
    storage::Statement st = db.prepare(QStringLiteral("SELECT Password FROM Utilisateurs WHERE Utilisateur_Code = ?"));
    st.bindInt(1, user);
    // An unknown user code is always refused.
    if (!st.step())
        return false;
    const QString stored = st.text(0);
    // A user stored without a password is accepted only when nothing was typed.
    return shell::hasPassword(stored) ? shell::passwordMatches(stored, typed) : typed.isEmpty();
}

QStringList emptiedTables() {
    return {QStringLiteral("BonEntre"),          QStringLiteral("BonEntreDetails"), QStringLiteral("BonSortie"),
            QStringLiteral("BonSortieDetails"),  QStringLiteral("Clients"),         QStringLiteral("depenses"),
            QStringLiteral("historique_etat"),   QStringLiteral("panes_dclare"),    QStringLiteral("Trav_effect"),
            QStringLiteral("User_hActionsList"), QStringLiteral("User_Historique"), QStringLiteral("User_hObjectsList"),
            QStringLiteral("VersementListe"),    QStringLiteral("SmsJournal")};
}

QStringList resetCounters() {
    return {QStringLiteral("code_client"),  QStringLiteral("Code_BonReception"), QStringLiteral("Code_BonSortie"),
            QStringLiteral("Code_Machine"), QStringLiteral("Id_historique"),     QStringLiteral("bonS_details")};
}

void emptyDatabase(storage::Connection &db) {
    // The lock lives until the function returns, covering the whole transaction.
    const auto lock = holdInstallLock(QFileInfo(db.path()).absolutePath());
    // The scratch copies of vouchers being edited hold numbers of the rows that go.
    static const char *scratch[] = {"BonEntreTemp",        "BonEntreDetailsTemp", "panes_dclareTemp",
                                    "historique_etatTemp", "BonSortieTemp",       "BonSortieDetailsTemp"};
    storage::Transaction tx(db);
    // Every delete and the counter reset are committed together; nothing is committed before the
    // last step has run.
    for (const QString &table : emptiedTables())
        db.exec(QStringLiteral("DELETE FROM %1").arg(table));
    for (const char *table : scratch)
        db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    QStringList sets;
    for (const QString &counter : resetCounters())
        sets << counter + QStringLiteral(" = 0");
    // Builds one statement, "UPDATE COMPTER SET code_client = 0, Code_BonReception = 0, …",
    // without a WHERE clause, so every row of COMPTER is reset.
    db.exec(QStringLiteral("UPDATE COMPTER SET ") + sets.join(QStringLiteral(", ")));
    tx.commit();
}

} // namespace zud::backup
