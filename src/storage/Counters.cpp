/*
 * Maps each counter to its column in the COMPTER table, then reads or increments it. advance runs
 * inside a Transaction, so the increment and the read of the new value form one unit.
 */
#include "storage/Counters.h"

namespace zud::storage {

QString counterColumn(Counter c) {
    switch (c) {
    case Counter::code_user:
        return QStringLiteral("code_user");
    case Counter::code_client:
        return QStringLiteral("code_client");
    case Counter::Code_BonReception:
        return QStringLiteral("Code_BonReception");
    case Counter::Code_BonSortie:
        return QStringLiteral("Code_BonSortie");
    case Counter::Code_Machine:
        return QStringLiteral("Code_Machine");
    case Counter::Id_historique:
        return QStringLiteral("Id_historique");
    case Counter::bonS_details:
        return QStringLiteral("bonS_details");
    }
    return {};
}

qint64 Counters::current(Counter c) {
    QVariant v = db_.scalar(QStringLiteral("SELECT %1 FROM COMPTER LIMIT 1").arg(counterColumn(c)));
    // When scalar returns an invalid value, the counter reads as 0.
    return v.isValid() ? v.toLongLong() : 0;
}

qint64 Counters::advance(Counter c) {
    const QString col = counterColumn(c);
    Transaction tx(db_);
    qint64 rows = db_.scalar(QStringLiteral("SELECT count(*) FROM COMPTER")).toLongLong();
    // An empty table gets its first row with this counter set to 1. Otherwise the row with the
    // lowest rowid is incremented, with NULL counted as 0, so a counter's first advance gives 1.
    if (rows == 0) {
        db_.exec(QStringLiteral("INSERT INTO COMPTER (%1) VALUES (1)").arg(col));
    } else {
        db_.exec(QStringLiteral("UPDATE COMPTER SET %1 = coalesce(%1, 0) + 1 WHERE rowid = (SELECT min(rowid) FROM COMPTER)")
                     .arg(col));
    }
    qint64 value = current(c);
    tx.commit();
    return value;
}

} // namespace zud::storage
