// Killing the program in the middle of its writes never damages a shop. A writer process
// (tests/crash/crash_writer.cpp) runs the program's real write actions on a copy of a generated
// shop and is killed with SIGKILL at a random instant: by this test after a random delay, or by
// itself at a random file write or sync of the database. After each kill the shop opens as the
// program opens it, passes the integrity check and the invariants (support/ShopChecks.h), and
// holds every action the writer had committed. The repair killed at random instants always
// leaves a data.db that opens, and the next repair finishes the work.
// Each cycle prints its seed; ZUD_CRASH_SEED=S runs cycle S alone. ZUD_LONG=1 (scripts/test
// --long) runs hundreds of kills.
#include "demo/DemoData.h"
#include "storage/Database.h"
#include "storage/InstallConfig.h"
#include "storage/Installation.h"
#include "support/ShopChecks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace zud;
using namespace zud::storage;

namespace {

const QDate kToday(2024, 3, 15);

bool longRun() { return qEnvironmentVariableIntValue("ZUD_LONG") > 0; }

void copyShop(const QString &from, const QString &to) {
    for (const QString &name : {QStringLiteral("data.db"), QStringLiteral("bdd.dll"), InstallConfig::fileName()})
        ASSERT_TRUE(QFile::copy(from + u'/' + name, to + u'/' + name)) << name.toStdString();
}

// A small generated shop, made once and copied for every cycle.
const QString &shopFolder() {
    static QTemporaryDir dir;
    static const bool made = [] {
        createInstallation(dir.path());
        Database db(dir.path());
        db.DbRUN(true);
        demo::generate(db.main(), 0.02, QDateTime(kToday, QTime(12, 0)));
        db.DbRUN(false);
        return true;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

QStringList faultsOf(Connection &db, const QString &sql, const QVariantList &params, const QVariant &expected,
                     const QString &what) {
    const QVariant got = db.scalar(sql, params);
    if (got == expected || (got.isValid() && expected.isValid() && got.toString() == expected.toString()))
        return {};
    return {QStringLiteral("%1: %2 expected, %3 found").arg(what, expected.toString(), got.toString())};
}

// Every action of the writer's log that committed ("done") is in the database. A changed
// value must be the last one committed, or the one of the action that was running when the
// writer died (committed or not, both are sound).
QStringList verifyActions(Connection &db, const QString &logPath) {
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("no log")};
    // The value each changed row must end with: "<what> <id>" -> its text ("" for a row deleted).
    static const QHash<QString, QString> valueSql = {
        {QStringLiteral("address"), QStringLiteral("SELECT Adresse FROM Clients WHERE id_client = ?")},
        {QStringLiteral("remark"), QStringLiteral("SELECT remarques FROM BonEntreDetails WHERE Id_machine = ?")},
        {QStringLiteral("state"), QStringLiteral("SELECT etat_ent FROM BonEntreDetails WHERE Id_machine = ?")},
        {QStringLiteral("validated"), QStringLiteral("SELECT Valider FROM BonSortie WHERE id_bonS = ?")},
        {QStringLiteral("payment"), QStringLiteral("SELECT Montant FROM VersementListe WHERE Id_versement = ?")},
    };
    QHash<QString, QString> last;
    // What the action running at the kill would have changed: key -> value ("*": either).
    QPair<QString, QString> running;
    auto changeOf = [](const QString &kind, const QStringList &a) -> QPair<QString, QString> {
        if (kind == QLatin1String("clientmod"))
            return {QStringLiteral("address ") + a[0], QStringLiteral("RUE ") + a[1]};
        if (kind == QLatin1String("linemod"))
            return {QStringLiteral("remark ") + a[0], QStringLiteral("REM ") + a[1]};
        if (kind == QLatin1String("state"))
            return {QStringLiteral("state ") + a[0], a[2]};
        if (kind == QLatin1String("toggle"))
            return {QStringLiteral("validated ") + a[0], a[1] == QLatin1String("?") ? QStringLiteral("*") : a[1]};
        if (kind == QLatin1String("payment") && a[0] != QLatin1String("?"))
            return {QStringLiteral("payment ") + a[0], a[2]};
        if (kind == QLatin1String("paymod"))
            return {QStringLiteral("payment ") + a[0], a[1]};
        if (kind == QLatin1String("paydel"))
            return {QStringLiteral("payment ") + a[0], QString()};
        return {};
    };
    QStringList faults;
    QString lastBegin;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList w = line.split(u' ');
        if (w.size() < 3)
            continue;
        const QString kind = w[2];
        const QStringList a = w.mid(3);
        if (w[0] == QLatin1String("begin")) {
            lastBegin = w[1];
            running = changeOf(kind, a);
            continue;
        }
        if (w[1] == lastBegin)
            running = {};
        if (const auto change = changeOf(kind, a); !change.first.isEmpty())
            last[change.first] = change.second;
        if (kind == QLatin1String("client")) {
            faults += faultsOf(db, "SELECT RaisonSocial FROM Clients WHERE id_client = ?", {a[0].toLongLong()},
                               QStringLiteral("CLIENT ") + a[1], QStringLiteral("client ") + a[0]);
        } else if (kind == QLatin1String("reception")) {
            faults += faultsOf(db, "SELECT count(*) FROM BonEntre WHERE id_bonR = ?", {a[0].toLongLong()}, 1,
                               QStringLiteral("voucher ") + a[0]);
            for (const QString &m : a[1].split(u','))
                faults += faultsOf(db, "SELECT id_bonR FROM BonEntreDetails WHERE Id_machine = ?", {m.toLongLong()},
                                   a[0].toLongLong(), QStringLiteral("machine ") + m);
        } else if (kind == QLatin1String("state")) {
            faults += faultsOf(db, "SELECT etat FROM historique_etat WHERE Id_machine = ? AND Id_historique = ?",
                               {a[0].toLongLong(), a[1].toLongLong()}, a[2].toInt(), QStringLiteral("state row ") + a[1]);
        } else if (kind == QLatin1String("work")) {
            faults += faultsOf(db, "SELECT Id_machine FROM Trav_effect WHERE id_trav_effct = ?", {a[0].toLongLong()},
                               a[1].toLongLong(), QStringLiteral("work ") + a[0]);
        } else if (kind == QLatin1String("exit")) {
            faults += faultsOf(db, "SELECT count(*) FROM BonSortie WHERE id_bonS = ?", {a[0].toLongLong()}, 1,
                               QStringLiteral("exit voucher ") + a[0]);
            for (const QString &m : a[1].split(u',')) {
                if (m == QLatin1String("-"))
                    continue;
                faults += faultsOf(db, "SELECT bonSortie FROM BonEntreDetails WHERE Id_machine = ?", {m.toLongLong()},
                                   a[0].toLongLong(), QStringLiteral("exit machine ") + m);
                faults += faultsOf(db, "SELECT count(*) FROM BonSortieDetails WHERE id_bonS = ? AND Id_machine = ?",
                                   {a[0].toLongLong(), m.toLongLong()}, 1, QStringLiteral("exit line ") + m);
            }
        }
    }
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        const QString what = it.key().section(u' ', 0, 0), id = it.key().section(u' ', 1);
        const QString got = db.scalar(valueSql.value(what), {id.toLongLong()}).toString();
        const bool byRunning = running.first == it.key() && (running.second == QLatin1String("*") || got == running.second);
        if (got != it.value() && !byRunning)
            faults << QStringLiteral("%1: %2 expected, %3 found").arg(it.key(), it.value(), got);
    }
    return faults;
}

int doneCount(const QString &logPath) {
    QFile f(logPath);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("\ndone ")) : 0;
}

struct Cycle {
    unsigned seed = 0;
    bool selfKill = false; // at its Nth file write or sync, else by the test after `delayMs`
    long killAt = 0;
    int delayMs = 0;
    static Cycle of(unsigned seed) {
        std::mt19937 rng(seed);
        Cycle c;
        c.seed = seed;
        c.selfKill = seed % 2 == 1;
        c.killAt = 1 + long(rng() % 300); // about 25 writes per action: a dozen actions at most
        c.delayMs = 5 + int(rng() % 100);
        return c;
    }
};

struct Outcome {
    bool killed = false;
    int committed = 0;
    QStringList faults;
};

Outcome runCycle(const Cycle &c) {
    Outcome out;
    QTemporaryDir dir;
    copyShop(shopFolder(), dir.path());
    const QString log = dir.path() + QStringLiteral("/actions.log");
    QProcess writer;
    writer.start(QStringLiteral(CRASH_WRITER), {dir.path(), QString::number(c.seed), log,
                                                QString::number(c.selfKill ? c.killAt : 0)});
    if (!writer.waitForStarted(30000)) {
        out.faults << QStringLiteral("the writer did not start");
        return out;
    }
    // The writer says "ready" once the shop is open (unless it killed itself while opening it).
    writer.waitForReadyRead(30000);
    if (!c.selfKill) {
        QThread::msleep(c.delayMs);
        writer.kill();
    }
    writer.waitForFinished(120000);
    out.killed = writer.exitStatus() == QProcess::CrashExit;
    if (!out.killed && writer.exitCode() != 0)
        out.faults << QStringLiteral("the writer failed: ") + QString::fromLocal8Bit(writer.readAllStandardError());
    out.committed = doneCount(log);
    Database db(dir.path());
    try {
        db.DbRUN(true);
    } catch (const DbError &e) {
        out.faults << QStringLiteral("the shop does not open: ") + e.message();
        return out;
    }
    out.faults += test::shopFaults(db.main());
    out.faults += verifyActions(db.main(), log);
    return out;
}

QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Crash, KilledWritersLeaveASoundShopHoldingEveryCommittedAction) {
    QList<unsigned> seeds;
    if (const int only = qEnvironmentVariableIntValue("ZUD_CRASH_SEED"); only > 0)
        seeds << unsigned(only);
    else
        for (int i = 0; i < (longRun() ? 300 : 30); ++i)
            seeds << unsigned(7000 + i);
    int killed = 0, selfKilled = 0, committed = 0;
    for (unsigned seed : seeds) {
        const Cycle c = Cycle::of(seed);
        SCOPED_TRACE("crash cycle " + std::to_string(seed) + " (ZUD_CRASH_SEED=" + std::to_string(seed) + ")");
        const Outcome o = runCycle(c);
        EXPECT_EQ(test::faultText(o.faults), "") << "seed " << seed;
        killed += o.killed ? 1 : 0;
        selfKilled += o.killed && c.selfKill ? 1 : 0;
        committed += o.committed;
    }
    std::printf("%d kills (%d at a file write or sync, %d after a random delay) over %lld cycles, "
                "%d committed actions checked\n",
                killed, selfKilled, killed - selfKilled, qint64(seeds.size()), committed);
    EXPECT_GE(killed, int(seeds.size()) / 2); // the writer was really interrupted, not just finished
}

// The checks above are not blind: each kind of damage a kill could do, made by hand on a shop the
// writer worked on, is reported.
TEST(Crash, TheChecksSeeEachKindOfDamage) {
    QTemporaryDir worked;
    copyShop(shopFolder(), worked.path());
    const QString log = worked.path() + QStringLiteral("/actions.log");
    QProcess writer;
    writer.start(QStringLiteral(CRASH_WRITER), {worked.path(), QStringLiteral("31"), log, QStringLiteral("1500")});
    ASSERT_TRUE(writer.waitForFinished(120000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);
    {
        Database db(worked.path());
        db.DbRUN(true);
        ASSERT_EQ(test::faultText(test::shopFaults(db.main()) + verifyActions(db.main(), log)), "");
    }
    // What the writer committed last of each kind.
    QHash<QString, QStringList> lastDone;
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            if (const QStringList w = line.split(u' '); w[0] == QLatin1String("done"))
                lastDone[w[2]] = w.mid(3);
    }
    for (const char *kind : {"client", "clientmod", "reception", "linemod", "state", "work", "exit", "toggle", "payment"})
        ASSERT_TRUE(lastDone.contains(QLatin1String(kind))) << kind;
    struct Case {
        const char *what;
        QString sql;
        const char *reported;
    } cases[] = {
        {"a voucher without its machines", "DELETE FROM BonEntreDetails WHERE id_bonR = " + lastDone["reception"][0],
         "bons de réception sans machine"},
        {"a machine without its first state", "DELETE FROM historique_etat WHERE etat = 0 AND Id_machine = " +
                                                  lastDone["reception"][1].section(u',', 0, 0),
         "machines sans leur premier état"},
        {"a counter below its ids", QStringLiteral("UPDATE COMPTER SET Code_Machine = (SELECT max(Id_machine) - 1 FROM BonEntreDetails)"),
         "COMPTER.Code_Machine"},
        {"a balance off the rule", QStringLiteral("UPDATE Clients SET Versment = coalesce(Versment, 0) + 1"),
         "the rule gives"},
        {"a committed work missing", "DELETE FROM Trav_effect WHERE id_trav_effct = " + lastDone["work"][0], "work "},
        {"a committed change undone", "UPDATE Clients SET Adresse = 'X' WHERE id_client = " + lastDone["clientmod"][0],
         "address "},
        {"a committed state undone", "UPDATE BonEntreDetails SET etat_ent = 5 WHERE Id_machine = " + lastDone["state"][0],
         "state "},
        {"a committed exit voucher missing", "DELETE FROM BonSortie WHERE id_bonS = " + lastDone["exit"][0],
         "exit voucher "},
        {"a validation undone", "UPDATE BonSortie SET Valider = 1 - Valider WHERE id_bonS = " + lastDone["toggle"][0],
         "validated "},
        {"a committed payment missing", "DELETE FROM VersementListe WHERE Id_versement = " + lastDone["payment"][0],
         "payment "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        copyShop(worked.path(), dir.path());
        QFile::copy(log, dir.path() + QStringLiteral("/actions.log"));
        Database db(dir.path());
        db.DbRUN(true);
        db.main().exec(c.sql);
        const QStringList faults = test::shopFaults(db.main()) + verifyActions(db.main(), dir.path() + "/actions.log");
        EXPECT_TRUE(faults.join(u'\n').contains(QString::fromUtf8(c.reported))) << qPrintable(faults.join(u'\n'));
    }
}

// The repair tool killed at random instants: data.db is always there and opens (the damaged
// file as it was, or the rebuilt one), and the next repair leaves a sound shop and no leftover.
TEST(Crash, AKilledRepairAlwaysLeavesADataDb) {
    QTemporaryDir damagedShop;
    copyShop(shopFolder(), damagedShop.path());
    {
        QFile f(damagedShop.path() + "/data.db");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2 / 4096 * 4096);
        f.write(QByteArray(4096, '\x33'));
    }
    const QByteArray damaged = bytesOf(damagedShop.path() + "/data.db");
    // The kills fall anywhere within the time a whole repair takes here.
    qint64 span = 0;
    {
        QTemporaryDir dir;
        copyShop(damagedShop.path(), dir.path());
        QProcess tool;
        QElapsedTimer timer;
        timer.start();
        tool.start(QStringLiteral(ZUDMANTEL_ADMIN), {QStringLiteral("repair"), dir.path()});
        ASSERT_TRUE(tool.waitForFinished(120000));
        span = std::max<qint64>(timer.elapsed(), 20);
    }
    const int kills = longRun() ? 100 : 12;
    int interrupted = 0;
    for (int i = 0; i < kills; ++i) {
        const unsigned seed = 9100 + i;
        SCOPED_TRACE("repair kill " + std::to_string(seed));
        std::mt19937 rng(seed);
        QTemporaryDir dir;
        copyShop(damagedShop.path(), dir.path());
        QProcess tool;
        tool.start(QStringLiteral(ZUDMANTEL_ADMIN), {QStringLiteral("repair"), dir.path()});
        ASSERT_TRUE(tool.waitForStarted(30000));
        QThread::msleep(rng() % quint32(span));
        tool.kill();
        tool.waitForFinished(60000);
        interrupted += tool.exitStatus() == QProcess::CrashExit ? 1 : 0;
        const QString path = dir.path() + "/data.db";
        ASSERT_TRUE(QFile::exists(path));
        if (bytesOf(path) != damaged) { // already replaced: the rebuilt file
            Database db(dir.path());
            ASSERT_NO_THROW(db.DbRUN(true));
            EXPECT_EQ(test::faultText(test::integrityFaults(db.main())), "");
        }
        repairMainDatabase(dir.path()); // finishes the work, or finds the rebuilt file sound
        Database db(dir.path());
        ASSERT_NO_THROW(db.DbRUN(true));
        EXPECT_EQ(test::faultText(test::integrityFaults(db.main())), "");
        EXPECT_EQ(test::faultText(test::numberingFaults(db.main())), "");
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            EXPECT_FALSE(name.contains(QStringLiteral("reconstruction")) || name.contains(QStringLiteral("sauvetage")))
                << name.toStdString();
    }
    std::printf("%d of %d repairs killed before their end\n", interrupted, kills);
}
