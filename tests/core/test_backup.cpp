// Backups of a shop: the settings of bdd.dll, the file names, the copy of a file by blocks, the
// automatic backup at closing and the manual copy (a consistent copy, checked, never left
// cut short under its name), the check of a chosen file, and the local-disk rule of the
// automatic backup's folder.
#include "backup/Backup.h"
#include "backup/BackupSettings.h"
#include "backup/FileCopy.h"
#include "backup/LocalFolder.h"
#include "demo/DemoData.h"
#include "storage/Faults.h"
#include "storage/InstallConfig.h"
#include "storage/Schema.h"
#include "support/Processes.h"
#include "support/TempInstall.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace zud;
using namespace zud::backup;
using zud::test::TempInstall;

namespace {

const QDateTime kClosing(QDate(2026, 12, 15), QTime(18, 5, 9));

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

QByteArray mainKey(TempInstall &inst) { return storage::InstallConfig::load(inst.folder()).mainKey; }

qint64 rowsIn(const QString &file, const QByteArray &key, const QString &table) {
    storage::Connection db(file, key, storage::Connection::AsItStands{});
    return db.scalar("SELECT count(*) FROM " + table).toLongLong();
}

QString anyFolder(const QString &) { return {}; }

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A shop with a few weeks of work, its database open.
struct Shop {
    Shop() { demo::generate(inst.db(), 0.02, QDateTime(QDate(2026, 12, 1), QTime(18, 0))); }
    void turnAutomaticBackupOn(const QString &folder) { saveSettings(inst.database().backup(), {true, folder}); }
    TempInstall inst;
};

} // namespace

TEST(BackupSettings, PostedInBddDllAndAFolderTooLongIsRefusedUncut) {
    TempInstall inst;
    storage::Connection &bdd = inst.database().backup();
    EXPECT_FALSE(loadSettings(bdd).BackupActive); // a new installation backs nothing up
    saveSettings(bdd, {true, "/home/atelier/Sauvegardes"});
    Settings s = loadSettings(bdd);
    EXPECT_TRUE(s.BackupActive);
    EXPECT_EQ(s.BackupDir, "/home/atelier/Sauvegardes");

    EXPECT_THROW(saveSettings(bdd, {false, "/" + QString(255, u'd')}), storage::DbError);
    s = loadSettings(bdd);
    EXPECT_TRUE(s.BackupActive);
    EXPECT_EQ(s.BackupDir, "/home/atelier/Sauvegardes");

    recordAppDb(bdd, inst.database().mainFile());
    EXPECT_EQ(bdd.scalar("SELECT AppDb FROM BupConfig").toString(), inst.database().mainFile());
    EXPECT_EQ(bdd.scalar("SELECT count(*) FROM BupConfig").toInt(), 1);
}

TEST(BackupNames, DateAndTimePatternsWithOrWithoutTheFinalSeparator) {
    const QString expected = "/sauvegardes/ZevS_backup_(15-12-2026_18;05;09).qvd_backup";
    EXPECT_EQ(automaticBackupName("/sauvegardes", kClosing), expected);
    EXPECT_EQ(automaticBackupName("/sauvegardes/", kClosing), expected);
    EXPECT_EQ(automaticBackupName("/", kClosing), "/ZevS_backup_(15-12-2026_18;05;09).qvd_backup");
    EXPECT_EQ(safetyCopyName("/opt/zud/", QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7))),
              "/opt/zud/$BcpRestore$/Old$DB_(15-12-2026)_09;41;07.qvd_backup");
    EXPECT_EQ(manualBackupName("/media/copie"), "/media/copie.qvd_Backup");
    EXPECT_EQ(manualBackupName("/media/copie.qvd_backup"), "/media/copie.qvd_backup");
}

// Sizes on either side of the block boundaries, whole multiples of 8194 bytes too: every byte
// arrives, the progress ends at the size, and a stopped copy leaves nothing.
TEST(FileCopy, EverySizeIsCopiedWholeAndAStoppedCopyLeavesNothing) {
    QTemporaryDir dir;
    for (const qint64 size :
         {qint64(0), qint64(1), qint64(8194), qint64(8194) * 1024, kCopyBlock - 1, kCopyBlock, kCopyBlock + 1, 2 * kCopyBlock}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 8194) & 0xFF);
        const QString from = dir.filePath("source"), to = dir.filePath("copie");
        writeFile(from, bytes);
        qint64 last = -1, lastTotal = -1;
        ASSERT_TRUE(copyFileDurably(from, to, [&](qint64 done, qint64 total) {
            EXPECT_GE(done, last);
            last = done;
            lastTotal = total;
            return true;
        }));
        EXPECT_EQ(last, size);
        EXPECT_EQ(lastTotal, size);
        QFile copy(to);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_TRUE(copy.readAll() == bytes);
    }
    const QString big = dir.filePath("source");
    EXPECT_FALSE(copyFileDurably(big, dir.filePath("arretee"), [](qint64 done, qint64) { return done == 0; }));
    EXPECT_FALSE(QFile::exists(dir.filePath("arretee")));
}

TEST(AutomaticBackup, OffWritesNothing) {
    Shop shop;
    QTemporaryDir target;
    const QString folder = target.path() + "/sauvegardes";
    saveSettings(shop.inst.database().backup(), {false, folder});
    const QStringList before = filesIn(shop.inst.folder());
    const BackupResult r = automaticBackup(shop.inst.database(), kClosing, {}, anyFolder);
    EXPECT_EQ(r.outcome, BackupResult::Outcome::Off);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(shop.inst.database().backup().scalar("SELECT coalesce(AppDb, '') FROM BupConfig").toString(),
              shop.inst.folder() + "data.db"); // the creation tool's value, untouched
    EXPECT_EQ(filesIn(shop.inst.folder()), before);
}

// The automatic backup at closing: the missing folder is created with its parents, the file is
// named after the closing time, holds every committed row (those still in the write-ahead
// journal too, which a copy of data.db alone misses) and passes the check; a second close in
// the same second replaces it.
TEST(AutomaticBackup, CreatesTheFolderAndCopiesEveryCommittedRow) {
    Shop shop;
    storage::Connection &db = shop.inst.db();
    db.exec("PRAGMA wal_autocheckpoint = 0"); // the journal keeps what follows
    db.exec("BEGIN");
    for (int i = 0; i < 1014; ++i)
        db.exec(QStringLiteral("INSERT INTO Remarques VALUES ('REMARQUE %1')").arg(i));
    db.exec("COMMIT");
    const qint64 remarks = db.scalar("SELECT count(*) FROM Remarques").toLongLong();
    const QByteArray key = mainKey(shop.inst);

    QTemporaryDir target;
    // What a plain copy of the file gets: the rows in the journal are missing.
    ASSERT_TRUE(QFile::copy(shop.inst.folder() + "data.db", target.filePath("copie-simple.db")));
    ASSERT_LT(rowsIn(target.filePath("copie-simple.db"), key, "Remarques"), remarks);

    const QString folder = target.path() + "/sauvegardes/atelier";
    shop.turnAutomaticBackupOn(folder + "/");
    int copySteps = 0;
    bool checked = false;
    const BackupResult r = automaticBackup(
        shop.inst.database(), kClosing,
        [&](const Step &s) {
            copySteps += s.stage == Stage::Copy;
            checked = checked || s.stage == Stage::Check;
            return true;
        },
        anyFolder);
    ASSERT_EQ(r.outcome, BackupResult::Outcome::Done) << r.reason.toStdString();
    EXPECT_EQ(r.file, folder + "/ZevS_backup_(15-12-2026_18;05;09).qvd_backup");
    EXPECT_EQ(filesIn(folder), QStringList{"ZevS_backup_(15-12-2026_18;05;09).qvd_backup"});
    EXPECT_GE(copySteps, 2);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(r.check.valid());
    EXPECT_EQ(r.check.version, storage::Schema::currentVersion);
    EXPECT_EQ(rowsIn(r.file, key, "Remarques"), remarks);
    for (const char *table : {"Clients", "BonEntreDetails", "historique_etat", "VersementListe", "User_Historique"})
        EXPECT_EQ(rowsIn(r.file, key, table), db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong())
            << table;
    EXPECT_EQ(shop.inst.database().backup().scalar("SELECT AppDb FROM BupConfig").toString(), shop.inst.database().mainFile());

    db.exec("DELETE FROM Remarques");
    EXPECT_TRUE(automaticBackup(shop.inst.database(), kClosing, {}, anyFolder).done());
    EXPECT_EQ(filesIn(folder).size(), 1);
    EXPECT_EQ(rowsIn(r.file, key, "Remarques"), 0);
}

TEST(AutomaticBackup, AFolderTheRuleRefusesGetsNothing) {
    Shop shop;
    QTemporaryDir target;
    const QString folder = target.path() + "/reseau";
    shop.turnAutomaticBackupOn(folder);
    const BackupResult r = automaticBackup(shop.inst.database(), kClosing, {},
                                           [](const QString &) { return QStringLiteral("sur un partage réseau"); });
    EXPECT_EQ(r.outcome, BackupResult::Outcome::Refused);
    EXPECT_EQ(r.reason, "sur un partage réseau");
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Stopping the copy, a damaged database and a full disk (a file-size limit, and a small file
// system in memory where one can be mounted) all end without a file under the backup's name,
// and say so.
TEST(AutomaticBackup, NoFileUnderItsNameUnlessCompleteAndChecked) {
    Shop shop;
    QTemporaryDir target;
    shop.turnAutomaticBackupOn(target.path());
    const QString name = automaticBackupName(target.path(), kClosing);

    BackupResult r = automaticBackup(
        shop.inst.database(), kClosing, [](const Step &s) { return s.stage != Stage::Check; }, anyFolder);
    EXPECT_EQ(r.outcome, BackupResult::Outcome::Stopped);
    EXPECT_EQ(filesIn(target.path()), QStringList());

    // The child works on its own connection to the closed files, as the program would.
    shop.inst.database().DbRUN(false);
    auto backupInChild = [&](const std::function<bool()> &limitWrites) {
        return test::runInChild([&]() -> QByteArray {
            storage::refuseWritesPastFileSizeLimit();
            if (!limitWrites())
                return "skip";
            storage::Database db(shop.inst.folder());
            db.DbRUN(true);
            const BackupResult full = automaticBackup(db, kClosing, {}, anyFolder);
            return QByteArray::number(int(full.outcome)) + '|' + QByteArray::number(int(full.fault)) + '|' +
                   filesIn(target.path()).join(u',').toUtf8() + '|' + full.reason.toUtf8();
        });
    };
    auto expected = [](storage::FaultKind kind) {
        return QByteArray::number(int(BackupResult::Outcome::Failed)) + '|' + QByteArray::number(int(kind)) + "||";
    };
    // The program killed in the middle of the copy: at worst a partial file, never one under the name.
    test::runInChild([&]() -> QByteArray {
        storage::Database db(shop.inst.folder());
        db.DbRUN(true);
        automaticBackup(
            db, kClosing,
            [](const Step &s) {
                if (s.stage == Stage::Copy && s.done > 0)
                    _exit(0);
                return true;
            },
            anyFolder);
        return {};
    });
    EXPECT_FALSE(QFileInfo::exists(name));
    for (const QString &left : filesIn(target.path()))
        QFile::remove(target.filePath(left));

    const qint64 limit = QFileInfo(shop.inst.folder() + "data.db").size() / 2;
    const QByteArray limited = backupInChild([limit] {
        const rlimit rl{rlim_t(limit), rlim_t(limit)};
        return setrlimit(RLIMIT_FSIZE, &rl) == 0;
    });
    EXPECT_TRUE(limited.startsWith(expected(storage::FaultKind::FileTooLarge))) << limited.data();
    // A full disk: a tmpfs of half the database's size over the folder, in a mount namespace of the child's own
    // (where the system allows it).
    const QByteArray size = "size=" + QByteArray::number(limit / 1024) + "k";
    const QByteArray full = backupInChild([&] {
        return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tmpfs", QFile::encodeName(target.path()).constData(), "tmpfs", 0, size.constData()) == 0;
    });
    if (full != "skip") {
        EXPECT_TRUE(full.startsWith(expected(storage::FaultKind::DiskFull))) << full.data();
    }
    EXPECT_EQ(filesIn(target.path()), QStringList());
    shop.inst.database().DbRUN(true);

    // Pages of the database damaged: the copy carries them, fails its check and goes.
    shop.inst.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    {
        QFile data(shop.inst.folder() + "data.db");
        ASSERT_TRUE(data.open(QIODevice::ReadWrite));
        data.seek(data.size() - 3 * 4096 + 100);
        data.write(QByteArray(64, '\x5A'));
    }
    r = automaticBackup(shop.inst.database(), kClosing, {}, anyFolder);
    EXPECT_EQ(r.outcome, BackupResult::Outcome::Failed);
    EXPECT_TRUE(r.reason.startsWith("La copie ne passe pas la vérification")) << r.reason.toStdString();
    EXPECT_EQ(r.check.verdict, Verdict::Damaged);
    EXPECT_EQ(filesIn(target.path()), QStringList());
}

// The tool backs up while the program works: what the program writes meanwhile (and its own
// checkpoints) stays out of the copy, which is the state at the snapshot.
TEST(Backup, WritesOfAnotherConnectionDuringTheCopyStayOutOfIt) {
    Shop shop;
    const QByteArray key = mainKey(shop.inst);
    storage::Connection &program = shop.inst.db();
    const qint64 before = program.scalar("SELECT count(*) FROM Remarques").toLongLong();
    storage::Connection tool(shop.inst.folder() + "data.db", key, false);
    QTemporaryDir target;
    bool wrote = false;
    const BackupResult r = writeBackup(tool, key, target.filePath("nuit.qvd_backup"), [&](const Step &s) {
        if (s.stage == Stage::Copy && !wrote) {
            wrote = true;
            program.exec("INSERT INTO Remarques VALUES ('PENDANT LA COPIE')");
            program.exec("PRAGMA wal_checkpoint(PASSIVE)");
        }
        return true;
    });
    ASSERT_TRUE(r.done()) << r.reason.toStdString();
    ASSERT_TRUE(wrote);
    EXPECT_EQ(rowsIn(r.file, key, "Remarques"), before);
    EXPECT_EQ(program.scalar("SELECT count(*) FROM Remarques").toLongLong(), before + 1);
}

TEST(ManualBackup, WritesTheChosenNameWithItsDefaultExtension) {
    Shop shop;
    QTemporaryDir target;
    const BackupResult r = manualBackup(shop.inst.database(), target.filePath("copie du soir"));
    ASSERT_TRUE(r.done()) << r.reason.toStdString();
    EXPECT_EQ(r.file, target.filePath("copie du soir.qvd_Backup"));
    EXPECT_EQ(filesIn(target.path()), QStringList{"copie du soir.qvd_Backup"});
    EXPECT_TRUE(checkBackupFile(r.file, mainKey(shop.inst)).valid());
    EXPECT_FALSE(manualBackup(shop.inst.database(), target.filePath("absent/copie")).done());
}

// The check of a chosen file: "VALIDE" only for a sound backup under a key it is given; each
// other case says why, and nothing is ever written to the file or beside it.
TEST(BackupCheck, EachFileGetsItsVerdictAndIsLeftUntouched) {
    Shop shop;
    TempInstall other;
    QTemporaryDir dir;
    const QByteArray key = mainKey(shop.inst), otherKey = mainKey(other);
    const QString good = dir.filePath("bonne.qvd_backup");
    ASSERT_TRUE(manualBackup(shop.inst.database(), good).done());
    const QString foreign = dir.filePath("autre.qvd_backup");
    ASSERT_TRUE(manualBackup(other.database(), foreign).done());
    writeFile(dir.filePath("texte.qvd_backup"), "Ceci n'est pas une base de données.\n");
    writeFile(dir.filePath("vide.qvd_backup"), {});
    {
        QFile from(good);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        writeFile(dir.filePath("coupee.qvd_backup"), from.read(from.size() / 2));
    }
    const QString newer = dir.filePath("recente.qvd_backup");
    ASSERT_TRUE(QFile::copy(good, newer));
    storage::Connection(newer, key, storage::Connection::SingleFile{})
        .exec(QStringLiteral("PRAGMA user_version = %1").arg(storage::Schema::currentVersion + 1));
    const QString partial = dir.filePath("partielle.qvd_backup");
    ASSERT_TRUE(QFile::copy(good, partial));
    storage::Connection(partial, key, storage::Connection::SingleFile{}).exec("DROP TABLE Stock_Articles");
    writeFile(dir.filePath("claire.qvd_backup"), QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));

    struct Case {
        const char *file;
        QByteArray otherKey;
        Verdict verdict;
        const char *says;
    } cases[] = {
        {"bonne.qvd_backup", {}, Verdict::Valid, ""},
        {"autre.qvd_backup", {}, Verdict::OtherKey, "code de récupération"},
        {"autre.qvd_backup", otherKey, Verdict::Valid, ""},
        {"bonne.qvd_backup", otherKey, Verdict::Valid, ""},
        {"texte.qvd_backup", {}, Verdict::NotABackup, "n'est pas une sauvegarde de Zudmantel"},
        {"vide.qvd_backup", {}, Verdict::NotABackup, "est vide"},
        {"claire.qvd_backup", {}, Verdict::NotABackup, "non chiffrée"},
        {"coupee.qvd_backup", {}, Verdict::Damaged, "endommagé"},
        {"recente.qvd_backup", {}, Verdict::Newer, "version plus récente"},
        {"partielle.qvd_backup", {}, Verdict::Incomplete, "Stock_Articles"},
        {"absente.qvd_backup", {}, Verdict::Unreadable, "introuvable"},
    };
    const QStringList before = filesIn(dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const FileCheck check = checkBackupFile(dir.filePath(c.file), key, c.otherKey);
        EXPECT_EQ(check.verdict, c.verdict) << check.reason.toStdString();
        EXPECT_EQ(check.label(), c.verdict == Verdict::Valid ? "VALIDE" : "NON-VALIDE");
        EXPECT_TRUE(check.reason.contains(QString::fromUtf8(c.says))) << check.reason.toStdString();
        EXPECT_EQ(check.otherKey, c.verdict == Verdict::Valid && QByteArray(c.file) == "autre.qvd_backup");
    }
    EXPECT_EQ(filesIn(dir.path()), before);
}

TEST(LocalFolderRule, NetworkRemovableMemoryAndReadOnlyFileSystemsAreRefused) {
    // A device tree with a fixed disk (sda) and a USB key (sdb), each with a partition.
    QTemporaryDir sys;
    const QString root = sys.path();
    for (const QString disk : {"sda", "sdb"}) {
        const QString dev = root + "/block/" + disk;
        QDir().mkpath(dev + "/" + disk + "1");
        writeFile(dev + "/" + disk + "1/partition", "1\n");
        writeFile(dev + "/removable", disk == "sdb" ? "1\n" : "0\n");
    }
    QDir().mkpath(root + "/dev/block");
    QFile::link(root + "/block/sda/sda1", root + "/dev/block/8:1");
    QFile::link(root + "/block/sdb/sdb1", root + "/dev/block/8:17");

    const QList<Mount> mounts = parseMountInfo("28 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                                               "30 28 0:40 / /mnt/nas rw,relatime - nfs4 serveur:/export rw,vers=4.2\n"
                                               "31 28 0:41 / /mnt/partage rw - cifs //serveur/atelier rw\n"
                                               "32 28 0:42 / /mnt/ssh rw - fuse.sshfs atelier@serveur:/sauvegardes rw\n"
                                               "33 28 8:17 / /media/ma\\040cle rw,nosuid - vfat /dev/sdb1 rw\n"
                                               "34 28 0:43 / /tmp/ram rw - tmpfs tmpfs rw,size=1m\n"
                                               "35 28 8:1 /archives /archives ro,relatime - ext4 /dev/sda1 rw\n");
    ASSERT_EQ(mounts.size(), 7);
    EXPECT_EQ(mounts[4].mountPoint, "/media/ma cle");

    struct Case {
        const char *folder;
        const char *says; // empty: accepted
    } cases[] = {
        {"/home/atelier/Sauvegardes", ""},
        {"/home/atelier/Sauvegardes/pas/encore/créé", ""},
        {"/mnt/nasty/sauvegardes", ""},
        {"/mnt/nas/sauvegardes", "partage réseau"},
        {"/mnt/partage", "partage réseau"},
        {"/mnt/ssh/zud", "partage réseau"},
        {"/media/ma cle/zud", "support amovible"},
        {"/tmp/ram/zud", "n'est pas sur un disque"},
        {"/archives/zud", "lecture seule"},
        {"Sauvegardes", "chemin complet"},
        {"D:\\Sauvegardes", "chemin complet"},
        {"", "Aucun dossier"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString why = folderRefusal(QString::fromUtf8(c.folder), mounts, root);
        if (*c.says == 0)
            EXPECT_EQ(why, "");
        else
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
    }
    // On this computer: a folder the tests can write to, and one this account cannot.
    QTemporaryDir here;
    const QString mine = localFolderRefusal(here.path() + "/zud");
    EXPECT_TRUE(mine.isEmpty() || mine.contains("n'est pas sur un disque")) << mine.toStdString(); // /tmp may be tmpfs
    EXPECT_FALSE(localFolderRefusal("/proc/zud").isEmpty());
}
