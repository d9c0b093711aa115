// Catalogue lists with 20,000 entries each: typing in a filter row, moving to
// another family (its brands load), a refresh of the page, the duplicate check.
#include "catalogue/Catalogue.h"
#include "catalogue/ui/ListPanel.h"
#include "catalogue/ui/MachinesPage.h"
#include "catalogue/ui/TravauxPannesPage.h"
#include "shell/ui/Dialogs.h"
#include "support/TempInstall.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

using namespace zud;

namespace {

// Each fill below writes this many rows: 20,000 families, 20,000 brands under family 1, 20,000
// more under family 2, 20,000 faults and 20,000 works.
constexpr int kRows = 20000;

// Shared by every benchmark: one temporary installation, a session on its database, the refresh
// hub and the two catalogue pages built over them.
struct World {
    test::TempInstall inst;
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    std::unique_ptr<catalogue::ui::MachinesPage> machines;
    std::unique_ptr<catalogue::ui::TravauxPannesPage> travaux;

    World() {
        // The user is set before the permissions are reloaded, so the reload reads that user's
        // rights.
        session.CurrentUser = 1;
        session.reloadPermissions();
        storage::Connection &db = inst.db();
        // All 100,000 inserts go in this one transaction, committed before the pages are built, so
        // the pages read the filled tables.
        storage::Transaction tx(db);
        // Prepares the statement once and, for each i, binds the text, executes and resets it for
        // the next row; "MARQUE %1" with i = 12 gives "MARQUE 12".
        auto fill = [&](const char *sql, const char *fmt) {
            storage::Statement st = db.prepare(QString::fromLatin1(sql));
            for (int i = 0; i < kRows; ++i) {
                st.bindText(1, QString::fromLatin1(fmt).arg(i));
                st.exec();
                st.reset();
            }
        };
        fill("INSERT INTO familles (famille) VALUES (?)", "FAMILLE %1");
        // Two families with 20,000 brands each, so each move between them in BM_SwitchFamily loads
        // a full brand list.
        fill("INSERT INTO Marques (id_famille, marque) VALUES (1, ?)", "MARQUE %1");
        fill("INSERT INTO Marques (id_famille, marque) VALUES (2, ?)", "AUTRE %1");
        fill("INSERT INTO Liste_panes (Pane_ent) VALUES (?)", "PANNE NUMERO %1");
        fill("INSERT INTO Liste_traveaux (description, Prix_cRev, Prix_cSoc, Prix_cFinal) VALUES (?, 100, 200, 300)",
             "TRAVAIL %1");
        tx.commit();
        machines = std::make_unique<catalogue::ui::MachinesPage>(ctx);
        travaux = std::make_unique<catalogue::ui::TravauxPannesPage>(ctx);
        // Only the machines page is sized and shown; the works page is built but stays hidden.
        machines->resize(1200, 700);
        machines->show();
    }
};

std::unique_ptr<World> g_world; // built on first use, destroyed before the application

World &world() {
    // Built on the first benchmark that asks for it, inside the running QApplication.
    if (!g_world)
        g_world = std::make_unique<World>();
    return *g_world;
}

void BM_FilterKeystroke(benchmark::State &state) {
    World &w = world();
    // The same click runs before and after the loop; the keystrokes go to the filter edit of list
    // 1.
    w.machines->btn_conf_machienssearchClick();
    QLineEdit *filter = w.machines->list(1)->filterEdit();
    for (auto _ : state) {
        // Two texts per iteration, the longer then the shorter, and processEvents runs whatever
        // work they queued inside the timed iteration.
        filter->setText(QStringLiteral("MARQUE 12"));
        filter->setText(QStringLiteral("MARQUE 1"));
        QApplication::processEvents();
    }
    w.machines->btn_conf_machienssearchClick();
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_SwitchFamily(benchmark::State &state) {
    World &w = world();
    for (auto _ : state) {
        // Each iteration moves to family 2 and back to family 1.
        w.machines->list(0)->locate(2);
        w.machines->list(0)->locate(1);
    }
}
BENCHMARK(BM_SwitchFamily)->Unit(benchmark::kMillisecond);

void BM_RefreshShownPage(benchmark::State &state) {
    World &w = world();
    // Goes through the hub, as the program's own refresh does, so the timing covers whatever the
    // pages do on that signal.
    for (auto _ : state)
        w.hub.RefreshDATABASE();
}
BENCHMARK(BM_RefreshShownPage)->Unit(benchmark::kMillisecond);

void BM_DuplicateCheckOverAllFamilies(benchmark::State &state) {
    World &w = world();
    catalogue::Catalogue cat(w.session);
    // "NOUVELLE" is not among the generated "FAMILLE n" texts.
    for (auto _ : state)
        benchmark::DoNotOptimize(cat.checkText(catalogue::Famille, 0, QStringLiteral("NOUVELLE"), true));
}
BENCHMARK(BM_DuplicateCheckOverAllFamilies)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    // The offscreen platform unless one is already set, so the widgets run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zud::ui::DialogScript::activate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The world goes before `app` leaves scope, so no widget outlives the QApplication.
    g_world.reset();
    return 0;
}
