/*
 * Checks the statistics computations against rows written straight into a fresh installation: the
 * cash journal by day, the shop-wide figures with their derived receipts and percentages, machine
 * counts by state, by client and by repairer, repairers' profit shares, the rounding of shares and
 * the bytes of the CSV export. The Stats fixture owns a TempInstall per test and inserts rows
 * through small helpers using bound SQL, so each test starts empty and builds only the rows its
 * sums need. Amounts are written as integer cents and compared as Money built with m(). Dates are
 * fixed around kToday, so expected sums never depend on the clock.
 */
#include "statistics/Csv.h"
#include "statistics/Statistics.h"
#include "support/TempInstall.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::statistics;
using storage::Connection;
using zud::test::TempInstall;

// Declared in Qt's namespace so that googletest's lookup finds this printer for QString, and a
// failed comparison shows the quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// A fixed day instead of the clock, so the today, yesterday and week windows below always fall on
// the same rows.
const QDate kToday(2031, 6, 18);
const QDate kYesterday = kToday.addDays(-1);

// Builds an amount from integer cents, the unit every helper below writes into the tables.
Money m(qint64 c) { return Money::fromCents(c); }

// gtest builds a new fixture for each test, so inst gives every test its own installation and no
// rows leak between tests; each helper binds its arguments in the order of its statement's
// placeholders.
class Stats : public ::testing::Test {
protected:
    Connection &db() { return inst.db(); }
    void exec(const QString &sql, const QVariantList &params) {
        auto st = db().prepare(sql);
        st.bindAll(params);
        st.exec();
    }
    // The figures test treats type 3 as a supplier; opening is in cents and is summed into the
    // opening balances whatever the type.
    void client(qint64 id, int type, qint64 opening, const QDate &created, const QString &name = QStringLiteral("C")) {
        exec(QStringLiteral("INSERT INTO Clients (id_client, RaisonSocial, type_client, SoldeIinital, Date_Creation) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {id, name, type, opening, created});
    }
    // Every exit voucher belongs to client 1; valid is stored as 1 or 0, and only 1 lets the
    // voucher's amounts into the sums below.
    void exitVoucher(qint64 id, const QDate &day, qint64 total, qint64 costs, bool valid) {
        exec(QStringLiteral("INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, MontantTotal, PrixFraisTotal, Valider) "
                            "VALUES (?, 1, ?, ?, ?, ?)"),
             {id, day, total, costs, valid ? 1 : 0});
    }
    // type 1 is a machine line and 0 any other line; amount is per unit, so in the figures test
    // 1250 times a quantity of 4 gives the 5000 of other sales.
    void exitLine(qint64 bonS, qint64 machine, int type, qint64 amount, qint64 qty, qint64 costs) {
        exec(QStringLiteral("INSERT INTO BonSortieDetails (id_bonS, Id_machine, TYPE_Details, Montant, article_Qte, "
                            "PrixFraisTotal) VALUES (?, ?, ?, ?, ?, ?)"),
             {bonS, machine, type, amount, qty, costs});
    }
    void payment(const QDate &day, qint64 amount) {
        exec(QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Montant) VALUES (1, ?, ?)"), {day, amount});
    }
    void expense(const QDate &day, qint64 amount) {
        exec(QStringLiteral("INSERT INTO depenses (DepenseDetails, Montant, Date_ent) VALUES ('LOYER', ?, ?)"), {amount, day});
    }
    void voucher(qint64 bonR, qint64 clientId, const QDate &day) {
        exec(QStringLiteral("INSERT INTO BonEntre (id_bonR, id_client, Date_entre) VALUES (?, ?, ?)"), {bonR, clientId, day});
    }
    // An empty QVariant writes NULL, meaning no last state or no repairer, and several counts
    // below leave such machines out.
    void machine(qint64 bonR, qint64 id, int etat, const QVariant &last, const QVariant &repairer = {}) {
        exec(QStringLiteral("INSERT INTO BonEntreDetails (id_bonR, Id_machine, etat_ent, LastEtat_ent, Reparateur) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {bonR, id, etat, last, repairer});
    }
    // The same name is stored as both login and full name; percent is the repairer's share of
    // profit in whole percent.
    void repairer(qint64 code, const QString &name, qint64 percent) {
        exec(QStringLiteral("INSERT INTO Utilisateurs (Utilisateur_Code, UtilisateurNom, FullName, ProfitPercentage) "
                            "VALUES (?, ?, ?, ?)"),
             {code, name, name, percent});
    }

    TempInstall inst;
};

// All gives no range, which the statistics read as the whole history; ByDate puts its two bounds
// in order, so reversed dates give the same range.
TEST(StatisticsPeriods, ChoicesGiveTheirDays) {
    EXPECT_EQ(periodRange(Period::Today, kToday), (DateRange{kToday, kToday}));
    EXPECT_EQ(periodRange(Period::Yesterday, kToday), (DateRange{kYesterday, kYesterday}));
    EXPECT_FALSE(periodRange(Period::All, kToday));
    const QDate a(2031, 1, 5), b(2031, 2, 9);
    EXPECT_EQ(periodRange(Period::ByDate, kToday, a, b), (DateRange{a, b}));
    EXPECT_EQ(periodRange(Period::ByDate, kToday, b, a), (DateRange{a, b}));
}

TEST_F(Stats, JournalListsEveryDayWithItsSumsAndFollowsThePeriod) {
    // Only an unvalidated voucher: the day is listed with zeros.
    exitVoucher(1, kToday.addDays(-5), 90000, 1000, false);
    // Validated yesterday, paid today; an expense yesterday.
    exitVoucher(2, kYesterday, 12000, 3000, true);
    exitVoucher(3, kYesterday, 555, 55, true);
    payment(kToday, 10000);
    payment(kToday, 2001);
    expense(kYesterday, 700);
    expense(kToday, 1);

    // nullopt means the whole history; rows come newest first, one for each day that has any
    // voucher, payment or expense.
    const Journal all = Statistic_etat_De_caisse(db(), std::nullopt, true);
    ASSERT_EQ(all.rows.size(), 3u);
    const JournalRow &today = all.rows[0], &yesterday = all.rows[1], &quiet = all.rows[2];
    EXPECT_EQ(today.date_ent, kToday);
    EXPECT_EQ(today.AllMontant, Money());
    EXPECT_EQ(today.Allversements, m(12001));
    EXPECT_EQ(today.AllDepenses, m(1));
    // 12001 paid minus 1 spent: a day's RecetteFinal is payments minus expenses, minus the day's
    // costs when costs are included.
    EXPECT_EQ(today.RecetteFinal, m(12000));
    EXPECT_EQ(yesterday.date_ent, kYesterday);
    EXPECT_EQ(yesterday.AllMontant, m(12555));
    EXPECT_EQ(yesterday.Allfrais, m(3055));
    // Nothing paid, 700 spent and 3055 of costs: 0 - 700 - 3055 = -3755.
    EXPECT_EQ(yesterday.RecetteFinal, m(-3755));
    EXPECT_EQ(quiet.date_ent, kToday.addDays(-5));
    EXPECT_EQ(quiet.AllMontant, Money());
    EXPECT_EQ(quiet.Allfrais, Money());
    EXPECT_EQ(quiet.RecetteFinal, Money());
    EXPECT_EQ(all.totalRecette, m(12000 - 3755));
    EXPECT_EQ(all.totalMontant, m(12555));

    // Without costs: no costs and the receipts rise by the day's costs.
    const Journal noCosts = Statistic_etat_De_caisse(db(), std::nullopt, false);
    EXPECT_EQ(noCosts.rows[1].Allfrais, Money());
    // With costs left out, only the 700 of expenses remains.
    EXPECT_EQ(noCosts.rows[1].RecetteFinal, m(-700));
    EXPECT_EQ(noCosts.totalRecette, all.totalRecette + m(3055));

    const Journal y = Statistic_etat_De_caisse(db(), periodRange(Period::Yesterday, kToday), true);
    ASSERT_EQ(y.rows.size(), 1u);
    EXPECT_EQ(y.rows[0].AllMontant, m(12555));
    EXPECT_EQ(y.totalMontant, m(12555));
    const Journal t = Statistic_etat_De_caisse(db(), periodRange(Period::Today, kToday), true);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].AllMontant, Money());
    const Journal byDate = Statistic_etat_De_caisse(db(), periodRange(Period::ByDate, kToday, kToday, kToday), true);
    ASSERT_EQ(byDate.rows.size(), 1u);
    EXPECT_EQ(byDate.rows[0].RecetteFinal, t.rows[0].RecetteFinal);
    const Journal span = Statistic_etat_De_caisse(db(), periodRange(Period::ByDate, kToday, kToday.addDays(-5), kYesterday),
                                                  true);
    EXPECT_EQ(span.rows.size(), 2u);
    // A day with no entries is not listed, even inside the range.
    EXPECT_TRUE(Statistic_etat_De_caisse(db(), periodRange(Period::Today, kToday.addDays(3)), true).rows.empty());
}

TEST_F(Stats, FiguresCountAndSumTheWholeShop) {
    client(1, 2, 1000, kToday);
    client(2, 3, 50000, kToday.addDays(-6)); // a supplier: its opening balance counts, not itself
    client(3, 0, -200, kYesterday);
    client(4, 1, 0, kToday.addDays(-8));
    voucher(10, 1, kToday);
    machine(10, 100, 2, {});
    machine(10, 101, 6, 2);
    machine(10, 102, 6, 3);
    exitVoucher(1, kToday, 20000, 4000, true);
    exitVoucher(2, kYesterday, 9999, 999, false);
    exitVoucher(3, kToday.addDays(-7), 500, 0, true);
    exitVoucher(4, kToday.addDays(-8), 100, 0, true);
    exitLine(1, 101, 1, 15000, 1, 4000);
    exitLine(1, 0, 0, 1250, 4, 0);
    exitLine(2, 102, 1, 7777, 1, 0); // not validated
    payment(kToday, 8000);
    expense(kYesterday, 1500);

    const Figures f = Statistic_chiffres(db(), kToday);
    // Four clients were written, but the supplier (type 3) is not counted.
    EXPECT_EQ(f.clients, 3);
    EXPECT_EQ(f.receptionVouchers, 1);
    EXPECT_EQ(f.exitVouchers, 4);
    // Machine 100, in state 2, is counted here; the two machines in state 6 are counted as out.
    EXPECT_EQ(f.machines, 1);
    EXPECT_EQ(f.machinesOut, 2);
    // Only the machine line of validated voucher 1 counts; voucher 2's 7777 is left out.
    EXPECT_EQ(f.reparation, m(15000));
    EXPECT_EQ(f.autres, m(5000));
    // 1000 + 50000 - 200 + 0: every opening balance, including the supplier's.
    EXPECT_EQ(f.soldesInitiaux, m(50800));
    // The validated vouchers' totals, 20000 + 500 + 100 = 20600, added to the opening balances;
    // the unvalidated 9999 is left out.
    EXPECT_EQ(f.totalMontant, m(50800 + 20600));
    EXPECT_EQ(f.frais, m(4000));
    EXPECT_EQ(f.versements, m(8000));
    EXPECT_EQ(f.depenses, m(1500));
    // 8000 paid - 1500 spent - 4000 of costs = 2500; without costs the result is 6500.
    EXPECT_EQ(f.recette(true), m(2500));
    EXPECT_EQ(f.recette(false), m(6500));
    // The 5500 taken off equals the 4000 of costs plus the 1500 of expenses.
    EXPECT_EQ(f.profitReparation(), m(15000 - 5500));
    EXPECT_EQ(f.profitTotal(), m(71400 - 5500));
    // Receipts minus the total amount: 2500 - 71400 = -68900.
    EXPECT_EQ(f.profitNet(true), m(2500 - 71400));
    EXPECT_EQ(f.profitNetPercent(true), -96); // -68 900 / 71 400 = -96.5 %: rounded away from zero
    // (6500 - 71400) / 71400 is about -90.9 %, which gives -91.
    EXPECT_EQ(f.profitNetPercent(false), -91);
    EXPECT_EQ(f.exitValid, 3);
    EXPECT_EQ(f.exitNotValid, 1);
    EXPECT_EQ(f.exitToday, 1);
    EXPECT_EQ(f.exitYesterday, 1);
    // Vouchers from today, yesterday and seven days ago count, while eight days ago does not; the
    // unvalidated voucher counts as well.
    EXPECT_EQ(f.exitWeek, 3);
    // Unlike the client total, the counts by day include the supplier: the week's three are
    // clients 1, 2 and 3, and client 4 is eight days old.
    EXPECT_EQ(f.clientsToday, 1);
    EXPECT_EQ(f.clientsYesterday, 1);
    EXPECT_EQ(f.clientsWeek, 3); // created six days ago: this week, not yesterday
}

TEST(StatisticsFigures, ProfitNetPercentage) {
    Figures f;
    EXPECT_FALSE(f.profitNetPercent(true)); // no total amount: no percentage
    EXPECT_EQ(percentText(f.profitNetPercent(true)), QString());
    f.totalMontant = m(800);
    f.versements = m(1000);
    // Net is receipts minus the total amount, 1000 - 800 = 200, and 200 / 800 gives 25.
    EXPECT_EQ(f.profitNetPercent(true), 25);
    EXPECT_EQ(percentText(f.profitNetPercent(true)), QStringLiteral("25%"));
    f.versements = m(804); // 0.5 %
    // 4 / 800 is 0.5 %, rounded away from zero to 1; 796 gives -1 the same way.
    EXPECT_EQ(f.profitNetPercent(true), 1);
    f.versements = m(796);
    EXPECT_EQ(f.profitNetPercent(true), -1);
    f.versements = m(800);
    EXPECT_EQ(f.profitNetPercent(true), 0);
    f.totalMontant = m(-400); // opening balances owed by the shop
    f.versements = m(0);
    // Net is 0 - (-400) = 400; divided by the signed total of -400, it gives -100.
    EXPECT_EQ(f.profitNetPercent(true), -100);
}

// Machines still in the shop count under their own state, while machines out (state 6) count under
// their last state; cancelled machines, and machines out with no last state, are left out.
TEST_F(Stats, MachineStatesCountMachinesOutInTheStateTheyLeftIn) {
    client(1, 2, 0, kToday);
    voucher(10, 1, kYesterday);
    voucher(11, 1, kToday);
    machine(10, 1, 0, {});
    machine(10, 2, 1, {});
    machine(10, 3, 6, 2); // out after repair
    machine(10, 4, 3, 2); // back in the shop after a devalidation, now not repairable
    machine(11, 5, 6, 4);
    machine(11, 6, 7, {}); // cancelled: nowhere
    machine(11, 7, 6, {}); // out without a last state: nowhere
    machine(11, 8, 2, {});
    const auto counts = [](const std::vector<StateCount> &v) {
        QStringList out;
        for (const StateCount &s : v)
            out << QStringLiteral("%1=%2").arg(s.Etat).arg(s.Count);
        return out.join(u' ');
    };
    // States 0 to 4 fill the five labels in order; m3 (out, last state 2) and m8 (state 2) make
    // REPARE=2.
    EXPECT_EQ(counts(Statistic_Load_EtatMachine(db(), std::nullopt)),
              QStringLiteral("EN ATTENTE=1 EN COURS=1 REPARE=2 NON-REPARE=1 ENDOMMAGE=1"));
    // The range filters on the reception voucher's date, so only voucher 11's m5 and m8 remain.
    EXPECT_EQ(counts(Statistic_Load_EtatMachine(db(), DateRange{kToday, kToday})),
              QStringLiteral("EN ATTENTE=0 EN COURS=0 REPARE=1 NON-REPARE=0 ENDOMMAGE=1"));
    // A range with no machines still lists all five states, each with zero.
    EXPECT_EQ(counts(Statistic_Load_EtatMachine(db(), DateRange{kToday.addDays(1), kToday.addDays(9)})),
              QStringLiteral("EN ATTENTE=0 EN COURS=0 REPARE=0 NON-REPARE=0 ENDOMMAGE=0"));
}

TEST_F(Stats, ClientsAndRepairersCountTheirMachines) {
    client(1, 2, 0, kToday, QStringLiteral("KARIM"));
    client(2, 3, 0, kToday, QStringLiteral("FOURNISSEUR"));
    client(3, 2, 0, kToday, QStringLiteral("SANS BON"));
    client(4, 2, 0, kToday, QStringLiteral("BON VIDE"));
    repairer(50, QStringLiteral("AMINE"), 10);
    voucher(10, 1, kToday);
    voucher(11, 1, kToday);
    voucher(12, 2, kToday);
    voucher(13, 4, kToday);
    machine(10, 1, 0, {}, 50);
    machine(10, 2, 6, 2, 50);
    machine(11, 3, 1, {}, 50);
    machine(12, 4, 0, {});
    const auto text = [](const std::vector<NamedCount> &v) {
        QStringList out;
        for (const NamedCount &c : v)
            out << QStringLiteral("%1:%2=%3").arg(c.known ? c.id : -1).arg(c.name).arg(c.Count);
        return out.join(u' ');
    };
    // Ordered by id. SANS BON has no voucher and is absent, BON VIDE has an empty voucher and
    // shows 0, and the supplier is counted like any client.
    EXPECT_EQ(text(clientMachineCounts(db())), QStringLiteral("1:KARIM=3 2:FOURNISSEUR=1 4:BON VIDE=0"));
    // Machine 4 has no repairer and is grouped under one entry whose known is false, which the
    // lambda prints as -1 with no name.
    EXPECT_EQ(text(repairerMachineCounts(db())), QStringLiteral("50:AMINE=3 -1:=1"));
}

TEST_F(Stats, RepairerProfitIsGroupedByRepairerAndDay) {
    repairer(50, QStringLiteral("BILAL"), 25);
    repairer(51, QStringLiteral("AMINE"), 0);
    repairer(52, QStringLiteral("CHERIF"), 33);
    client(1, 2, 0, kToday);
    voucher(10, 1, kToday.addDays(-30));
    machine(10, 1, 6, 2, 50);
    machine(10, 2, 6, 2, 50);
    machine(10, 3, 6, 2, 50);
    machine(10, 4, 6, 2, 51);
    machine(10, 5, 6, 2, {}); // never given a repairer: left out
    machine(10, 6, 6, 2, 52);
    machine(10, 7, 6, 2, 50);
    exitVoucher(1, kToday, 0, 0, true);
    exitVoucher(2, kYesterday, 0, 0, true);
    exitVoucher(3, kToday, 0, 0, false); // not validated: left out
    exitLine(1, 1, 1, 10000, 1, 2000);   // two machines of BILAL today: one row
    exitLine(1, 2, 1, 5001, 1, 1000);
    exitLine(1, 4, 1, 9000, 1, 1000);
    exitLine(1, 5, 1, 9000, 1, 1000);
    exitLine(1, 0, 0, 9000, 2, 0);    // not a machine
    exitLine(2, 3, 1, 1000, 1, 1500); // costs past the amount: a loss
    exitLine(2, 6, 1, 1001, 1, 0);
    exitLine(3, 7, 1, 99999, 1, 0);

    // Groups come in name order and rows newest first; a row holds one repairer's validated
    // machine lines for one exit day.
    const Profitability all = Statistic_RentabiliteReparateurs(db(), std::nullopt);
    ASSERT_EQ(all.groups.size(), 3u);
    const ProfitGroup &amine = all.groups[0], &bilal = all.groups[1], &cherif = all.groups[2];
    EXPECT_EQ(amine.FullName, QStringLiteral("AMINE"));
    ASSERT_EQ(amine.rows.size(), 1u);
    // 9000 minus 1000 of costs; a 0 % share gives nothing.
    EXPECT_EQ(amine.rows[0].fProfitTotal, m(8000));
    EXPECT_EQ(amine.rows[0].fProfitReparateur, Money());
    EXPECT_EQ(amine.total, Money());
    ASSERT_EQ(bilal.rows.size(), 2u);
    EXPECT_EQ(bilal.rows[0].Date_sortie, kToday);
    // (10000 - 2000) + (5001 - 1000) = 12001, and 25 % of that is 3000.25.
    EXPECT_EQ(bilal.rows[0].fProfitTotal, m(12001));
    EXPECT_EQ(bilal.rows[0].fProfitReparateur, m(3000)); // 3000,25
    EXPECT_EQ(bilal.rows[1].Date_sortie, kYesterday);
    // 1000 - 1500 = -500, and 25 % of it is -125.
    EXPECT_EQ(bilal.rows[1].fProfitReparateur, m(-125));
    EXPECT_EQ(bilal.total, m(2875));
    EXPECT_EQ(cherif.rows[0].fProfitReparateur, m(330)); // 330,33
    EXPECT_EQ(all.total, m(2875 + 330));

    const Profitability y = Statistic_RentabiliteReparateurs(db(), periodRange(Period::Yesterday, kToday));
    ASSERT_EQ(y.groups.size(), 2u);
    // Yesterday holds BILAL's -125 and CHERIF's 330; AMINE drops out.
    EXPECT_EQ(y.total, m(-125 + 330));
    // A range with no exits gives no group.
    EXPECT_TRUE(Statistic_RentabiliteReparateurs(db(), DateRange{kToday.addDays(1), kToday.addDays(2)}).empty());
}

// A share is a whole percent of the cents, rounded half away from zero: 1001 at 50 % is 500.5 and
// gives 501, -500.5 gives -501, and 1003 at 10 % is 100.3 and gives 100.
TEST(StatisticsShare, RoundsHalfAwayFromZero) {
    EXPECT_EQ(shareOf(m(1001), 50), m(501));
    EXPECT_EQ(shareOf(m(-1001), 50), m(-501));
    EXPECT_EQ(shareOf(m(1003), 10), m(100));
    EXPECT_EQ(shareOf(m(12345), 0), Money());
    EXPECT_EQ(shareOf(m(12345), 100), m(12345));
}

TEST(StatisticsCsv, FrenchSpreadsheetLayout) {
    // Comma decimals, no grouping and cents padded to two digits, so 5 cents gives 0,05.
    EXPECT_EQ(csvAmount(m(-123456)), QStringLiteral("-1234,56"));
    EXPECT_EQ(csvAmount(m(5)), QStringLiteral("0,05"));
    const CsvTable t{{QStringLiteral("DATE"), QStringLiteral("RÉPARATEUR")},
                     {{QStringLiteral("18/06/2031"), QStringLiteral("A;B \"C\"")}, {QStringLiteral("x"), QString()}}};
    // The UTF-8 byte order mark, then semicolons between fields and CRLF line ends; a field
    // holding a semicolon or quotes is quoted with its quotes doubled, and an empty field stays
    // empty.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "DATE;R\xC3\x89PARATEUR\r\n18/06/2031;\"A;B \"\"C\"\"\"\r\nx;\r\n";
    EXPECT_EQ(csvBytes(t), expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.csv"));
    // writeCsv returns an empty string on success and a message when the file cannot be written,
    // as when its folder does not exist.
    EXPECT_EQ(writeCsv(path, t), QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    EXPECT_FALSE(writeCsv(dir.filePath(QStringLiteral("absent/journal.csv")), t).isEmpty());
}

} // namespace
