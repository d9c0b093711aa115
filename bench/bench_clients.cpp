// The client list with 50,000 accounts: one search keystroke, and the list load
// beside the same statement read through the bare Statement API.
#include "clients/Clients.h"
#include "clients/ui/ClientsModule.h"
#include "clients/ui/ClientsPage.h"
#include "storage/Counters.h"
#include "support/TempInstall.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace zud;

namespace {

// Client ids run from 1 to this number.
constexpr int kClients = 50000;

// Keeps the page and bar each module hands over, by page, so World can reach the clients page and
// its search bar; config pages and dashboard panels are dropped, and window() gives nullptr.
class BenchHost : public zud::ui::PageHost {
public:
    void setPage(zud::ui::Page which, QWidget *page, QWidget *bar) override {
        pages[which] = page;
        bars[which] = bar;
    }
    void setConfigPage(zud::ui::ConfigEntry, QWidget *) override {}
    void setDashboardPanel(zud::ui::DashboardPanel, QWidget *) override {}
    QWidget *window() override { return nullptr; }
    std::map<zud::ui::Page, QWidget *> pages, bars;
};

struct World {
    test::TempInstall inst;
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    BenchHost host;
    clients::ui::ClientsPage *page = nullptr;

    World() {
        // Last name from i % 8, first name from (i / 8) % 8, town from i % 7: i = 9 gives SAIDI,
        // AMINE, BLIDA and the name "SAIDI AMINE 9".
        static const char *first[] = {"KARIM", "AMINE", "SAMIR", "NADIA", "AMINA", "YACINE", "SARAH", "MOURAD"};
        static const char *last[] = {"BENALI", "SAIDI", "HADJ", "MANSOURI", "BOUZID", "CHERIF", "KACI", "RAHMANI"};
        static const char *towns[] = {"ALGER", "ORAN", "BLIDA", "SETIF", "BEJAIA", "TLEMCEN", "ANNABA", "BATNA"};
        storage::Connection &db = inst.db();
        storage::Transaction tx(db);
        // Prepared once for all 50,000 rows; 14 bound values, ImgUrl written as a literal.
        auto st = db.prepare(
            QStringLiteral("INSERT INTO Clients (id_client, RaisonSocial, Nom, Prenom, Ville, Region, Adresse, Telephone, "
                           "type_client, Sexe, Date_Creation, SoldeIinital, TotalVente, Versment, ImgUrl) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,'m.jpg')"));
        for (int i = 1; i <= kClients; ++i) {
            const QString nom = QLatin1String(last[i % 8]), prenom = QLatin1String(first[(i / 8) % 8]);
            // Reset before each bind so the statement can be executed again.
            st.reset();
            // Telephone is "05" and i padded to 8 digits, Date_Creation is 2024 with month 1 + i %
            // 12 and day 1 + i % 28: i = 9 gives "0500000009" and "2024-10-10"; type_client cycles
            // 0 to 3, Sexe 0 and 1.
            st.bindAll(
                {i, nom + u' ' + prenom + u' ' + QString::number(i), nom, prenom, QLatin1String(towns[i % 7]),
                 QStringLiteral("REGION %1").arg(i % 97), QStringLiteral("%1 RUE DES ATELIERS").arg(i % 300),
                 QStringLiteral("05%1").arg(i, 8, 10, QLatin1Char('0')), i % 4, i % 2,
                 QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                 (i % 13) * 1000, (i % 17) * 2500, (i % 11) * 1500});
            st.exec();
        }
        // The client counter is set to the highest id written, since the rows bypass the program's
        // own numbering.
        db.exec(QStringLiteral("UPDATE COMPTER SET code_client = %1").arg(kClients));
        tx.commit();
        session.CurrentUser = 1;
        session.reloadPermissions();
        // The module registers its pages through host.setPage; at() throws if no Clients page was
        // registered.
        clients::ui::install(ctx, host);
        page = static_cast<clients::ui::ClientsPage *>(host.pages.at(zud::ui::Page::Clients));
        page->reload(); // the page reads its rows when first shown; it is never shown here
    }
};

World &world() {
    // A function-local static: built once, by the first benchmark to run.
    static World w;
    return w;
}

// One keystroke in the page's search box: the loaded rows are filtered again.
void BM_SearchKeystroke(benchmark::State &state) {
    World &w = world();
    // Found by object name in the bar; starting at "BENAL" makes the first iteration a lengthening
    // keystroke.
    auto *search = w.host.bars.at(zud::ui::Page::Clients)->findChild<QLineEdit *>(QStringLiteral("Clients_Edt_Recherche"));
    search->setText(QStringLiteral("BENAL"));
    bool longer = true;
    for (auto _ : state) {
        // Alternates each iteration between adding and removing the last letter; rowCount is read
        // so the filtered count stays in the timed work.
        search->setText(longer ? QStringLiteral("BENALI") : QStringLiteral("BENAL"));
        longer = !longer;
        benchmark::DoNotOptimize(w.page->model()->rowCount());
    }
    // Cleared so the next benchmark starts from an unfiltered list.
    search->clear();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The same keystroke with the suppliers hidden and a text that matches almost nothing.
void BM_SearchKeystrokeNoMatch(benchmark::State &state) {
    World &w = world();
    auto *bar = w.host.bars.at(zud::ui::Page::Clients);
    auto *search = bar->findChild<QLineEdit *>(QStringLiteral("Clients_Edt_Recherche"));
    auto *view = bar->findChild<QComboBox *>(QStringLiteral("ClientsTypeView"));
    // Set to index 1 for the loop and back to 0 after it, leaving the view as the other benchmarks
    // expect.
    view->setCurrentIndex(1);
    bool longer = true;
    for (auto _ : state) {
        // Alternates between the two texts, one keystroke per iteration, as in BM_SearchKeystroke.
        search->setText(longer ? QStringLiteral("ZZ'Q") : QStringLiteral("ZZ'"));
        longer = !longer;
        benchmark::DoNotOptimize(w.page->model()->rowCount());
    }
    view->setCurrentIndex(0);
}
BENCHMARK(BM_SearchKeystrokeNoMatch)->Unit(benchmark::kMillisecond);

// The list as the page loads it: rows and model (the search keys come with the first search).
void BM_ListLoad(benchmark::State &state) {
    World &w = world();
    for (auto _ : state) {
        // Each iteration reads every client again through the page's own load.
        w.page->reload();
        benchmark::DoNotOptimize(w.page->model()->rowCount());
    }
}
BENCHMARK(BM_ListLoad)->Unit(benchmark::kMillisecond);

// The same statement through the bare Statement API, every column read as raw text.
void BM_ListLoadBareStatement(benchmark::State &state) {
    World &w = world();
    for (auto _ : state) {
        // Prepared inside the loop, so preparation is timed as well; the text sizes are summed
        // only so the reads cannot be dropped.
        auto st = w.inst.db().prepare(clients::clientListSql());
        qint64 bytes = 0;
        while (st.step())
            for (int c = 0; c < st.columnCount(); ++c) {
                int size = 0;
                st.rawText(c, &size);
                bytes += size;
            }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ListLoadBareStatement)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
