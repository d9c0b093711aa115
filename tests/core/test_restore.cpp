// Putting a backup back (DoRestoreDB): the data replaced, the old file kept in "$BcpRestore$",
// refusals and failures leaving the program on a working database, backups of another
// installation, of an older and of a newer program; the recovery code and key file; emptying
// the database; the admin tool's backup and restore with their exit codes.
#include "backup/Backup.h"
#include "backup/BackupSettings.h"
#include "backup/Emptying.h"
#include "backup/RecoveryKey.h"
#include "backup/Restore.h"
#include "clients/Clients.h"
#include "demo/DemoData.h"
#include "shell/Passwords.h"
#include "storage/Counters.h"
#include "storage/InstallConfig.h"
#include "storage/InstallLock.h"
#include "storage/Schema.h"
#include "support/Dump.h"
#include "support/Processes.h"
#include "support/ShopChecks.h"
#include "support/TempInstall.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace zud;
using namespace zud::backup;
using zud::test::TempInstall;

namespace {

const QDateTime kAt(QDate(2026, 12, 15), QTime(9, 41, 7));
const QString kSafetyName = "Old$DB_(15-12-2026)_09;41;07.qvd_backup";

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

QByteArray mainKey(TempInstall &inst) { return storage::InstallConfig::load(inst.folder()).mainKey; }

qint64 count(storage::Connection &db, const QString &table) { return db.scalar("SELECT count(*) FROM " + table).toLongLong(); }

// The remark written after the shop's backup was taken.
qint64 laterRemark(storage::Connection &db) {
    return db.scalar("SELECT count(*) FROM Remarques WHERE Remarque_ent = 'APRES LA SAUVEGARDE'").toLongLong();
}

// A shop with a few weeks of work, and a backup of it taken before `later` rows were added.
struct Shop {
    Shop() {
        demo::generate(inst.db(), 0.02, QDateTime(QDate(2026, 12, 1), QTime(18, 0)));
        backup = dir.filePath("ZevS_backup_(14-12-2026_18;00;00).qvd_backup");
        EXPECT_TRUE(manualBackup(inst.database(), backup).done());
        clientsInBackup = count(inst.db(), "Clients");
        inst.db().exec("DELETE FROM Clients WHERE id_client > 10; INSERT INTO Remarques VALUES ('APRES LA SAUVEGARDE')");
    }
    RestoreResult restore(const QString &file, const QByteArray &otherKey = {}, const Progress &progress = {}) {
        return DoRestoreDB(inst.database(), {file, otherKey, kAt, progress});
    }
    QString safetyFolder() { return safetyCopyFolder(inst.folder()); }
    TempInstall inst;
    QTemporaryDir dir;
    QString backup;
    qint64 clientsInBackup = 0;
};

test::ToolRun runTool(const QStringList &args, const QByteArray &input = {}) {
    return test::runProgram(QStringLiteral(ZUDMANTEL_ADMIN), args, input);
}

// Another process holding the installation lock of `folder` until it is destroyed.
class OtherHolder {
public:
    explicit OtherHolder(const QString &folder) {
        if (pipe(ready_) != 0 || pipe(stop_) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            storage::InstallLock lock(folder);
            const char ok = lock.tryLock() ? '1' : '0';
            (void)!write(ready_[1], &ok, 1);
            char c;
            (void)!read(stop_[0], &c, 1);
            _exit(0);
        }
        char ok = 0;
        held_ = read(ready_[0], &ok, 1) == 1 && ok == '1';
    }
    ~OtherHolder() {
        (void)!write(stop_[1], "x", 1);
        int status = 0;
        waitpid(child_, &status, 0);
        for (int fd : {ready_[0], ready_[1], stop_[0], stop_[1]})
            close(fd);
    }
    bool held() const { return held_; }

private:
    int ready_[2] = {-1, -1}, stop_[2] = {-1, -1};
    pid_t child_ = -1;
    bool held_ = false;
};

} // namespace

// A valid backup replaces the data: the program works on it at once; the file it replaced is
// kept in "$BcpRestore$" under the restoration's date and time, and opens with the key; the
// installation lock is held throughout.
TEST(Restore, AValidBackupReplacesTheDataAndTheOldFileIsKept) {
    Shop shop;
    const qint64 clientsBefore = count(shop.inst.db(), "Clients");
    QList<Stage> stages;
    bool lockedMeanwhile = true;
    const RestoreResult r = shop.restore(shop.backup, {}, [&](const Step &s) {
        if (stages.isEmpty() || stages.last() != s.stage)
            stages << s.stage;
        storage::InstallLock probe(shop.inst.folder());
        lockedMeanwhile = lockedMeanwhile && !probe.tryLock();
        return true;
    });
    ASSERT_TRUE(r.restored()) << r.reason.toStdString();
    EXPECT_EQ(stages, (QList<Stage>{Stage::Copy, Stage::Check, Stage::SafetyCopy, Stage::Open}));
    EXPECT_TRUE(lockedMeanwhile);
    ASSERT_TRUE(shop.inst.database().isOpen());
    EXPECT_EQ(count(shop.inst.db(), "Clients"), shop.clientsInBackup);
    EXPECT_EQ(laterRemark(shop.inst.db()), 0);
    EXPECT_EQ(test::faultText(test::shopFaults(shop.inst.db())), "");

    EXPECT_EQ(r.safetyCopy, shop.safetyFolder() + "/" + kSafetyName);
    EXPECT_EQ(filesIn(shop.safetyFolder()), QStringList{kSafetyName});
    {
        storage::Connection old(r.safetyCopy, mainKey(shop.inst), storage::Connection::AsItStands{});
        EXPECT_EQ(count(old, "Clients"), clientsBefore);
        EXPECT_EQ(laterRemark(old), 1); // committed just before: in the kept file too
    }
    // Nothing of the restoration's own is left, and the lock is free again.
    const QStringList left = filesIn(shop.inst.folder()).filter("restauration");
    EXPECT_EQ(left, QStringList());
    EXPECT_TRUE(storage::InstallLock(shop.inst.folder()).tryLock());

    // A second restoration in the same second keeps its own copy.
    ASSERT_TRUE(shop.restore(shop.backup).restored());
    EXPECT_EQ(filesIn(shop.safetyFolder()), (QStringList{"Old$DB_(15-12-2026)_09;41;07-2.qvd_backup", kSafetyName}));
}

// Whatever goes wrong before the swap, the database in use is the one from before, open, with
// its rows; the result says why.
TEST(Restore, RefusalsAndFailuresLeaveTheProgramOnItsDatabase) {
    Shop shop;
    const QString rows = test::dump(shop.inst.db(), "SELECT id_client, Nom FROM Clients ORDER BY id_client");
    const QString text = shop.dir.filePath("notes.qvd_backup");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Liste des pièces à commander\n");
    }
    auto unchanged = [&] {
        ASSERT_TRUE(shop.inst.database().isOpen());
        EXPECT_EQ(test::dump(shop.inst.db(), "SELECT id_client, Nom FROM Clients ORDER BY id_client"), rows);
        EXPECT_EQ(filesIn(shop.inst.folder()).filter("restauration"), QStringList());
    };

    RestoreResult r = shop.restore(text);
    EXPECT_EQ(r.outcome, RestoreResult::Outcome::Refused);
    EXPECT_EQ(r.check.label(), "NON-VALIDE");
    EXPECT_FALSE(QFileInfo::exists(shop.safetyFolder()));
    unchanged();

    r = shop.restore(shop.backup, {}, [](const Step &s) { return s.stage != Stage::Check; });
    EXPECT_EQ(r.outcome, RestoreResult::Outcome::Stopped);
    unchanged();

    r = shop.restore(shop.inst.database().mainFile());
    EXPECT_EQ(r.outcome, RestoreResult::Outcome::Failed);
    unchanged();

    {
        // Another program holds the installation: nothing is touched.
        shop.inst.database().DbRUN(false);
        OtherHolder other(shop.inst.folder());
        ASSERT_TRUE(other.held());
        r = shop.restore(shop.backup);
        EXPECT_EQ(r.outcome, RestoreResult::Outcome::Failed);
        EXPECT_TRUE(r.reason.contains("en cours d'utilisation")) << r.reason.toStdString();
        EXPECT_FALSE(shop.inst.database().isOpen()); // left as it was found
    }
    shop.inst.database().DbRUN(true);
    unchanged();

    {
        // A computation still reading on a connection of its own (the statistics): the file
        // is not replaced under it.
        storage::Connection reader(shop.inst.database().mainFile(), mainKey(shop.inst), false);
        r = shop.restore(shop.backup);
        EXPECT_EQ(r.outcome, RestoreResult::Outcome::Failed);
        EXPECT_TRUE(r.reason.contains("encore utilisée")) << r.reason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(shop.safetyFolder()));
    }
    unchanged();

    // The safety copy cannot be made (its folder's name is taken by a file): the database
    // from before is opened again.
    {
        QFile blocker(shop.safetyFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    r = shop.restore(shop.backup);
    EXPECT_EQ(r.outcome, RestoreResult::Outcome::Failed);
    EXPECT_TRUE(r.reason.contains("n'a pas été modifiée")) << r.reason.toStdString();
    unchanged();
}

// A backup of another installation (a new installation after a disk died): refused without
// its key, restored with the recovery code or the key file, and then encrypted with the
// installation's own key.
TEST(Restore, ABackupOfAnotherInstallationNeedsItsRecoveryCodeOrKeyFile) {
    Shop shop;
    TempInstall fresh;
    const QString code = recoveryCode(mainKey(shop.inst));

    RestoreResult r = DoRestoreDB(fresh.database(), {shop.backup, {}, kAt, {}});
    EXPECT_EQ(r.outcome, RestoreResult::Outcome::Refused);
    EXPECT_EQ(r.check.verdict, Verdict::OtherKey);
    EXPECT_TRUE(r.reason.contains("code de récupération")) << r.reason.toStdString();
    EXPECT_EQ(count(fresh.db(), "Clients"), 0);

    r = DoRestoreDB(fresh.database(), {shop.backup, mainKey(fresh), kAt, {}});
    EXPECT_EQ(r.outcome, RestoreResult::Outcome::Refused); // a key that does not open it either

    QString why;
    const QByteArray typed = keyFromRecoveryCode(code.toLower().replace('-', ' '), &why);
    ASSERT_FALSE(typed.isEmpty()) << why.toStdString();
    r = DoRestoreDB(fresh.database(), {shop.backup, typed, kAt, {}});
    ASSERT_TRUE(r.restored()) << r.reason.toStdString();
    EXPECT_EQ(count(fresh.db(), "Clients"), shop.clientsInBackup);
    EXPECT_FALSE(r.notes.isEmpty());
    fresh.database().DbRUN(false);
    EXPECT_EQ(storage::probeFile(fresh.folder() + "data.db", mainKey(fresh)), 0); // its own key now
    fresh.database().DbRUN(true);

    // The key file written on "removable media" does the same.
    QTemporaryDir media;
    const QString keyFile = writeRecoveryKeyFile(shop.inst.folder(), media.path());
    EXPECT_EQ(keyFile, media.filePath("zudmantel-cles.conf"));
    EXPECT_EQ(writeRecoveryKeyFile(shop.inst.folder(), media.path()), media.filePath("zudmantel-cles-2.conf"));
    TempInstall another;
    r = DoRestoreDB(another.database(), {shop.backup, keyFromKeyFile(keyFile), kAt, {}});
    ASSERT_TRUE(r.restored()) << r.reason.toStdString();
    EXPECT_EQ(count(another.db(), "Clients"), shop.clientsInBackup);
}

// A backup of an older program is upgraded as an older data.db is when opened; one of a newer
// program is refused and nothing changes.
TEST(Restore, OlderBackupsAreUpgradedNewerOnesRefused) {
    Shop shop;
    const QByteArray key = mainKey(shop.inst);
    const QString older = shop.dir.filePath("ancienne.qvd_backup");
    const QString newer = shop.dir.filePath("recente.qvd_backup");
    for (const auto &[file, version] : {std::pair{older, 0}, std::pair{newer, storage::Schema::currentVersion + 1}}) {
        ASSERT_TRUE(QFile::copy(shop.backup, file));
        storage::Connection c(file, key, storage::Connection::SingleFile{});
        if (version == 0)
            zud::test::toLayout1(c, 0); // as the first releases wrote it
        else
            storage::Schema::setVersion(c, version);
    }
    RestoreResult r = shop.restore(newer);
    EXPECT_EQ(r.check.verdict, Verdict::Newer);
    EXPECT_EQ(r.outcome, RestoreResult::Outcome::Refused);
    EXPECT_EQ(laterRemark(shop.inst.db()), 1);

    r = shop.restore(older);
    ASSERT_TRUE(r.restored()) << r.reason.toStdString();
    EXPECT_EQ(r.check.version, 0);
    EXPECT_EQ(storage::Schema::version(shop.inst.db()), storage::Schema::currentVersion);
    EXPECT_EQ(count(shop.inst.db(), "Clients"), shop.clientsInBackup);
    ASSERT_EQ(r.notes.size(), 1);
    EXPECT_TRUE(r.notes[0].contains("mise à jour")) << r.notes[0].toStdString();
}

TEST(Emptying, ThePasswordIsCheckedAsAtLogin) {
    TempInstall inst;
    inst.db().exec("UPDATE Utilisateurs SET Password = '" + shell::hashPassword("s3cret") + "' WHERE Utilisateur_Code = 1");
    inst.db().exec("INSERT INTO Utilisateurs (Utilisateur_Code, UtilisateurNom, FullName, Password) "
                   "VALUES (2, 'KARIM', 'KARIM', '')");
    struct Case {
        qint64 user;
        const char *typed;
        bool accepted;
    } cases[] = {{1, "s3cret", true}, {1, "S3CRET", false}, {1, "", false}, {2, "", true}, {2, "x", false}, {99, "", false}};
    for (const Case &c : cases)
        EXPECT_EQ(emptyingPasswordAccepted(inst.db(), c.user, c.typed), c.accepted) << c.user << " " << c.typed;
}

// Emptying removes the business rows in one transaction and keeps the configuration; the
// numbering starts again at 1. While another program holds the installation, nothing changes.
TEST(Emptying, BusinessRowsGoConfigurationStaysNumberingRestarts) {
    TempInstall inst;
    storage::Connection &db = inst.db();
    demo::generate(db, 0.02, QDateTime(QDate(2026, 12, 1), QTime(18, 0)));
    db.exec("INSERT INTO BonEntreTemp (id_bonR, id_client) VALUES (9999, 9999)");
    const QStringList kept = {
        "familles",           "Marques",  "Models",    "References_list", "Liste_panes", "Liste_traveaux", "Utilisateurs",
        "User_Autorisations", "MyParams", "ZevConfig", "societe",         "Stylish",     "Remarques"};
    auto snapshot = [&](const QStringList &tables) {
        QString all;
        for (const QString &t : tables)
            all += t + ": " + test::dump(db, "SELECT * FROM " + t) + "\n";
        return all;
    };
    const QString configuration = snapshot(kept);
    const QString everything = snapshot(storage::Schema::mainTables());
    const qint64 users = storage::Counters(db).current(storage::Counter::code_user);
    ASSERT_GT(count(db, "Clients"), 0);

    {
        OtherHolder other(inst.folder());
        ASSERT_TRUE(other.held());
        EXPECT_THROW(emptyDatabase(db), storage::DbError);
    }
    EXPECT_EQ(snapshot(storage::Schema::mainTables()), everything);

    emptyDatabase(db);
    for (const QString &t : emptiedTables())
        EXPECT_EQ(count(db, t), 0) << t.toStdString();
    EXPECT_EQ(count(db, "BonEntreTemp"), 0);
    EXPECT_EQ(snapshot(kept), configuration);
    EXPECT_EQ(storage::Counters(db).current(storage::Counter::code_user), users);
    clients::Client c = clients::startNewClient(db, 1);
    c.Nom = "PREMIER";
    EXPECT_EQ(clients::createClient(db, c, 1), 1);
    EXPECT_EQ(storage::Counters(db).peekNext(storage::Counter::Code_BonReception), 1);
    EXPECT_EQ(storage::Counters(db).peekNext(storage::Counter::Code_Machine), 1);
    EXPECT_EQ(test::faultText(test::shopFaults(db)), "");
}

TEST(RecoveryCode, ReadBackAsTypedAndAMistypedCharacterIsCaught) {
    const QByteArray key = storage::InstallConfig::randomHexKey();
    const QString code = recoveryCode(key);
    EXPECT_EQ(code.size(), 17 * 4 + 16);
    EXPECT_EQ(code.count(u'-'), 16);
    QString why;
    EXPECT_EQ(keyFromRecoveryCode(code, &why), key);
    EXPECT_EQ(keyFromRecoveryCode("  " + code.toLower().replace('-', "  ") + "\n", &why), key);

    QString wrong = code;
    wrong[5] = wrong[5] == u'0' ? u'1' : u'0';
    EXPECT_TRUE(keyFromRecoveryCode(wrong, &why).isEmpty());
    EXPECT_TRUE(why.contains("mal recopié")) << why.toStdString();
    EXPECT_TRUE(keyFromRecoveryCode(code.left(40), &why).isEmpty());
    EXPECT_TRUE(why.contains("17 groupes")) << why.toStdString();
    EXPECT_TRUE(keyFromRecoveryCode(code + "Z", &why).isEmpty());
}

// From a terminal or a nightly job: the same operations, and exit codes that say what happened.
TEST(AdminTool, BackupAndRestoreWithTheirExitCodes) {
    Shop shop;
    shop.inst.database().DbRUN(false);
    const QString folder = shop.inst.folder();
    QTemporaryDir out;

    test::ToolRun r = runTool({"backup", folder, out.path() + "/nuit"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList made = filesIn(out.path() + "/nuit");
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].startsWith("ZevS_backup_(") && made[0].endsWith(").qvd_backup")) << made[0].toStdString();
    EXPECT_EQ(runTool({"backup", folder, out.filePath("choisie.qvd_backup")}).code, 0);
    EXPECT_TRUE(checkBackupFile(out.filePath("choisie.qvd_backup"), mainKey(shop.inst)).valid());

    TempInstall other;
    other.database().DbRUN(false);
    const QString otherBackup = out.filePath("autre.qvd_backup");
    ASSERT_EQ(runTool({"backup", other.folder(), otherBackup}).code, 0);
    const QString newer = out.filePath("recente.qvd_backup");
    ASSERT_TRUE(QFile::copy(shop.backup, newer));
    storage::Connection(newer, mainKey(shop.inst), storage::Connection::SingleFile{})
        .exec(QStringLiteral("PRAGMA user_version = %1").arg(storage::Schema::currentVersion + 1));
    QFile text(out.filePath("texte.qvd_backup"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("pas une sauvegarde");
    text.close();

    struct Case {
        QStringList args;
        QByteArray input;
        int code;
    } cases[] = {
        {{"restore", folder, out.filePath("texte.qvd_backup")}, {}, 4},
        {{"restore", folder, newer}, {}, 6},
        {{"restore", folder, otherBackup}, {}, 5},
        {{"restore", folder, otherBackup, "--recovery-code"}, "0000-1111\n", 5},
        {{"restore", folder, shop.backup}, {}, 0},
        {{"restore", folder, otherBackup, "--recovery-code"}, recoveryCode(mainKey(other)).toUtf8() + "\n", 0},
        {{"backup", folder}, {}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        r = runTool(c.args, c.input);
        EXPECT_EQ(r.code, c.code) << r.out.toStdString() << r.err.toStdString();
    }
    EXPECT_EQ(filesIn(shop.safetyFolder()).size(), 2);

    OtherHolder program(folder);
    ASSERT_TRUE(program.held());
    r = runTool({"restore", folder, shop.backup});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("en cours d'utilisation")) << r.err.toStdString();
}
