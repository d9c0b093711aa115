// Every fault of the installation's files is told for what it is, naming the file and what
// to do, with the repair offered only where it helps: produced for real where the system
// allows it (a wrong key, a copied or damaged file, a truncated or empty one, a read-only
// file or folder, the file-size limit in a child process), injected for the full disk.
#include "storage/Database.h"
#include "storage/Faults.h"
#include "storage/InstallConfig.h"
#include "storage/InstallLock.h"
#include "storage/Installation.h"
#include "storage/Sql.h"
#include "support/Processes.h"
#include "support/TempInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <cerrno>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zud;
using namespace zud::storage;
using zud::test::TempInstall;

namespace {

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

void overwrite(const QString &path, qint64 at, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void cut(const QString &path, qint64 bytes) {
    QFile f(path);
    ASSERT_TRUE(f.resize(f.size() - bytes));
}

// The fault DbRUN(true) throws, or nothing when the files open.
std::optional<Fault> openFault(Database &db) {
    try {
        db.DbRUN(true);
    } catch (const StorageFault &e) {
        return e.fault();
    } catch (const DbError &e) {
        return describeFault(e);
    }
    return std::nullopt;
}

// An installation with some rows, closed, so that its files can be spoilt.
struct Shop {
    Shop() {
        QStringList inserts;
        for (int i = 0; i < 3000; ++i)
            inserts << QStringLiteral("INSERT INTO Remarques VALUES ('REMARQUE NUMERO %1 ASSEZ LONGUE POUR REMPLIR "
                                      "DES PAGES')")
                           .arg(i);
        inst.db().exec(QStringLiteral("BEGIN;") + inserts.join(u';') + QStringLiteral(";COMMIT;"));
        inst.db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        inst.database().DbRUN(false);
    }
    QString data() { return inst.folder() + "data.db"; }
    TempInstall inst;
};

// Runs `fn` in a child process without the administrator's rights, so that file modes
// apply even when the tests run as root; returns the child's exit code, or -1 when the
// rights cannot be dropped here.
int asOrdinaryUser(const QString &folder, const std::function<int()> &fn) {
    const bool root = geteuid() == 0;
    constexpr uid_t nobody = 65534;
    if (root) {
        // Everything the child needs to reach and read belongs to it (modes are set after).
        for (const QString &f : filesIn(folder))
            if (chown(QFile::encodeName(folder + f).constData(), nobody, nobody) != 0)
                return -1;
        if (chown(QFile::encodeName(folder).constData(), nobody, nobody) != 0)
            return -1;
    }
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (root && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(100);
        _exit(fn());
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// What each spoilt file is told as when the program opens it.
TEST(StorageFaults, EachFaultAtOpeningIsToldForWhatItIs) {
    struct Case {
        const char *what;
        std::function<void(Shop &)> spoil;
        FaultKind kind;
        const char *says;
        bool repair;
        const char *file = "data.db"; // the file the text names
    } cases[] = {
        {"key file replaced",
         [](Shop &s) {
             QFile::remove(s.inst.folder() + "zudmantel.conf");
             InstallConfig::generate().save(s.inst.folder());
         },
         FaultKind::WrongKey, "n'est pas celui de cette installation", false},
        {"data.db from another installation",
         [](Shop &s) {
             TempInstall other;
             other.database().DbRUN(false);
             QFile::remove(s.data());
             ASSERT_TRUE(QFile::copy(other.folder() + "data.db", s.data()));
         },
         FaultKind::WrongKey, "vient d'une autre installation", false},
        {"truncated by a page", [](Shop &s) { cut(s.data(), 4096); }, FaultKind::Truncated, "est tronqué", true},
        {"empty", [](Shop &s) { QFile(s.data()).resize(0); }, FaultKind::Truncated, "est vide (0 octet)", true},
        {"without a table (an empty database)",
         [](Shop &s) {
             QFile::remove(s.data());
             Connection(s.data(), InstallConfig::load(s.inst.folder()).mainKey, true);
         },
         FaultKind::Truncated, "ne contient aucune table : son contenu a été perdu", true},
        {"empty bdd.dll", [](Shop &s) { QFile(s.inst.folder() + "bdd.dll").resize(0); }, FaultKind::BackupUnreadable,
         "ne peut pas être lu. Il est vide (0 octet).", false, "bdd.dll"},
        {"bdd.dll without a table",
         [](Shop &s) {
             QFile::remove(s.inst.folder() + "bdd.dll");
             Connection(s.inst.folder() + "bdd.dll", InstallConfig::load(s.inst.folder()).backupKey, true);
         },
         FaultKind::BackupUnreadable, "ne peut pas être lu. Il ne contient aucune table", false, "bdd.dll"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop;
        c.spoil(shop);
        const QStringList before = filesIn(shop.inst.folder());
        for (int start = 0; start < 2; ++start) { // the same at every start
            const std::optional<Fault> f = openFault(shop.inst.database());
            ASSERT_TRUE(f.has_value());
            EXPECT_EQ(f->kind, c.kind) << f->text.toStdString();
            EXPECT_TRUE(f->text.contains(QString::fromUtf8(c.says))) << f->text.toStdString();
            EXPECT_TRUE(f->text.contains(shop.inst.folder() + c.file)) << f->text.toStdString();
            EXPECT_EQ(f->repairHelps, c.repair);
            EXPECT_FALSE(shop.inst.database().isOpen());
            EXPECT_EQ(filesIn(shop.inst.folder()), before); // nothing written beside the files
        }
    }
}

// Damaged pages are met when the rows are read: told as such, with the repair; a file cut
// in the middle of its last page as truncated.
TEST(StorageFaults, ReadingDamagedOrTruncatedPagesSaysSo) {
    struct Case {
        const char *what;
        std::function<void(Shop &)> spoil;
        FaultKind kind;
    } cases[] = {
        {"damaged page", // one of the last pages, which hold the newest rows
         [](Shop &s) { overwrite(s.data(), QFileInfo(s.data()).size() - 3 * 4096 + 300, QByteArray(200, 'Z')); },
         FaultKind::Damaged},
        {"cut inside its last page", [](Shop &s) { cut(s.data(), 100); }, FaultKind::Truncated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop;
        c.spoil(shop);
        ASSERT_FALSE(openFault(shop.inst.database()).has_value());
        try {
            shop.inst.db().scalar("SELECT count(*), sum(length(Remarque_ent)) FROM Remarques");
            FAIL() << "the damaged rows were read";
        } catch (const DbError &e) {
            const Fault f = describeFault(e);
            EXPECT_EQ(f.kind, c.kind) << f.text.toStdString();
            EXPECT_TRUE(f.text.startsWith("Le fichier " + shop.data())) << f.text.toStdString();
            EXPECT_TRUE(f.repairHelps);
        }
    }
}

// A full disk cannot be produced here: the engine's own failure is injected, as it comes
// from a write (SQLITE_FULL) or from the journal's shared memory at opening (ENOSPC).
TEST(StorageFaults, AFullDiskSaysDisquePleinAndOffersNoRepair) {
    QTemporaryDir dir;
    const QString data = dir.path() + "/data.db";
    for (const DbError &e : {DbError(SQLITE_FULL, "database or disk is full", data, 0),
                             DbError(SQLITE_IOERR_SHMSIZE, "disk I/O error", data + "-shm", ENOSPC)}) {
        const Fault f = describeFault(e);
        EXPECT_EQ(f.kind, FaultKind::DiskFull);
        EXPECT_TRUE(f.text.startsWith("Le disque est plein (disque plein) : Zudmantel ne peut plus écrire dans " + data))
            << f.text.toStdString();
        EXPECT_TRUE(f.text.contains("Libérez de la place sur le disque du dossier " + dir.path()));
        EXPECT_TRUE(f.text.contains("(détail technique : " + e.message() + ")"));
        EXPECT_FALSE(f.repairHelps);
    }
}

// The engine's failures are told in French, its own text kept as a technical detail.
TEST(StorageFaults, EngineFailuresAreToldInFrench) {
    QTemporaryDir dir;
    const QString data = dir.path() + "/data.db";
    struct Case {
        int code;
        int systemErrno;
        const char *engine;
        const char *says; // %1: the file
    } cases[] = {
        {SQLITE_CORRUPT, 0, "database disk image is malformed", "Le fichier %1 est endommagé"},
        {SQLITE_NOTADB, 0, "file is encrypted or is not a database", "Le fichier %1 est endommagé"},
        {SQLITE_CANTOPEN, ENOENT, "unable to open database file",
         "Le fichier ne peut pas être ouvert (droits d'accès ou fichier absent).\nFichier : %1"},
        {SQLITE_CANTOPEN, EACCES, "unable to open database file", "Le fichier %1 est en lecture seule"},
        {SQLITE_FULL, 0, "database or disk is full",
         "Le disque est plein (disque plein) : Zudmantel ne peut plus écrire dans %1"},
        {SQLITE_IOERR_READ, EIO, "disk I/O error", "Le disque a refusé une lecture ou une écriture"},
        {SQLITE_BUSY, 0, "database is locked", "La base de données est occupée par un autre programme."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engine);
        const Fault f = describeFault(DbError(c.code, c.engine, data, c.systemErrno));
        EXPECT_TRUE(f.text.startsWith(QString::fromUtf8(c.says).arg(data))) << f.text.toStdString();
        EXPECT_TRUE(f.text.endsWith(QStringLiteral("(détail technique : %1)").arg(c.engine))) << f.text.toStdString();
    }
    // A failure with no meaning of its own is told with the engine's words alone.
    EXPECT_EQ(describeFault(DbError(SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: Clients.id", data, 0)).text,
              "UNIQUE constraint failed: Clients.id");
}

// A read-only data.db, journal file or folder is refused before anything is written: no
// journal files are left that would stop the next start.
TEST(StorageFaults, AReadOnlyFileOrFolderIsRefusedBeforeAnyWrite) {
    struct Case {
        const char *what;
        const char *file; // relative to the folder; "" for the folder itself
        const char *says;
    } cases[] = {
        {"data.db", "data.db", "Le fichier %1data.db est en lecture seule"},
        {"bdd.dll", "bdd.dll", "Le fichier %1bdd.dll est en lecture seule"},
        {"folder", "", "Le dossier %1 est en lecture seule"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempInstall inst;
        inst.database().DbRUN(false);
        const QString folder = inst.folder();
        const QString target = folder + QLatin1String(c.file);
        const QStringList before = filesIn(folder);
        const QString expected = QString::fromUtf8(c.says).arg(*c.file ? folder : folder.chopped(1));
        const int code = asOrdinaryUser(folder, [&] {
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            Database db(folder);
            const std::optional<Fault> f = openFault(db);
            if (!f)
                return 1;
            if (f->kind != FaultKind::ReadOnly || f->repairHelps)
                return 2;
            if (!f->text.startsWith(expected))
                return 3;
            // The program's first step, the installation lock, names the read-only folder too.
            InstallLock lock(folder);
            if (!*c.file && (lock.tryLock() || !lock.programRefusalText().contains(expected)))
                return 4;
            return 0;
        });
        if (code < 0)
            GTEST_SKIP() << "the tests run as root and cannot drop to an ordinary account here: file modes do "
                            "not stop root's writes, so a read-only file cannot be produced";
        EXPECT_EQ(code, 0);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(filesIn(folder), before); // no -wal, no -shm
    }
}

// The check tool reads a read-only data.db without leaving journal files beside it (they
// would take the file's mode and stop the next reading), and reads it again the same way.
TEST(StorageFaults, TheCheckReadsAReadOnlyFileAndLeavesNothingBeside) {
    TempInstall inst;
    inst.database().DbRUN(false);
    const QString folder = inst.folder();
    const QStringList before = filesIn(folder);
    const int code = asOrdinaryUser(folder, [&] {
        QFile::setPermissions(folder + "data.db", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        for (int run = 0; run < 2; ++run) {
            const CheckReport r = checkInstallation(folder);
            if (!r.ok || r.integrity != "ok")
                return 10 + run;
            if (filesIn(folder) != before)
                return 20 + run;
        }
        return 0;
    });
    if (code < 0)
        GTEST_SKIP() << "the tests run as root and cannot drop to an ordinary account here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(filesIn(folder), before);
}

// With a file-size limit the write is refused with its message (the signal that would end
// the program is ignored) and the transaction leaves nothing behind.
TEST(StorageFaults, TheFileSizeLimitRefusesTheWriteWithoutEndingTheProgram) {
    TempInstall inst;
    inst.database().DbRUN(false);
    int signal = 0;
    const QByteArray got = test::runInChild(
        [&] {
            refuseWritesPastFileSizeLimit();
            const rlim_t limit = 256 * 1024;
            const rlimit rl{limit, limit};
            setrlimit(RLIMIT_FSIZE, &rl);
            QByteArray out = "no failure";
            try {
                Database db(inst.folder());
                db.DbRUN(true);
                Transaction tx(db.main());
                Statement st = db.main().prepare("INSERT INTO Remarques VALUES (?)");
                for (int i = 0; i < 4000; ++i) {
                    st.reset();
                    st.bindText(1, QString(200, QChar(u'A' + i % 26)));
                    st.exec();
                }
                tx.commit();
            } catch (const DbError &e) {
                const Fault f = describeFault(e);
                out = QByteArray::number(int(f.kind)) + '|' + f.text.toUtf8();
            }
            return out;
        },
        &signal);
    ASSERT_EQ(signal, 0) << "ended by signal " << signal;
    ASSERT_TRUE(got.startsWith(QByteArray::number(int(FaultKind::FileTooLarge)) + '|')) << got.toStdString();
    const QString text = QString::fromUtf8(got.mid(got.indexOf('|') + 1));
    EXPECT_TRUE(text.startsWith("L'écriture dans " + inst.folder() +
                                "data.db dépasse la taille maximale des "
                                "fichiers que le système accorde à Zudmantel ("))
        << text.toStdString();
    EXPECT_TRUE(text.contains("ulimit -f"));
    inst.database().DbRUN(true);
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM Remarques").toInt(), 0);
}

// The keys may live in a file named by zudmantel.conf (e.g. on removable media): the
// program opens with it, and without it names it and says to plug the media in.
TEST(KeyFile, KeysKeptElsewhereOpenTheFilesAndTheirAbsenceIsNamed) {
    TempInstall inst;
    inst.database().DbRUN(false);
    QTemporaryDir media;
    const QString keys = media.path() + "/atelier.cles";
    InstallConfig::moveKeys(inst.folder(), keys);
    EXPECT_EQ(InstallConfig::keyFilePath(inst.folder()), keys);
    QFile conf(inst.folder() + "zudmantel.conf");
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray confText = conf.readAll();
    EXPECT_FALSE(confText.contains("data_key")) << confText.toStdString();
    EXPECT_EQ(QFile::permissions(keys) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_THROW(InstallConfig::moveKeys(inst.folder(), keys), DbError); // already there
    inst.database().DbRUN(true);
    EXPECT_TRUE(inst.database().isOpen());
    inst.database().DbRUN(false);

    ASSERT_TRUE(QFile::rename(keys, keys + ".ailleurs")); // the media taken away
    const std::optional<Fault> f = openFault(inst.database());
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->kind, FaultKind::MissingKeyFile);
    EXPECT_TRUE(f->text.startsWith("Le fichier des clés " + keys)) << f->text.toStdString();
    EXPECT_TRUE(f->text.contains("branchez celui-ci"));
    EXPECT_FALSE(f->repairHelps);
}

// zudmantel.conf readable by other accounts is reported until it is made private; a key
// file kept elsewhere is not checked.
TEST(KeyFile, AKeyFileOthersCanReadIsReportedUntilFixed) {
    TempInstall inst;
    const QString conf = inst.folder() + "zudmantel.conf";
    EXPECT_TRUE(InstallConfig::exposedKeyFile(inst.folder()).isEmpty());
    QFile::setPermissions(conf, QFile::permissions(conf) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_EQ(InstallConfig::exposedKeyFile(inst.folder()), conf);
    InstallConfig::restrictToOwner(conf);
    EXPECT_TRUE(InstallConfig::exposedKeyFile(inst.folder()).isEmpty());
    EXPECT_EQ(QFile::permissions(conf) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    QTemporaryDir media;
    InstallConfig::moveKeys(inst.folder(), media.path() + "/cles");
    QFile::setPermissions(media.path() + "/cles", QFileDevice::ReadOwner | QFileDevice::ReadOther);
    EXPECT_TRUE(InstallConfig::exposedKeyFile(inst.folder()).isEmpty());
}
