/*
 * Thin helpers over the Connection/Statement layer: counting or summing a column with the caller's
 * values bound, French date and time text for the lists, and reading or writing one named setting
 * in MyParams. Sum_COL turns the engine's integer overflow, and a sum that became a floating value
 * too large for 64 bits, into AmountError, so an amount never silently wraps or loses cents.
 * writeParam tries an update first and inserts only when no row matched, with both steps in one
 * transaction.
 */
#include "storage/DataServices.h"

#include <cmath>

namespace zud::storage {

qint64 Count_Table(Connection &db, const QString &mytable, const QString &AnyCol, const QVariantList &params) {
    Statement st = db.prepare(QStringLiteral("select count(") + AnyCol + QStringLiteral(") as CountMyTable from ") + mytable);
    st.bindAll(params);
    // A query that returns no row counts as 0.
    return st.step() ? st.integer(0) : 0;
}

Money Sum_COL(Connection &db, const QString &mytable, const QString &AnyCol, const QString &aConditions,
              const QVariantList &params) {
    Statement st = db.prepare(QStringLiteral("select SUM(") + AnyCol + QStringLiteral(") as sumMyCol from ") + mytable +
                              QStringLiteral("\n") + aConditions);
    st.bindAll(params);
    try {
        // SQL's SUM over no rows gives NULL, which is mapped to an empty Money rather than read as
        // an integer.
        if (!st.step() || st.isNull(0))
            return Money();
    } catch (const DbError &e) {
        // The engine stops an integer sum that no longer fits.
        if (e.message().contains(QLatin1String("integer overflow")))
            throw AmountError(Money::overflowText());
        // Any other engine failure goes up unchanged.
        throw;
    }
    // A product past 64 bits (Montant*article_Qte) turns into a floating value.
    if (st.value(0).typeId() == QMetaType::Double && std::fabs(st.real(0)) >= 9223372036854775808.0)
        throw AmountError(Money::overflowText());
    return Money::fromCents(st.integer(0));
}

QString shortDate(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString shortTime(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }

QString DatePROshow(const QDate &MyDATE, const QDate &today) {
    // A missing date has no meaningful text: the cell stays empty.
    if (!MyDATE.isValid())
        return {};
    // Positive when MyDATE is before today; for example, three days ago gives 3 and the text
    // "Depuis 3 Jours".
    const qint64 days = MyDATE.daysTo(today);
    if (days < 0)
        return {};
    if (days == 0)
        return QStringLiteral("Aujourd'hui");
    if (days == 1)
        return QStringLiteral("Hier");
    if (days == 7)
        return QStringLiteral("une semaine");
    if (days == 14)
        return QStringLiteral("2 semaines");
    // Days 7 and 14 were caught above, so they never reach this text; 30 gives "Depuis 30 Jours",
    // and 31 falls through to the short date.
    if (days <= 30)
        return QStringLiteral("Depuis ") + QString::number(days) + QStringLiteral(" Jours");
    return shortDate(MyDATE);
}

std::optional<QString> readParam(Connection &db, const QString &title) {
    Statement st = db.prepare(QStringLiteral("SELECT pVal FROM MyParams WHERE Title = ? LIMIT 1"));
    st.bindText(1, title);
    if (!st.step())
        return std::nullopt;
    // A row whose value is NULL gives an empty string, not nullopt, so a caller can still tell a
    // present row from a missing one.
    return st.isNull(0) ? QString() : st.text(0);
}

void writeParam(Connection &db, const QString &title, const QString &value) {
    Transaction tx(db);
    Statement up = db.prepare(QStringLiteral("UPDATE MyParams SET pVal = ? WHERE Title = ?"));
    up.bindText(1, value).bindText(2, title).exec();
    // No changed row means no row had this title, so one is inserted; the transaction commits the
    // update and the insert together.
    if (db.changes() == 0) {
        Statement ins = db.prepare(QStringLiteral("INSERT INTO MyParams (Title, pVal) VALUES (?, ?)"));
        ins.bindText(1, title).bindText(2, value).exec();
    }
    tx.commit();
}

} // namespace zud::storage
