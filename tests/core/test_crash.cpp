// Killing the program in the middle of its writes never damages a shop. A writer process
// (tests/crash/crash_writer.cpp) runs the program's real write actions on a copy of a generated
// shop and is killed with SIGKILL at a random instant: by this test after a random delay, or by
// itself at a random file write or sync of the database. After each kill the shop opens as the
// program opens it, passes the integrity check and the invariants (support/ShopChecks.h), and
// holds every action the writer had committed. The repair killed at random instants always
// leaves a data.db that opens, and the next repair finishes the work.
// Each cycle prints its seed; ZUD_CRASH_SEED=S runs cycle S alone. ZUD_LONG=1 (scripts/test
// --long) runs hundreds of kills.
#include "delivery/ExitVoucher.h"
#include "demo/DemoData.h"
#include "storage/Database.h"
#include "storage/InstallConfig.h"
#include "storage/Installation.h"
#include "support/ShopChecks.h"
#include "workshop/MachineStates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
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

// The machines as the writer's actions leave them: each machine's state and the state it was in
// before it was handed back, each exit voucher's machines and whether it is validated. It
// starts from the generated shop and follows every committed action of the log.
struct MachineModel {
    struct Machine {
        int etat = 0;
        std::optional<int> before; // LastEtat_ent: the state a devalidation goes back to
    };
    std::map<qint64, Machine> machines;
    std::map<qint64, QList<qint64>> exitMachines; // exit voucher -> machines of its machine lines
    std::map<qint64, bool> validated;

    static MachineModel read(Connection &db) {
        MachineModel m;
        Statement st = db.prepare(
            QStringLiteral("SELECT Id_machine, coalesce(etat_ent, 0), LastEtat_ent FROM BonEntreDetails ORDER BY Id_machine"));
        while (st.step())
            m.machines[st.integer(0)] = {int(st.integer(1)),
                                         st.isNull(2) ? std::nullopt : std::optional<int>(int(st.integer(2)))};
        Statement lines = db.prepare(
            QStringLiteral("SELECT id_bonS, Id_machine FROM BonSortieDetails WHERE TYPE_Details = 1 ORDER BY Id_bonDetail"));
        while (lines.step())
            m.exitMachines[lines.integer(0)] << lines.integer(1);
        Statement exits = db.prepare(QStringLiteral("SELECT id_bonS, coalesce(Valider, 0) FROM BonSortie"));
        while (exits.step())
            m.validated[exits.integer(0)] = exits.integer(1) != 0;
        return m;
    }

    // The effect of one action of the log (`a`: its arguments). Returns false for an action that
    // changes no machine and no validation. A toggle whose outcome is not logged ("?", the one
    // running at the kill) turns the voucher's validation over.
    bool apply(const QString &kind, const QStringList &a) {
        if (kind == QLatin1String("reception")) {
            for (const QString &id : a[1].split(u','))
                machines[id.toLongLong()] = {0, std::nullopt};
        } else if (kind == QLatin1String("state")) {
            machines[a[0].toLongLong()].etat = a[2].toInt();
        } else if (kind == QLatin1String("exit") && a[0] != QLatin1String("?")) {
            QList<qint64> &on = exitMachines[a[0].toLongLong()];
            for (const QString &id : a[1].split(u','))
                if (id != QLatin1String("-"))
                    on << id.toLongLong();
            validated[a[0].toLongLong()] = false;
        } else if (kind == QLatin1String("toggle")) {
            const qint64 N = a[0].toLongLong();
            const bool validate = a[1] == QLatin1String("?") ? !validated[N] : a[1] == QLatin1String("1");
            validated[N] = validate;
            // Validation hands the machines back (state 6, keeping the state they leave);
            // devalidation puts a handed-back machine back into that state.
            for (qint64 id : exitMachines[N]) {
                Machine &m = machines[id];
                if (validate && m.etat != kHandedBack)
                    m.before = m.etat;
                if (validate)
                    m.etat = kHandedBack;
                else if (m.etat == kHandedBack)
                    m.etat = m.before.value_or(m.etat);
            }
        } else {
            return false;
        }
        return true;
    }

    // Where `db` differs: every machine's state, every exit voucher's validation.
    QStringList differences(Connection &db) const {
        QStringList out;
        Statement st = db.prepare(QStringLiteral("SELECT coalesce(etat_ent, 0) FROM BonEntreDetails WHERE Id_machine = ?"));
        for (const auto &[id, m] : machines) {
            st.reset();
            st.bindInt(1, id);
            const QString found = st.step() ? QString::number(st.integer(0)) : QStringLiteral("no machine");
            if (found != QString::number(m.etat))
                out << QStringLiteral("state %1: %2 expected, %3 found").arg(id).arg(m.etat).arg(found);
        }
        Statement v = db.prepare(QStringLiteral("SELECT coalesce(Valider, 0) FROM BonSortie WHERE id_bonS = ?"));
        for (const auto &[N, on] : validated) {
            v.reset();
            v.bindInt(1, N);
            const QString found = v.step() ? QString::number(v.integer(0)) : QStringLiteral("no voucher");
            if (found != QString::number(on ? 1 : 0))
                out << QStringLiteral("validated %1: %2 expected, %3 found").arg(N).arg(on ? 1 : 0).arg(found);
        }
        return out;
    }

    static constexpr int kHandedBack = 6;
};

// A small generated shop, made once and copied for every cycle, and its machines before any action.
struct Shop {
    QTemporaryDir dir;
    MachineModel start;
    Shop() {
        createInstallation(dir.path());
        Database db(dir.path());
        db.DbRUN(true);
        demo::generate(db.main(), 0.02, QDateTime(kToday, QTime(12, 0)));
        start = MachineModel::read(db.main());
        db.DbRUN(false);
    }
};

const Shop &shop() {
    static const Shop s;
    return s;
}

const QString &shopFolder() {
    static const QString path = shop().dir.path();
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
// writer died (committed or not, both are sound). Every machine's state and every exit
// voucher's validation follow the actions from the shop as generated (MachineModel), with or
// without the running action as a whole.
QStringList verifyActions(Connection &db, const QString &logPath) {
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("no log")};
    // The value each changed row must end with: "<what> <id>" -> its text ("" for a row deleted).
    static const QHash<QString, QString> valueSql = {
        {QStringLiteral("address"), QStringLiteral("SELECT Adresse FROM Clients WHERE id_client = ?")},
        {QStringLiteral("remark"), QStringLiteral("SELECT remarques FROM BonEntreDetails WHERE Id_machine = ?")},
        {QStringLiteral("payment"), QStringLiteral("SELECT Montant FROM VersementListe WHERE Id_versement = ?")},
    };
    QHash<QString, QString> last;
    // What the action running at the kill would have changed: key -> value.
    QPair<QString, QString> running;
    // The running action's kind and arguments, for its effect on the machines.
    QStringList runningAction;
    auto changeOf = [](const QString &kind, const QStringList &a) -> QPair<QString, QString> {
        if (kind == QLatin1String("clientmod"))
            return {QStringLiteral("address ") + a[0], QStringLiteral("RUE ") + a[1]};
        if (kind == QLatin1String("linemod"))
            return {QStringLiteral("remark ") + a[0], QStringLiteral("REM ") + a[1]};
        if (kind == QLatin1String("payment") && a[0] != QLatin1String("?"))
            return {QStringLiteral("payment ") + a[0], a[2]};
        if (kind == QLatin1String("paymod"))
            return {QStringLiteral("payment ") + a[0], a[1]};
        if (kind == QLatin1String("paydel"))
            return {QStringLiteral("payment ") + a[0], QString()};
        return {};
    };
    MachineModel model = shop().start;
    QStringList faults;
    QString lastBegin;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList w = line.split(u' ');
        if (w.size() < 3)
            continue;
        const QString &kind = w[2];
        const QStringList a = w.mid(3);
        if (w[0] == QLatin1String("begin")) {
            lastBegin = w[1];
            running = changeOf(kind, a);
            runningAction = w.mid(2);
            continue;
        }
        if (w[1] == lastBegin) {
            running = {};
            runningAction.clear();
        }
        if (const auto change = changeOf(kind, a); !change.first.isEmpty())
            last[change.first] = change.second;
        model.apply(kind, a);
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
        if (got != it.value() && !(running.first == it.key() && got == running.second))
            faults << QStringLiteral("%1: %2 expected, %3 found").arg(it.key(), it.value(), got);
    }
    // The machines as the committed actions leave them, or with the running action too: it
    // committed whole or not at all.
    QStringList machineFaults = model.differences(db);
    if (!machineFaults.isEmpty() && !runningAction.isEmpty()) {
        MachineModel withRunning = model;
        if (withRunning.apply(runningAction[0], runningAction.mid(1))) {
            const QStringList other = withRunning.differences(db);
            if (other.isEmpty())
                machineFaults.clear();
            for (const QString &fault : other)
                machineFaults << QStringLiteral("with the running action, ") + fault;
        }
    }
    return faults + machineFaults;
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
    writer.start(QStringLiteral(CRASH_WRITER),
                 {dir.path(), QString::number(c.seed), log, QString::number(c.selfKill ? c.killAt : 0)});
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
        {"a machine without its first state",
         "DELETE FROM historique_etat WHERE etat = 0 AND Id_machine = " + lastDone["reception"][1].section(u',', 0, 0),
         "machines sans leur premier état"},
        {"a counter below its ids",
         QStringLiteral("UPDATE COMPTER SET Code_Machine = (SELECT max(Id_machine) - 1 FROM BonEntreDetails)"),
         "COMPTER.Code_Machine"},
        {"a balance off the rule", QStringLiteral("UPDATE Clients SET Versment = coalesce(Versment, 0) + 1"), "the rule gives"},
        {"a committed work missing", "DELETE FROM Trav_effect WHERE id_trav_effct = " + lastDone["work"][0], "work "},
        {"a committed change undone", "UPDATE Clients SET Adresse = 'X' WHERE id_client = " + lastDone["clientmod"][0],
         "address "},
        {"a committed state undone", "UPDATE BonEntreDetails SET etat_ent = 5 WHERE Id_machine = " + lastDone["state"][0],
         "state "},
        {"a committed exit voucher missing", "DELETE FROM BonSortie WHERE id_bonS = " + lastDone["exit"][0], "exit voucher "},
        {"a validation undone", "UPDATE BonSortie SET Valider = 1 - Valider WHERE id_bonS = " + lastDone["toggle"][0],
         "validated "},
        {"a committed payment missing", "DELETE FROM VersementListe WHERE Id_versement = " + lastDone["payment"][0], "payment "},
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

// The checks follow an exit voucher's validation to the machines on it: handed back (state 6)
// when it is validated, back in the state they left when it is devalidated, and the running
// action counted whole or not at all. A machine left behind by any of them is reported.
TEST(Crash, TheChecksFollowAValidationToItsMachines) {
    QTemporaryDir dir;
    copyShop(shopFolder(), dir.path());
    const QString log = dir.path() + QStringLiteral("/actions.log");
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::WriteOnly));
    auto logged = [&logFile](const QString &line) {
        logFile.write((line + u'\n').toUtf8());
        logFile.flush();
    };
    Database db(dir.path());
    db.DbRUN(true);
    Connection &c = db.main();
    const qint64 user = c.scalar("SELECT min(Utilisateur_Code) FROM Utilisateurs").toLongLong();
    const qint64 m = c.scalar("SELECT min(Id_machine) FROM BonEntreDetails WHERE coalesce(sortie, 0) = 0 "
                              "AND coalesce(etat_ent, 0) <> 4")
                         .toLongLong();
    ASSERT_GT(m, 0);
    const qint64 h = workshop::applyStateChange(c, user, m, 4, kToday, QTime(9, 0));
    ASSERT_GT(h, 0);
    logged(QStringLiteral("done 1 state %1 %2 4").arg(m).arg(h));
    delivery::ExitVoucher v(c, user);
    v.startNew(kToday, QTime(10, 0));
    ASSERT_TRUE(v.setClient(workshop::loadMachine(c, m)->idClient));
    ASSERT_TRUE(v.addMachineLine(m));
    const qint64 N = v.save();
    logged(QStringLiteral("done 2 exit %1 %2").arg(N).arg(m));

    // The checks find nothing, and report the machine put back in `wrongState`.
    auto expectChecked = [&](int wrongState, const QString &reported) {
        EXPECT_EQ(test::faultText(verifyActions(c, log)), "");
        Transaction undo(c);
        c.scalar("UPDATE BonEntreDetails SET etat_ent = ? WHERE Id_machine = ?", {wrongState, m});
        const std::string faults = test::faultText(verifyActions(c, log));
        EXPECT_NE(faults.find(reported.toStdString()), std::string::npos) << faults;
    };
    const QString inWorkshop = QStringLiteral("state %1: 4 expected, 6 found").arg(m);
    const QString handedBack = QStringLiteral("state %1: 6 expected, 4 found").arg(m);
    {
        SCOPED_TRACE("validated");
        ASSERT_EQ(delivery::toggleValidation(c, N, user), delivery::Toggle::Validated);
        logged(QStringLiteral("done 3 toggle %1 1").arg(N));
        expectChecked(4, handedBack);
    }
    {
        SCOPED_TRACE("devalidated");
        ASSERT_EQ(delivery::toggleValidation(c, N, user), delivery::Toggle::Devalidated);
        logged(QStringLiteral("done 4 toggle %1 0").arg(N));
        expectChecked(6, inWorkshop);
    }
    {
        SCOPED_TRACE("running, not committed");
        logged(QStringLiteral("begin 5 toggle %1 ?").arg(N));
        expectChecked(6, inWorkshop);
    }
    {
        SCOPED_TRACE("running, committed");
        ASSERT_EQ(delivery::toggleValidation(c, N, user), delivery::Toggle::Validated);
        expectChecked(4, handedBack);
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
