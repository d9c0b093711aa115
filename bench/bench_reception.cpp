// Reception at shop scale: saving a 10-line voucher on a database holding 250,000
// machines, and one keystroke of the voucher list search over 120,000 vouchers. Each
// is shown beside the same work written directly with Statement.
#include "reception/ReceptionList.h"
#include "reception/ReceptionVoucher.h"
#include "shell/ui/RowSetModel.h"
#include "storage/Counters.h"
#include "storage/Scratch.h"
#include "support/TempInstall.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace zud;
using namespace zud::reception;
using storage::Connection;
using storage::Statement;
using storage::Transaction;

namespace {

// 250,000 machine lines over 120,000 vouchers and 5,000 clients.
constexpr int kMachines = 250000;
constexpr int kVouchers = 120000;
constexpr int kClients = 5000;

// One installation for every benchmark, filled once with bulk SQL in one transaction.
test::TempInstall &shop() {
    // Filled once by an immediately called lambda on first use; every benchmark shares it, so
    // vouchers saved by one benchmark stay in the tables the next one works on.
    static std::unique_ptr<test::TempInstall> inst = [] {
        auto i = std::make_unique<test::TempInstall>();
        Connection &db = i->db();
        Transaction tx(db);
        // A recursive CTE yielding x = 1 to N; the %1 here is filled before the INSERT is
        // appended, so the INSERT's own %1 is left for the second arg().
        const QString seq = QStringLiteral("WITH RECURSIVE seq(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM seq WHERE x < %1) ");
        db.exec(seq.arg(kClients) +
                QStringLiteral("INSERT INTO Clients (id_client, RaisonSocial, Telephone, Ville, Region, Adresse, Sexe) "
                               "SELECT x, 'CLIENT ' || x, '0550' || (100000 + x), 'VILLE ' || (x % 48), 'REGION ' || (x % 5), "
                               "'RUE ' || x, x % 2 FROM seq"));
        // Voucher x gets client 1 + x % 5000 and a date one day later every 40 vouchers: x = 41
        // gives client 42 and 2018-01-02.
        db.exec(seq.arg(kVouchers) +
                QStringLiteral("INSERT INTO BonEntre (id_bonR, id_client, Date_entre, Utilisateur_Code, Time_ent) "
                               "SELECT x, 1 + x % %1, date('2018-01-01', '+' || (x / 40) || ' days'), 1, '10:00:00' FROM seq")
                    .arg(kClients));
        // Machine x goes to voucher 1 + (x - 1) % 120,000, so vouchers 1 to 10,000 get three
        // machines and the rest two; Code_barre is "6" and the last 9 digits of x zero-padded, x =
        // 42 giving "6000000042".
        db.exec(seq.arg(kMachines) +
                QStringLiteral("INSERT INTO BonEntreDetails (id_bonR, Id_machine, Id_famille, id_marque, Id_reference, id_model, "
                               "serial_n, sortie, etat_ent, Reparateur, Periorite, LastModifdata, LastTravauxModif, mPannes, "
                               "Code_barre) SELECT 1 + (x - 1) % %1, x, 1, 1, 1, 1, 'SN' || x, 0, x % 8, 1, 1, '2020-01-01', "
                               "'2020-01-01', ' -PAS DE SON', '6' || substr('00000000' || x, -9) FROM seq")
                    .arg(kVouchers));
        // One declared fault and one history row per machine, the history id equal to the machine
        // id; family 1 and faults 1 and 2 are the ids enterVoucher uses.
        db.exec(QStringLiteral(
            "INSERT INTO panes_dclare (Id_machine, id_pane, Id_bonR) SELECT Id_machine, 1, id_bonR FROM BonEntreDetails;"
            "INSERT INTO historique_etat (Id_machine, Id_historique, date_entre, Time_ent, etat, ID_User, Id_bonR) "
            "SELECT Id_machine, Id_machine, LastModifdata, '10:00:00', 0, 1, id_bonR FROM BonEntreDetails;"
            "INSERT INTO familles (id_famille, famille) VALUES (1, 'TELEVISEUR');"
            "INSERT INTO Liste_panes (id_panes, Pane_ent) VALUES (1, 'PAS DE SON'), (2, 'ECRAN NOIR');"));
        // The counters are brought up to the highest ids the bulk inserts wrote.
        db.exec(QStringLiteral("UPDATE COMPTER SET Code_BonReception=%1, Code_Machine=%2, Id_historique=%2, code_client=%3")
                    .arg(kVouchers)
                    .arg(kMachines)
                    .arg(kClients));
        tx.commit();
        return i;
    }();
    return *inst;
}

// A new voucher in the scratch tables with 10 lines, two faults each.
ReceptionVoucher enterVoucher(Connection &db) {
    // Built in the scratch tables only; nothing reaches the main tables until save().
    ReceptionVoucher v(db, 1);
    v.startNew();
    v.setClient(7);
    FaultList faults;
    // Fault ids 1 and 2 match the two Liste_panes rows seeded above; every line gets both faults.
    faults.add({0, 0, 1, QStringLiteral("PAS DE SON")});
    faults.add({0, 0, 2, QStringLiteral("ECRAN NOIR")});
    for (int i = 0; i < 10; ++i) {
        MachineLine l = v.newLine({1, 1});
        // Serials BENCH-0 to BENCH-9, the same in every voucher entered.
        l.serial_n = QStringLiteral("BENCH-%1").arg(i);
        v.addLine(l, faults);
    }
    return v;
}

void BM_SaveVoucher10Lines(benchmark::State &state) {
    Connection &db = shop().db();
    for (auto _ : state) {
        // The entry is paused out of the timing, so only the save is measured; 40 iterations add
        // 400 machine lines per run.
        state.PauseTiming();
        ReceptionVoucher v = enterVoucher(db);
        state.ResumeTiming();
        benchmark::DoNotOptimize(v.save()); // SaveBon + journal, one transaction
    }
    // The machine count after the runs: 250,000 plus every line saved so far in this process.
    state.counters["machines"] = double(db.scalar(QStringLiteral("SELECT count(*) FROM BonEntreDetails")).toLongLong());
}
BENCHMARK(BM_SaveVoucher10Lines)->Unit(benchmark::kMillisecond)->Iterations(40);

// The same save written directly: counter, four insert-selects, journal, scratch emptied.
void BM_SaveVoucher10Lines_BareStatements(benchmark::State &state) {
    Connection &db = shop().db();
    for (auto _ : state) {
        state.PauseTiming();
        ReceptionVoucher v = enterVoucher(db);
        state.ResumeTiming();
        // SELECT * copies the scratch rows column by column, so each scratch table must keep its
        // main table's column order; the DELETEs empty the scratch tables before the next voucher
        // is entered.
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE COMPTER SET Code_BonReception = Code_BonReception + 1;"
                               "INSERT INTO BonEntre SELECT * FROM BonEntreTemp;"
                               "INSERT INTO BonEntreDetails SELECT * FROM BonEntreDetailsTemp;"
                               "INSERT INTO panes_dclare SELECT * FROM panes_dclareTemp;"
                               "INSERT INTO historique_etat SELECT * FROM historique_etatTemp;"
                               "INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) "
                               "SELECT 1, 3, 1, id_bonR, date('now'), time('now') FROM BonEntreTemp;"
                               "DELETE FROM BonEntreTemp; DELETE FROM BonEntreDetailsTemp; DELETE FROM panes_dclareTemp; "
                               "DELETE FROM historique_etatTemp;"));
        tx.commit();
    }
}
BENCHMARK(BM_SaveVoucher10Lines_BareStatements)->Unit(benchmark::kMillisecond)->Iterations(40);

// Modifying an existing voucher replaces its rows: delete by voucher number, insert back.
void BM_ModifyAndSaveVoucher(benchmark::State &state) {
    Connection &db = shop().db();
    for (auto _ : state) {
        state.PauseTiming();
        ReceptionVoucher v(db, 1);
        // Voucher 60,000, which the seed gave two machines; the same voucher is opened and saved
        // again each iteration.
        v.openExisting(kVouchers / 2);
        state.ResumeTiming();
        benchmark::DoNotOptimize(v.save());
    }
}
BENCHMARK(BM_ModifyAndSaveVoucher)->Unit(benchmark::kMillisecond)->Iterations(40);

// One keystroke of the list search: the loaded rows are filtered again in memory.
struct ListFixture {
    ui::RowSetModel model;
    ListFixture() {
        Connection &db = shop().db();
        // The whole list is loaded once, outside any timing; the benchmarks only filter it.
        model.setRows(loadReceptionList(db), 0);
    }
};
ListFixture &list() {
    static ListFixture f;
    return f;
}

void BM_ListSearchKeystroke(benchmark::State &state) {
    ui::RowSetModel &model = list().model;
    // The benchmark argument picks the mode: "12" against the voucher number alone, or "CLIENT 12"
    // across every field.
    const ListSearchMode mode = ListSearchMode(state.range(0));
    const QString text = mode == ListSearchMode::NBon ? QStringLiteral("12") : QStringLiteral("CLIENT 12");
    for (auto _ : state) {
        // Each iteration computes the filter over all loaded rows and hands it to the model.
        model.setFilter(receptionListFilter(model.rows(), mode, false, text));
        benchmark::DoNotOptimize(model.rowCount());
    }
    // Reports the total number of vouchers and how many the last filter kept.
    state.counters["vouchers"] = model.rows().rowCount();
    state.counters["found"] = model.rowCount();
}
BENCHMARK(BM_ListSearchKeystroke)->Arg(int(ListSearchMode::Tous))->Arg(int(ListSearchMode::NBon))->Unit(benchmark::kMillisecond);

// The same keystroke answered by the engine: the list query again with LIKE terms.
void BM_ListSearchKeystroke_BareStatements(benchmark::State &state) {
    Connection &db = shop().db();
    // The text has % on both sides, and every LIKE term uses ?1, so one binding serves them all.
    const bool tous = state.range(0) == int(ListSearchMode::Tous);
    const QString text = tous ? QStringLiteral("%CLIENT 12%") : QStringLiteral("%12%");
    const QString where = tous ? QStringLiteral("b.id_bonR LIKE ?1 OR b.Date_entre LIKE ?1 OR c.RaisonSocial LIKE ?1 OR "
                                                "c.Adresse LIKE ?1 OR c.Ville LIKE ?1 OR c.Region LIKE ?1 OR c.Telephone LIKE ?1")
                               : QStringLiteral("b.id_bonR LIKE ?1");
    for (auto _ : state) {
        // Prepared in the loop, so each keystroke pays for preparing, running and loading the
        // query, as a search answered by the engine would.
        Statement st = db.prepare(
            QStringLiteral(
                "SELECT b.id_bonR, b.id_client, b.versement, b.Date_entre, b.Utilisateur_Code, b.Time_ent, b.Valider, "
                "c.RaisonSocial AS client, c.Telephone AS tel, c.Region, c.Adresse, c.Ville, c.Societe, u.FullName AS User_txt "
                "FROM BonEntre b LEFT JOIN Clients c ON c.id_client = b.id_client "
                "LEFT JOIN Utilisateurs u ON u.Utilisateur_Code = b.Utilisateur_Code WHERE ") +
            where + QStringLiteral(" ORDER BY b.id_bonR"));
        st.bindText(1, text);
        storage::RowSet rows;
        // Loaded with the columns the real list uses, so the rows match what loadReceptionList
        // produces.
        rows.load(st, reception::rl::columns);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}
BENCHMARK(BM_ListSearchKeystroke_BareStatements)
    ->Arg(int(ListSearchMode::Tous))
    ->Arg(int(ListSearchMode::NBon))
    ->Unit(benchmark::kMillisecond);

void BM_ListLoad(benchmark::State &state) {
    Connection &db = shop().db();
    for (auto _ : state) {
        // The full list read again each iteration, the cost the in-memory filter avoids on every
        // keystroke.
        storage::RowSet rows = loadReceptionList(db);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}
BENCHMARK(BM_ListLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // A QCoreApplication is enough here: nothing in these benchmarks builds a widget.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
