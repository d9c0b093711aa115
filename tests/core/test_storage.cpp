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
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::storage;
using zud::test::TempInstall;

TEST(Installation, FilesAreEncryptedAndNeedTheirKeys) {
    TempInstall inst;
    inst.database().DbRUN(false);
    for (const char *name : {"data.db", "bdd.dll"}) {
        QFile f(inst.folder() + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.read(16).startsWith("SQLite format 3")) << name;
    }
    EXPECT_THROW(Connection(inst.folder() + "data.db", InstallConfig::randomHexKey(), false), DbError);
    EXPECT_EQ(QFile::permissions(inst.folder() + "zudmantel.conf"),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    CheckReport r = checkInstallation(inst.folder());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.tables.contains("BonEntreDetailsTemp"));
    EXPECT_THROW(createInstallation(inst.folder()), DbError);
}

TEST(Installation, SeedRowsLetTheAdministratorIn) {
    TempInstall inst;
    auto &db = inst.db();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM COMPTER").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ZevConfig").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM societe").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT Password FROM Utilisateurs WHERE Autorisations<>0 AND Fixer=1").toString(), "");
    EXPECT_EQ(db.scalar("SELECT Client_Ajouter+Statistiques+Configurations+Admin+ATL_ModifierTrav "
                        "FROM User_Autorisations WHERE Utilisateur_Code=1").toInt(), 5);
    EXPECT_EQ(inst.database().backup().scalar("SELECT count(*) FROM BupConfig").toInt(), 1);
}

TEST(Installation, OpeningRefusesMissingFileMissingTableAndWrongKey) {
    QTemporaryDir empty;
    Database none(empty.path());
    try {
        none.DbRUN(true);
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), "La base des données non trouvé !! Database: 'data.db' ");
    }

    TempInstall inst;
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
    RepairReport r = repairMainDatabase(inst.folder());
    EXPECT_EQ(r.integrity, "ok");
    EXPECT_TRUE(QFile::exists(r.safetyCopy));
    inst.database().DbRUN(true);
    EXPECT_EQ(inst.db().scalar("SELECT Remarque_ent FROM Remarques").toString(), "ECRAN CASSE");
    // Auto-numbers are never reused, even after a rebuild.
    inst.db().exec("INSERT INTO familles (famille) VALUES ('C')");
    EXPECT_EQ(inst.db().scalar("SELECT id_famille FROM familles WHERE famille='C'").toInt(), 3);
}

TEST(Counters, StartedRowsConsumeNothingUntilPosted) {
    TempInstall inst;
    Counters c(inst.db());
    EXPECT_EQ(c.peekNext(Counter::code_client), 1);
    EXPECT_EQ(c.peekNext(Counter::code_client), 1); // a cancelled start gives the same number again
    EXPECT_EQ(c.advance(Counter::code_client), 1);
    EXPECT_EQ(c.peekNext(Counter::code_client), 2);
    EXPECT_EQ(c.current(Counter::code_user), 1);
}

TEST(Counters, EmptyCompterCreatesItsRow) {
    TempInstall inst;
    inst.db().exec("DELETE FROM COMPTER");
    Counters c(inst.db());
    EXPECT_EQ(c.peekNext(Counter::code_client), 1);
    EXPECT_EQ(c.advance(Counter::code_client), 1);
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM COMPTER").toInt(), 1);
    EXPECT_EQ(c.current(Counter::Code_Machine), 0);
    EXPECT_EQ(c.advance(Counter::Code_Machine), 1);
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM COMPTER").toInt(), 1);
}

TEST(DataServices, SumsAreExactToTheCent) {
    TempInstall inst;
    auto &db = inst.db();
    EXPECT_EQ(Sum_COL(db, "Trav_effect", "Prix", "where Id_machine=?", {42}), Money());
    Transaction tx(db);
    Statement ins = db.prepare("INSERT INTO Trav_effect (Id_machine, Prix) VALUES (7, ?)");
    for (int i = 0; i < 1000; ++i) {
        ins.reset();
        ins.bindInt(1, Money::parse("0,10")->cents());
        ins.exec();
    }
    tx.commit();
    EXPECT_EQ(Sum_COL(db, "Trav_effect", "Prix", "where Id_machine=?", {7}).toString(), "100,00");
    EXPECT_EQ(Count_Table(db, "(select Prix from Trav_effect where Id_machine=7)", "*"), 1000);
    EXPECT_THROW(Count_Table(db, "NoSuchTable", "*"), DbError);
}

TEST(DataServices, RelativeDateText) {
    const QDate today(2026, 12, 16);
    struct Case { int daysAgo; const char *text; };
    const Case cases[] = {
        {0, "Aujourd'hui"}, {1, "Hier"}, {2, "Depuis 2 Jours"}, {7, "une semaine"}, {8, "Depuis 8 Jours"},
        {14, "2 semaines"}, {30, "Depuis 30 Jours"}, {31, "15/11/2026"}, {-1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DatePROshow(today.addDays(-c.daysAgo), today).toStdString(), c.text) << c.daysAgo;
    EXPECT_EQ(DatePROshow(QDate(), today), "");
}

TEST(Money, ParseAndFormat) {
    struct Case { const char *in; qint64 cents; };
    const Case cases[] = {{"12", 1200}, {"12,5", 1250}, {"1 234,56", 123456}, {"-0.10", -10},
                          {"0,005", 1}, {"15000 DA", 1500000}, {",75", 75}};
    for (const Case &c : cases) {
        auto m = Money::parse(c.in);
        ASSERT_TRUE(m.has_value()) << c.in;
        EXPECT_EQ(m->cents(), c.cents) << c.in;
    }
    for (const char *bad : {"", "abc", "1,2,3", "-"})
        EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
    EXPECT_EQ(Money::fromCents(123456789).toString(), "1 234 567,89");
    EXPECT_EQ(Money::fromCents(-5).toString(), "-0,05");
    EXPECT_EQ(Money::fromCents(-5).toPlainString(), "-0.05");
}

TEST(RowSet, LoadRefusesAStatementItsReaderDoesNotExpect) {
    TempInstall inst;
    using K = RowSet::Kind;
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
        {"SELECT 7 AS id, 'a' AS Nom, 3 AS Sexe", "The statement returns column \"Sexe\" (column 3) that its reader does not expect"},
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
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.error));
        }
        EXPECT_EQ(rows.rowCount(), 0);
        EXPECT_EQ(rows.columnCount(), 0);
    }
}

// Every list loader's statement agrees with the columns its readers use, in every form it
// takes (the check runs before the first row: an empty installation is enough).
TEST(RowSet, EveryListStatementMatchesItsReaders) {
    TempInstall inst;
    Connection &db = inst.db();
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
    EXPECT_EQ(reception::Get_Clientmachines(db, 1, machines), 0);
    EXPECT_EQ(machines.columnCount(), reception::cm::Count);
}
