// The ten-years shop as a user meets it, each measure in a fresh process under a real X server
// (scripts/bench starts Xvfb and openbox): start-up to the painted login window beside a bare
// maximised Qt window; the first visit of each page (log in, click its tab, time until its rows
// are painted) beside the page's statement through the bare engine in a process of its own
// (single-threaded, the program's key and settings) and as many rows read from its main table
// alone (the physical floor); keystrokes typed one by one in lower case into the real search
// boxes right after a load; peak memory with every list shown. Program and baseline runs
// alternate, round by round; the table gives min/median/max of the times and of the per-round
// ratios.
//
//   bench_visits DEMO_FOLDER [rounds] [--only NAME,NAME…]   (--list shows the names)
//
// "Painted" is PaintProbe's moment: the widget's paint event handled and the window flushed to
// the X server, on the system's monotonic clock (1 µs resolution, the same in every process).
#include "app/ui/Subsystems.h"
#include "clients/Clients.h"
#include "delivery/ExitLists.h"
#include "reception/ReceptionList.h"
#include "shell/Session.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/LoginPage.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/PaintProbe.h"
#include "storage/Database.h"
#include "storage/InstallConfig.h"
#include "workshop/WorkshopLists.h"
#include "workshop/ui/AtelierPage.h"

#include "BareEngine.h"
#include "Median.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace zud;

namespace {

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double msBetween(qint64 fromNs, qint64 toNs) { return double(toNs - fromNs) / 1e6; }

[[noreturn]] void die(const char *what) {
    std::fprintf(stderr, "bench_visits: %s\n", what);
    std::exit(2);
}

// A child's measure, read by the parent from its standard output.
void report(const QString &name, double value) {
    std::printf("RESULT %s %.3f\n", name.toUtf8().constData(), value);
    std::fflush(stdout);
}

// ------------------------------------------------------------------ children: the bare engine

// The statement each page runs to fill its list, and its main table (the floor).
struct ListSql {
    const char *name;
    QString (*sql)();
    const char *table;
};
const ListSql kLists[] = {
    {"atelier", [] { return workshop::atelierSql(workshop::kDefaultView); }, "BonEntreDetails"},
    {"all", [] { return workshop::atelierSql(workshop::kAllView); }, "BonEntreDetails"},
    {"comptes", [] { return clients::clientListSql(); }, "Clients"},
    {"reception", [] { return reception::receptionListSql(); }, "BonEntre"},
    {"sortie", [] { return delivery::exitListSql(); }, "BonSortie"},
};

// ------------------------------------------------------------------ children: the program

// Runs the event loop until `done` or `timeoutMs`; false on timeout.
bool waitFor(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void settle(int ms) {
    waitFor([] { return false; }, ms);
}

// The program as main() builds it, maximised on screen, logged in as the administrator once
// its login page has been painted; a user's pause before the first click.
struct Program {
    explicit Program(const QString &dir) : database(dir) {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        ui::DialogScript::activate(); // a question nobody answers must not hang a run
        database.DbRUN(true);
        session = std::make_unique<shell::Session>(database);
        window = std::make_unique<ui::MainWindow>(*session);
        app::installSubsystems(window->context(), *window);
        QWidget *login = window->loginPage();
        probe = std::make_unique<ui::PaintProbe>([login](QWidget *w) { return w == login || login->isAncestorOf(w); },
                                                 [this](qint64 ns) { painted = ns; });
        window->showMaximized();
        if (!waitFor([this] { return painted != 0; }, 30000))
            die("login page never painted");
        window->DOLogin(shell::loadUser(window->context().db(), 1));
        settle(400);
    }
    ~Program() {
        probe.reset();
        window.reset();
        session.reset();
        database.DbRUN(false);
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    QWidget *currentPage() const {
        auto *apps = window->findChild<QStackedWidget *>(QStringLiteral("ZEV_apps"));
        return apps ? apps->currentWidget() : nullptr;
    }
    // The list of the page on screen with rows, when `w` is its viewport.
    bool isRowsOfPage(QWidget *w) const {
        auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget());
        QWidget *page = currentPage();
        return view && view->viewport() == w && view->model() && view->model()->rowCount() > 0 && page &&
               page->isAncestorOf(view);
    }
    // Times `act` until a widget accepted by `match` is painted after it (ms; -1 on timeout).
    double timeUntilPainted(const std::function<void()> &act, ui::PaintProbe::Match match, int timeoutMs = 60000) {
        painted = 0;
        probe->rearm(std::move(match));
        const qint64 t0 = steadyNs();
        act();
        if (!waitFor([this] { return painted != 0; }, timeoutMs))
            return -1;
        return msBetween(t0, painted);
    }
    double clickTab(ui::Tab tab, bool rows) {
        auto *button = window->findChild<QAbstractButton *>(QStringLiteral("stelrTABS_%1").arg(int(tab)));
        if (!button || button->isHidden())
            die("tab not found");
        auto match = rows ? ui::PaintProbe::Match([this](QWidget *w) { return isRowsOfPage(w); })
                          : ui::PaintProbe::Match([this](QWidget *w) {
                                QWidget *page = currentPage();
                                return page && (w == page || page->isAncestorOf(w));
                            });
        return timeUntilPainted([button] { QTest::mouseClick(button, Qt::LeftButton); }, std::move(match));
    }
    // View −1 ("TOUTES LES MACHINES", the last of the view list) chosen from the keyboard.
    double chooseAllMachines() {
        auto *page = window->findChild<workshop::ui::AtelierPage *>();
        if (!page)
            die("workshop page not found");
        QComboBox *views = page->viewSelector();
        return timeUntilPainted([views] { QTest::keyClick(views, Qt::Key_End); }, [this](QWidget *w) { return isRowsOfPage(w); });
    }
    // Types `text` one key at a time into the search box `box` of the page on screen; each key
    // timed until the page's list is painted again.
    std::vector<double> type(QLineEdit *box, const QString &text) {
        QAbstractItemView *list = nullptr;
        for (auto *v : currentPage()->findChildren<QAbstractItemView *>())
            if (v->isVisible() && v->model() && v->model()->rowCount() > 0 && (!list || v->height() > list->height()))
                list = v;
        if (!list)
            die("no list on screen");
        std::vector<double> times;
        for (QChar c : text)
            times.push_back(timeUntilPainted([box, c] { QTest::keyClicks(box, QString(c)); },
                                             [list](QWidget *w) { return w == list->viewport(); }, 10000));
        return times;
    }

    storage::Database database;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<ui::PaintProbe> probe;
    qint64 painted = 0;
};

struct Visit {
    const char *name;
    ui::Tab tab;
    bool rows; // timed until its list's rows are painted, else until the page is painted
};
const Visit kVisits[] = {
    {"dashboard", ui::Tab::Dashboard, true}, {"atelier", ui::Tab::Atelier, true}, {"comptes", ui::Tab::Clients, true},
    {"reception", ui::Tab::Reception, true}, {"sortie", ui::Tab::Exits, true},    {"statistique", ui::Tab::Statistics, false},
};

long peakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

const char kTyped[] = "mar"; // the start of many names, serials and brands of the demo shop

int programChild(const QString &dir, const QString &what, int argc, char **argv) {
    QApplication app(argc, argv);
    Program p(dir);
    auto page = [&](ui::Tab tab) {
        const double ms = p.clickTab(tab, true);
        if (ms < 0)
            die("rows never painted");
        return ms;
    };
    if (what == QLatin1String("all")) {
        page(ui::Tab::Atelier);
        settle(400);
        report(QStringLiteral("ms"), p.chooseAllMachines());
    } else if (what == QLatin1String("keys-atelier") || what == QLatin1String("keys-atelier-tous")) {
        page(ui::Tab::Atelier);
        auto *atelier = p.window->findChild<workshop::ui::AtelierPage *>(); // the page may be built on its first visit
        if (what.endsWith(QLatin1String("tous")))
            atelier->setSearchMode(workshop::SearchMode::Tous);
        settle(400);
        p.chooseAllMachines(); // then typing at once
        const std::vector<double> t = p.type(atelier->searchBox(), QString::fromLatin1(kTyped));
        for (size_t i = 0; i < t.size(); ++i)
            report(QStringLiteral("key%1").arg(i + 1), t[i]);
    } else if (what == QLatin1String("keys-comptes")) {
        page(ui::Tab::Clients);
        auto *box = p.window->findChild<QLineEdit *>(QStringLiteral("Clients_Edt_Recherche"));
        if (!box)
            die("client search box not found");
        const std::vector<double> t = p.type(box, QString::fromLatin1(kTyped));
        for (size_t i = 0; i < t.size(); ++i)
            report(QStringLiteral("key%1").arg(i + 1), t[i]);
    } else if (what == QLatin1String("memory")) {
        for (const Visit &v : kVisits)
            if (p.clickTab(v.tab, v.rows) < 0)
                die("a page was never painted");
        page(ui::Tab::Atelier);
        p.chooseAllMachines();
        auto *atelier = p.window->findChild<workshop::ui::AtelierPage *>();
        while (atelier->isFilling()) // every row of view −1 read, not only the first screenful
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        p.type(atelier->searchBox(), QStringLiteral("m"));
        settle(500); // the search copies made in the background
        report(QStringLiteral("MB"), double(peakKb()) * 1024 / 1e6);
    } else {
        for (const Visit &v : kVisits)
            if (what == QLatin1String(v.name)) {
                const double ms = p.clickTab(v.tab, v.rows);
                if (ms < 0)
                    die("the page was never painted");
                report(QStringLiteral("ms"), ms);
                return 0;
            }
        die("unknown visit");
    }
    return 0;
}

// A bare Qt window the size of the program's: QApplication, a maximised QWidget, timed to its
// first paint as the program's login page is (ZUD_PAINT_TRACE).
int bareWindowChild(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget w;
    ui::traceStartupFromEnvironment(&w);
    w.showMaximized();
    return app.exec();
}

// ------------------------------------------------------------------ the parent

struct Series {
    std::vector<double> program, bare, floor;
};

QString dirOfRun;
QString self;

// Runs a child (this program, or `exe`), returns its RESULT lines.
std::map<QString, double> runChild(const QString &exe, const QStringList &args, const QProcessEnvironment &env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(exe, args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "child %s %s failed (exit %d)\n", exe.toUtf8().constData(), args.join(u' ').toUtf8().constData(),
                     p.exitCode());
        std::exit(2);
    }
    std::map<QString, double> out;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("RESULT ")) {
            const QList<QByteArray> f = line.split(' ');
            out[QString::fromUtf8(f.value(1))] = f.value(2).toDouble();
        }
    return out;
}

double child(const QStringList &args, const QString &key = QStringLiteral("ms")) {
    const auto r = runChild(self, args, QProcessEnvironment::systemEnvironment());
    const auto it = r.find(key);
    if (it == r.end())
        die("a child gave no result");
    return it->second;
}

// The page's statement through the bare engine in a process of its own, timed once straight
// after opening, as the program's first visit is: preparing it and stepping every row, every
// column read. With `scan`, the physical floor instead: as many rows of the list's main table
// read in its stored order (`SELECT * … LIMIT` the list's count, counted beforehand here).
double bareRun(const QString &list, bool scan) {
    for (const ListSql &l : kLists)
        if (list == QLatin1String(l.name)) {
            QString sql = l.sql();
            if (scan) {
                const storage::InstallConfig keys = storage::InstallConfig::load(dirOfRun + u'/');
                const qint64 rows = Bare(dirOfRun + QStringLiteral("/data.db"), keys.mainKey)
                                        .scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(sql));
                sql = QStringLiteral("SELECT * FROM %1 LIMIT %2").arg(QLatin1String(l.table)).arg(rows);
            }
            return bareInOwnProcess(dirOfRun, sql, false);
        }
    die("unknown list");
}

// Process start (the moment before the parent starts it) to the first paint traced by `exe`.
double startupChild(const QString &exe, const QStringList &args) {
    const QString trace = dirOfRun + QStringLiteral("/paint-trace");
    QFile::remove(trace);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZUD_PAINT_TRACE"), trace);
    const qint64 t0 = steadyNs();
    runChild(exe, args, env);
    QFile f(trace);
    if (!f.open(QIODevice::ReadOnly))
        die("no paint trace");
    return msBetween(t0, f.readAll().split(' ').value(0).toLongLong());
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').mid(0, 3).join(' ')) : QString();
}

QString mmm(const std::vector<double> &v, int decimals = 0) {
    if (v.empty())
        return QStringLiteral("—");
    return QStringLiteral("%1 / %2 / %3")
        .arg(*std::min_element(v.begin(), v.end()), 0, 'f', decimals)
        .arg(median(v), 0, 'f', decimals)
        .arg(*std::max_element(v.begin(), v.end()), 0, 'f', decimals);
}
std::vector<double> ratios(const Series &s) {
    std::vector<double> r;
    for (size_t i = 0; i < std::min(s.program.size(), s.bare.size()); ++i)
        r.push_back(s.program[i] / s.bare[i]);
    return r;
}

struct Entry {
    QString name;  // for --only
    QString label; // in the table
    std::function<void(Series &)> round;
    enum Kind { List, Startup, Keys, Memory } kind;
    QStringList keys; // Keys: the series are kept per keystroke
};

} // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && QLatin1String(argv[1]) == QLatin1String("--child")) {
        const QString mode = QString::fromLocal8Bit(argv[2]);
        if (mode == QLatin1String("bare-window"))
            return bareWindowChild(argc, argv);
        if (argc < 5)
            die("child: missing arguments");
        const QString dir = QString::fromLocal8Bit(argv[3]), what = QString::fromLocal8Bit(argv[4]);
        if (mode == QLatin1String("program"))
            return programChild(dir, what, argc, argv);
        die("unknown child");
    }

    QCoreApplication app(argc, argv);
    self = QCoreApplication::applicationFilePath();
    QString demo;
    int rounds = 5;
    QStringList only;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--only") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]).split(u',', Qt::SkipEmptyParts);
        else if (a == QLatin1String("--list"))
            list = true;
        else if (demo.isEmpty())
            demo = QDir(a).absolutePath();
        else
            rounds = std::max(1, a.toInt());
    }

    std::vector<Entry> entries;
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/zudmantel");
    entries.push_back({QStringLiteral("startup"), QStringLiteral("start → login window painted (bare: maximised QWidget)"),
                       [&](Series &s) {
                           s.program.push_back(startupChild(dirOfRun + QStringLiteral("/zudmantel"), {}));
                           s.bare.push_back(startupChild(self, {QStringLiteral("--child"), QStringLiteral("bare-window")}));
                       },
                       Entry::Startup});
    for (const Visit &v : kVisits) {
        const QString name = QLatin1String(v.name);
        const bool hasSql = std::any_of(std::begin(kLists), std::end(kLists),
                                        [&](const ListSql &l) { return name == QLatin1String(l.name); });
        entries.push_back({name, QStringLiteral("first visit %1").arg(QString::fromUtf8(ui::tabInfo(v.tab).caption)),
                           [name, hasSql](Series &s) {
                               s.program.push_back(child({QStringLiteral("--child"), QStringLiteral("program"), dirOfRun, name}));
                               if (hasSql) {
                                   s.bare.push_back(bareRun(name, false));
                                   s.floor.push_back(bareRun(name, true));
                               }
                           },
                           Entry::List});
    }
    entries.push_back(
        {QStringLiteral("all"), QStringLiteral("all machines (view −1), first load after ATELIER"),
         [](Series &s) {
             s.program.push_back(child({QStringLiteral("--child"), QStringLiteral("program"), dirOfRun, QStringLiteral("all")}));
             s.bare.push_back(bareRun(QStringLiteral("all"), false));
             s.floor.push_back(bareRun(QStringLiteral("all"), true));
         },
         Entry::List});
    const QStringList typed = {QStringLiteral("m"), QStringLiteral("a"), QStringLiteral("r")};
    for (const auto &[name, label] :
         {std::pair{QStringLiteral("keys-atelier"), QStringLiteral("ATELIER search, view −1")},
          std::pair{QStringLiteral("keys-atelier-tous"), QStringLiteral("ATELIER search TOUS, view −1")},
          std::pair{QStringLiteral("keys-comptes"), QStringLiteral("COMPTES search")}})
        entries.push_back({name, label, nullptr, Entry::Keys, typed});
    entries.push_back({QStringLiteral("memory"), QStringLiteral("peak memory (VmHWM), every tab and view −1"),
                       [](Series &s) {
                           s.program.push_back(
                               child({QStringLiteral("--child"), QStringLiteral("program"), dirOfRun, QStringLiteral("memory")},
                                     QStringLiteral("MB")));
                       },
                       Entry::Memory});

    if (list || demo.isEmpty()) {
        std::fprintf(stderr, "usage: bench_visits DEMO_FOLDER [rounds] [--only NAME,NAME…]\nnames:");
        for (const Entry &e : entries)
            std::fprintf(stderr, " %s", e.name.toUtf8().constData());
        std::fprintf(stderr, "\n");
        return demo.isEmpty() && !list ? 2 : 0;
    }
    if (!QFile::exists(demo + QStringLiteral("/data.db")))
        die("no data.db in the demo folder");
    if (!QFile::exists(exe))
        die("the program (zudmantel) is not beside bench_visits");
    for (const QString &name : only)
        if (std::none_of(entries.begin(), entries.end(), [&](const Entry &e) { return e.name == name; }))
            die("unknown name after --only (--list shows the names)");
    std::erase_if(entries, [&](const Entry &e) { return !only.isEmpty() && !only.contains(e.name); });

    // The run's copy, beside the demo folder (same disk), with the program beside its files as
    // installed (the program opens the files of its own folder).
    QTemporaryDir work(demo + QStringLiteral("-visits-XXXXXX"));
    dirOfRun = work.path();
    for (const char *f : {"data.db", "data.db-wal", "bdd.dll", "bdd.dll-wal", "zudmantel.conf"}) {
        const QString from = demo + u'/' + QLatin1String(f);
        if (QFile::exists(from) && !QFile::copy(from, dirOfRun + u'/' + QLatin1String(f)))
            die("copy of the demo failed");
    }
    if (!QFile::copy(exe, dirOfRun + QStringLiteral("/zudmantel")))
        die("copy of the program failed");
    QFile::setPermissions(dirOfRun + QStringLiteral("/zudmantel.conf"), QFile::ReadOwner | QFile::WriteOwner);
    {
        // The write-ahead log folded in and the file in the system's cache before any timing.
        const storage::InstallConfig keys = storage::InstallConfig::load(dirOfRun + u'/');
        Bare warm(dirOfRun + QStringLiteral("/data.db"), keys.mainKey);
        warm.exec("PRAGMA wal_checkpoint(TRUNCATE);");
        warm.stepAll(workshop::atelierSql(workshop::kAllView));
    }
    std::fprintf(stderr, "bench_visits on %s, %d rounds, platform %s\n", demo.toUtf8().constData(), rounds,
                 qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("xcb (DISPLAY %1)").arg(qEnvironmentVariable("DISPLAY")))
                     .toUtf8()
                     .constData());

    const QString loadBefore = loadAverage();
    std::vector<Series> series(entries.size());
    std::map<QString, std::vector<std::vector<double>>> keyTimes; // entry → keystroke → rounds
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry &e = entries[i];
            if (e.kind == Entry::Keys) {
                const auto res = runChild(self, {QStringLiteral("--child"), QStringLiteral("program"), dirOfRun, e.name},
                                          QProcessEnvironment::systemEnvironment());
                auto &k = keyTimes[e.name];
                k.resize(e.keys.size());
                for (int j = 0; j < e.keys.size(); ++j) {
                    const auto it = res.find(QStringLiteral("key%1").arg(j + 1));
                    k[j].push_back(it == res.end() ? -1 : it->second);
                }
            } else {
                e.round(series[i]);
            }
            std::fprintf(stderr, "  round %d/%d: %s\n", r + 1, rounds, e.name.toUtf8().constData());
        }
    }

    std::printf("\nZudmantel as a user meets it, ten-years shop (%s), %d rounds, each measure in a fresh process\n"
                "(load average %s before, %s after)\n\n",
                demo.toUtf8().constData(), rounds, loadBefore.toUtf8().constData(), loadAverage().toUtf8().constData());
    std::printf("| measure | program ms min / median / max | baseline ms | ratio min / median / max | "
                "floor ms: as many rows of one table | target |\n|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        const Series &s = series[i];
        if (e.kind == Entry::Keys) {
            const auto &k = keyTimes[e.name];
            for (int j = 0; j < e.keys.size(); ++j) {
                const double worst = *std::max_element(k[j].begin(), k[j].end());
                const bool lost = *std::min_element(k[j].begin(), k[j].end()) < 0;
                std::printf("| %s, keystroke %d “%s” right after the load | %s | — | — | — | every one < 50 ms: %s |\n",
                            e.label.toUtf8().constData(), j + 1, e.keys[j].toUtf8().constData(),
                            mmm(k[j], 1).toUtf8().constData(),
                            lost         ? "NO REPAINT"
                            : worst < 50 ? "ok"
                                         : "OVER");
            }
            continue;
        }
        if (e.kind == Entry::Memory) {
            std::printf("| %s | %s MB | — | — | — | < 300 MB: %s |\n", e.label.toUtf8().constData(),
                        mmm(s.program).toUtf8().constData(), median(s.program) < 300 ? "ok" : "OVER");
            continue;
        }
        const std::vector<double> r = ratios(s);
        QString target;
        if (e.kind == Entry::Startup)
            target = QStringLiteral("≤ 1.5 × bare: %1").arg(median(r) <= 1.5 ? QStringLiteral("ok") : QStringLiteral("OVER"));
        else if (!r.empty())
            target = QStringLiteral("≤ 1.2 × bare, rows < 200 ms: %1")
                         .arg(median(r) <= 1.2 && median(s.program) < 200 ? QStringLiteral("ok") : QStringLiteral("OVER"));
        else
            target =
                QStringLiteral("rows < 200 ms: %1").arg(median(s.program) < 200 ? QStringLiteral("ok") : QStringLiteral("OVER"));
        std::printf("| %s | %s | %s | %s | %s | %s |\n", e.label.toUtf8().constData(), mmm(s.program).toUtf8().constData(),
                    mmm(s.bare).toUtf8().constData(), mmm(r, 2).toUtf8().constData(), mmm(s.floor).toUtf8().constData(),
                    target.toUtf8().constData());
    }
    return 0;
}
