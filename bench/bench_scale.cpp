// The ten-years shop, operation by operation, as a user waits for it: the real main window
// with every subsystem installed, logged in, pages on screen (offscreen platform). Beside
// each operation, the same statements through the bare SQLCipher C API on the same file, on a
// connection opened as the program opens its own (bench/BareEngine.h), every row stepped and
// every column read: in this process, or for the expense list and the statistics pages in a
// process of its own (bench_bare).
//
//   bench_scale DEMO_FOLDER [repetitions]
//
// DEMO_FOLDER holds data.db, bdd.dll and zudmantel.conf (zudmantel-admin demo). The
// operations that write run on a copy made for the run, so runs stay comparable.
#include "app/ui/Subsystems.h"
#include "clients/Clients.h"
#include "clients/ui/ClientDetails.h"
#include "clients/ui/ClientsPage.h"
#include "delivery/ExitLists.h"
#include "delivery/ExitVoucher.h"
#include "delivery/ui/DeliveryModule.h"
#include "delivery/ui/ExitListPage.h"
#include "delivery/ui/ExitWindow.h"
#include "expenses/Expenses.h"
#include "expenses/ui/ExpensesPage.h"
#include "payments/Payments.h"
#include "payments/ui/Tfrm_Versements.h"
#include "printing/PrintJobs.h"
#include "printing/ui/PreviewWindow.h"
#include "printing/ui/ReportDocument.h"
#include "reception/ReceptionList.h"
#include "reception/ReceptionVoucher.h"
#include "reception/ui/ReceptionListPage.h"
#include "reception/ui/ReceptionModule.h"
#include "settings/Settings.h"
#include "settings/ui/Themes.h"
#include "shell/Session.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/HistoryList.h"
#include "shell/ui/MainWindow.h"
#include "statistics/Statistics.h"
#include "statistics/ui/StatPages.h"
#include "statistics/ui/StatisticsPage.h"
#include "storage/Database.h"
#include "storage/InstallConfig.h"
#include "workshop/MachineStates.h"
#include "workshop/WorkshopLists.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/MachineEnAtelier.h"
#include "workshop/ui/MesTachesPanel.h"
#include "workshop/ui/WorkshopModule.h"
#include "workshop/ui/WorkshopUi.h"

#include "BareEngine.h"
#include "Median.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace zud;
using Clock = std::chrono::steady_clock;

namespace {

// Elapsed time since t0 in milliseconds, read from the steady clock so that a change of the system
// clock during a run cannot shorten or lengthen a timing.
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// ------------------------------------------------------------------ results

struct Result {
    QString name;
    // One timing per repetition, in milliseconds. `bare` stays empty when an operation has no
    // bare-engine counterpart; printTable then shows a dash for the bare median and the ratio.
    std::vector<double> program, bare;
    bool userAction = false; // a user waits for it: target 100 ms (50 for a keystroke)
    bool keystroke = false;
    bool listLoad = false; // target: within `bareRatio` times the bare engine
    // Used only when `listLoad` is set; the expense list lowers it to 1.2, the other lists keep
    // 1.5.
    double bareRatio = 1.5;
    double limitMs = 0;    // a target of its own (printing)
    double ratioLimit = 0; // a ratio to the bare engine of its own (statistics)
};
// Every measured operation, in the order it ran, which is the order of the printed table. measure
// returns a reference into this vector, and that reference holds only until the next push_back, so
// callers set their target flags in the same expression.
std::vector<Result> g_results;
// Repetitions per operation: 7 unless the second argument sets it, and never fewer than 3 from
// there.
int g_reps = 7;

// Runs `prepare` (not timed), then `program` (timed), then `prepare`, `bareWarm` (not timed)
// and `bare` (timed), reps times.
Result &measure(const QString &name, const std::function<void()> &prepare, const std::function<void()> &program,
                const std::function<void()> &bare, int reps = g_reps, const std::function<void()> &bareWarm = {}) {
    // Result built locally and moved into g_results at the end, so a half-measured operation never
    // appears in the table.
    Result r;
    r.name = name;
    // Each repetition times the program and then the bare engine, one after the other. Drift in
    // the machine's load therefore weighs on both sides alike, rather than on whichever side ran
    // last.
    for (int i = 0; i < reps; ++i) {
        // `prepare` runs before each side. Each timing then starts from a state of the same kind,
        // for instance a fresh voucher waiting in the scratch tables or the next machine of a
        // list.
        if (prepare)
            prepare();
        auto t0 = Clock::now();
        program();
        r.program.push_back(msSince(t0));
        // A null `bare` times the program alone. These operations have no bare counterpart, and
        // their row shows a dash.
        if (bare) {
            if (prepare)
                prepare();
            // `bareWarm` runs after `prepare`, so the reads it makes to warm the bare connection
            // already see whatever `prepare` wrote.
            if (bareWarm)
                bareWarm();
            t0 = Clock::now();
            bare();
            r.bare.push_back(msSince(t0));
        }
    }
    // Progress goes to stderr while the run goes on; the finished table goes to stdout, so the two
    // can be redirected apart.
    std::fprintf(stderr, "  %-58s %9.2f ms   bare %9.2f ms\n", name.toUtf8().constData(), median(r.program), median(r.bare));
    g_results.push_back(std::move(r));
    return g_results.back();
}

// Prints a markdown table of every result on stdout. `peakKb` is the resident peak as getrusage
// reports it, in kilobytes.
void printTable(const QString &demo, long peakKb) {
    std::printf("\nZudmantel, ten-years shop (%s), median of %d runs\n\n", demo.toUtf8().constData(), g_reps);
    std::printf("| operation | median ms | bare engine median ms | ratio | target |\n|---|---:|---:|---:|---|\n");
    for (const Result &r : g_results) {
        const double p = median(r.program);
        QString target, bareText = QStringLiteral("—"), ratio = QStringLiteral("—");
        if (!r.bare.empty()) {
            const double b = median(r.bare);
            bareText = QString::number(b, 'f', 2);
            // Ratio of program median to bare median. For example, 12.0 ms against 10.0 ms prints
            // 1.20.
            ratio = QString::number(p / b, 'f', 2);
        }
        // Only the first target that is set is checked, in this order: own ratio, own millisecond
        // limit, list ratio, keystroke, user action. With no bare timings, an own ratio reads OVER
        // while a list ratio reads ok. Example: p = 12 and b = 10 give 1.2, which is ok against
        // ratioLimit 1.2.
        if (r.ratioLimit > 0)
            target = QStringLiteral("≤ %1 × bare: %2")
                         .arg(r.ratioLimit)
                         .arg(!r.bare.empty() && p / median(r.bare) <= r.ratioLimit ? QStringLiteral("ok")
                                                                                    : QStringLiteral("OVER"));
        else if (r.limitMs > 0)
            target =
                QStringLiteral("< %1 ms: %2").arg(r.limitMs).arg(p < r.limitMs ? QStringLiteral("ok") : QStringLiteral("OVER"));
        else if (r.listLoad)
            target = QStringLiteral("≤ %1 × bare: %2")
                         .arg(r.bareRatio)
                         .arg(r.bare.empty() || p / median(r.bare) <= r.bareRatio ? QStringLiteral("ok")
                                                                                  : QStringLiteral("OVER"));
        else if (r.keystroke)
            target = p < 50 ? QStringLiteral("< 50 ms: ok") : QStringLiteral("< 50 ms: OVER");
        else if (r.userAction)
            target = p < 100 ? QStringLiteral("< 100 ms: ok") : QStringLiteral("< 100 ms: OVER");
        // A row without any target flag gets an empty target column.
        std::printf("| %s | %.2f | %s | %s | %s |\n", r.name.toUtf8().constData(), p, bareText.toUtf8().constData(),
                    ratio.toUtf8().constData(), target.toUtf8().constData());
    }
    // Kilobytes divided by 1024 gives MiB; for example, 524288 kB prints 512.0 MiB.
    std::printf("\nPeak resident memory: %.1f MiB\n", peakKb / 1024.0);
}

// A single pass over the events already queued. Work that posts more events, such as a list
// filling in chunks, needs further calls, which is why showView loops.
void pump() { QCoreApplication::processEvents(); }

// Keystrokes as a user types them: one key event on the search box, in lower case (the box
// shows the text as the program shows it), events processed.
void typeKey(QLineEdit *box, QChar c) {
    // keyClick takes a char, so the character goes through Latin-1 after lowering. Then one event
    // pass lets the page's search react before the timing stops.
    QTest::keyClick(box, c.toLower().toLatin1());
    pump();
}
// `text` but its last character already in the box (searched, not timed: a user reads the
// list before typing on); the last one is then typed with typeKey.
void enterAllButLast(QLineEdit *box, const QString &text) {
    // Clearing first means the box never keeps text from the previous repetition. Example: for
    // "MART" the box gets "MAR" here, and typeKey then types 'T'.
    box->clear();
    box->setText(text.chopped(1));
    // The events of setText are processed here, before timing, so only the last keystroke's search
    // falls inside the measurement.
    pump();
}

// The workshop list in `view`, every row read (a big view fills while on screen).
void showView(workshop::ui::AtelierPage *atelier, int view) {
    // Switching the view starts the load; the loop below keeps processing events until the page
    // reports it has stopped filling, so every row is read inside the timing.
    atelier->setView(view);
    pump();
    while (atelier->isFilling())
        pump();
}

// The destination is removed first because QFile::copy does not overwrite an existing file. A
// missing source counts as success, so absent -wal files do not stop the run.
bool copyFile(const QString &from, const QString &to) {
    QFile::remove(to);
    return !QFile::exists(from) || QFile::copy(from, to);
}

// ------------------------------------------------------------------ the program

struct Program {
    // Order matters here: the database is run before the session is made on it, and the session
    // exists before the window takes it. Subsystems go into the window's context before the window
    // is shown, and the final pump lets the first paint happen inside the construction that the
    // opening measurement times.
    explicit Program(const QString &folder) : database(folder) {
        database.DbRUN(true);
        session = std::make_unique<shell::Session>(database);
        window = std::make_unique<ui::MainWindow>(*session);
        app::installSubsystems(window->context(), *window);
        window->resize(1400, 900);
        window->show();
        pump();
    }
    // The destructor body runs before members are destroyed, so the window and the session are
    // reset explicitly here. Both are then gone before DbRUN(false) stops the database they refer
    // to.
    ~Program() {
        window.reset();
        session.reset();
        database.DbRUN(false);
    }
    storage::Database database;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<ui::MainWindow> window;
};

// Returns the first child of type T, searched recursively. A missing widget ends the process with
// exit code 2, so no measurement ever runs against a null page.
template <class T> T *find(QWidget *w) {
    T *t = w->findChild<T *>();
    if (!t) {
        std::fprintf(stderr, "widget not found\n");
        std::exit(2);
    }
    return t;
}

// A new voucher in the scratch tables with ten machine lines, two faults each.
std::unique_ptr<reception::ReceptionVoucher> enterVoucher(storage::Connection &db, qint64 user, qint64 client) {
    // The voucher is started, and its client set, before any line is added; the bare side of the
    // save measurement later reads its rows back from the scratch tables.
    auto v = std::make_unique<reception::ReceptionVoucher>(db, user);
    v->startNew();
    v->setClient(client);
    reception::FaultList faults;
    // Up to two fault ids, the lowest in Liste_panes. With an empty list the machine lines simply
    // carry no faults.
    const QList<qint64> panes = [&] {
        QList<qint64> ids;
        storage::Statement st = db.prepare(QStringLiteral("SELECT id_panes FROM Liste_panes ORDER BY id_panes LIMIT 2"));
        while (st.step())
            ids << st.integer(0);
        return ids;
    }();
    for (qint64 p : panes)
        faults.add({0, 0, p, QString()});
    // The catalogue columns of the newest machine row give each new line a family and brand that
    // exist in the data.
    storage::Statement cat = db.prepare(QStringLiteral(
        "SELECT Id_famille, id_marque, id_model, Id_reference FROM BonEntreDetails ORDER BY Id_machine DESC LIMIT 1"));
    cat.step();
    // Ten lines with serials BENCH-0 through BENCH-9, each with the same fault list.
    for (int i = 0; i < 10; ++i) {
        reception::MachineLine l = v->newLine({cat.integer(0), cat.integer(1)});
        l.serial_n = QStringLiteral("BENCH-%1").arg(i);
        v->addLine(l, faults);
    }
    return v;
}

// ------------------------------------------------------------------ statements recorded

// The statements a connection runs, each with its bound values, recovered from the engine's
// trace: the statement's text with its `?` and the same text with the values written in.
class Recorder {
public:
    // The profile trace fires once per statement as it finishes. The connection is registered with
    // `this` as context, which is why copying is deleted: a copy would leave the engine calling
    // back into an object that may be gone.
    explicit Recorder(storage::Connection &db) : db_(db) {
        sqlite3_trace_v2(db_.handle(), SQLITE_TRACE_PROFILE, &Recorder::trace, this);
    }
    // Mask 0 with a null callback removes the trace, so nothing calls back into a destroyed
    // Recorder.
    ~Recorder() { sqlite3_trace_v2(db_.handle(), 0, nullptr, nullptr); }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
    QJsonArray statements() const { return statements_; }

private:
    // sqlite3_expanded_sql allocates the text with the bound values written in, or returns null;
    // null is passed on as an empty text. The allocation is released with sqlite3_free, and
    // returning 0 is what the trace interface expects.
    static int trace(unsigned, void *self, void *stmt, void *) {
        auto *st = static_cast<sqlite3_stmt *>(stmt);
        char *expanded = sqlite3_expanded_sql(st);
        static_cast<Recorder *>(self)->add(QByteArray(sqlite3_sql(st)), QByteArray(expanded ? expanded : ""));
        sqlite3_free(expanded);
        return 0;
    }
    // Walks both texts side by side; at each `?` of the first, reads the value the second holds.
    void add(const QByteArray &sql, const QByteArray &expanded) {
        QJsonArray params;
        qsizetype j = 0;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            if (sql[i] != '?') {
                ++j;
                continue;
            }
            // The expanded text writes an unbound or null value as the bare word NULL, four
            // characters long.
            if (expanded.mid(j, 4) == "NULL") {
                params.append(QJsonValue::Null);
                j += 4;
            } else if (expanded[j] == '\'') {
                QByteArray text;
                for (++j; j < expanded.size(); ++j) {
                    if (expanded[j] == '\'') {
                        // A doubled quote keeps one quote in the value and goes on; a single quote
                        // ends the value.
                        if (j + 1 < expanded.size() && expanded[j + 1] == '\'')
                            ++j;
                        else
                            break;
                    }
                    text += expanded[j];
                }
                ++j;
                params.append(QString::fromUtf8(text));
            } else {
                // Any other value is read as a run of digits and minus signs and stored as an
                // integer; for example, -42 gives -42.
                const qsizetype start = j;
                while (j < expanded.size() && (std::isdigit(uchar(expanded[j])) || expanded[j] == '-'))
                    ++j;
                params.append(expanded.mid(start, j - start).toLongLong());
            }
        }
        // One entry per statement, holding its parameterised text and its values in order, ready
        // for the bare process.
        statements_.append(QJsonObject{{QStringLiteral("sql"), QString::fromUtf8(sql)}, {QStringLiteral("params"), params}});
    }
    storage::Connection &db_;
    QJsonArray statements_;
};

// ---- Statistics: each page computed as a user waits for it (the computation on its thread,
// the result shown), beside the statements it ran through the bare engine in a process of
// its own.
void benchStatistics(Program &prog, const QString &dir) {
    // Statistics pages are reached through the window's tab and the page's entries, as a user
    // would reach them. Each page's own computation is timed against its recorded statements, run
    // in a separate process.
    ui::MainWindow &win = *prog.window;
    storage::Connection &db = prog.database.main();
    {
        win.selectTab(ui::Tab::Statistics);
        pump();
        auto *stats = find<statistics::ui::StatisticsPage>(&win);
        using E = statistics::ui::StatisticsPage::Entry;
        // The newest exit date in the data, not today, anchors the period choices, so the month
        // covers rows the demo actually holds.
        const QDate last = QDate::fromString(db.scalar(QStringLiteral("SELECT max(Date_sortie) FROM BonSortie")).toString(),
                                             Qt::ISODate);
        const QDate today = QDate::currentDate();
        // The month ends on that newest date and starts on the day after the same date one month
        // earlier: a last date on the 15th gives the 16th of the previous month through the 15th.
        const statistics::DateRange month{last.addMonths(-1).addDays(1), last};
        auto *journal = static_cast<statistics::ui::JournalPage *>(stats->page(E::Journal));
        auto *machinesPage = static_cast<statistics::ui::MachinesPage *>(stats->page(E::Machines));
        auto *profit = static_cast<statistics::ui::RentabilitePage *>(stats->page(E::Rentabilite));
        // Each case couples the page's choice in the interface with a direct call to the same
        // statistics function. The direct call exists only to record the statements for the bare
        // side.
        struct StatCase {
            QString name;
            E entry;
            std::function<void()> choose;                    // the page's choices
            std::function<void(storage::Connection &)> core; // the same computation, for its statements
        };
        const std::vector<StatCase> cases = {
            {QStringLiteral("JOURNAL DE CAISSE, TOUS"), E::Journal, [&] { journal->period()->choose(statistics::Period::All); },
             [&](storage::Connection &c) { statistics::Statistic_etat_De_caisse(c, std::nullopt, true); }},
            {QStringLiteral("JOURNAL DE CAISSE, PAR DATE : one month"), E::Journal,
             [&] {
                 journal->period()->choose(statistics::Period::ByDate);
                 journal->period()->setDates(month.from, month.to);
             },
             [&](storage::Connection &c) { statistics::Statistic_etat_De_caisse(c, month, true); }},
            {QStringLiteral("LES CHIFFRES"), E::Chiffres, [] {},
             [&](storage::Connection &c) { statistics::Statistic_chiffres(c, today); }},
            {QStringLiteral("ÉTAT DES MACHINES, TOUS"), E::Machines,
             [&] { machinesPage->period()->choose(statistics::Period::All); },
             [&](storage::Connection &c) { statistics::Statistic_Load_EtatMachine(c, std::nullopt); }},
            {QStringLiteral("ÉTAT DES CLIENTS"), E::Clients, [] {},
             [&](storage::Connection &c) { statistics::clientMachineCounts(c); }},
            {QStringLiteral("REPARATEURS \\ MACHINES"), E::Reparateurs, [] {},
             [&](storage::Connection &c) { statistics::repairerMachineCounts(c); }},
            {QStringLiteral("RENTABILITÉ DES REPARATEURS, TOUS"), E::Rentabilite,
             [&] { profit->period()->choose(statistics::Period::All); },
             [&](storage::Connection &c) { statistics::Statistic_RentabiliteReparateurs(c, std::nullopt); }},
        };
        for (const StatCase &c : cases) {
            // The entry is opened before its page is fetched and its choices made, so `choose`
            // acts on a page that is on screen.
            stats->openEntry(c.entry);
            statistics::ui::StatPage *page = stats->page(c.entry);
            c.choose();
            // The connection to `computed` is made before `compute` is called, so the signal from
            // the computation's thread cannot arrive before the loop is ready to quit on it.
            // repaint draws before returning, so showing the result is part of the timing.
            const auto computeShown = [&] {
                QEventLoop loop;
                const auto conn = QObject::connect(page, &statistics::ui::StatPage::computed, &loop, &QEventLoop::quit);
                page->compute();
                loop.exec();
                QObject::disconnect(conn);
                page->repaint();
            };
            // The statements the computation runs, with their values, for the bare engine.
            QJsonArray job;
            {
                // Declared after the reader, the Recorder is destroyed first, so its trace is
                // removed while the reader's connection is still open.
                const std::unique_ptr<storage::Connection> reader = prog.database.openReader();
                const Recorder rec(*reader);
                c.core(*reader);
                // The statements, with their values and under the case's name, form the job that
                // the bare process replays.
                job.append(bareJob(c.name, rec.statements()));
            }
            computeShown(); // the first computation of the page, not timed (the bare engine warms too)
            // Each run of the program followed by one of the bare engine (its process warmed by
            // an untimed run first), so that the shared machine's load weighs on both alike.
            Result r;
            r.name = c.name;
            // Statistics are held to at most 1.2 times the bare process. A program median of 60 ms
            // passes against 50 ms bare, and 61 ms does not.
            r.ratioLimit = 1.2;
            for (int i = 0; i < g_reps; ++i) {
                const auto t0 = Clock::now();
                computeShown();
                r.program.push_back(msSince(t0));
                // A fresh bare process runs once after each program computation. Its timing is the
                // first value of the first entry that bareInOwnProcess returns.
                r.bare.push_back(bareInOwnProcess(dir, job, 1, true).begin()->second.front());
            }
            std::fprintf(stderr, "  %-58s %9.2f ms   bare (own process) %9.2f ms\n", r.name.toUtf8().constData(),
                         median(r.program), median(r.bare));
            g_results.push_back(std::move(r));
        }
        // The home view of the statistics tab is shown again, so the window is left as it was
        // found.
        stats->showHome();
    }
}

} // namespace

int main(int argc, char **argv) {
    // The platform must be chosen before QApplication is constructed, because the platform plugin
    // is loaded there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_scale DEMO_FOLDER [repetitions]\n");
        return 2;
    }
    const QString demo = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // A non-numeric count parses as 0 and is raised to 3 like any count below 3.
    if (argc > 2)
        g_reps = std::max(3, atoi(argv[2]));
    // "statistics" as third argument: the statistics pages alone.
    const bool onlyStatistics = argc > 3 && QByteArray(argv[3]) == "statistics";
    if (!QFile::exists(demo + QStringLiteral("/data.db"))) {
        std::fprintf(stderr, "no data.db in %s\n", argv[1]);
        return 2;
    }
    // The run's copy, beside the demo folder (same disk).
    QTemporaryDir work(demo + QStringLiteral("-run-XXXXXX"));
    const QString dir = work.path();
    // The -wal files are copied alongside, so that writes not yet folded into the database files
    // travel with them; copyFile accepts their absence.
    for (const char *f : {"data.db", "data.db-wal", "bdd.dll", "bdd.dll-wal", "zudmantel.conf"})
        if (!copyFile(demo + u'/' + QLatin1String(f), dir + u'/' + QLatin1String(f))) {
            std::fprintf(stderr, "copy of %s failed\n", f);
            return 2;
        }
    QFile::setPermissions(dir + QStringLiteral("/zudmantel.conf"), QFile::ReadOwner | QFile::WriteOwner);
    // The keys come from the copied configuration, the same file the program opens, so the bare
    // connections decrypt the same databases.
    const storage::InstallConfig keys = storage::InstallConfig::load(dir + u'/');
    const QString mainFile = dir + QStringLiteral("/data.db"), backupFile = dir + QStringLiteral("/bdd.dll");
    // From here on, dialogs answer through DialogScript. Measurements queue their answers in
    // `prepare`, with answerConfirmation or onNextForm.
    ui::DialogScript::activate();
    std::fprintf(stderr, "bench_scale on %s\n", demo.toUtf8().constData());

    // Settle the copy (WAL folded in, pages in the OS cache) before any timing.
    {
        Bare warm(mainFile, keys.mainKey);
        warm.exec("PRAGMA wal_checkpoint(TRUNCATE);");
        warm.stepAll(workshop::atelierSql(workshop::kAllView));
    }
    // One bare connection serves every in-process bare timing, as well as the counts written into
    // the operation names.
    Bare bare(mainFile, keys.mainKey);

    // ---- Opening: DbRUN, the main window with every subsystem, the login page on screen.
    const QString usersSql = QStringLiteral("SELECT * FROM Utilisateurs ORDER BY Utilisateur_Code");
    std::unique_ptr<Program> opened;
    // `prepare` destroys the previous program, so every repetition builds the database, window and
    // subsystems from nothing. The bare side opens the main file, reads the users, then opens the
    // backup file. This operation takes a fixed 5 repetitions whatever the count given.
    measure(
        QStringLiteral("open the database, main window, login page"), [&] { opened.reset(); },
        [&] { opened = std::make_unique<Program>(dir); },
        [&] {
            Bare m(mainFile, keys.mainKey);
            m.stepAll(usersSql);
            Bare b(backupFile, keys.backupKey);
        },
        5)
        .userAction = true;

    // The last measured program is closed before the one that serves every later measurement is
    // made, so only one Program holds the files at a time.
    opened.reset();
    Program prog(dir);
    ui::MainWindow &win = *prog.window;
    ui::AppContext &ctx = win.context();
    storage::Connection &db = ctx.db();
    // The user with code 1 is loaded once and logged in for every later measurement; its id is
    // written into every bare history row.
    const shell::UserRecord admin = shell::loadUser(db, 1);
    const qint64 user = admin.Utilisateur_Code;
    // `prepare` logs out, so each repetition logs in from the login page; login has no bare
    // counterpart.
    measure(
        QStringLiteral("login (home page, task list)"), [&] { win.logout(); },
        [&] {
            win.DOLogin(admin);
            pump();
        },
        nullptr, 5)
        .userAction = true;
    // With only the statistics selected, the table is printed right after the login. The memory
    // peak printed then covers only what has run so far.
    if (onlyStatistics) {
        benchStatistics(prog, dir);
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        printTable(demo, ru.ru_maxrss);
        return 0;
    }

    // Pages are built on their first visit: built here, before any timing that uses them.
    auto *atelier = ui::builtPage<workshop::ui::AtelierPage>(win, ui::Page::Atelier);
    auto *tasks = find<workshop::ui::MesTachesPanel>(&win);
    auto *receptionPage = ui::builtPage<reception::ui::ReceptionListPage>(win, ui::Page::Reception);
    auto *clientsPage = ui::builtPage<clients::ui::ClientsPage>(win, ui::Page::Clients);

    // ---- Workshop list.
    win.selectTab(ui::Tab::Atelier);
    pump();
    // Both views are timed as full loads. Each row count in the operation name comes from counting
    // the view's own SELECT through the bare connection.
    for (int view : {workshop::kDefaultView, workshop::kAllView}) {
        measure(
            QStringLiteral("workshop list, view %1 (%2 rows)")
                .arg(view)
                .arg(bare.scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(workshop::atelierSql(view)))),
            nullptr, [&] { showView(atelier, view); }, [&] { bare.stepAll(workshop::atelierSql(view)); })
            .listLoad = true;
    }
    // The same list from the view 5: its first rows on screen (it fills on afterwards).
    measure(
        QStringLiteral("workshop list, view -1, first rows on screen"), [&] { showView(atelier, workshop::kDefaultView); },
        [&] {
            atelier->setView(workshop::kAllView);
            pump();
        },
        nullptr)
        .limitMs = 200;
    atelier->setSearchMode(workshop::SearchMode::Tous);
    showView(atelier, workshop::kAllView);
    {
        // `i` is shared by both searches below. The first runs 3 times and leaves `i` at 3, so the
        // second starts on "05501": the box gets "0550" and '1' is typed.
        const QString texts[] = {QStringLiteral("MAR"), QStringLiteral("MART"), QStringLiteral("0550"), QStringLiteral("05501")};
        int i = 0;
        // A user reads the list before typing: the page makes its search copy meanwhile.
        measure(
            QStringLiteral("workshop search, first keystroke 0.2 s after a load"),
            [&] {
                atelier->searchBox()->clear();
                showView(atelier, workshop::kAllView);
                // The 200 ms wait and the event pass let the page build its search copy before the
                // first key arrives, as it would while a user reads.
                QThread::msleep(200);
                pump();
            },
            [&] { typeKey(atelier->searchBox(), texts[i++ % 4].front()); }, nullptr, 3)
            .keystroke = true;
        measure(
            QStringLiteral("workshop search keystroke, TOUS, view -1"),
            [&] { enterAllButLast(atelier->searchBox(), texts[i % 4]); },
            [&] { typeKey(atelier->searchBox(), texts[i++ % 4].back()); }, nullptr)
            .keystroke = true;
        atelier->searchBox()->clear();
    }

    // ---- Reception list.
    win.selectTab(ui::Tab::Reception);
    pump();
    // The reception list is reloaded in full each repetition against a plain read of its SELECT.
    // The voucher count in the name comes from BonEntre.
    measure(
        QStringLiteral("reception list (%1 vouchers)").arg(bare.scalar(QStringLiteral("SELECT count(*) FROM BonEntre"))), nullptr,
        [&] {
            receptionPage->reload();
            pump();
        },
        [&] { bare.stepAll(reception::receptionListSql()); })
        .listLoad = true;
    receptionPage->setMode(reception::ListSearchMode::Tous);
    {
        const QString texts[] = {QStringLiteral("MAR"), QStringLiteral("MART"), QStringLiteral("0550"), QStringLiteral("05501")};
        int i = 0;
        // Same typing pattern as the workshop search: all but the last character untimed, the last
        // timed.
        measure(
            QStringLiteral("reception search keystroke, TOUS"),
            [&] { enterAllButLast(receptionPage->searchBox(), texts[i % 4]); },
            [&] { typeKey(receptionPage->searchBox(), texts[i++ % 4].back()); }, nullptr)
            .keystroke = true;
        receptionPage->searchBox()->clear();
    }

    // ---- Client list.
    win.selectTab(ui::Tab::Clients);
    pump();
    measure(
        QStringLiteral("client list (%1 clients)").arg(bare.scalar(QStringLiteral("SELECT count(*) FROM Clients"))), nullptr,
        [&] {
            clientsPage->reload();
            pump();
        },
        [&] { bare.stepAll(clients::clientListSql()); })
        .listLoad = true;
    {
        // Found by object name. Without the box no client search can be measured, so the run stops
        // with exit code 2.
        auto *box = win.findChild<QLineEdit *>(QStringLiteral("Clients_Edt_Recherche"));
        if (!box) {
            std::fprintf(stderr, "client search box not found\n");
            return 2;
        }
        const QString texts[] = {QStringLiteral("MAR"), QStringLiteral("MART"), QStringLiteral("BEN"), QStringLiteral("BENA")};
        int i = 0;
        // The search keys are built by the first search after a load.
        measure(
            QStringLiteral("client search, first keystroke after a load"),
            [&] {
                box->clear();
                clientsPage->reload();
            },
            [&] { typeKey(box, texts[i++ % 4].front()); }, nullptr)
            .keystroke = true;
        measure(
            QStringLiteral("client search keystroke"), [&] { enterAllButLast(box, texts[i % 4]); },
            [&] { typeKey(box, texts[i++ % 4].back()); }, nullptr)
            .keystroke = true;
        box->clear();
    }

    {
        // The details panel of the client with the most vouchers (totals recomputed on show).
        const qint64 busiest = bare.scalar(
            QStringLiteral("SELECT id_client FROM BonEntre GROUP BY id_client ORDER BY count(*) DESC LIMIT 1"));
        measure(
            QStringLiteral("client details of the busiest client"),
            [&] {
                // The panel is hidden and the client selected untimed; only showing the details
                // and their recomputation is timed.
                clientsPage->details()->hide();
                clientsPage->locate(busiest);
            },
            [&] {
                clientsPage->showDetails();
                pump();
            },
            nullptr)
            .userAction = true;
        clientsPage->details()->hide();
    }

    // ---- Dashboard: journal and task list.
    win.selectTab(ui::Tab::Dashboard);
    pump();
    // The journal model reloads its newest page; only the total number of entries is counted
    // through the bare connection, not timed.
    measure(
        QStringLiteral("journal list (newest page of %1 entries)")
            .arg(bare.scalar(QStringLiteral("SELECT count(*) FROM User_Historique"))),
        nullptr,
        [&] {
            win.historyView()->historyModel()->reload();
            pump();
        },
        nullptr)
        .userAction = true;
    {
        // The repairer with the most machines waiting or under repair.
        const qint64 repairer = bare.scalar(QStringLiteral(
            "SELECT Reparateur FROM BonEntreDetails WHERE etat_ent IN (0,1) GROUP BY Reparateur ORDER BY count(*) DESC LIMIT 1"));
        // The session's current user is switched to that repairer for this measurement only. It is
        // restored after, and the panel reloaded for the restored user.
        const qint64 saved = ctx.session.CurrentUser;
        ctx.session.CurrentUser = repairer;
        QString counted = workshop::mesTachesSql();
        // The ordering clause is removed only for the count in the name; row order does not change
        // a count.
        counted.replace(QStringLiteral("\nOrder by br.Date_entre desc, brd.Id_machine desc"), QString());
        measure(
            QStringLiteral("task list and its counters (%1 tasks)")
                .arg(bare.scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(counted), {repairer})),
            nullptr,
            [&] {
                tasks->Load_MesTaches();
                pump();
            },
            [&] {
                bare.stepAll(workshop::mesTachesSql(), {repairer});
                bare.stepAll(workshop::taskCountersSql(), {repairer});
            })
            .userAction = true;
        ctx.session.CurrentUser = saved;
        tasks->Load_MesTaches();
    }

    // ---- Workshop actions, list on screen in view 5.
    win.selectTab(ui::Tab::Atelier);
    pump();
    showView(atelier, workshop::kDefaultView);
    // Machines in the workshop, flipped between "EN COURS" and "EN ATTENTE".
    QList<qint64> machines;
    {
        // Up to 64 machines, the newest first, that have not left and are in state 0 or 1; the
        // state changes below cycle through them.
        storage::Statement st = db.prepare(QStringLiteral(
            "SELECT Id_machine FROM BonEntreDetails WHERE sortie=0 AND etat_ent IN (0,1) ORDER BY Id_machine DESC LIMIT 64"));
        while (st.step())
            machines << st.integer(0);
    }
    int next = 0;
    auto stateOf = [&](qint64 m) {
        return int(db.scalar(QStringLiteral("SELECT etat_ent FROM BonEntreDetails WHERE Id_machine=?"), {m}).toInt());
    };
    auto bonOf = [&](qint64 m) {
        return db.scalar(QStringLiteral("SELECT id_bonR FROM BonEntreDetails WHERE Id_machine=?"), {m}).toLongLong();
    };
    // Each `prepare` flips a machine between states 1 and 0 through the program's connection, so
    // every timed refresh follows a real write. The bare side reads the default workshop view and
    // the current user's tasks.
    measure(
        QStringLiteral("full RefreshDATABASE after a state change"),
        [&] {
            const qint64 m = machines[next++ % machines.size()];
            workshop::applyStateChange(db, user, m, stateOf(m) == 1 ? 0 : 1);
        },
        [&] {
            ctx.refresh.RefreshDATABASE();
            pump();
        },
        [&] {
            bare.stepAll(workshop::atelierSql(workshop::kDefaultView));
            bare.stepAll(workshop::mesTachesSql(), {user});
        },
        g_reps,
        // The write came through the program's connection: the bare one drops its page cache
        // on seeing it. Read once so both start warm, as the program's connection does.
        [&] { bare.stepAll(workshop::atelierSql(workshop::kDefaultView)); })
        .listLoad = true;

    qint64 machine = 0, bon = 0;
    int target = 0;
    // The all-machines SELECT cut before its ordering clause, with a condition for one machine
    // added: the single row that the bare side re-reads after a write.
    const QString oneMachine = workshop::atelierSql(workshop::kAllView).section(QStringLiteral("\nOrder by"), 0, 0) +
                               QStringLiteral(" where brd.Id_machine=?");
    measure(
        QStringLiteral("state change (ChangeMachine_Etat, lists refreshed)"),
        [&] {
            // `next` advances in both `prepare` calls of a repetition, so the program and the bare
            // side each flip a machine of their own. A state of 1 goes to 0, any other to 1.
            machine = machines[next++ % machines.size()];
            bon = bonOf(machine);
            target = stateOf(machine) == 1 ? 0 : 1;
            // The confirmation the change asks for is answered yes in advance.
            ui::DialogScript::answerConfirmation(ui::mrYes);
        },
        [&] {
            workshop::ui::ChangeMachine_Etat(ctx, bon, machine, target, atelier);
            pump();
        },
        [&] {
            // `prepare` also ran before the bare side and queued a second answer. It is cleared
            // here so that it cannot answer a later dialog.
            ui::DialogScript::reset();
            bare.exec("BEGIN");
            bare.stepAll(QStringLiteral("SELECT etat_ent, sortie FROM BonEntreDetails WHERE Id_machine=?"), {machine});
            bare.stepAll(
                QStringLiteral("UPDATE BonEntreDetails SET etat_ent=?, LastTravauxModif='2026-01-01' WHERE Id_machine=?"),
                {target, machine});
            // The history counter is incremented inside the transaction and read back, giving the
            // new historique_etat row its id.
            bare.exec("UPDATE COMPTER SET Id_historique = Id_historique + 1");
            const qint64 h = bare.scalar(QStringLiteral("SELECT Id_historique FROM COMPTER"));
            bare.stepAll(QStringLiteral("INSERT INTO historique_etat (Id_machine, Id_historique, date_entre, Time_ent, etat, "
                                        "ID_User, Id_bonR) VALUES (?,?,'2026-01-01','10:00:00',?,?,NULL)"),
                         {machine, h, target, user});
            bare.stepAll(QStringLiteral("INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) "
                                        "VALUES (?, 2, 7, ?, '2026-01-01', '10:00:00')"),
                         {user, machine});
            bare.exec("COMMIT");
            bare.stepAll(oneMachine, {machine});
        })
        .userAction = true;

    // Adding a work from the machine window (the price-list picker answers with its first entry).
    auto *machineWindow = atelier->machineWindow();
    // Each repetition opens the next machine in the machine window untimed and queues the answer
    // for the price-list picker. The timed step is the add itself, with its dialog and writes.
    measure(
        QStringLiteral("add a work (machine window)"),
        [&] {
            machine = machines[next++ % machines.size()];
            machineWindow->openMachine(machine, -1, false);
            // The picker is accepted only when it offers a selection; otherwise it is cancelled.
            ui::DialogScript::onNextForm([](QDialog *d) {
                auto *picker = qobject_cast<workshop::ui::TFrm_Loadtrav *>(d);
                return picker && picker->selectedId() > 0 ? ui::mrOk : ui::mrCancel;
            });
        },
        [&] {
            machineWindow->addWork();
            pump();
        },
        [&] {
            ui::DialogScript::reset();
            // The bare side reads the price list, then takes its lowest id as the work to add.
            const qint64 trave = bare.scalar(QStringLiteral("SELECT min(id_trave) FROM Liste_traveaux"));
            bare.stepAll(QStringLiteral("SELECT * FROM Liste_traveaux ORDER BY Description"));
            bare.exec("BEGIN");
            bare.stepAll(QStringLiteral("SELECT * FROM BonEntreDetails brd JOIN BonEntre br ON br.id_bonR=brd.id_bonR "
                                        "JOIN Clients c ON c.id_client=br.id_client WHERE brd.Id_machine=?"),
                         {machine});
            bare.stepAll(QStringLiteral("SELECT * FROM Liste_traveaux WHERE id_trave=?"), {trave});
            bare.stepAll(QStringLiteral("INSERT INTO Trav_effect (Id_machine, Designation, Prix, PrixFrais, Date_ent, Time_ent) "
                                        "VALUES (?, 'BENCH', 100, 0, '2026-01-01', '10:00:00')"),
                         {machine});
            bare.stepAll(QStringLiteral("UPDATE BonEntreDetails SET LastTravauxModif='2026-01-01' WHERE Id_machine=?"),
                         {machine});
            bare.stepAll(QStringLiteral("INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) "
                                        "VALUES (?, 1, 8, ?, '2026-01-01', '10:00:00')"),
                         {user, machine});
            bare.exec("COMMIT");
            bare.stepAll(QStringLiteral("SELECT * FROM Trav_effect WHERE Id_machine=?"), {machine});
        })
        .userAction = true;
    // The machine window is closed once all repetitions are done.
    machineWindow->finish();

    // ---- Saving a 10-line reception voucher from the reception page.
    win.selectTab(ui::Tab::Reception);
    pump();
    auto *commands = receptionPage->findChild<reception::ui::ReceptionCommands *>();
    const qint64 client = bare.scalar(QStringLiteral("SELECT max(id_client) FROM Clients"));
    std::unique_ptr<reception::ReceptionVoucher> voucher;
    // `prepare` enters a fresh ten-line voucher in the scratch tables before each side, so the
    // bare side finds the rows it moves into the main tables.
    measure(
        QStringLiteral("save a 10-line reception voucher (list refreshed)"), [&] { voucher = enterVoucher(db, user, client); },
        [&] {
            commands->afterSave(voucher->save());
            pump();
        },
        [&] {
            // The voucher id is read from the scratch table before the move empties it; it is
            // needed for the history row and for the final re-read.
            const qint64 id = bare.scalar(QStringLiteral("SELECT id_bonR FROM BonEntreTemp LIMIT 1"));
            bare.exec("BEGIN");
            // Every scratch table is copied whole into its main table and then emptied, all inside
            // the one transaction.
            bare.exec("UPDATE COMPTER SET Code_BonReception = Code_BonReception + 1;"
                      "INSERT INTO BonEntre SELECT * FROM BonEntreTemp;"
                      "INSERT INTO BonEntreDetails SELECT * FROM BonEntreDetailsTemp;"
                      "INSERT INTO panes_dclare SELECT * FROM panes_dclareTemp;"
                      "INSERT INTO historique_etat SELECT * FROM historique_etatTemp;"
                      "DELETE FROM BonEntreTemp; DELETE FROM BonEntreDetailsTemp; DELETE FROM panes_dclareTemp; "
                      "DELETE FROM historique_etatTemp;");
            bare.stepAll(QStringLiteral("INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) "
                                        "VALUES (?, 0, 1, ?, '2026-01-01', '10:00:00')"),
                         {user, id});
            bare.exec("COMMIT");
            // The reception list's SELECT, cut before its ordering, with one voucher selected: the
            // row the page re-reads after a save.
            bare.stepAll(reception::receptionListSql().section(QStringLiteral(" ORDER BY"), 0, 0) +
                             QStringLiteral(" WHERE b.id_bonR=?"),
                         {id});
        })
        .userAction = true;

    // ---- Exit vouchers, on their page: the list, a search keystroke, then a save and a validation
    // through the page's commands, each with its refresh (the page on screen re-reads the rows the
    // write touched, the other lists are marked).
    win.selectTab(ui::Tab::Exits);
    pump();
    // The page and its command object are found once; save and validate go through the commands as
    // the page's buttons would.
    auto *exitPage = find<delivery::ui::ExitListPage>(&win);
    auto *exitCommands = exitPage->findChild<delivery::ui::DeliveryCommands *>();
    measure(
        QStringLiteral("exit voucher list (%1 vouchers)").arg(bare.scalar(QStringLiteral("SELECT count(*) FROM BonSortie"))),
        nullptr,
        [&] {
            exitPage->reload();
            pump();
        },
        [&] { bare.stepAll(delivery::exitListSql()); })
        .listLoad = true;
    {
        const QString texts[] = {QStringLiteral("MAR"), QStringLiteral("MART"), QStringLiteral("0612"),
                                 QStringLiteral("12/2025")};
        int i = 0;
        measure(
            QStringLiteral("exit voucher search keystroke, TOUS"), [&] { enterAllButLast(exitPage->searchBox(), texts[i % 4]); },
            [&] { typeKey(exitPage->searchBox(), texts[i++ % 4].back()); }, nullptr)
            .keystroke = true;
        exitPage->searchBox()->clear();
    }
    // Repaired machines still in the workshop, one new voucher each: the machine and a free line.
    QList<std::pair<qint64, qint64>> free; // machine, client
    {
        storage::Statement st = db.prepare(
            QStringLiteral("SELECT d.Id_machine, b.id_client FROM BonEntreDetails d JOIN BonEntre b ON b.id_bonR = d.id_bonR "
                           "WHERE d.sortie = 0 AND d.etat_ent = 2 ORDER BY d.Id_machine DESC LIMIT 64"));
        while (st.step())
            free << std::pair{st.integer(0), st.integer(1)};
    }
    int nextFree = 0;
    // Each side keeps the ids it saved, so the validation measurement validates vouchers that its
    // own side wrote.
    QList<qint64> savedByProgram, savedByBare;
    std::unique_ptr<delivery::ExitVoucher> exitVoucher;
    // The exit list's SELECT, cut before its ordering, with a condition for one voucher.
    const QString oneExit = delivery::exitListSql().section(QStringLiteral("ORDER BY"), 0, 0) +
                            QStringLiteral("WHERE b.id_bonS=?");
    measure(
        QStringLiteral("save a new exit voucher (lists refreshed)"),
        [&] {
            // Both `prepare` calls take the next pair, so in each repetition the program saves one
            // machine and the bare side the next. The list wraps when repetitions outnumber it.
            const auto [m, c] = free[nextFree++ % free.size()];
            exitVoucher = std::make_unique<delivery::ExitVoucher>(db, user);
            exitVoucher->startNew(QDate::currentDate(), QTime::currentTime());
            exitVoucher->setClient(c);
            exitVoucher->addMachineLine(m);
            exitVoucher->addFreeLine(QStringLiteral("CABLE"), Money::fromCents(150000), 2);
            // The payment is set equal to the voucher's total, with the free line counted in.
            exitVoucher->setPayment(exitVoucher->total());
        },
        [&] {
            const qint64 id = exitVoucher->save();
            savedByProgram << id;
            exitCommands->afterSave(id, delivery::ui::ExitWindowChoice{});
            pump();
        },
        [&] {
            const qint64 id = bare.scalar(QStringLiteral("SELECT id_bonS FROM BonSortieTemp LIMIT 1"));
            bare.exec("BEGIN");
            bare.stepAll(QStringLiteral("SELECT count(*) FROM BonSortie WHERE id_bonS=?"), {id});
            bare.stepAll(QStringLiteral("SELECT SUM(Montant*article_Qte) FROM BonSortieDetailsTemp WHERE id_bons=?"), {id});
            bare.stepAll(QStringLiteral("SELECT SUM(PrixFraisTotal) FROM BonSortieDetailsTemp WHERE id_bons=?"), {id});
            bare.stepAll(QStringLiteral("UPDATE BonSortieTemp SET MontantTotal=(SELECT SUM(Montant*article_Qte) FROM "
                                        "BonSortieDetailsTemp), Utilisateur_Code=? WHERE id_bonS=?"),
                         {user, id});
            // ?1 appears twice and takes the one bound id in both places.
            bare.stepAll(QStringLiteral("UPDATE BonEntreDetails SET sortie=1, bonSortie=?1 WHERE Id_machine IN "
                                        "(SELECT Id_machine FROM BonSortieDetailsTemp WHERE TYPE_Details=1 AND id_bonS=?1)"),
                         {id});
            bare.exec("UPDATE COMPTER SET Code_BonSortie = Code_BonSortie + 1;"
                      "INSERT INTO BonSortie SELECT * FROM BonSortieTemp;"
                      "INSERT INTO BonSortieDetails SELECT * FROM BonSortieDetailsTemp;"
                      "DELETE FROM BonSortieTemp; DELETE FROM BonSortieDetailsTemp;");
            bare.stepAll(QStringLiteral("INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) "
                                        "VALUES (?, 3, 2, ?, '2026-01-01', '10:00:00')"),
                         {user, id});
            bare.exec("COMMIT");
            bare.stepAll(oneExit, {id});
            savedByBare << id;
        })
        .userAction = true;
    int nextSaved = 0;
    qint64 toValidate = 0;
    // `nextSaved` advances only on the bare side, so in repetition k both sides validate the k-th
    // voucher they saved. An id past the end reads as 0 on either side.
    measure(
        QStringLiteral("validate an exit voucher (lists refreshed)"),
        [&] { toValidate = nextSaved < savedByProgram.size() ? savedByProgram[nextSaved] : 0; },
        [&] {
            exitCommands->toggleVoucher(toValidate);
            pump();
        },
        [&] {
            const qint64 id = savedByBare.value(nextSaved++);
            const qint64 c = bare.scalar(QStringLiteral("SELECT id_client FROM BonSortie WHERE id_bonS=?"), {id});
            bare.exec("BEGIN");
            bare.stepAll(QStringLiteral("SELECT * FROM BonSortie WHERE id_bonS=?"), {id});
            bare.stepAll(QStringLiteral("UPDATE BonSortie SET Valider=1 WHERE id_bonS=?"), {id});
            bare.stepAll(QStringLiteral("SELECT Id_versement FROM VersementListe WHERE id_BonS=?"), {id});
            bare.stepAll(QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Details_ent, "
                                        "Montant, pSupprimer, Utilisateur) SELECT id_client, Date_sortie, Time_ent, id_bonS, "
                                        "'Versement du bon', versement, 0, ? FROM BonSortie WHERE id_bonS=?"),
                         {user, id});
            bare.stepAll(QStringLiteral("SELECT * FROM Clients WHERE id_client=?"), {c});
            // ?1 binds the client id for the filter and both totals.
            bare.stepAll(QStringLiteral("UPDATE Clients SET TotalVente=(SELECT SUM(MontantTotal) FROM BonSortie WHERE "
                                        "id_client=?1 AND Valider=1), Versment=(SELECT SUM(Montant) FROM VersementListe "
                                        "WHERE Id_Client=?1) WHERE id_client=?1"),
                         {c});
            bare.stepAll(QStringLiteral("UPDATE BonEntreDetails SET sortie=1, LastEtat_ent=etat_ent, etat_ent=6 WHERE "
                                        "Id_machine IN (SELECT Id_machine FROM BonSortieDetails WHERE id_bonS=? AND "
                                        "TYPE_Details=1)"),
                         {id});
            bare.stepAll(QStringLiteral("INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) "
                                        "VALUES (?, 4, 2, ?, '2026-01-01', '10:00:00')"),
                         {user, id});
            bare.exec("COMMIT");
            bare.stepAll(oneExit, {id});
        })
        .userAction = true;

    // ---- A client edit from the client list.
    win.selectTab(ui::Tab::Clients);
    pump();
    // Loaded fresh in each `prepare`, so the edit starts from the stored row.
    std::optional<clients::Client> edited;
    int edit = 0;
    measure(
        QStringLiteral("modify a client (lists refreshed)"),
        [&] {
            edited = clients::loadClient(db, client);
            // The remark differs on every run, so each save really changes the row.
            edited->remarques = QStringLiteral("BENCH %1").arg(++edit);
        },
        [&] {
            // The save, and then selecting the client so that its list row is read again, are both
            // timed.
            clients::modifyClient(db, *edited, user);
            clientsPage->locate(client);
            pump();
        },
        [&] {
            bare.exec("BEGIN");
            bare.stepAll(QStringLiteral("UPDATE Clients SET remarques='BENCH' WHERE id_client=?"), {client});
            bare.stepAll(QStringLiteral("INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) "
                                        "VALUES (?, 2, 3, ?, '2026-01-01', '10:00:00')"),
                         {user, client});
            bare.exec("COMMIT");
            bare.stepAll(clients::clientListSql().section(QStringLiteral(" ORDER BY"), 0, 0) +
                             QStringLiteral(" WHERE id_client=?"),
                         {client});
        })
        .userAction = true;

    // ---- The payments window of the client with the most payments, and a payment added in it.
    {
        // The client with the most payments, and the count of those payments shown in the
        // operation name.
        const qint64 payer = bare.scalar(
            QStringLiteral("SELECT Id_Client FROM VersementListe GROUP BY Id_Client ORDER BY count(*) DESC LIMIT 1"));
        const qint64 count = bare.scalar(QStringLiteral("SELECT count(*) FROM VersementListe WHERE Id_Client=?"), {payer});
        const QString clientRow = clients::clientListSql().section(QStringLiteral(" ORDER BY"), 0, 0) +
                                  QStringLiteral(" WHERE id_client=?");
        clientsPage->locate(payer);
        // Opening: the client's panel and payments read, the window shown (the script closes it).
        measure(
            QStringLiteral("payments window of the busiest client (%1 payments)").arg(count),
            [&] { ui::DialogScript::onNextForm([](QDialog *) { return ui::mrOk; }); },
            [&] {
                ctx.actions.openPayments(payer, 0);
                pump();
            },
            [&] {
                ui::DialogScript::reset(); // the handler queued for this run is not used
                bare.stepAll(QStringLiteral("SELECT * FROM Clients WHERE id_client=?"), {payer});
                bare.stepAll(payments::clientPaymentsSql(), {payer});
            })
            .userAction = true;
        // "Sauvegarder " in the entry dialog: the payment, its journal entry and the client's totals
        // stored, the client list's row and the window's list read again. (The window is made
        // on its first opening, just measured.)
        auto *paymentsWindow = find<payments::ui::Tfrm_Versements>(&win);
        // The window the opening measurement created is opened again for the same client and kept
        // on screen for the payments added below.
        paymentsWindow->openFor(payer, 0);
        paymentsWindow->show();
        pump();
        auto *add = paymentsWindow->findChild<QPushButton *>(QStringLiteral("btn_Versements_Ajouter"));
        measure(
            QStringLiteral("add a payment (balance, lists refreshed)"),
            [&] {
                // The handler fills the amount, presses save inside the dialog and returns -1; the
                // dialog's own save path decides what is stored.
                ui::DialogScript::onNextForm([](QDialog *d) {
                    d->findChild<QLineEdit *>(QStringLiteral("edt_Montant"))->setText(QStringLiteral("10"));
                    d->findChild<QPushButton *>(QStringLiteral("btn_Sauvegarder"))->click();
                    return -1;
                });
            },
            [&] {
                add->click();
                pump();
            },
            [&] {
                ui::DialogScript::reset();
                bare.exec("BEGIN");
                bare.stepAll(QStringLiteral("SELECT 1 FROM Clients WHERE id_client=?"), {payer});
                bare.stepAll(QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Details_ent, "
                                            "Montant, pSupprimer, Utilisateur) VALUES (?, '2026-01-01', '10:00:00', NULL, "
                                            "'BENCH', 1000, 1, ?)"),
                             {payer, user});
                bare.stepAll(
                    QStringLiteral("INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) "
                                   "VALUES (?, 0, 3, last_insert_rowid(), '2026-01-01', '10:00:00')"),
                    {user});
                // coalesce turns a missing sum into 0, so a client with no validated sales stores
                // 0 rather than NULL.
                const qint64 sales = bare.scalar(
                    QStringLiteral("SELECT coalesce(SUM(MontantTotal), 0) FROM BonSortie WHERE Id_Client=? AND Valider=1"),
                    {payer});
                const qint64 paid = bare.scalar(
                    QStringLiteral("SELECT coalesce(SUM(Montant), 0) FROM VersementListe WHERE Id_Client=?"), {payer});
                bare.stepAll(QStringLiteral("UPDATE Clients SET TotalVente=?, Versment=? WHERE id_client=?"),
                             {sales, paid, payer});
                bare.exec("COMMIT");
                bare.stepAll(clientRow, {payer});
                bare.stepAll(payments::clientPaymentsSql(), {payer});
            })
            .userAction = true;
        paymentsWindow->hide();
        // Each program run saved one payment, without details (the bare runs write 'BENCH').
        const qint64 saved = db.scalar(QStringLiteral("SELECT count(*) FROM VersementListe WHERE Id_Client=? AND Details_ent=''"),
                                       {payer})
                                 .toLongLong();
        if (saved != g_reps) {
            std::fprintf(stderr, "the payments were not saved: %s\n",
                         ui::DialogScript::messages().join(QStringLiteral("; ")).toUtf8().constData());
            return 2;
        }
    }

    // ---- Printing: the templates of the repository beside the run's copy.
    {
        // The report templates are taken from the source tree at ZUD_SOURCE_DIR and copied into a
        // Reports folder of the run's copy, where the printing code is pointed.
        const QDir src(QStringLiteral(ZUD_SOURCE_DIR "/assets/Reports"));
        QDir(dir).mkpath(QStringLiteral("Reports"));
        for (const QString &f : src.entryList(QDir::Files))
            copyFile(src.filePath(f), dir + QStringLiteral("/Reports/") + f);
    }
    // The statements a reception print reads, through the bare engine.
    auto bareReceptionPrint = [&](qint64 id) {
        bare.stepAll(QStringLiteral("SELECT br.id_bonR, br.Date_entre, c.RaisonSocial, c.Telephone FROM BonEntre br "
                                    "LEFT JOIN Clients c ON c.id_client = br.id_client WHERE br.id_bonR = ?"),
                     {id});
        bare.stepAll(QStringLiteral("SELECT brd.Id_machine, fam.famille, mrq.marque, modl.Model_ent, refr.Reference_ent, "
                                    "brd.serial_n, brd.mPannes, brd.remarques, brd.Code_barre FROM BonEntreDetails brd "
                                    "LEFT JOIN familles fam ON fam.id_famille = brd.Id_famille "
                                    "LEFT JOIN Marques mrq ON mrq.id_marque = brd.id_marque "
                                    "LEFT JOIN Models modl ON modl.id_model = brd.id_model "
                                    "LEFT JOIN References_list refr ON refr.id_reference = brd.Id_reference "
                                    "WHERE brd.id_bonR = ? ORDER BY brd.Id_machine"),
                     {id});
        bare.stepAll(QStringLiteral("SELECT pd.Id_machine, pd.id_pane, lp.Pane_ent FROM panes_dclare pd "
                                    "LEFT JOIN Liste_panes lp ON lp.id_panes = pd.id_pane WHERE pd.Id_bonR = ?"),
                     {id});
        bare.stepAll(QStringLiteral("SELECT * FROM societe LIMIT 1"));
    };
    {
        // A voucher of 50 machines, saved as the program saves one.
        auto big = std::make_unique<reception::ReceptionVoucher>(db, user);
        big->startNew();
        big->setClient(client);
        storage::Statement cat = db.prepare(QStringLiteral(
            "SELECT Id_famille, id_marque, id_model, Id_reference FROM BonEntreDetails ORDER BY Id_machine DESC LIMIT 1"));
        cat.step();
        for (int i = 0; i < 50; ++i) {
            reception::MachineLine l = big->newLine({cat.integer(0), user});
            l.id_marque = cat.integer(1);
            l.id_model = cat.integer(2);
            l.Id_reference = cat.integer(3);
            l.serial_n = QStringLiteral("SN-BENCH-%1").arg(i);
            l.remarques = QStringLiteral("RAYURE SUR LE COTE GAUCHE");
            l.mPannes = QStringLiteral("NE S'ALLUME PAS, PAS DE SON");
            big->addLine(l, {});
        }
        const qint64 bigId = big->save();
        const QString pdf = dir + QStringLiteral("/bench-print.pdf");
        int pages = 0;
        measure(
            QStringLiteral("reception voucher of 50 machines to PDF (A4)"), nullptr,
            [&] {
                // The job is read from the database, laid out with the templates and written as
                // PDF. The page count is kept for the stderr line after the measurement.
                const printing::PrintJob job = printing::receptionJob(db, dir, bigId, printing::Document::ReceptionA4, 0, 0);
                const printing::ui::ReportDocument doc(job, dir + QStringLiteral("/Reports"));
                printing::ui::writePdf(doc, pdf);
                pages = doc.pageCount();
            },
            [&] { bareReceptionPrint(bigId); })
            .limitMs = 1000;
        std::fprintf(stderr, "  (%d pages)\n", pages);
    }
    {
        // The preview of the newest voucher of the demo (one page), from the call to the
        // window painted on screen.
        const qint64 small = bare.scalar(QStringLiteral(
            "SELECT id_bonR FROM BonEntreDetails GROUP BY id_bonR HAVING count(*) <= 3 ORDER BY id_bonR DESC LIMIT 1"));
        double shownAt = 0;
        Clock::time_point t0;
        measure(
            QStringLiteral("preview of a one-page reception voucher opens"), nullptr,
            [&] {
                // The handler runs when the preview dialog opens. It paints the viewport,
                // processes events, notes the time since the call started and cancels, so the
                // timed step ends with the window closed.
                ui::DialogScript::onNextForm([&](QDialog *d) {
                    auto *preview = qobject_cast<printing::ui::PreviewWindow *>(d);
                    if (preview)
                        preview->view()->viewport()->repaint();
                    pump();
                    shownAt = msSince(t0);
                    return ui::mrCancel;
                });
                t0 = Clock::now();
                ctx.actions.printReception(&win, small, ui::ReceptionDoc::VoucherA4, 0, {true, false});
            },
            [&] { bareReceptionPrint(small); })
            .limitMs = 300;
        (void)shownAt;
    }
    {
        // A theme chosen in the palette while the theme dialog is open over the workshop list:
        // the palette's pair replaced, the application's sheet made again and both windows
        // painted (repaint: drawn before the call returns).
        win.selectTab(ui::Tab::Atelier);
        pump();
        // Two themes are added so that the runs can alternate between them, and each application
        // therefore swaps the sheet for a different one.
        const qint64 themes[2] = {settings::addTheme(db, QStringLiteral("#8E2C5A"), QStringLiteral("#A8406E")),
                                  settings::addTheme(db, QStringLiteral("#2E7D32"), QStringLiteral("#1B5E20"))};
        settings::ui::TfThemePerso dialog(ctx, &win);
        dialog.show();
        pump();
        int next = 0;
        measure(
            QStringLiteral("theme applied, main window and a dialog repainted"), nullptr,
            [&] {
                // Applying the theme and repainting both windows synchronously is timed; the limit
                // is 300 ms.
                ctx.actions.applyTheme(int(themes[next++ % 2]));
                win.repaint();
                dialog.repaint();
            },
            nullptr)
            .limitMs = 300;
        dialog.hide();
        // The admin's own theme is restored for the measurements that follow.
        ctx.actions.applyTheme(int(admin.Stylish_ID));
    }

    benchStatistics(prog, dir);

    // ---- Expenses: their page's list, from the "DEPENSES" tile, against the same SELECT through
    // the bare engine in a process of its own (each program run followed by one there).
    {
        // The list is reached through its home tile, as a user opens it.
        win.tile(QStringLiteral("DEPENSES"))->click();
        pump();
        auto *expensesPage = find<expenses::ui::ExpensesPage>(&win);
        Result r;
        r.name = QStringLiteral("expense list (%1 expenses)").arg(bare.scalar(QStringLiteral("SELECT count(*) FROM depenses")));
        for (int i = 0; i < g_reps; ++i) {
            const auto t0 = Clock::now();
            expensesPage->reload();
            pump();
            r.program.push_back(msSince(t0));
            // After each program reload, a fresh bare process reads the same SELECT once; its
            // timing goes in beside the program's.
            r.bare.push_back(bareInOwnProcess(dir, expenses::expenseListSql(), true));
        }
        std::fprintf(stderr, "  %-58s %9.2f ms   bare in its own process %9.2f ms\n", r.name.toUtf8().constData(),
                     median(r.program), median(r.bare));
        r.listLoad = true;
        // Held to 1.2 times the bare process, not the default 1.5 for lists.
        r.bareRatio = 1.2;
        g_results.push_back(std::move(r));
    }

    // ---- Every list loaded: the peak resident memory.
    win.selectTab(ui::Tab::Atelier);
    // The biggest lists are loaded before the memory is read, so the peak includes them all.
    showView(atelier, workshop::kAllView);
    win.selectTab(ui::Tab::Reception);
    receptionPage->reload();
    win.selectTab(ui::Tab::Clients);
    clientsPage->reload();
    pump();
    rusage ru{};
    // ru_maxrss is the peak over the whole process, so it also covers every measurement above.
    getrusage(RUSAGE_SELF, &ru);
    printTable(demo, ru.ru_maxrss);
    return 0;
}
