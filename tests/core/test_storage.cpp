/*
 * Checks the storage layer on temporary installations. It covers how an installation is created,
 * encrypted, checked, opened, repaired and closed, how pooled reader connections are lent and
 * given back, the counters kept in COMPTER, the summing helpers, relative date text, and the Money
 * type's parsing, reading, formatting and overflow checks. Each test builds its own installation,
 * so one test's changes never reach another. The RowSet tests make each list loader's statement
 * prove its result columns against its readers' expectations, which needs no rows.
 */
#include "clients/Clients.h"
#include "reception/ReceptionList.h"
#include "storage/Counters.h"
#include "storage/DataServices.h"
#include "storage/Installation.h"
#include "storage/RowSet.h"
#include "storage/Schema.h"
#include "support/TempInstall.h"
#include "workshop/WorkshopLists.h"

#include <QFile>
#include <QTemporaryDir>
#include <limits>
#include <QLocale>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::storage;
using zud::test::TempInstall;

TEST(Installation, FilesAreEncryptedAndNeedTheirKeys) {
    TempInstall inst;
    // Closes the database so the files are read as they rest on disk.
    inst.database().DbRUN(false);
    for (const char *name : {"data.db", "bdd.dll"}) {
        QFile f(inst.folder() + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A plain SQLite file begins with this header, and it must be missing from both files.
        EXPECT_FALSE(f.read(16).startsWith("SQLite format 3")) << name;
    }
    // A freshly drawn random key must be refused with DbError rather than opening the file.
    EXPECT_THROW(Connection(inst.folder() + "data.db", InstallConfig::randomHexKey(), false), DbError);
    // The config file must be readable and writable by its owner only.
    EXPECT_EQ(QFile::permissions(inst.folder() + "zudmantel.conf"),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    CheckReport r = checkInstallation(inst.folder());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.tables.contains("BonEntreDetailsTemp"));
    // Creating over an existing installation throws instead of overwriting it.
    EXPECT_THROW(createInstallation(inst.folder()), DbError);
}

TEST(Installation, SeedRowsLetTheAdministratorIn) {
    TempInstall inst;
    auto &db = inst.db();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM COMPTER").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ZevConfig").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM societe").toInt(), 1);
    // The fixed account that holds rights starts with an empty password.
    EXPECT_EQ(db.scalar("SELECT Password FROM Utilisateurs WHERE Autorisations<>0 AND Fixer=1").toString(), "");
    // The five rights of user 1 sum to 5.
    EXPECT_EQ(db.scalar("SELECT Client_Ajouter+Statistiques+Configurations+Admin+ATL_ModifierTrav "
                        "FROM User_Autorisations WHERE Utilisateur_Code=1")
                  .toInt(),
              5);
    // The backup database is seeded as well.
    EXPECT_EQ(inst.database().backup().scalar("SELECT count(*) FROM BupConfig").toInt(), 1);
}

TEST(Installation, OpeningRefusesMissingFileMissingTableAndWrongKey) {
    QTemporaryDir empty;
    Database none(empty.path());
    try {
        none.DbRUN(true);
        FAIL();
    } catch (const DbError &e) {
        // The exact message names the missing file.
        EXPECT_EQ(e.message(), "La base des données non trouvé !! Database: 'data.db' ");
    }

    TempInstall inst;
    // The dropped table is noticed at the next opening, whose error names it, and the database is
    // left closed.
    inst.db().exec("DROP TABLE Remarques");
    inst.database().DbRUN(false);
    try {
        inst.database().DbRUN(true);
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains("Remarques"));
    }
    EXPECT_FALSE(inst.database().isOpen());
}

TEST(Installation, RepairRebuildsAndKeepsTheDamagedFile) {
    TempInstall inst;
    inst.db().exec("INSERT INTO Remarques VALUES ('ECRAN CASSE')");
    inst.db().exec("INSERT INTO familles (famille) VALUES ('A'); INSERT INTO familles (famille) VALUES ('B');"
                   "DELETE FROM familles WHERE famille='B'");
    inst.db().exec("DROP TABLE depenses"); // damaged: a table is missing
    inst.database().DbRUN(false);
    // Repair runs on the closed database, rebuilds it and leaves the damaged file at the
    // safetyCopy path.
    RepairReport r = repairMainDatabase(inst.folder());
    EXPECT_EQ(r.integrity, "ok");
    EXPECT_TRUE(QFile::exists(r.safetyCopy));
    inst.database().DbRUN(true);
    EXPECT_EQ(inst.db().scalar("SELECT Remarque_ent FROM Remarques").toString(), "ECRAN CASSE");
    // Auto-numbers are never reused, even after a rebuild.
    inst.db().exec("INSERT INTO familles (famille) VALUES ('C')");
    // A got 1 and B, since deleted, got 2; the rebuilt table still hands out 3.
    EXPECT_EQ(inst.db().scalar("SELECT id_famille FROM familles WHERE famille='C'").toInt(), 3);
}

TEST(Installation, ReadersGivenBackServeAgainUntilTheDatabaseCloses) {
    TempInstall inst;
    zud::storage::Database &d = inst.database();
    // The write-ahead journal that SQLite keeps next to data.db while a connection holds it.
    const QString wal = d.mainFile() + QStringLiteral("-wal");
    const auto count = [](zud::storage::Connection &c) {
        return c.scalar(QStringLiteral("SELECT count(*) FROM depenses")).toLongLong();
    };
    const zud::storage::Connection *first = nullptr;
    {
        // The lent handle gives its connection back to the database when it leaves scope.
        const auto reader = d.lendReader();
        first = reader.get();
        EXPECT_EQ(count(*reader), 0);
    }
    inst.db().exec(QStringLiteral("INSERT INTO depenses (Montant, Date_ent) VALUES (100, '2031-06-18')"));
    {
        // The connection given back serves the next computation and reads what was committed since.
        const auto reader = d.lendReader();
        EXPECT_EQ(reader.get(), first);
        EXPECT_EQ(count(*reader), 1);
        // One lent meanwhile is another connection.
        EXPECT_NE(d.lendReader().get(), first);
    }
    // Closing the database closes the connections kept: nothing holds data.db any more, so its
    // journal is folded in and removed; a reader lent before the close is closed when given back.
    auto held = d.lendReader();
    d.DbRUN(false);
    // Once the database is closed, no reader is lent.
    EXPECT_THROW(d.lendReader(), zud::storage::DbError);
    // Releasing the reader lent before the close is what closes its connection; only after that
    // must the journal be gone.
    held.reset();
    EXPECT_FALSE(QFile::exists(wal));
    d.DbRUN(true);
    EXPECT_EQ(count(*d.lendReader()), 1);
}

TEST(Counters, StartedRowsConsumeNothingUntilPosted) {
    TempInstall inst;
    Counters c(inst.db());
    // peekNext shows the next number without taking it.
    EXPECT_EQ(c.peekNext(Counter::code_client), 1);
    EXPECT_EQ(c.peekNext(Counter::code_client), 1); // a cancelled start gives the same number again
    // advance takes the number and moves the counter on.
    EXPECT_EQ(c.advance(Counter::code_client), 1);
    EXPECT_EQ(c.peekNext(Counter::code_client), 2);
    // current gives the counter's present value, which is 1 for users in a fresh installation.
    EXPECT_EQ(c.current(Counter::code_user), 1);
}

TEST(Counters, EmptyCompterCreatesItsRow) {
    TempInstall inst;
    inst.db().exec("DELETE FROM COMPTER");
    Counters c(inst.db());
    EXPECT_EQ(c.peekNext(Counter::code_client), 1);
    EXPECT_EQ(c.advance(Counter::code_client), 1);
    // The first use rebuilt the single row, and later uses keep it single.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM COMPTER").toInt(), 1);
    // A counter in the recreated row starts at 0, so its first advance gives 1.
    EXPECT_EQ(c.current(Counter::Code_Machine), 0);
    EXPECT_EQ(c.advance(Counter::Code_Machine), 1);
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM COMPTER").toInt(), 1);
}

TEST(DataServices, SumsAreExactToTheCent) {
    TempInstall inst;
    auto &db = inst.db();
    // Summing no matching rows gives zero rather than failing.
    EXPECT_EQ(Sum_COL(db, "Trav_effect", "Prix", "where Id_machine=?", {42}), Money());
    Transaction tx(db);
    Statement ins = db.prepare("INSERT INTO Trav_effect (Id_machine, Prix) VALUES (7, ?)");
    for (int i = 0; i < 1000; ++i) {
        // reset lets the one prepared statement run again with a new binding; all 1000 inserts run
        // inside one transaction.
        ins.reset();
        ins.bindInt(1, Money::parse("0,10")->cents());
        ins.exec();
    }
    tx.commit();
    // 1000 times 10 cents, summed as integer cents, gives exactly 100,00.
    EXPECT_EQ(Sum_COL(db, "Trav_effect", "Prix", "where Id_machine=?", {7}).toString(), "100,00");
    // The table argument may be a parenthesised subquery.
    EXPECT_EQ(Count_Table(db, "(select Prix from Trav_effect where Id_machine=7)", "*"), 1000);
    EXPECT_THROW(Count_Table(db, "NoSuchTable", "*"), DbError);

    // A sum, or a product summed, past what an amount holds is refused, never capped.
    db.exec("INSERT INTO Trav_effect (Id_machine, Prix, PrixFrais) VALUES (8, 5000000000000000000, 9999999999999999), "
            "(8, 5000000000000000000, 99999)");
    // 5e18 + 5e18 passes the qint64 maximum of about 9.22e18.
    EXPECT_THROW(Sum_COL(db, "Trav_effect", "Prix", "where Id_machine=?", {8}), AmountError);
    // The column argument may be an expression; 9999999999999999 squared overflows.
    EXPECT_THROW(Sum_COL(db, "Trav_effect", "PrixFrais*PrixFrais", "where Id_machine=?", {8}), AmountError);
}

TEST(DataServices, RelativeDateText) {
    const QDate today(2026, 12, 16);
    struct Case {
        int daysAgo;
        const char *text;
    };
    // 0 and 1 have their own words, 7 and 14 name weeks, other days up to 30 are counted, 31 and
    // beyond give the date, and a future day gives empty text.
    const Case cases[] = {
        {0, "Aujourd'hui"},      {1, "Hier"},           {2, "Depuis 2 Jours"},
        {7, "une semaine"},      {8, "Depuis 8 Jours"}, {14, "2 semaines"},
        {30, "Depuis 30 Jours"}, {31, "15/11/2026"},    {-1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DatePROshow(today.addDays(-c.daysAgo), today).toStdString(), c.text) << c.daysAgo;
    // An invalid date gives empty text.
    EXPECT_EQ(DatePROshow(QDate(), today), "");
}

TEST(Money, ParseAndFormat) {
    struct Case {
        const char *in;
        qint64 cents;
    };
    // Comma or point decimals, spaces between thousands, a trailing currency and a missing integer
    // part are all read.
    const Case cases[] = {{"12", 1200}, {"12,5", 1250}, {"1 234,56", 123456}, {"-0.10", -10}, {"15000 DA", 1500000}, {",75", 75}};
    for (const Case &c : cases) {
        auto m = Money::parse(c.in);
        ASSERT_TRUE(m.has_value()) << c.in;
        EXPECT_EQ(m->cents(), c.cents) << c.in;
    }
    // Refused: empty text, letters, two commas, a bare sign and a third decimal.
    for (const char *bad : {"", "abc", "1,2,3", "-", "0,005"})
        EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
    // toString groups digits by threes with spaces and uses a comma; toPlainString uses a point
    // and no grouping.
    EXPECT_EQ(Money::fromCents(123456789).toString(), "1 234 567,89");
    EXPECT_EQ(Money::fromCents(-5).toString(), "-0,05");
    EXPECT_EQ(Money::fromCents(-5).toPlainString(), "-0.05");
    // The smallest qint64 still formats, although its negation does not fit in a qint64.
    EXPECT_EQ(Money::fromCents(std::numeric_limits<qint64>::min()).toString(), "-92 233 720 368 547 758,08");
}

// Every amount on screen and on paper: French grouping (narrow no-break spaces), a comma, two
// decimals, the euro after a no-break space, the minus sign in front, on a system whose locale is
// not French (a bare system's C locale, English); whatever the application's default says.
TEST(Money, ShownInTheProgramsOwnLocale) {
    struct Case {
        qint64 cents;
        const char16_t *text;
    } cases[] = {
        {0, u"0,00\u00A0€"},
        {5, u"0,05\u00A0€"},
        {-5, u"-0,05\u00A0€"},
        {100, u"1,00\u00A0€"},
        {123456, u"1\u202F234,56\u00A0€"},
        {-2100, u"-21,00\u00A0€"},
        {-123456789, u"-1\u202F234\u202F567,89\u00A0€"},
        {Money::kMaxCents, u"99\u202F999\u202F999,99\u00A0€"},
    };
    // Saved so that the application default can be restored for the tests that follow.
    const QLocale before;
    // The outer loop changes the application default and the inner one the system locale; every
    // combination must give the same text.
    for (const QLocale &other : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(other);
        for (const QLocale &system : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)})
            for (const Case &c : cases)
                EXPECT_EQ(formatMoney(Money::fromCents(c.cents), moneyLocale(system)), QString::fromUtf16(c.text)) << c.cents;
    }
    QLocale::setDefault(before);
    // Without a locale argument, formatMoney uses the one moneyLocale() gives.
    EXPECT_EQ(formatMoney(Money::fromCents(123456)), formatMoney(Money::fromCents(123456), moneyLocale()));
}

// A French-speaking system gives its own currency when the amount fields read it back; one whose
// amounts would not read back (another symbol, points grouping) gets French of France.
TEST(Money, ASystemInFrenchGivesItsCurrency) {
    struct Case {
        QLocale::Territory territory;
        const char16_t *text;
    } cases[] = {
        {QLocale::Algeria, u"-1\u202F234,56\u00A0DA"},
        {QLocale::France, u"-1\u202F234,56\u00A0€"},
        {QLocale::Belgium, u"-1\u202F234,56\u00A0€"},
        {QLocale::Switzerland, u"-1\u202F234,56\u00A0€"}, // "CHF" is not taken by the fields
        {QLocale::Morocco, u"-1\u202F234,56\u00A0€"},     // "1.234,56 MAD" neither
    };
    for (const Case &c : cases) {
        // Each French system locale is handed to moneyLocale; only Algeria keeps its own currency,
        // DA.
        const QString shown = formatMoney(Money::fromCents(-123456), moneyLocale(QLocale(QLocale::French, c.territory)));
        EXPECT_EQ(shown, QString::fromUtf16(c.text)) << QLocale::territoryToString(c.territory).toStdString();
        // Each shown amount must read back to the same cents, which is why a locale whose text
        // would not read back is replaced.
        EXPECT_EQ(Money::parse(shown), Money::fromCents(-123456)) << shown.toStdString();
    }
}

TEST(Money, ReadsWhatWasTypedOrSaysWhy) {
    const QString unreadable = "Montant illisible : tapez par exemple 1 234,56";
    const QString ambiguous = "Montant ambigu : tapez 1 500 pour des milliers, 1,50 pour des décimales";
    const QString decimals = "Deux chiffres au plus après la virgule";
    const QString negative = "Le montant ne peut pas être négatif";
    const QString limit = "Le montant ne peut pas dépasser 99 999 999,99";
    using S = Money::Sign;
    struct Case {
        const char *typed;
        S sign;
        std::optional<qint64> cents; // read as
        QString refusal;             // or refused with
    };
    // A point followed by three digits is read as thousands when a comma or another point group
    // settles it (12.345,67 or 1.234.567), and is refused as ambiguous alone (12.345); a comma
    // followed by three digits is read as decimals, so 12,345 has too many.
    const Case cases[] = {
        // One amount, however the thousands and the decimals are written.
        {"12 345,67", S::NotNegative, 1234567, {}},
        {"12.345,67", S::NotNegative, 1234567, {}},
        {"12345,67", S::NotNegative, 1234567, {}},
        {"12345.67", S::NotNegative, 1234567, {}},
        {"12\u00a0345,67 DA", S::NotNegative, 1234567, {}},
        {"1.234.567", S::NotNegative, 123456700, {}},
        {"12.5", S::NotNegative, 1250, {}},
        {"12,", S::NotNegative, 1200, {}},
        {"  7  ", S::NotNegative, 700, {}},
        {"15 000 €", S::NotNegative, 1500000, {}},
        {"99 999 999,99", S::NotNegative, Money::kMaxCents, {}},
        {"-12,50", S::Any, -1250, {}},
        {"-99 999 999,99", S::Any, -Money::kMaxCents, {}},
        // Refused, never changed into another amount.
        {"-12,50", S::NotNegative, {}, negative},
        {"+12,50", S::NotNegative, 1250, {}},
        {"1e12", S::NotNegative, {}, unreadable},
        {"12abc", S::NotNegative, {}, unreadable},
        {"1,234.56", S::NotNegative, {}, unreadable},
        {"1 2", S::NotNegative, {}, unreadable},
        {"12 345.678,9", S::NotNegative, {}, unreadable},
        {"1.234.56", S::NotNegative, {}, unreadable},
        {"--5", S::Any, {}, unreadable},
        {"DA", S::NotNegative, {}, unreadable},
        {"12.345", S::NotNegative, {}, ambiguous},
        {"12,345", S::NotNegative, {}, decimals},
        {"12.3456", S::NotNegative, {}, decimals},
        {"100 000 000", S::NotNegative, {}, limit},
        {"99 999 999,991", S::NotNegative, {}, decimals},
        {"99 999 999 999 999,99", S::NotNegative, {}, limit},
        {"-100 000 000", S::Any, {}, limit},
        {"000000000000012", S::NotNegative, 1200, {}},
    };
    // Each case expects either a value with no refusal, or no value with the expected refusal
    // text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The sign decides whether a leading minus is accepted: with NotNegative, -12,50 is
        // refused while +12,50 is read.
        const Money::Reading r = Money::read(QString::fromUtf8(c.typed), c.sign);
        if (c.cents) {
            ASSERT_TRUE(r.value.has_value()) << r.refusal.toStdString();
            EXPECT_EQ(r.value->cents(), *c.cents);
            EXPECT_TRUE(r.refusal.isEmpty());
        } else {
            EXPECT_FALSE(r.value.has_value());
            EXPECT_EQ(r.refusal, c.refusal);
        }
    }
}

TEST(Money, ArithmeticPastWhatAnAmountHoldsIsRefusedNotWrapped) {
    // Half the qint64 maximum plus one, so twice it is one past the maximum.
    const Money big = Money::fromCents(std::numeric_limits<qint64>::max() / 2 + 1);
    EXPECT_THROW(big + big, AmountError);
    // -big - big is exactly the qint64 minimum, and one cent more overflows.
    EXPECT_THROW(-big - big - Money::fromCents(1), AmountError);
    EXPECT_THROW(Money::fromCents(9'999'999'999'999'999) * 99'999, AmountError);
    // Negating the minimum has no qint64 result.
    EXPECT_THROW(-Money::fromCents(std::numeric_limits<qint64>::min()), AmountError);
    EXPECT_THROW(Money::fromDouble(1e20), AmountError);
    // The largest valid amount times the largest valid quantity still fits in cents.
    EXPECT_EQ((Money::kMax * Money::kMaxQuantity).cents(), Money::kMaxCents * Money::kMaxQuantity);
    // The writes' check.
    EXPECT_NO_THROW(Money::checkAmount(Money::kMax));
    EXPECT_NO_THROW(Money::checkAmount(-Money::kMax, Money::Sign::Any));
    EXPECT_THROW(Money::checkAmount(Money::kMax + Money::fromCents(1)), AmountError);
    // The default sign refuses negative amounts.
    EXPECT_THROW(Money::checkAmount(Money::fromCents(-1)), AmountError);
    EXPECT_THROW(Money::checkQuantity(Money::kMaxQuantity + 1), AmountError);
    try {
        // The label passed begins the refusal message.
        Money::checkAmount(Money::fromCents(-1), Money::Sign::NotNegative, "Le versement");
        ADD_FAILURE() << "a negative payment passed";
    } catch (const AmountError &e) {
        EXPECT_EQ(e.message(), "Le versement ne peut pas être négatif");
    }
    EXPECT_EQ(Money::quantityText(), "La quantité doit être comprise entre 1 et 9 999");
}

TEST(RowSet, LoadRefusesAStatementItsReaderDoesNotExpect) {
    TempInstall inst;
    using K = RowSet::Kind;
    // Names are compared without regard to letter case and in this order; each column is given
    // with its kind.
    const RowSet::Expected idNom[] = {{"id", K::Int}, {"Nom", K::Text}};
    struct Case {
        const char *sql;
        const char *error; // what the message says; null when the load succeeds
    };
    const Case cases[] = {
        {"SELECT 7 AS ID, 'a' AS nom", nullptr}, // letter case does not matter, as in SQL
        {"SELECT 7 AS id, 'a' AS prenom", "Result column 2 of the statement is \"prenom\", its reader expects \"Nom\""},
        {"SELECT 'a' AS Nom, 7 AS id", "Result column 1 of the statement is \"Nom\", its reader expects \"id\""},
        {"SELECT 7 AS id", "The statement does not return column \"Nom\" (column 2) that its reader expects"},
        {"SELECT 7 AS id, 'a' AS Nom, 3 AS Sexe",
         "The statement returns column \"Sexe\" (column 3) that its reader does not expect"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        Statement st = inst.db().prepare(QString::fromLatin1(c.sql));
        RowSet rows;
        if (!c.error) {
            rows.load(st, idNom);
            ASSERT_EQ(rows.rowCount(), 1);
            EXPECT_EQ(rows.integer(0, 0), 7);
            EXPECT_EQ(rows.text(0, 1), QStringLiteral("a"));
            continue;
        }
        try {
            rows.load(st, idNom);
            ADD_FAILURE() << "loaded";
        } catch (const ColumnMismatch &e) {
            // Messages count columns from 1.
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.error));
        }
        // A refused load leaves the RowSet empty, with no rows and no columns.
        EXPECT_EQ(rows.rowCount(), 0);
        EXPECT_EQ(rows.columnCount(), 0);
    }
}

// Every list loader's statement agrees with the columns its readers use, in every form it
// takes (the check runs before the first row: an empty installation is enough).
TEST(RowSet, EveryListStatementMatchesItsReaders) {
    TempInstall inst;
    Connection &db = inst.db();
    // Each view number from -1 to 7 is loaded, for both workshop lists.
    for (int view = -1; view <= 7; ++view) {
        SCOPED_TRACE(view);
        EXPECT_EQ(workshop::loadAtelier(db, view).columnCount(), workshop::ac::Count);
        EXPECT_NO_THROW(workshop::loadAtelierMachine(db, view, 1));
    }
    EXPECT_EQ(workshop::loadMesTaches(db, 1).columnCount(), workshop::tc::Count);
    EXPECT_EQ(clients::loadClientRows(db).columnCount(), clients::col::Count);
    EXPECT_NO_THROW(clients::loadClientRows(db, {1, 2}));
    EXPECT_EQ(reception::loadReceptionList(db).columnCount(), reception::rl::Count);
    EXPECT_NO_THROW(reception::loadReceptionVouchers(db, {1}));
    RowSet machines;
    // Client 1 has no machines here, so 0 is returned, while the RowSet still gets its columns.
    EXPECT_EQ(reception::Get_Clientmachines(db, 1, machines), 0);
    EXPECT_EQ(machines.columnCount(), reception::cm::Count);
}
