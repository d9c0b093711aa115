// Layout versions of data.db and bdd.dll: what creation, opening, the check tool and
// the repair do with a file of each version.
#include "storage/Installation.h"
#include "storage/Schema.h"
#include "storage/Upgrade.h"
#include "support/Dump.h"
#include "support/TempInstall.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::storage;
using zud::test::dump;
using zud::test::TempInstall;

namespace {

// Both queries order by their first column, so a dump compares equal only when the rows match
// regardless of the order the engine returns them in, before and after an upgrade.
const char *kRows = "select Remarque_ent from Remarques order by 1";
const char *kFamilies = "select id_famille, famille from familles order by 1";

// bdd.dll opens with the installation's backupKey and any other name with mainKey, so a copy is
// opened by passing the original file's name here, not the copy's.
QByteArray keyOf(const QString &folder, const QString &file) {
    const InstallConfig cfg = InstallConfig::load(folder);
    return file == QLatin1String("bdd.dll") ? cfg.backupKey : cfg.mainKey;
}

// Opens a separate connection just to read the stamp; it closes at the end of the call, so the
// file is not held open for the next step.
int versionOf(const QString &folder, const QString &file) {
    Connection c(folder + file, keyOf(folder, file), false);
    return Schema::version(c);
}

// Writes the stamp directly, skipping every upgrade step: 0 fakes a file written before the stamp
// existed, and currentVersion + 1 fakes a file from a later program.
void stamp(const QString &folder, const QString &file, int version) {
    Connection c(folder + file, keyOf(folder, file), false);
    Schema::setVersion(c, version);
}

// A file that cannot be opened gives an empty array, so comparing it with earlier bytes fails
// instead of throwing.
QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList copiesIn(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.avant-mise-a-jour-*")}, QDir::Files, QDir::Name);
}

// An installation as every one written before the version stamp: today's tables, some
// rows, user_version 0 in both files. Left closed.
struct TodaysInstall {
    TempInstall inst;
    TodaysInstall() {
        inst.db().exec("INSERT INTO Remarques VALUES ('ECRAN CASSE'); INSERT INTO Remarques VALUES ('NE CHARGE PLUS');"
                       "INSERT INTO familles (famille) VALUES ('TELEPHONE'); INSERT INTO familles (famille) VALUES ('TV')");
        inst.database().backup().exec("INSERT INTO RecentlyBackup VALUES ('2026-03-01', '10:00:00', '/sauvegardes')");
        // The installation is closed before stamping, so the stamps go through separate
        // connections to files the Database no longer holds.
        inst.database().DbRUN(false);
        stamp(folder(), "data.db", 0);
        stamp(folder(), "bdd.dll", 0);
    }
    QString folder() const { return inst.folder(); }
    Database &database() { return inst.database(); }
};

// Each list's targets must rise strictly from 0 and stay at or below currentVersion: steps to 1
// then 2 take last through 0, 1, 2. Every step also needs a description, since failure messages
// quote it.
TEST(SchemaVersions, StepListsAreOrderedUpToTheCurrentVersion) {
    for (const UpgradeSteps &steps : {Schema::mainUpgrades(), Schema::backupUpgrades()}) {
        int last = 0;
        for (const UpgradeStep &s : steps) {
            EXPECT_GT(s.to, last) << s.what.toStdString();
            EXPECT_FALSE(s.what.isEmpty());
            last = s.to;
        }
        EXPECT_LE(last, Schema::currentVersion);
    }
}

TEST(SchemaVersions, CreationAndRepairWriteTheCurrentVersion) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // A new installation must already be stamped current in both files, so its first opening runs
    // no upgrade.
    createInstallation(folder);
    for (const char *file : {"data.db", "bdd.dll"})
        EXPECT_EQ(versionOf(folder, file), Schema::currentVersion) << file;

    // The repair of a file from before the stamp rebuilds it at the current version.
    TodaysInstall old;
    // Repair runs on a file stamped 0 and must leave it stamped current while keeping the stored
    // rows, checked after reopening.
    repairMainDatabase(old.folder());
    EXPECT_EQ(versionOf(old.folder(), "data.db"), Schema::currentVersion);
    old.database().DbRUN(true);
    EXPECT_EQ(dump(old.database().main(), kRows), "ECRAN CASSE\nNE CHARGE PLUS");
}

TEST(SchemaVersions, TodaysInstallationIsUpgradedOnOpeningAndKeepsACopy) {
    TodaysInstall old;
    // Opening a version 0 installation upgrades both files. The AUTOINCREMENT ids in familles
    // survive as 1 and 2.
    old.database().DbRUN(true);
    Connection &db = old.database().main();
    EXPECT_EQ(Schema::version(db), Schema::currentVersion);
    EXPECT_EQ(Schema::version(old.database().backup()), Schema::currentVersion);
    EXPECT_EQ(dump(db, kRows), "ECRAN CASSE\nNE CHARGE PLUS");
    EXPECT_EQ(dump(db, kFamilies), "1|TELEPHONE\n2|TV");
    EXPECT_EQ(dump(old.database().backup(), "select * from RecentlyBackup"), "2026-03-01|10:00:00|/sauvegardes");
    // This row is added after the upgrade, so a later copy differs from the first: it shows up as
    // id 3 in the "-2" copy.
    db.exec("INSERT INTO familles (famille) VALUES ('APRES')");
    old.database().DbRUN(false);

    // A copy is named after its file plus ".avant-mise-a-jour-v" and the version it had before the
    // upgrade.
    ASSERT_EQ(copiesIn(old.folder()), QStringList({"bdd.dll.avant-mise-a-jour-v0", "data.db.avant-mise-a-jour-v0"}));
    {
        // The copies open with the files' keys and hold the files as they were.
        Connection copy(old.folder() + "data.db.avant-mise-a-jour-v0", keyOf(old.folder(), "data.db"), false);
        EXPECT_EQ(Schema::version(copy), 0);
        EXPECT_EQ(dump(copy, kRows), "ECRAN CASSE\nNE CHARGE PLUS");
        EXPECT_EQ(dump(copy, kFamilies), "1|TELEPHONE\n2|TV");
        // The copy keeps the AUTOINCREMENT counter, so it is a whole copy of the file, not only
        // its table rows.
        EXPECT_EQ(dump(copy, "select name, seq from sqlite_sequence where name='familles'"), "familles|2");
        EXPECT_TRUE(Schema::missingTables(copy, Schema::mainTables()).isEmpty());
        Connection backupCopy(old.folder() + "bdd.dll.avant-mise-a-jour-v0", keyOf(old.folder(), "bdd.dll"), false);
        EXPECT_EQ(Schema::version(backupCopy), 0);
        EXPECT_EQ(dump(backupCopy, "select Dir from RecentlyBackup"), "/sauvegardes");
    }

    // A current file opens without a new copy.
    old.database().DbRUN(true);
    old.database().DbRUN(false);
    EXPECT_EQ(copiesIn(old.folder()).size(), 2);

    // A later upgrade from the same version never overwrites the first copy.
    const QByteArray firstCopy = bytesOf(old.folder() + "data.db.avant-mise-a-jour-v0");
    // Restamping to 0 forces a second upgrade from the same version. The new copy takes the "-2"
    // suffix, and the first copy's bytes must not change.
    stamp(old.folder(), "data.db", 0);
    old.database().DbRUN(true);
    old.database().DbRUN(false);
    EXPECT_EQ(bytesOf(old.folder() + "data.db.avant-mise-a-jour-v0"), firstCopy);
    Connection second(old.folder() + "data.db.avant-mise-a-jour-v0-2", keyOf(old.folder(), "data.db"), false);
    EXPECT_EQ(Schema::version(second), 0);
    EXPECT_EQ(dump(second, kFamilies), "1|TELEPHONE\n2|TV\n3|APRES");
}

// Each file is stamped one version ahead in its own installation. Opening throws NewerFileError
// naming the path, leaves the Database closed, and the check tool reports an error with nothing
// pending. The bytes and the folder listing must match the snapshot, so no copy is written.
TEST(SchemaVersions, ANewerFileIsRefusedAndLeftUntouched) {
    for (const char *file : {"data.db", "bdd.dll"}) {
        TempInstall inst;
        inst.database().DbRUN(false);
        stamp(inst.folder(), file, Schema::currentVersion + 1);
        const QByteArray before = bytesOf(inst.folder() + file);
        const QStringList filesBefore = QDir(inst.folder()).entryList(QDir::Files, QDir::Name);

        try {
            inst.database().DbRUN(true);
            ADD_FAILURE() << file << " opened";
        } catch (const NewerFileError &e) {
            EXPECT_TRUE(e.message().contains(inst.folder() + file)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("version plus récente de Zudmantel")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("Installez la version la plus récente du programme"));
        }
        EXPECT_FALSE(inst.database().isOpen());

        const CheckReport r = checkInstallation(inst.folder());
        EXPECT_FALSE(r.ok) << file;
        EXPECT_TRUE(r.error.contains("version plus récente")) << r.error.toStdString();
        EXPECT_TRUE(r.pending.isEmpty());

        // Repair is exercised only for data.db, the file repairMainDatabase rebuilds.
        if (QLatin1String(file) == QLatin1String("data.db")) {
            EXPECT_THROW(repairMainDatabase(inst.folder()), NewerFileError);
        }

        EXPECT_EQ(bytesOf(inst.folder() + file), before) << file;
        EXPECT_EQ(versionOf(inst.folder(), file), Schema::currentVersion + 1);
        EXPECT_EQ(QDir(inst.folder()).entryList(QDir::Files, QDir::Name), filesBefore) << file;
    }
}

// Step 1 succeeds while step 2 fails in three ways: a DbError thrown directly, an engine error
// from bad SQL, and a non-DbError exception. All must surface as DbError with the path, the
// version range 0 to 2, the failing step's description, the cause and the version left in place.
TEST(SchemaVersions, AFailingStepRollsTheWholeUpgradeBack) {
    struct Case {
        const char *why;
        std::function<void(Connection &)> fail;
    } cases[] = {
        {"colonne Essai absente", [](Connection &) { throw DbError(-1, "colonne Essai absente"); }},
        {"no such table: Absente", [](Connection &conn) { conn.exec("INSERT INTO Absente VALUES (1)"); }},
        {"plus de mémoire", [](Connection &) { throw std::runtime_error("plus de mémoire"); }},
    };
    for (const Case &c : cases) {
        TodaysInstall old;
        const QString path = old.folder() + "data.db";
        Connection db(path, keyOf(old.folder(), "data.db"), false);
        const UpgradeSteps steps = {
            {1, "ajout de la table Essai",
             [](Connection &conn) {
                 conn.exec("CREATE TABLE Essai (id INTEGER); INSERT INTO Essai VALUES (1);"
                           "DELETE FROM Remarques WHERE Remarque_ent='ECRAN CASSE'");
             }},
            {2, "étape qui échoue", c.fail},
        };
        try {
            // The target 2 is passed explicitly, so the steps do not depend on
            // Schema::currentVersion.
            upgradeFile(db, keyOf(old.folder(), "data.db"), steps, 2);
            ADD_FAILURE() << c.why;
        } catch (const DbError &e) {
            const QString m = e.message();
            EXPECT_TRUE(m.contains(path)) << m.toStdString();
            EXPECT_TRUE(m.contains("de la version 0 à la version 2 a échoué")) << m.toStdString();
            EXPECT_TRUE(m.contains("étape qui échoue")) << m.toStdString();
            EXPECT_TRUE(m.contains(c.why)) << m.toStdString();
            EXPECT_TRUE(m.contains("il reste en version 0")) << m.toStdString();
        }
        // Step 1's table and deletion are undone together with step 2 and no transaction is left
        // open, so all steps commit or roll back as one.
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(Schema::version(db), 0) << c.why;
        EXPECT_FALSE(db.tableNames().contains("Essai")) << c.why;
        EXPECT_EQ(dump(db, kRows), "ECRAN CASSE\nNE CHARGE PLUS") << c.why;
        // The copy made before the steps stays after the rollback.
        EXPECT_EQ(copiesIn(old.folder()), QStringList({"data.db.avant-mise-a-jour-v0"}));
    }
}

// However often the program is started on it, an old file that cannot be upgraded stays at
// its version with one copy kept, not one more at every start.
TEST(SchemaVersions, AnOldFileMissingATableStaysAtItsVersionWithOneCopy) {
    TodaysInstall old;
    {
        Connection db(old.folder() + "data.db", keyOf(old.folder(), "data.db"), false);
        // Dropping depenses makes the file fail the table check on opening. The connection closes
        // at the end of the block, before DbRUN.
        db.exec("DROP TABLE depenses");
    }
    // Three starts in a row each throw with the missing table and the copy's path and leave the
    // file at version 0. Unlike the successful repeat upgrade above, which added a "-2" copy, a
    // failed start leaves only the first copy.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        try {
            old.database().DbRUN(true);
            ADD_FAILURE() << "opened";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains("Table introuvable dans data.db : depenses")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("Une copie en a été gardée : " + old.folder() + "data.db.avant-mise-a-jour-v0."))
                << e.message().toStdString();
        }
        EXPECT_FALSE(old.database().isOpen());
        EXPECT_EQ(versionOf(old.folder(), "data.db"), 0);
        EXPECT_EQ(copiesIn(old.folder()), QStringList({"data.db.avant-mise-a-jour-v0"}));
    }
}

// The check tool says what the program will upgrade, and upgrades nothing itself.
TEST(SchemaVersions, CheckToolReportsAnOlderFileWithoutUpgradingIt) {
    TodaysInstall old;
    // The bytes and the file list are taken before the check, so any write by the check tool shows
    // as a difference.
    const QByteArray data = bytesOf(old.folder() + "data.db"), backup = bytesOf(old.folder() + "bdd.dll");
    const QStringList files = QDir(old.folder()).entryList(QDir::Files, QDir::Name);
    const CheckReport r = checkInstallation(old.folder());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.integrity, "ok");
    // One pending message per file, data.db first, each naming the old version and the version the
    // upgrade will reach.
    EXPECT_EQ(r.pending, QStringList({"data.db est en version 0 : Zudmantel le mettra à jour à la version 1 à sa "
                                      "prochaine ouverture, en gardant une copie de l'ancien fichier.",
                                      "bdd.dll est en version 0 : Zudmantel le mettra à jour à la version 1 à sa "
                                      "prochaine ouverture, en gardant une copie de l'ancien fichier."}));
    EXPECT_EQ(bytesOf(old.folder() + "data.db"), data);
    EXPECT_EQ(bytesOf(old.folder() + "bdd.dll"), backup);
    EXPECT_EQ(QDir(old.folder()).entryList(QDir::Files, QDir::Name), files);

    old.database().DbRUN(true); // the program upgrades it
    old.database().DbRUN(false);
    // After a real opening has upgraded both files, the check tool has nothing left to report.
    EXPECT_TRUE(checkInstallation(old.folder()).pending.isEmpty());
}

} // namespace
