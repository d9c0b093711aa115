// What keeps a shop's files safe: the installation lock shared by the program and the
// creation tool (the real zudmantel-admin is run against a held lock), the take-over of a
// lock left by a crashed program, and the repair leaving a sound data.db untouched.
#include "storage/InstallConfig.h"
#include "storage/InstallLock.h"
#include "storage/Installation.h"
#include "storage/Schema.h"
#include "storage/Sql.h"
#include "support/Processes.h"
#include "support/TempInstall.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

using namespace zud;
using namespace zud::storage;
using zud::test::TempInstall;

namespace {

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using test::ToolRun;

ToolRun runTool(const QStringList &args) { return test::runProgram(QStringLiteral(ZUDMANTEL_ADMIN), args); }

} // namespace

TEST(InstallLock, OneHolderAtATimeAndTheSecondIsToldWho) {
    QTemporaryDir dir;
    auto first = std::make_unique<InstallLock>(dir.path());
    ASSERT_TRUE(first->tryLock());
    EXPECT_TRUE(QFile::exists(dir.path() + "/zudmantel.lock"));

    InstallLock second(dir.path());
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.isLocked());
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_TRUE(second.holder().contains("(processus " + pid + ")")) << second.holder().toStdString();
    EXPECT_TRUE(second.toolRefusalText().contains("en cours d'utilisation par " + second.holder()));
    EXPECT_TRUE(second.toolRefusalText().contains("Rien n'a été modifié."));
    EXPECT_TRUE(second.programRefusalText().contains("Zudmantel ne peut pas démarrer."));
    EXPECT_THROW(lockForMaintenance(dir.path(), false), DbError);

    first.reset(); // the holder ends normally: the lock goes with it
    EXPECT_FALSE(QFile::exists(dir.path() + "/zudmantel.lock"));
    EXPECT_TRUE(second.tryLock());
}

TEST(InstallLock, ALockLeftByACrashedProgramIsTakenOver) {
    QTemporaryDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The "program": takes the lock and dies without releasing it.
        auto *lock = new InstallLock(dir.path());
        const char ok = lock->tryLock() ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, '1');
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFile::exists(dir.path() + "/zudmantel.lock")); // left behind

    InstallLock next(dir.path());
    EXPECT_TRUE(next.tryLock());
    InstallLock third(dir.path());
    EXPECT_FALSE(third.tryLock()); // and now held for real
}

// The tool's commands refuse a folder whose lock is held, reading and writing nothing; the
// same commands go through once it is released.
TEST(AdminTool, CommandsRefuseWhileTheProgramHoldsTheLock) {
    TempInstall inst;
    inst.db().exec("INSERT INTO Remarques VALUES ('ECRAN CASSE'); DROP TABLE depenses"); // needs the repair
    inst.database().DbRUN(false);
    QTemporaryDir empty;
    struct Case {
        const char *command;
        QString folder;
        QStringList extra;
    } cases[] = {
        {"repair", inst.folder(), {}},
        {"check", inst.folder(), {}},
        {"create", empty.path(), {}},
        {"demo", empty.path(), {"--scale", "0.01"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        const QStringList before = filesIn(c.folder);
        const QByteArray data = bytesOf(c.folder + "/data.db");
        InstallLock program(c.folder);
        ASSERT_TRUE(program.tryLock());
        const ToolRun r = runTool(QStringList{c.command, c.folder} + c.extra);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.startsWith("Erreur : Le dossier ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("en cours d'utilisation par ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Rien n'a été modifié.")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        QStringList now = filesIn(c.folder);
        now.removeAll("zudmantel.lock");
        EXPECT_EQ(now, before);
        EXPECT_EQ(bytesOf(c.folder + "/data.db"), data);
    }

    // Released: the tool works, and leaves no lock behind.
    const ToolRun created = runTool({"create", empty.path()});
    EXPECT_EQ(created.code, 0) << created.err.toStdString();
    EXPECT_TRUE(QFile::exists(empty.path() + "/data.db"));
    const ToolRun repaired = runTool({"repair", inst.folder()});
    EXPECT_EQ(repaired.code, 0) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.out.contains("Le fichier endommagé est conservé : " + inst.folder() + "data.db.endommage-"))
        << repaired.out.toStdString();
    // Repaired, the file is sound: a second repair says so and copies nothing.
    const QStringList afterRepair = filesIn(inst.folder());
    const ToolRun again = runTool({"repair", inst.folder()});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.trimmed(), intactDatabaseText());
    EXPECT_EQ(filesIn(inst.folder()), afterRepair);
    EXPECT_FALSE(QFile::exists(inst.folder() + "zudmantel.lock"));
    EXPECT_FALSE(QFile::exists(empty.path() + "/zudmantel.lock"));
}

// The check reads the files and writes nothing, whatever their state: the same bytes, times
// and files in the folder after it, and the same report at the next run. Each state is told
// in French.
TEST(AdminTool, CheckWritesNothingAndTellsEachStateInFrench) {
    struct Case {
        const char *what;
        std::function<void(const QString &folder)> spoil; // on the closed installation
        int code;
        const char *says; // on the output (code 0) or the error output; %1 the folder
        bool integrityChecked;
    } cases[] = {
        {"sound", [](const QString &) {}, 0, "Intégrité : ok\nTables (", true},
        {"older layout",
         [](const QString &f) {
             Connection db(f + "data.db", InstallConfig::load(f).mainKey, false);
             Schema::setVersion(db, 0);
         },
         0, "data.db est en version 0 : Zudmantel le mettra à jour à la version 1 à sa prochaine ouverture", true},
        {"journal left by a program that stopped without closing", // its content is read
         [](const QString &f) {
             const pid_t child = fork();
             if (child == 0) {
                 Connection db(f + "data.db", InstallConfig::load(f).mainKey, false);
                 db.exec("PRAGMA wal_autocheckpoint = 0; DROP TABLE depenses");
                 _exit(0); // without closing: the change is in data.db-wal only
             }
             waitpid(child, nullptr, 0);
             ASSERT_GT(QFileInfo(f + "data.db-wal").size(), 0);
         },
         1, "Erreur : Tables manquantes : depenses", true},
        {"empty data.db", [](const QString &f) { QFile(f + "data.db").resize(0); }, 1,
         "Erreur : Le fichier %1data.db est vide (0 octet) : son contenu a été perdu", false},
        {"data.db without a table",
         [](const QString &f) {
             QFile::remove(f + "data.db");
             Connection(f + "data.db", InstallConfig::load(f).mainKey, true);
         },
         1, "Erreur : Le fichier %1data.db ne contient aucune table : son contenu a été perdu", false},
        {"not a database",
         [](const QString &f) {
             QFile file(f + "data.db");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(8192, 'x'));
         },
         1, "Erreur : La clé de chiffrement de l'installation n'ouvre pas %1data.db.", false},
        {"empty bdd.dll", [](const QString &f) { QFile(f + "bdd.dll").resize(0); }, 1,
         "Erreur : Le fichier %1bdd.dll ne peut pas être lu. Il est vide (0 octet).", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempInstall inst;
        inst.database().DbRUN(false);
        const QString folder = inst.folder();
        c.spoil(folder);
        auto state = [&folder] {
            QStringList files;
            for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
                files << f.fileName() + ' ' + QString::number(f.lastModified().toMSecsSinceEpoch()) + ' ' +
                             QString::fromLatin1(
                                 QCryptographicHash::hash(bytesOf(f.filePath()), QCryptographicHash::Sha1).toHex());
            return files;
        };
        const QStringList before = state();
        const ToolRun first = runTool({"check", folder});
        EXPECT_EQ(first.code, c.code) << first.out.toStdString() << first.err.toStdString();
        const QString said = c.code == 0 ? first.out : first.err;
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says).replace("%1", folder))) << said.toStdString();
        EXPECT_EQ(first.out.contains("Intégrité : ok"), c.integrityChecked) << first.out.toStdString();
        EXPECT_EQ(state(), before);
        const ToolRun again = runTool({"check", folder});
        EXPECT_EQ(again.code, first.code);
        EXPECT_EQ(again.out, first.out);
        EXPECT_EQ(again.err, first.err);
        EXPECT_EQ(state(), before);
    }
}

// The repair rebuilds (keeping the old file) only a file that needs it; a sound file is
// left as it is, however often the repair is asked for.
TEST(Repair, OnlyAFileThatNeedsItIsRebuiltAndCopied) {
    struct Case {
        const char *what;
        std::function<void(TempInstall &)> damage;
        bool rebuilt;
        bool integrityOk;
    } cases[] = {
        {"sound", [](TempInstall &) {}, false, true},
        {"missing table", [](TempInstall &i) { i.db().exec("DROP TABLE depenses"); }, true, true},
        {"older layout", [](TempInstall &i) { Schema::setVersion(i.db(), 0); }, true, true},
        {"damaged page",
         [](TempInstall &i) {
             i.database().DbRUN(false);
             QFile f(i.folder() + "data.db");
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(f.size() - 2000); // inside the last page, where the last rows are
             f.write(QByteArray(64, '\x5A'));
         },
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempInstall inst;
        {
            Transaction tx(inst.db());
            Statement st = inst.db().prepare("INSERT INTO Remarques VALUES (?)");
            for (int n = 0; n < 400; ++n) { // several pages of rows
                st.bindText(1, QStringLiteral("REMARQUE NUMERO %1 ").arg(n).repeated(3));
                st.exec();
                st.reset();
            }
            tx.commit();
        }
        c.damage(inst);
        inst.database().DbRUN(false);
        const QStringList before = filesIn(inst.folder());
        for (int click = 0; click < 2; ++click) {
            const QStringList start = filesIn(inst.folder());
            const RepairReport r = repairMainDatabase(inst.folder());
            const bool rebuilt = click == 0 && c.rebuilt; // the rebuilt file is sound
            EXPECT_EQ(r.rebuilt, rebuilt) << click;
            if (click == 0) {
                EXPECT_EQ(r.integrity == "ok", c.integrityOk) << r.integrity.toStdString();
            }
            if (rebuilt) {
                EXPECT_TRUE(r.safetyCopy.startsWith(inst.folder() + "data.db.endommage-"));
                EXPECT_TRUE(QFile::exists(r.safetyCopy));
            } else {
                EXPECT_TRUE(r.safetyCopy.isEmpty());
                EXPECT_EQ(filesIn(inst.folder()), start) << click;
            }
        }
        EXPECT_EQ(filesIn(inst.folder()).size(), before.size() + (c.rebuilt ? 1 : 0));
        inst.database().DbRUN(true);
        EXPECT_EQ(Schema::version(inst.db()), Schema::currentVersion);
        const int rows = inst.db().scalar("SELECT count(*) FROM Remarques").toInt();
        if (c.integrityOk) {
            EXPECT_EQ(rows, 400);
        } else {
            EXPECT_TRUE(rows > 0 && rows < 400) << rows; // what the damaged page held is lost, the rest kept
        }
    }
}
