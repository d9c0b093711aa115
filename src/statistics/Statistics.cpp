/*
 * Computes the statistics figures with SQL over the repair-shop tables, reading amounts as integer
 * cents into Money. rangeCondition appends a BETWEEN clause and its two values together, so the
 * parameters line up with the '?' marks in the order the SQL text is assembled. The functions
 * build the daily cash journal, the overall figures and their percentages, the machine-state
 * counts, the machine counts per client and per repairer, and the repairers' profitability. Profit
 * shares and percentages are rounded half away from zero.
 */
#include "statistics/Statistics.h"

#include "clients/Clients.h"
#include "shell/Machines.h"

#include <algorithm>
#include <cstdlib>

namespace zud::statistics {

using storage::Connection;
using storage::Statement;

namespace {

// " AND <col> BETWEEN ? AND ?" when there is a range; its values follow in `params`.
QString rangeCondition(const QString &col, const std::optional<DateRange> &range, QVariantList &params) {
    // With no range, no condition is added and no parameters are added.
    if (!range)
        return {};
    // Within one query every call adds the same (from, to) pair, so params is that pair repeated
    // once for each condition.
    params << QVariant(range->from) << QVariant(range->to);
    return QStringLiteral(" AND %1 BETWEEN ? AND ?").arg(col);
}

// A NULL column, such as a day with no sales coming through a LEFT JOIN, becomes a zero amount.
Money cents(const Statement &st, int col) { return st.isNull(col) ? Money() : Money::fromCents(st.integer(col)); }

qint64 count(Connection &db, const QString &sql, const QVariantList &params = {}) { return db.scalar(sql, params).toLongLong(); }

// The query must return a whole number of cents.
Money sum(Connection &db, const QString &sql, const QVariantList &params = {}) {
    return Money::fromCents(db.scalar(sql, params).toLongLong());
}

// Validated exit vouchers (Valider true).
const QString kValidated = QStringLiteral("coalesce(Valider, 0) <> 0");

} // namespace

// ByDate swaps reversed bounds, so from the 10th to the 3rd becomes the 3rd to the 10th. Today and
// Yesterday each cover a single day.
std::optional<DateRange> periodRange(Period p, const QDate &today, const QDate &from, const QDate &to) {
    switch (p) {
    case Period::Today:
        return DateRange{today, today};
    case Period::Yesterday:
        return DateRange{today.addDays(-1), today.addDays(-1)};
    case Period::All:
        return std::nullopt;
    case Period::ByDate:
        return from <= to ? DateRange{from, to} : DateRange{to, from};
    }
    // Reached only for a value outside the enum, and gives no range.
    return std::nullopt;
}

Journal Statistic_etat_De_caisse(Connection &db, const std::optional<DateRange> &range, bool withCosts) {
    // Each source is summed per day once, then the days are joined: one pass over each table.
    QVariantList params;
    // The day list is the UNION of the dates from the three tables, so a day that has only an
    // expense still gets a row, and a day that appears in several tables appears once.
    const QString days = QStringLiteral("SELECT date_ent AS day FROM VersementListe WHERE date_ent IS NOT NULL") +
                         rangeCondition(QStringLiteral("date_ent"), range, params) +
                         QStringLiteral(" UNION SELECT Date_sortie FROM BonSortie WHERE Date_sortie IS NOT NULL") +
                         rangeCondition(QStringLiteral("Date_sortie"), range, params) +
                         QStringLiteral(" UNION SELECT Date_ent FROM depenses WHERE Date_ent IS NOT NULL") +
                         rangeCondition(QStringLiteral("Date_ent"), range, params);
    // Sales count only validated exit vouchers; payments and expenses count every row.
    const QString sales = QStringLiteral("SELECT Date_sortie AS day, SUM(MontantTotal) AS m, SUM(PrixFraisTotal) AS f "
                                         "FROM BonSortie WHERE ") +
                          kValidated + rangeCondition(QStringLiteral("Date_sortie"), range, params) +
                          QStringLiteral(" GROUP BY Date_sortie");
    const QString payments = QStringLiteral("SELECT date_ent AS day, SUM(Montant) AS m FROM VersementListe WHERE 1=1") +
                             rangeCondition(QStringLiteral("date_ent"), range, params) + QStringLiteral(" GROUP BY date_ent");
    const QString expenses = QStringLiteral("SELECT Date_ent AS day, SUM(Montant) AS m FROM depenses WHERE 1=1") +
                             rangeCondition(QStringLiteral("Date_ent"), range, params) + QStringLiteral(" GROUP BY Date_ent");
    // The parameters were added in the order days, sales, payments, expenses, which is the order
    // their '?' marks appear in this statement. Rows come newest day first.
    Statement st = db.prepare(QStringLiteral("SELECT d.day, s.m, v.m, e.m, s.f FROM (") + days +
                              QStringLiteral(") d LEFT JOIN (") + sales + QStringLiteral(") s ON s.day = d.day LEFT JOIN (") +
                              payments + QStringLiteral(") v ON v.day = d.day LEFT JOIN (") + expenses +
                              QStringLiteral(") e ON e.day = d.day ORDER BY d.day DESC"));
    st.bindAll(params);
    Journal j;
    j.withCosts = withCosts;
    while (st.step()) {
        JournalRow r;
        r.date_ent = st.date(0);
        r.AllMontant = cents(st, 1);
        r.Allversements = cents(st, 2);
        r.AllDepenses = cents(st, 3);
        // With costs, receipts of 500,00, expenses of 120,00 and costs of 30,00 give 350,00;
        // without costs the costs count as zero and the result is 380,00.
        r.Allfrais = withCosts ? cents(st, 4) : Money();
        r.RecetteFinal = r.Allversements - (r.AllDepenses + r.Allfrais);
        // totalRecette adds up each day's RecetteFinal, and totalMontant adds up each day's sales
        // amount.
        j.totalRecette += r.RecetteFinal;
        j.totalMontant += r.AllMontant;
        j.rows.push_back(r);
    }
    return j;
}

Money Figures::recette(bool withCosts) const { return versements - (depenses + (withCosts ? frais : Money())); }
Money Figures::profitReparation() const { return reparation - (depenses + frais); }
Money Figures::profitTotal() const { return totalMontant - (depenses + frais); }
// Net profit is the receipts minus the whole amount billed.
Money Figures::profitNet(bool withCosts) const { return recette(withCosts) - totalMontant; }

// Rounds half away from zero by computing (2a + b) / 2b on absolute values, then restores the
// sign. For example, a net profit of -1,00 on a total of 3,00 gives num = -10000 and b = 300, so
// (20000 + 300) / 600 = 33, and the result is -33.
std::optional<qint64> Figures::profitNetPercent(bool withCosts) const {
    // A zero total gives no percentage, which percentText then shows as an empty string.
    if (totalMontant.isZero())
        return std::nullopt;
    // Amounts stay far below 2^63 / 200: the products cannot overflow.
    const qint64 num = profitNet(withCosts).cents() * 100;
    const qint64 den = totalMontant.cents();
    const qint64 a = std::llabs(num), b = std::llabs(den);
    const qint64 rounded = (2 * a + b) / (2 * b);
    return (num < 0) != (den < 0) ? -rounded : rounded;
}

QString percentText(const std::optional<qint64> &percent) {
    return percent ? QString::number(*percent) + QLatin1Char('%') : QString();
}

// Every count and sum covers all dates, except the day counters, which are measured from today.
Figures Statistic_chiffres(Connection &db, const QDate &today) {
    Figures f;
    // Suppliers are left out, and a NULL type counts as 0.
    f.clients = count(db, QStringLiteral("SELECT COUNT(*) FROM Clients WHERE coalesce(type_client, 0) <> ?"),
                      {clients::kFournisseur});
    f.receptionVouchers = count(db, QStringLiteral("SELECT COUNT(*) FROM BonEntre"));
    f.exitVouchers = count(db, QStringLiteral("SELECT COUNT(*) FROM BonSortie"));
    f.machines = count(db, QStringLiteral("SELECT COUNT(*) FROM BonEntreDetails WHERE coalesce(etat_ent, 0) <> ?"),
                       {machines::etat::Sortie});
    f.machinesOut = count(db, QStringLiteral("SELECT COUNT(*) FROM BonEntreDetails WHERE etat_ent = ?"),
                          {machines::etat::Sortie});
    const QString validatedLines = QStringLiteral("FROM BonSortieDetails l JOIN BonSortie s ON s.id_bonS = l.id_bonS "
                                                  "WHERE coalesce(s.Valider, 0) <> 0 AND l.TYPE_Details = ?");
    // TYPE_Details 1 lines, the repairs, are summed by Montant. TYPE_Details 0 lines are summed by
    // Montant times quantity, with a missing quantity counted as 1.
    f.reparation = sum(db, QStringLiteral("SELECT coalesce(SUM(l.Montant), 0) ") + validatedLines, {1});
    f.autres = sum(db, QStringLiteral("SELECT coalesce(SUM(l.Montant * coalesce(l.article_Qte, 1)), 0) ") + validatedLines, {0});
    f.soldesInitiaux = sum(db, QStringLiteral("SELECT coalesce(SUM(SoldeIinital), 0) FROM Clients"));
    {
        Statement st = db.prepare(QStringLiteral("SELECT coalesce(SUM(MontantTotal), 0), coalesce(SUM(PrixFraisTotal), 0), "
                                                 "COUNT(*) FROM BonSortie WHERE ") +
                                  kValidated);
        st.step();
        // The total amount adds every client's initial balance to the totals of the validated exit
        // vouchers.
        f.totalMontant = f.soldesInitiaux + cents(st, 0);
        f.frais = cents(st, 1);
        f.exitValid = st.integer(2);
    }
    // Unvalidated exit vouchers are derived as all exit vouchers minus the validated ones.
    f.exitNotValid = f.exitVouchers - f.exitValid;
    f.versements = sum(db, QStringLiteral("SELECT coalesce(SUM(Montant), 0) FROM VersementListe"));
    f.depenses = sum(db, QStringLiteral("SELECT coalesce(SUM(Montant), 0) FROM depenses"));

    // BETWEEN includes both ends, so the week runs from today minus 7 days through today, which is
    // eight days.
    const QDate yesterday = today.addDays(-1), weekStart = today.addDays(-7);
    const auto byDay = [&](const QString &table, const QString &col, const QDate &from, const QDate &to) {
        return count(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 BETWEEN ? AND ?").arg(table, col), {from, to});
    };
    f.exitToday = byDay(QStringLiteral("BonSortie"), QStringLiteral("Date_sortie"), today, today);
    f.exitYesterday = byDay(QStringLiteral("BonSortie"), QStringLiteral("Date_sortie"), yesterday, yesterday);
    f.exitWeek = byDay(QStringLiteral("BonSortie"), QStringLiteral("Date_sortie"), weekStart, today);
    f.clientsToday = byDay(QStringLiteral("Clients"), QStringLiteral("Date_Creation"), today, today);
    f.clientsYesterday = byDay(QStringLiteral("Clients"), QStringLiteral("Date_Creation"), yesterday, yesterday);
    f.clientsWeek = byDay(QStringLiteral("Clients"), QStringLiteral("Date_Creation"), weekStart, today);
    return f;
}

std::vector<StateCount> Statistic_Load_EtatMachine(Connection &db, const std::optional<DateRange> &range) {
    // A state counts the machines in it and those handed back from it; a machine back in the
    // shop after a devalidation keeps an old LastEtat_ent, which no longer counts.
    QVariantList params;
    QString sql = QStringLiteral("SELECT ");
    namespace e = machines::etat;
    // The order of this array is the order of the output rows.
    const int states[] = {e::EnAttente, e::EnCours, e::Repare, e::NonRepare, e::Endommage};
    for (int i = 0; i < 5; ++i) {
        if (i)
            sql += QStringLiteral(", ");
        // The first two states count only machines currently in them. The last three also count
        // machines in Sortie whose LastEtat_ent is that state, binding three values in place of
        // one. For example, a machine handed back after being repaired counts under Repare.
        if (i < 2) {
            sql += QStringLiteral("coalesce(SUM(CASE WHEN d.etat_ent = ? THEN 1 ELSE 0 END), 0)");
            params << states[i];
        } else {
            sql += QStringLiteral("coalesce(SUM(CASE WHEN d.etat_ent = ? OR (d.etat_ent = ? AND d.LastEtat_ent = ?) "
                                  "THEN 1 ELSE 0 END), 0)");
            params << states[i] << machines::etat::Sortie << states[i];
        }
    }
    // The range filters on the reception voucher's date. Its values are added last, which matches
    // where its '?' marks sit after the select list.
    sql += QStringLiteral(" FROM BonEntreDetails d JOIN BonEntre b ON b.id_bonR = d.id_bonR WHERE 1=1") +
           rangeCondition(QStringLiteral("b.Date_entre"), range, params);
    Statement st = db.prepare(sql);
    st.bindAll(params);
    // An aggregate with no GROUP BY gives exactly one row even when nothing matches, and coalesce
    // turns the empty sums into 0.
    st.step();
    std::vector<StateCount> out;
    for (int i = 0; i < 5; ++i)
        out.push_back({machines::stateText(states[i]), st.integer(i)});
    return out;
}

std::vector<NamedCount> clientMachineCounts(Connection &db) {
    // A voucher's key is (id_bonR, id_client); id_bonR alone is unique (COMPTER).
    Statement st = db.prepare(
        QStringLiteral("SELECT c.id_client, c.RaisonSocial, COUNT(d.Id_machine) AS n FROM Clients c "
                       "JOIN BonEntre b ON b.id_client = c.id_client LEFT JOIN BonEntreDetails d ON d.id_bonR = b.id_bonR "
                       "GROUP BY c.id_client, c.RaisonSocial ORDER BY n DESC, c.RaisonSocial"));
    std::vector<NamedCount> out;
    while (st.step())
        out.push_back({st.integer(0), true, st.text(1), st.integer(2)});
    return out;
}

std::vector<NamedCount> repairerMachineCounts(Connection &db) {
    Statement st = db.prepare(
        QStringLiteral("SELECT g.Reparateur, u.FullName, g.n FROM (SELECT Reparateur, COUNT(*) AS n FROM BonEntreDetails "
                       "GROUP BY Reparateur) g LEFT JOIN Utilisateurs u ON u.Utilisateur_Code = g.Reparateur "
                       "ORDER BY g.n DESC, u.FullName"));
    std::vector<NamedCount> out;
    while (st.step())
        out.push_back({st.isNull(0) ? 0 : st.integer(0), !st.isNull(0), st.text(1), st.integer(2)});
    return out;
}

// num is the amount times the percentage, in cents. Dividing by 100 rounds half away from zero:
// 12,35 at 30% gives 37050, and (37050 + 50) / 100 = 371, which is 3,71.
Money shareOf(Money amount, qint64 percent) {
    const qint64 num = (amount * percent).cents();
    const qint64 a = std::llabs(num);
    const qint64 rounded = (a + 50) / 100;
    return Money::fromCents(num < 0 ? -rounded : rounded);
}

Profitability Statistic_RentabiliteReparateurs(Connection &db, const std::optional<DateRange> &range) {
    // The leading 1 binds TYPE_Details, whose '?' comes before the range's '?' marks in the SQL.
    QVariantList params{1};
    // Profit per line is Montant minus PrixFraisTotal, with NULLs counted as 0. Only repair lines
    // of validated exit vouchers are used, grouped per repairer, exit day and percentage.
    const QString sql = QStringLiteral("SELECT u.Utilisateur_Code, u.FullName, s.Date_sortie, coalesce(u.ProfitPercentage, 0), "
                                       "coalesce(SUM(coalesce(l.Montant, 0) - coalesce(l.PrixFraisTotal, 0)), 0) "
                                       "FROM BonSortieDetails l JOIN BonSortie s ON s.id_bonS = l.id_bonS "
                                       "JOIN BonEntreDetails d ON d.Id_machine = l.Id_machine "
                                       "JOIN Utilisateurs u ON u.Utilisateur_Code = d.Reparateur "
                                       "WHERE l.TYPE_Details = ? AND coalesce(s.Valider, 0) <> 0") +
                        rangeCondition(QStringLiteral("s.Date_sortie"), range, params) +
                        QStringLiteral(" GROUP BY u.Utilisateur_Code, u.FullName, s.Date_sortie, u.ProfitPercentage "
                                       "ORDER BY u.FullName, u.Utilisateur_Code, s.Date_sortie DESC");
    Statement st = db.prepare(sql);
    st.bindAll(params);
    Profitability p;
    while (st.step()) {
        const qint64 who = st.integer(0);
        // Rows are sorted by name and then by code, so each repairer's rows are consecutive. A new
        // group starts when the code changes, even between two repairers with the same name.
        if (p.groups.empty() || p.groups.back().Reparateur != who)
            p.groups.push_back({who, st.text(1), {}, {}});
        ProfitGroup &g = p.groups.back();
        ProfitRow r;
        r.Date_sortie = st.date(2);
        r.ProfitPercentage = st.integer(3);
        r.fProfitTotal = Money::fromCents(st.integer(4));
        // The share uses the repairer's current ProfitPercentage. It is rounded for each day, and
        // the totals add up the rounded shares.
        r.fProfitReparateur = shareOf(r.fProfitTotal, r.ProfitPercentage);
        g.total += r.fProfitReparateur;
        p.total += r.fProfitReparateur;
        g.rows.push_back(r);
    }
    return p;
}

} // namespace zud::statistics
