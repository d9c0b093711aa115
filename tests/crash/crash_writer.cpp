// The writer of the crash tests (tests/core/test_crash.cpp): opens a shop as the program does
// and runs the program's real write actions on it, chosen from a seed, until it is killed.
//
//   crash_writer FOLDER SEED LOG [KILL_AT]
//
// Prints "ready" once the database is open. Before each action it appends "begin N KIND ARGS"
// to LOG, after the action's commit "done N KIND ARGS", so every "done" line is an action the
// database must hold. KILL_AT > 0: the writer kills itself (SIGKILL) just before its KILL_AT-th
// file write or sync of the database files, a point the seed makes reproducible. Without
// being killed it stops after kMaxActions actions.
//
// Each action is one entry of the table in Writer::run(); a new write of the program joins it
// with its "done" line, which test_crash.cpp's verifyActions checks.
#include "clients/Clients.h"
#include "delivery/ExitVoucher.h"
#include "payments/Payments.h"
#include "reception/ReceptionVoucher.h"
#include "storage/Database.h"
#include "workshop/MachineStates.h"
#include "workshop/Works.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <vector>

using namespace zud;
using storage::Connection;

namespace {

// Upper bound on the run, so an unkilled writer exits. Actions that find nothing to do still use
// up a number.
constexpr int kMaxActions = 300;
// Every action writes on this one day, so runs with the same seed store the same dates.
const QDate kDay(2024, 3, 18);

// ------------------------------------------------------------ a VFS that kills on cue

namespace shim {

// The default VFS found at install time; every shim method forwards to the files it opens.
sqlite3_vfs *base = nullptr;
// Copy of the base VFS with a larger file size and its own xOpen, registered under its own name.
sqlite3_vfs vfs;
long remaining = 0; // file writes and syncs left before the kill; 0: never

// Called before each write and sync. With KILL_AT 3, the first two calls take remaining to 2 and
// then 1, and the third takes it to 0 and raises SIGKILL before that write reaches the file. At 0
// it is never decremented, so no kill happens.
void tick() {
    if (remaining > 0 && --remaining == 0)
        std::raise(SIGKILL);
}

// SQLite allocates szOsFile bytes per open file. head comes first, so the sqlite3_file pointer
// SQLite holds can be cast to File, and the base VFS's own file object sits right after the
// wrapper in the same block.
struct File {
    sqlite3_file head;
    sqlite3_file *real;
};

// Recovers the base VFS file behind a wrapper.
sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }

// Only xWrite and xSync count toward the kill. Reads, truncates, locks and shared-memory calls
// forward unchanged.
int xClose(sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); }
int xWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
    // The count comes before forwarding, so the killing write is never passed on.
    tick();
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); }
int xSync(sqlite3_file *f, int flags) {
    // A kill here leaves earlier writes issued but not synced.
    tick();
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *s) { return real(f)->pMethods->xFileSize(real(f), s); }
int xLock(sqlite3_file *f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file *f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file *f, int *r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int xFileControl(sqlite3_file *f, int op, void *a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int xSectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file *f, int pg, int sz, int extend, void volatile **p) {
    return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, p);
}
int xShmLock(sqlite3_file *f, int o, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), o, n, flags); }
void xShmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file *f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

// Version 3 of the method table includes the shared-memory and fetch slots, all of them forwarded.
const sqlite3_io_methods methods = {3,
                                    xClose,
                                    xRead,
                                    xWrite,
                                    xTruncate,
                                    xSync,
                                    xFileSize,
                                    xLock,
                                    xUnlock,
                                    xCheckReservedLock,
                                    xFileControl,
                                    xSectorSize,
                                    xDeviceCharacteristics,
                                    xShmMap,
                                    xShmLock,
                                    xShmBarrier,
                                    xShmUnmap,
                                    xFetch,
                                    xUnfetch};

// real points into the extra bytes after the wrapper that szOsFile reserved, and the base VFS
// opens its file there. pMethods is set only when that open succeeded with methods, so a failed
// open leaves no method table for SQLite to call xClose through.
int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags) {
    auto *p = reinterpret_cast<File *>(f);
    p->real = reinterpret_cast<sqlite3_file *>(p + 1);
    const int rc = base->xOpen(base, name, p->real, flags, outFlags);
    p->head.pMethods = rc == SQLITE_OK && p->real->pMethods ? &methods : nullptr;
    return rc;
}

// Every connection opened afterwards goes through the shim.
void install(long killAt) {
    remaining = killAt;
    base = sqlite3_vfs_find(nullptr);
    vfs = *base;
    vfs.zName = "crashshim";
    // Room for the wrapper followed by the base VFS's file object, matching the p + 1 in xOpen.
    vfs.szOsFile = int(sizeof(File)) + base->szOsFile;
    vfs.xOpen = xOpen;
    // Registering as the default makes connections that name no VFS, like the program's own, use
    // the shim.
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace shim

// ------------------------------------------------------------ the actions

class Writer {
public:
    // Loads the ids already in the shop so actions act on real rows. Machines are taken only when
    // not on an exit voucher, and payments only when not tied to one (id_BonS null or <= 0). Each
    // model is joined to its brand to get the family and brand a reception line needs.
    Writer(Connection &db, unsigned seed, FILE *log) : db_(db), rng_(seed), log_(log) {
        ids(QStringLiteral("SELECT id_client FROM Clients"), clients_);
        ids(QStringLiteral("SELECT Utilisateur_Code FROM Utilisateurs"), users_);
        ids(QStringLiteral("SELECT id_bonR FROM BonEntre"), vouchers_);
        ids(QStringLiteral("SELECT Id_machine FROM BonEntreDetails WHERE coalesce(sortie, 0) = 0"), machines_);
        ids(QStringLiteral("SELECT id_trave FROM Liste_traveaux"), works_);
        ids(QStringLiteral("SELECT id_panes FROM Liste_panes"), faults_);
        ids(QStringLiteral("SELECT id_bonS FROM BonSortie"), exits_);
        ids(QStringLiteral("SELECT Id_versement FROM VersementListe WHERE coalesce(id_BonS, 0) <= 0"), payments_);
        storage::Statement st = db_.prepare(QStringLiteral(
            "SELECT m.id_famille, m.id_marque, o.id_model FROM Models o JOIN Marques m ON m.id_marque = o.id_marque"));
        while (st.step())
            models_.push_back({st.integer(0), st.integer(1), st.integer(2)});
    }

    // Picks each action with probability weight/25, since the weights sum to 25. For pick 9: minus
    // 2, 2, 3 and 2 leaves 0, which is below changeState's 4, so changeState runs.
    void run() {
        struct Action {
            int weight;
            void (Writer::*run)();
        };
        static const Action actions[] = {
            {2, &Writer::newClient},   {2, &Writer::modifyClient}, {3, &Writer::newReception},  {2, &Writer::modifyLine},
            {4, &Writer::changeState}, {3, &Writer::addWork},      {1, &Writer::balance},       {2, &Writer::newExit},
            {2, &Writer::toggleExit},  {2, &Writer::addPayment},   {1, &Writer::modifyPayment}, {1, &Writer::deletePayment},
        };
        int total = 0;
        for (const Action &a : actions)
            total += a.weight;
        // n_ is the action number written in every log line and used in tokens.
        for (n_ = 1; n_ <= kMaxActions; ++n_) {
            int pick = int(rng_() % unsigned(total));
            for (const Action &a : actions) {
                if (pick < a.weight) {
                    (this->*a.run)();
                    break;
                }
                pick -= a.weight;
            }
        }
    }

private:
    struct Model {
        qint64 famille, marque, model;
    };

    void ids(const QString &sql, std::vector<qint64> &out) {
        storage::Statement st = db_.prepare(sql);
        while (st.step())
            out.push_back(st.integer(0));
    }
    // Returns 0 for an empty list, which the actions treat as nothing to act on.
    qint64 any(const std::vector<qint64> &v) { return v.empty() ? 0 : v[rng_() % v.size()]; }
    // A time from 08:00 up to 36000 seconds (10 hours) later.
    QTime now() { return QTime(8, 0).addSecs(int(rng_() % 36000)); }
    // Text made from the action number and a random number, stored by the action and repeated in
    // its log line so the checker can find it.
    QString token() { return QStringLiteral("T%1X%2").arg(n_).arg(rng_() % 100000); }
    qint64 user() { return any(users_); }

    // One line, written whole: a kill never leaves half a line that parses.
    void line(const QString &text) {
        // fflush hands the line to the OS before the next database write. SIGKILL ends only the
        // process, so the line stays in the file.
        const QByteArray bytes = (text + u'\n').toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), log_);
        std::fflush(log_);
    }
    // begin precedes the action's writes and done follows its commit; a begin with no done marks
    // an action that may or may not have landed.
    void begin(const QString &what) { line(QStringLiteral("begin %1 %2").arg(n_).arg(what)); }
    void done(const QString &what) { line(QStringLiteral("done %1 %2").arg(n_).arg(what)); }

    void newClient() {
        const QString t = token();
        clients::Client c = clients::startNewClient(db_, user());
        c.RaisonSocial = QStringLiteral("CLIENT ") + t;
        c.Telephone = QStringLiteral("0550%1").arg(rng_() % 1000000);
        c.Date_Creation = kDay;
        // The client id is known only after createClient, so begin logs "?".
        begin(QStringLiteral("client ? ") + t);
        const qint64 id = clients::createClient(db_, c, user());
        done(QStringLiteral("client %1 %2").arg(id).arg(t));
        // New ids join the lists so later actions can modify them.
        clients_.push_back(id);
    }

    void modifyClient() {
        const qint64 id = any(clients_);
        auto c = clients::loadClient(db_, id);
        // When there is no client, or the row does not load, nothing is logged.
        if (!c)
            return;
        const QString t = token();
        c->Adresse = QStringLiteral("RUE ") + t;
        begin(QStringLiteral("clientmod %1 %2").arg(id).arg(t));
        clients::modifyClient(db_, *c, user());
        done(QStringLiteral("clientmod %1 %2").arg(id).arg(t));
    }

    // Needs a client and a model. The voucher's random source is fed from rng_, so its random
    // parts repeat with the seed. Each voucher gets 1–3 lines, each with a model, a serial, a
    // priority 0–2 and at most one fault. Only save writes, and it returns the voucher number, so
    // begin logs "?".
    void newReception() {
        if (clients_.empty() || models_.empty())
            return;
        reception::ReceptionVoucher v(db_, user());
        v.setRandomSource([this] { return int(rng_() % 999); });
        const QTime at = now();
        v.startNew(kDay, at);
        v.setClient(any(clients_));
        const int count = 1 + int(rng_() % 3);
        QStringList machines;
        for (int i = 0; i < count; ++i) {
            reception::MachineLine l = v.newLine(reception::readLineDefaults(db_));
            const Model &m = models_[rng_() % models_.size()];
            l.Id_famille = m.famille, l.id_marque = m.marque, l.id_model = m.model;
            l.serial_n = QStringLiteral("SN") + token();
            l.Periorite = int(rng_() % 3);
            reception::FaultList f;
            if (const qint64 pane = any(faults_))
                f.add({0, 0, pane, QStringLiteral("PANNE")});
            v.addLine(l, f, kDay, at);
            machines << QString::number(l.Id_machine);
        }
        begin(QStringLiteral("reception ? ") + machines.join(u','));
        const qint64 N = v.save();
        done(QStringLiteral("reception %1 %2").arg(N).arg(machines.join(u',')));
        vouchers_.push_back(N);
        for (const QString &m : machines)
            machines_.push_back(m.toLongLong());
    }

    // Edits the remark of one line of an existing voucher. Once openExisting succeeds, every path
    // ends in cancel or save. A line the voucher refuses to change is skipped, and the saved
    // faults are loaded back so modifyLine keeps them. begin comes right before save, the only
    // write.
    void modifyLine() {
        const qint64 N = any(vouchers_);
        reception::ReceptionVoucher v(db_, user());
        if (!N || !v.openExisting(N))
            return;
        const auto lines = v.lines();
        if (lines.empty()) {
            v.cancel();
            return;
        }
        reception::MachineLine l = lines[rng_() % lines.size()];
        if (v.canChange(l.Id_machine) != reception::LineRefusal::None) {
            v.cancel();
            return;
        }
        const QString t = token();
        l.remarques = QStringLiteral("REM ") + t;
        reception::FaultList f;
        f.assign(v.LoadPannes(l.Id_machine));
        v.modifyLine(l, f, kDay);
        begin(QStringLiteral("linemod %1 %2").arg(l.Id_machine).arg(t));
        v.save();
        done(QStringLiteral("linemod %1 %2").arg(l.Id_machine).arg(t));
    }

    void changeState() {
        // The rule refuses 5 and Sortie as targets, so only these are drawn.
        static const int states[] = {0, 1, 2, 3, 4, 7};
        const qint64 m = any(machines_);
        const int etat = states[rng_() % 6];
        const auto machine = workshop::loadMachine(db_, m);
        // Only changes the rule allows are attempted, so a begin is logged only for changes
        // expected to be written.
        if (!machine || workshop::checkStateChange(db_, machine->idBonR, m, etat).kind != workshop::StateChangeCheck::Allowed)
            return;
        begin(QStringLiteral("state %1 ? %2").arg(m).arg(etat));
        const qint64 h = workshop::applyStateChange(db_, user(), m, etat, kDay, now());
        // h is the new history id; when applyStateChange writes nothing, only the begin line
        // remains.
        if (h > 0)
            done(QStringLiteral("state %1 %2 %3").arg(m).arg(h).arg(etat));
    }

    void addWork() {
        const qint64 m = any(machines_), w = any(works_);
        if (!m || !w)
            return;
        begin(QStringLiteral("work ? %1").arg(m));
        const qint64 id = workshop::addWork(db_, user(), m, w, kDay, now());
        // 0 means no work was added, for example on a machine that is on an exit voucher; only the
        // begin is logged.
        if (id == 0)
            return;
        // The totals are stored only by closeMachine, so done is logged after both writes.
        workshop::closeMachine(db_, m); // closing the machine window totals its works
        done(QStringLiteral("work %1 %2").arg(id).arg(m));
    }

    void balance() {
        const qint64 c = any(clients_);
        begin(QStringLiteral("balance %1").arg(c));
        clients::applyBalanceRule(db_, c);
        done(QStringLiteral("balance %1").arg(c));
    }

    // An exit voucher for the client of a machine in the workshop: that machine and another
    // of the same client's when there is one, a free line, a payment.
    void newExit() {
        // The first machine must load and not be on an exit voucher.
        const qint64 first = any(machines_);
        const auto machine = first ? workshop::loadMachine(db_, first) : std::nullopt;
        if (!machine || machine->sortie)
            return;
        delivery::ExitVoucher v(db_, user());
        v.startNew(kDay, now());
        v.setClient(machine->idClient);
        QStringList taken;
        // The second draw may repeat the first; taken stops a duplicate line. Only machines
        // addMachineLine accepts are recorded.
        for (qint64 m : {first, any(machines_)})
            if (!taken.contains(QString::number(m)) && v.addMachineLine(m))
                taken << QString::number(m);
        // A free line priced 100–5099 cents and a payment of 0–19999 cents.
        v.addFreeLine(QStringLiteral("PIECE ") + token(), Money::fromCents(qint64(rng_() % 5000) + 100), 1);
        v.setPayment(Money::fromCents(qint64(rng_() % 20000)));
        begin(QStringLiteral("exit ? ") + taken.join(u','));
        const qint64 N = v.save();
        // "-" keeps the field present when no machine line was accepted.
        done(QStringLiteral("exit %1 %2").arg(N).arg(taken.isEmpty() ? QStringLiteral("-") : taken.join(u',')));
        exits_.push_back(N);
        // Machines handed out on this voucher leave the list, so later actions do not pick them.
        for (const QString &m : taken)
            machines_.erase(std::find(machines_.begin(), machines_.end(), m.toLongLong()));
    }

    void toggleExit() {
        const qint64 N = any(exits_);
        if (!N)
            return;
        begin(QStringLiteral("toggle %1 ?").arg(N));
        // Done records 1 when validated and 0 otherwise; NotFound leaves only the begin.
        const delivery::Toggle t = delivery::toggleValidation(db_, N, user());
        if (t != delivery::Toggle::NotFound)
            done(QStringLiteral("toggle %1 %2").arg(N).arg(t == delivery::Toggle::Validated ? 1 : 0));
    }

    void addPayment() {
        const qint64 c = any(clients_);
        // 100–50099 cents, never zero.
        const qint64 cents = 100 + qint64(rng_() % 50000);
        begin(QStringLiteral("payment ? %1 %2").arg(c).arg(cents));
        const payments::Added a = payments::addPayment(db_, c, {Money::fromCents(cents), QStringLiteral("ACOMPTE")}, kDay, now(),
                                                       user());
        if (a.outcome != payments::Outcome::Ok)
            return;
        // The payment is logged and kept for later edits only when the outcome is Ok.
        done(QStringLiteral("payment %1 %2 %3").arg(a.Id_versement).arg(c).arg(cents));
        payments_.push_back(a.Id_versement);
    }

    void modifyPayment() {
        const qint64 id = any(payments_);
        const qint64 cents = 100 + qint64(rng_() % 50000);
        // With no payment, nothing is logged.
        if (!id)
            return;
        begin(QStringLiteral("paymod %1 %2").arg(id).arg(cents));
        if (payments::modifyPayment(db_, id, {Money::fromCents(cents), QStringLiteral("CORRIGE")}, kDay, now(), user()) ==
            payments::Outcome::Ok)
            done(QStringLiteral("paymod %1 %2").arg(id).arg(cents));
    }

    void deletePayment() {
        const qint64 id = any(payments_);
        if (!id)
            return;
        begin(QStringLiteral("paydel %1").arg(id));
        if (payments::deletePayment(db_, id, user()) == payments::Outcome::Ok)
            done(QStringLiteral("paydel %1").arg(id));
        // The id leaves the list whatever the outcome, so it is not drawn again.
        payments_.erase(std::find(payments_.begin(), payments_.end(), id));
    }

    Connection &db_;
    // The one source of choices: the same seed on the same starting database repeats the same
    // actions.
    std::mt19937 rng_;
    // Opened and closed by main; the writer only appends to it.
    FILE *log_;
    int n_ = 0;
    std::vector<qint64> clients_, users_, vouchers_, machines_, works_, faults_, exits_, payments_;
    std::vector<Model> models_;
};

} // namespace

// Exit code 2 means bad arguments or no log file, and 1 means a database error. A kill ends the
// process before any of this returns.
int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: crash_writer FOLDER SEED LOG [KILL_AT]\n");
        return 2;
    }
    const unsigned seed = unsigned(std::strtoul(argv[2], nullptr, 10));
    const long killAt = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 0;
    // Installed before the database opens, so all its connections go through the shim and its
    // writes count toward KILL_AT.
    shim::install(killAt);
    // Append mode keeps the lines of earlier runs on the same log.
    FILE *log = std::fopen(argv[3], "a");
    if (!log)
        return 2;
    try {
        storage::Database db(QString::fromLocal8Bit(argv[1]));
        db.DbRUN(true);
        // Flushed at once, since a reader of stdout waits for this line before the actions start.
        std::printf("ready\n");
        std::fflush(stdout);
        Writer(db.main(), seed, log).run();
    } catch (const storage::DbError &e) {
        std::fprintf(stderr, "crash_writer: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::fclose(log);
    return 0;
}
