// Workshop list on a large shop: 250,000 machines.
//  - loading view 5 and view -1 through the workshop loader, beside the same SELECT stepped
//    through the bare Statement API (the "ratio" counter is loader time / bare time);
//  - one keystroke of the "TOUS" search over every loaded row, on the real page;
//  - a state change including the refresh of the lists.
#include "shell/Refresh.h"
#include "shell/Session.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/RowSetModel.h"
#include "storage/Sql.h"
#include "support/TempInstall.h"
#include "workshop/MachineStates.h"
#include "workshop/WorkshopLists.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/WorkshopModule.h"
#include "workshop/ui/WorkshopUi.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace zud;
using Clock = std::chrono::steady_clock;

namespace {

// Sets the machine count used in the BonEntreDetails insert and in the COMPTER update. Id_bonR is
// (i-1)*100000/kMachines+1, which spreads the machines over the 100000 vouchers. Machines 1 to 3
// land on voucher 1, and machine 4 gives 3*100000/250000 = 1.2, so voucher 2.
constexpr int kMachines = 250000;

// Keeps the page and dashboard panel widgets that the module install hands over, so the benchmarks
// can reach the workshop page. Config pages are dropped, and window() returns the last page given.
class NullHost : public zud::ui::PageHost {
public:
    void setPage(zud::ui::Page, QWidget *p, QWidget *) override { page = p; }
    void setConfigPage(zud::ui::ConfigEntry, QWidget *) override {}
    void setDashboardPanel(zud::ui::DashboardPanel, QWidget *p) override { panel = p; }
    QWidget *window() override { return page; }
    QWidget *page = nullptr, *panel = nullptr;
};

// One large shop, built once for every benchmark of the run.
struct BigShop {
    // Members are initialised in declaration order. The session needs inst, and ctx needs session
    // and hub, so reordering these fields would hand on unbuilt objects.
    test::TempInstall inst;
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    NullHost host;
    workshop::ui::AtelierPage *page = nullptr;

    BigShop() {
        auto &db = inst.db();
        // Every seed insert runs inside this one transaction, which is committed before ANALYZE.
        storage::Transaction tx(db);
        // Seeds 8 users (codes 2 to 9), 40 families, 400 brands, 2000 models, 6000 references and
        // 20000 clients. It also adds 100000 vouchers, about 50 per day from 2020-01-01, each
        // pointing at client i%20000+1.
        db.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 8) "
            "INSERT INTO Utilisateurs (Utilisateur_Code, UtilisateurNom, FullName) "
            "SELECT i+1, 'U'||i, 'REPARATEUR '||i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 40) "
            "INSERT INTO familles (id_famille, famille) SELECT i, 'FAMILLE '||i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 400) "
            "INSERT INTO Marques (id_famille, id_marque, marque) SELECT i%40+1, i, 'MARQUE'||i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 2000) "
            "INSERT INTO Models (id_marque, id_model, Model_ent) SELECT i%400+1, i, 'MODELE-'||i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 6000) "
            "INSERT INTO References_list (id_model, id_reference, Reference_ent) SELECT i%2000+1, i, 'REF'||i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 20000) "
            "INSERT INTO Clients (id_client, RaisonSocial, Telephone, Ville, Adresse, Region, type_client) "
            "SELECT i, 'CLIENT NUMERO '||i, '05'||(50000000+i*37), 'VILLE '||(i%48), i||' RUE DES ATELIERS', "
            "'REGION '||(i%12), i%4 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 100000) "
            "INSERT INTO BonEntre (id_bonR, id_client, Date_entre, Utilisateur_Code, Time_ent, Valider) "
            "SELECT i, i%20000+1, date('2020-01-01', '+'||(i/50)||' days'), 1, '10:15:00', 0 FROM n;"));
        // In the state columns, i%10 below 6 gives a machine that has left (sortie 1, etat 6), and
        // i%10 = 6 gives etat 7. i%10 from 7 to 9 gives etat i%5, so machine 8 has etat 3. The
        // final UPDATE sets the COMPTER counters to the highest machine, voucher and client ids
        // just inserted.
        db.exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < %1) "
                    "INSERT INTO BonEntreDetails (id_bonR, Id_machine, Id_famille, id_marque, Id_reference, id_model, "
                    "serial_n, sortie, etat_ent, Reparateur, Periorite, LastModifdata, LastTravauxModif, bonSortie, mPannes, "
                    "Code_barre, MontantTotal, LastEtat_ent, Sms_Sent, PrixFraisTotal, remarques) "
                    "SELECT (i-1)*100000/%1+1, i, i%40+1, i%400+1, i%6000+1, i%2000+1, 'SN'||(1000000+i), "
                    "CASE WHEN i%10 < 6 THEN 1 ELSE 0 END, "
                    "CASE WHEN i%10 < 6 THEN 6 WHEN i%10 = 6 THEN 7 ELSE i%5 END, i%9+1, i%3, "
                    "date('2020-01-01', '+'||(i/125)||' days'), date('2020-01-02', '+'||(i/125)||' days'), i, "
                    "'NE DEMARRE PAS, BRUIT '||(i%30), printf('%012d', i), 150000, 2, 0, 30000, 'SANS CHARGEUR' FROM n;"
                    "UPDATE COMPTER SET Code_Machine=%1, Code_BonReception=100000, code_client=20000;")
                    .arg(kMachines));
        tx.commit();
        // Runs after the commit so the planner statistics cover the full seeded tables.
        db.exec(QStringLiteral("ANALYZE"));
        session.CurrentUser = 1;
        session.reloadPermissions();
        zud::ui::DialogScript::activate();
        workshop::ui::install(ctx, host);
        // qobject_cast yields null if the module did not hand over an AtelierPage, and page is
        // used without a check.
        page = qobject_cast<workshop::ui::AtelierPage *>(host.page);
        // Showing the page at a fixed size lets layout and painting take part, as on screen. This
        // works without a display because main selects the offscreen platform.
        page->resize(1300, 700);
        page->show();
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so the 250,000-row
// seeding never counts in a measurement.
BigShop &shop() {
    static std::unique_ptr<BigShop> s;
    if (!s)
        s = std::make_unique<BigShop>();
    return *s;
}

// The same statement as the loader, stepped with the bare engine API, every column read.
qint64 bareSelect(storage::Connection &db, int view) {
    // Uses the same SQL text the loader runs, so the only difference measured is the loader's own
    // work per row.
    storage::Statement st = db.prepare(workshop::atelierSql(view));
    qint64 bytes = 0;
    const int n = st.columnCount();
    while (st.step())
        for (int c = 0; c < n; ++c) {
            int size = 0;
            // Reading every column with rawText forces the engine to produce each value. The byte
            // total is returned only so DoNotOptimize keeps the loop.
            st.rawText(c, &size);
            bytes += size;
        }
    return bytes;
}

// Each iteration times the loader and then the bare select. Only the loader time is reported,
// through manual time, while bare_ms is the bare average per iteration. ratio compares the totals,
// so 1.5 s of loader against 1.0 s bare gives 1.5.
void BM_LoadView(benchmark::State &state) {
    auto &db = shop().inst.db();
    const int view = int(state.range(0));
    double loader = 0, bare = 0;
    int rows = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        storage::RowSet rs = workshop::loadAtelier(db, view);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(bareSelect(db, view));
        auto t2 = Clock::now();
        // Taken from the last iteration only.
        rows = rs.rowCount();
        loader += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["rows"] = rows;
    state.counters["bare_ms"] = 1000.0 * bare / double(state.iterations());
    state.counters["ratio"] = loader / bare;
}
BENCHMARK(BM_LoadView)->Arg(5)->Arg(-1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The page itself switching views (loader, model, selection, counter label).
void BM_PageSwitchView(benchmark::State &state) {
    auto *page = shop().page;
    const int view = int(state.range(0));
    for (auto _ : state) {
        // Times the whole switch, and reading the model row count keeps the switch's result in
        // use.
        page->setView(view);
        benchmark::DoNotOptimize(page->model()->rowCount());
    }
    state.counters["rows"] = page->model()->rows().rowCount();
}
BENCHMARK(BM_PageSwitchView)->Arg(5)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(5);

// One keystroke in "TOUS" over every machine (view -1).
void BM_SearchKeystrokeTous(benchmark::State &state) {
    auto *page = shop().page;
    page->setView(-1);
    page->setSearchMode(workshop::SearchMode::Tous);
    // Cycling with i++ % 4 changes the text on every iteration, so each setText is a real edit.
    // Each text with one more character extends the previous one, like a typed keystroke.
    const QString texts[] = {QStringLiteral("RUE DES"), QStringLiteral("RUE DESX"), QStringLiteral("0550001"),
                             QStringLiteral("05500012")};
    int i = 0;
    for (auto _ : state)
        page->searchBox()->setText(texts[i++ % 4]);
    state.counters["rows"] = page->model()->rows().rowCount();
    // Clears the filter so later benchmarks see the unfiltered list.
    page->searchBox()->clear();
}
BENCHMARK(BM_SearchKeystrokeTous)->Unit(benchmark::kMillisecond)->Iterations(8);

// A state change from the workshop list, with the refresh of every list.
void BM_StateChangeWithRefresh(benchmark::State &state) {
    auto &s = shop();
    s.page->setView(5);
    // Machines still in the workshop and not on a voucher: i%10 in 7..9.
    qint64 machine = 7;
    // Machine 7 and every tenth one after it have i%10 = 7, hence etat 7%5 = 2. Each iteration
    // takes a fresh machine, so current is 2 and target becomes 1.
    int target = 1;
    for (auto _ : state) {
        // The two lookups and the queued dialog answer run with timing paused, so only
        // ChangeMachine_Etat and its refresh of the lists are measured.
        state.PauseTiming();
        const int current = int(
            s.inst.db().scalar(QStringLiteral("select etat_ent from BonEntreDetails where Id_machine=?"), {machine}).toInt());
        target = current == 1 ? 2 : 1;
        // Queues a yes for the confirmation asked during the change, so no modal box waits for a
        // click.
        zud::ui::DialogScript::answerConfirmation(zud::ui::mrYes);
        const qint64 bon =
            s.inst.db().scalar(QStringLiteral("select id_bonR from BonEntreDetails where Id_machine=?"), {machine}).toLongLong();
        state.ResumeTiming();
        workshop::ui::ChangeMachine_Etat(s.ctx, bon, machine, target, s.page);
        machine += 10;
    }
}
BENCHMARK(BM_StateChangeWithRefresh)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    // The platform is chosen when QApplication is constructed, so this must come first for
    // page->show() to work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication must exist before shop() creates any widget in a benchmark.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
