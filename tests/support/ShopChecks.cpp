/*
 * Each check reads the database and returns its faults as readable lines. shopFaults concatenates
 * the four in order: engine integrity, the storage cross-table counts, COMPTER counters against
 * the ids they number, and client totals against the balance rule. The balance check alone writes,
 * and only inside a transaction it never commits.
 */
#include "support/ShopChecks.h"

#include "clients/Clients.h"
#include "storage/Salvage.h"

namespace zud::test {

using storage::Connection;
using storage::Statement;

QStringList integrityFaults(Connection &db) {
    Statement st = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (st.step())
        lines << st.text(0);
    // A sound file answers with exactly one row reading ok; anything else, even several rows, is
    // joined into one fault line.
    if (lines == QStringList{QStringLiteral("ok")})
        return {};
    return {QStringLiteral("integrity check: ") + lines.join(QStringLiteral("; "))};
}

QStringList consistencyFaults(Connection &db) {
    QStringList out;
    for (const storage::ConsistencyCheck &c : storage::consistencyChecks(db))
        if (c.count != 0)
            out << QStringLiteral("%1 %2").arg(c.count).arg(c.what);
    return out;
}

QStringList numberingFaults(Connection &db) {
    // The column each counter numbers (scratch rows excluded: a voucher being edited holds
    // the number its save will take).
    static const char *numbered[][3] = {
        {"code_user", "Utilisateurs", "Utilisateur_Code"},    {"code_client", "Clients", "id_client"},
        {"code_client", "ClientsDeleted", "id_client"},       {"Code_BonReception", "BonEntre", "id_bonR"},
        {"Code_Machine", "BonEntreDetails", "Id_machine"},    {"Code_BonSortie", "BonSortie", "id_bonS"},
        {"bonS_details", "BonSortieDetails", "Id_Bondetail"}, {"Id_historique", "historique_etat", "Id_historique"},
    };
    QStringList out;
    // COMPTER should hold exactly one row; the max() below still reads a value when there are
    // several, and 0 when there are none.
    const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM COMPTER")).toLongLong();
    if (rows != 1)
        out << QStringLiteral("COMPTER holds %1 rows").arg(rows);
    for (const auto &n : numbered) {
        const qint64 counter =
            db.scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM COMPTER").arg(QLatin1String(n[0]))).toLongLong();
        const qint64 top =
            db.scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(QLatin1String(n[2]), QLatin1String(n[1])))
                .toLongLong();
        // Only a counter below the largest id is a fault; a counter ahead of it, e.g. 12 against a
        // top id of 10, passes, as does an empty table against 0.
        if (top > counter)
            out << QStringLiteral("COMPTER.%1 = %2 below %3.%4 = %5")
                       .arg(QLatin1String(n[0]))
                       .arg(counter)
                       .arg(QLatin1String(n[1]), QLatin1String(n[2]))
                       .arg(top);
    }
    return out;
}

QStringList balanceFaults(Connection &db) {
    QStringList out;
    struct Stored {
        qint64 id, totalVente, versment;
    };
    QList<Stored> stored;
    {
        Statement st = db.prepare(
            QStringLiteral("SELECT id_client, coalesce(TotalVente, 0), coalesce(Versment, 0) FROM Clients ORDER BY id_client"));
        while (st.step())
            stored.append({st.integer(0), st.integer(1), st.integer(2)});
    }
    storage::Transaction undo(db); // the rule writes its result: rolled back when this ends
    for (const Stored &s : stored) {
        const auto rule = clients::applyBalanceRule(db, s.id);
        // A client for which the rule gives no result is skipped, not reported.
        if (!rule)
            continue;
        if (rule->TotalVente.cents() != s.totalVente || rule->Versment.cents() != s.versment)
            out << QStringLiteral("client %1: TotalVente %2, Versment %3 stored; the rule gives %4, %5")
                       .arg(s.id)
                       .arg(s.totalVente)
                       .arg(s.versment)
                       .arg(rule->TotalVente.cents())
                       .arg(rule->Versment.cents());
    }
    return out;
}

QStringList shopFaults(Connection &db) {
    return integrityFaults(db) + consistencyFaults(db) + numberingFaults(db) + balanceFaults(db);
}

} // namespace zud::test
