// The statistics screen in a host window: its tiles and navigation list, the pages computed
// off the GUI thread, their grids, footers and exports.
#include "printing/ui/PrintingModule.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Look.h"
#include "storage/Palette.h"
#include "statistics/ui/StatPages.h"
#include "statistics/ui/StatisticsModule.h"
#include "statistics/ui/StatisticsPage.h"
#include "support/FakeHost.h"
#include "support/PdfText.h"
#include "support/TempInstall.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::statistics::ui;
using zud::ui::Page;
namespace Script = zud::ui::DialogScript;

// Makes gtest print QString values as quoted text in failure messages instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// A fixed day keeps the formatted dates and periods in the expectations stable.
const QDate kDay(2031, 6, 18);

// Each test gets a fresh temporary installation with the statistics module installed into a fake
// host window. It also gets the statistics page that module registered.
class StatisticsUi : public ::testing::Test {
protected:
    // session is initialised from inst and ctx from session and hub, so those members must stay
    // declared in this order. The main window is set before install, and DialogScript is active
    // before any page can open a dialog.
    StatisticsUi() : session(inst.database()), ctx(session, hub) {
        session.CurrentUser = 1;
        session.reloadPermissions();
        Script::activate();
        Script::reset();
        zud::ui::setMainWindow(&host.win);
        statistics::ui::install(ctx, host);
        page = host.page<StatisticsPage>(Page::Statistics);
        host.win.show();
    }
    // Any dialog the script did not expect fails the test, even when every other check passed.
    ~StatisticsUi() override { EXPECT_TRUE(Script::errors().isEmpty()) << Script::errors().join(u'\n').toStdString(); }

    // Binds params to the statement's placeholders in order, for inserting fixture rows.
    void exec(const QString &sql, const QVariantList &params = {}) {
        auto st = inst.db().prepare(sql);
        st.bindAll(params);
        st.exec();
    }
    // Runs `action` and waits for the page's result.
    void computed(StatPage *p, const std::function<void()> &action) {
        // The spy exists before the action runs, so the page's computed signal is watched from the
        // start. A computation that does not finish within ten seconds fails the test.
        QSignalSpy spy(p, &StatPage::computed);
        action();
        ASSERT_TRUE(spy.wait(10000));
        // After the result arrives, the page must no longer report itself busy.
        EXPECT_FALSE(p->busy());
    }
    // A missing child is reported by name, but the null pointer is still returned to the caller.
    template <class T> T *child(QWidget *w, const char *name) {
        T *c = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Returns an empty string for a cell with no item rather than dereferencing null.
    QString cellText(QTableWidget *g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }

    test::TempInstall inst;
    shell::Session session;
    shell::RefreshHub hub;
    zud::ui::AppContext ctx;
    test::FakeHost host;
    StatisticsPage *page = nullptr;
};

// The home screen hides the navigation list. Opening a page through either a tile or the list
// shows it and selects the matching row.
TEST_F(StatisticsUi, TilesAndNavigationListOpenThePages) {
    ASSERT_NE(page, nullptr);
    auto *nav = child<QListWidget>(page, "StatNavigation");
    EXPECT_TRUE(page->onHome());
    EXPECT_FALSE(nav->isVisible());
    QStringList entries;
    for (int i = 0; i < nav->count(); ++i)
        entries << nav->item(i)->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("JOURNAL DE CAISSE"), QStringLiteral("LES CHIFFRES"),
                                    QStringLiteral("ÉTAT DES MACHINES"), QStringLiteral("ÉTAT DES CLIENTS"),
                                    QStringLiteral("REPARATEURS \\ MACHINES"), QStringLiteral("RENTABILITÉ DES REPARATEURS")}));

    // Tile 2 opens the machines page, which is the third entry, so the list selects row 2.
    computed(page->page(StatisticsPage::Machines), [&] { child<QToolButton>(page, "Tile_Stat_2")->click(); });
    EXPECT_FALSE(page->onHome());
    EXPECT_TRUE(nav->isVisible());
    EXPECT_EQ(nav->currentRow(), 2);
    EXPECT_TRUE(page->page(StatisticsPage::Machines)->isVisible());

    computed(page->page(StatisticsPage::Rentabilite),
             [&] { QTest::mouseClick(nav->viewport(), Qt::LeftButton, {}, nav->visualItemRect(nav->item(5)).center()); });
    EXPECT_TRUE(page->page(StatisticsPage::Rentabilite)->isVisible());
    // Nothing delivered: the profit list says so.
    EXPECT_TRUE(child<QLabel>(page, "lbl_ListeVide")->isVisible());
    EXPECT_FALSE(child<QTreeWidget>(page, "Grid_Rentabilite")->isVisible());

    // The smart-view button returns to the home screen and hides the list again.
    child<QPushButton>(page, "btn_VueIntelligente")->click();
    EXPECT_TRUE(page->onHome());
    EXPECT_FALSE(nav->isVisible());
}

TEST_F(StatisticsUi, JournalFollowsItsChoicesAndExportsItsRows) {
    // The validated voucher falls on kDay. The unvalidated one falls three days earlier, on 15/06.
    exec(QStringLiteral("INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, MontantTotal, PrixFraisTotal, Valider) "
                        "VALUES (1, 1, ?, 150000, 20050, 1), (2, 1, ?, 999, 9, 0)"),
         {kDay, kDay.addDays(-3)});
    exec(QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Montant) VALUES (1, ?, 100000)"), {kDay});
    exec(QStringLiteral("INSERT INTO depenses (Montant, Date_ent) VALUES (2500, ?)"), {kDay});
    auto *journal = static_cast<JournalPage *>(page->page(StatisticsPage::Journal));
    computed(journal, [&] { page->openEntry(StatisticsPage::Journal); });
    QTableWidget *grid = journal->grid();
    // One row per day that has any entry: kDay and the day of the unvalidated voucher.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cellText(grid, 0, 0), QStringLiteral("18/06/2031"));
    EXPECT_EQ(cellText(grid, 0, 1), formatMoney(Money::fromCents(150000)));
    // Receipts are payments less expenses and costs: 100000 - 2500 - 20050 = 77450 cents.
    EXPECT_EQ(cellText(grid, 0, 5), formatMoney(Money::fromCents(100000 - 2500 - 20050)));
    // The unvalidated voucher's 999 does not count, so its day shows zero.
    EXPECT_EQ(cellText(grid, 1, 1), formatMoney(Money())); // only an unvalidated voucher
    EXPECT_FALSE(grid->isColumnHidden(4));
    // Every title shows whole, though its cells are narrower ("TOTAL VERSEMENTS" over "1 000,00").
    for (int c = 0; c + 1 < grid->columnCount(); ++c)
        EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c))
            << grid->horizontalHeaderItem(c)->text().toStdString();
    EXPECT_EQ(child<QLabel>(journal, "Footer_TotalRecette")->text(),
              QStringLiteral("Total recette : ") + formatMoney(Money::fromCents(77450)));

    // Without costs: the column goes and the receipts rise by them.
    computed(journal, [&] { child<QCheckBox>(journal, "S_CB_EtatCAISSE_Frais")->click(); });
    EXPECT_TRUE(grid->isColumnHidden(4));
    // Without costs, the receipts are 100000 - 2500 = 97500 cents.
    EXPECT_EQ(cellText(grid, 0, 5), formatMoney(Money::fromCents(97500)));

    // "PAR DATE :" enables its dates; a period holding only the quiet day.
    auto *from = child<QDateEdit>(journal, "de_Du");
    EXPECT_FALSE(from->isEnabled());
    // The period covers kDay-5 to kDay-1 and so holds only the 15/06 row.
    journal->period()->setDates(kDay.addDays(-5), kDay.addDays(-1));
    computed(journal, [&] { child<QRadioButton>(journal, "rb_PAR_DATE")->click(); });
    EXPECT_TRUE(from->isEnabled());
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(cellText(grid, 0, 0), QStringLiteral("15/06/2031"));

    computed(journal, [&] { child<QRadioButton>(journal, "rb_TOUS")->click(); });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal"));
    // The answered path has no extension, and the exported file is found at that path with .csv
    // added.
    Script::answerFile(path);
    child<QPushButton>(journal, "btn_CSV_EtatCaisse")->click();
    QFile f(path + QStringLiteral(".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The costs column is absent because the costs box was cleared earlier in the test. Amounts
    // use a comma decimal separator, fields are separated by semicolons and lines end in CRLF.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              QStringLiteral("DATE;TOTAL MONTANT;TOTAL VERSEMENTS;TOTAL DÉPENSES;RECETTE\r\n"
                             "18/06/2031;1500,00;1000,00;25,00;975,00\r\n15/06/2031;0,00;0,00;0,00;0,00\r\n"));
}

TEST_F(StatisticsUi, APageIsSavedAsPdfThroughTheStatisticsTemplate) {
    // Without the printing subsystem, the print commands are there but disabled.
    auto *installed = page->page(StatisticsPage::Journal);
    // The page installed without the printing module has its print and PDF buttons disabled.
    EXPECT_FALSE(child<QPushButton>(installed, "btn_Print_EtatCaisse")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(installed, "btn_PDF_EtatCaisse")->isEnabled());

    exec(QStringLiteral("INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, MontantTotal, PrixFraisTotal, Valider) "
                        "VALUES (1, 1, ?, 150000, 20050, 1)"),
         {kDay});
    exec(QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Montant) VALUES (1, ?, 123456)"), {kDay});
    exec(QStringLiteral("INSERT INTO depenses (Montant, Date_ent) VALUES (2500, ?)"), {kDay});
    printing::ui::install(ctx, host);
    // A journal page built after the printing module is installed gets enabled PDF and print
    // buttons.
    JournalPage journal(ctx);
    QPushButton *pdf = child<QPushButton>(&journal, "btn_PDF_EtatCaisse");
    ASSERT_TRUE(pdf->isEnabled());
    // Thirty days back from 18/06/2031 starts the period on 19/05/2031, the date the PDF header is
    // expected to show.
    journal.period()->setDates(kDay.addDays(-30), kDay);
    computed(&journal, [&] { child<QRadioButton>(&journal, "rb_PAR_DATE")->click(); });
    ASSERT_EQ(journal.grid()->rowCount(), 1);

    // The template is missing: the program says so before asking for a file, and writes nothing.
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("journal"));
    pdf->click();
    // With the template absent, the click ends with a message naming it and writes nothing to the
    // output folder.
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    ASSERT_EQ(Script::messages().size(), 1);
    EXPECT_TRUE(Script::messages().constFirst().contains(QStringLiteral("statistiques.html")));

    QDir(inst.folder()).mkpath(QStringLiteral("Reports"));
    // The template is copied from the source tree into the installation's Reports folder, where
    // the PDF export looks for it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZUD_SOURCE_DIR "/assets/Reports/statistiques.html"),
                            QDir(inst.folder()).filePath(QStringLiteral("Reports/statistiques.html"))));
    Script::answerFile(file);
    pdf->click();
    ASSERT_TRUE(QFile::exists(file + QStringLiteral(".pdf")));
    const QString text = test::pdfText(file + QStringLiteral(".pdf"), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("JOURNAL DE CAISSE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Du 19/05/2031 au 18/06/2031"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("18/06/2031")));
    // The day's payments and the receipts (payments less expenses and costs), read back from the PDF.
    EXPECT_TRUE(text.contains(Money::fromCents(123456).toString())) << text.toStdString();
    // Receipts in the PDF are 123456 - 2500 - 20050 = 100906 cents.
    EXPECT_TRUE(text.contains(QStringLiteral("Total recette : ") + Money::fromCents(123456 - 2500 - 20050).toString()))
        << text.toStdString();
}

TEST_F(StatisticsUi, ChartsTakeTheNewColoursWhenThePaletteChanges) {
    exec(QStringLiteral("INSERT INTO BonEntre (id_bonR, id_client, Date_entre) VALUES (1, 1, ?)"), {kDay});
    // One waiting machine assigned to repairer 1, so both charts have something to draw.
    exec(QStringLiteral("INSERT INTO BonEntreDetails (Id_machine, id_bonR, etat_ent, Reparateur) VALUES (1, 1, 0, 1)"));
    computed(page->page(StatisticsPage::Machines), [&] { page->openEntry(StatisticsPage::Machines); });
    computed(page->page(StatisticsPage::Reparateurs), [&] { page->openEntry(StatisticsPage::Reparateurs); });
    QChart *machines = child<QChartView>(page, "Chart_EtatMachines")->chart();
    QChart *repairers = child<QChartView>(page, "Chart_EtatReparateurs")->chart();
    const auto waitingBar = [&] {
        return static_cast<QBarSeries *>(machines->series().constFirst())->barSets().constFirst()->color();
    };
    const auto firstSlice = [&] {
        return static_cast<QPieSeries *>(repairers->series().constFirst())->slices().constFirst()->color();
    };
    const Palette builtIn;
    EXPECT_EQ(waitingBar(), QColor(builtIn.stateWaiting));
    EXPECT_EQ(machines->backgroundBrush().color(), QColor(builtIn.surface));
    EXPECT_EQ(firstSlice(), QColor(builtIn.tileStats));

    Palette other = builtIn;
    other.surface = QStringLiteral("#FBF3E4");
    other.stateWaiting = QStringLiteral("#3A7D44");
    other.tileStats = QStringLiteral("#8E2C5A");
    // The destructor puts the built-in palette back even if an assertion returns early, so later
    // tests start from the default colours.
    struct Restore {
        ~Restore() { zud::ui::applyPalette(Palette()); }
    } restore;
    // No new computation: the charts are drawn again from what they show.
    zud::ui::applyPalette(other);
    // Applying a palette recolours the existing charts without starting a new computation.
    EXPECT_FALSE(page->page(StatisticsPage::Machines)->busy());
    EXPECT_EQ(waitingBar(), QColor(other.stateWaiting));
    EXPECT_EQ(machines->backgroundBrush().color(), QColor(other.surface));
    EXPECT_EQ(firstSlice(), QColor(other.tileStats));
    EXPECT_EQ(repairers->backgroundBrush().color(), QColor(other.surface));
}

TEST_F(StatisticsUi, ANewerComputationReplacesTheOneRunning) {
    // Two payments on consecutive days. The unrestricted run sees both days, and the dated run
    // sees only kDay.
    exec(QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Montant) VALUES (1, ?, 100), (1, ?, 200)"),
         {kDay, kDay.addDays(-1)});
    auto *journal = static_cast<JournalPage *>(page->page(StatisticsPage::Journal));
    QSignalSpy spy(journal, &StatPage::computed);
    page->openEntry(StatisticsPage::Journal); // every day
    journal->period()->setDates(kDay, kDay);
    // A second computation is started while the first may still be running.
    child<QRadioButton>(journal, "rb_PAR_DATE")->click(); // while the first may still run
    ASSERT_TRUE(spy.wait(10000));
    // The first computed signal may belong to either run, so the test waits until the page is idle
    // before reading the grid.
    QTRY_VERIFY(!journal->busy());
    ASSERT_EQ(journal->grid()->rowCount(), 1);
    // Only kDay's row remains, which shows the later request's result replaced the earlier one.
    EXPECT_EQ(journal->journal().rows[0].date_ent, kDay);
}

TEST_F(StatisticsUi, ProfitNetShowsItsSignAndPercentage) {
    exec(QStringLiteral("INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, MontantTotal, PrixFraisTotal, Valider) "
                        "VALUES (1, 1, ?, 10000, 1000, 1)"),
         {kDay});
    exec(QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Montant) VALUES (1, ?, 4000)"), {kDay});
    auto *figures = page->page(StatisticsPage::Chiffres);
    computed(figures, [&] { page->openEntry(StatisticsPage::Chiffres); });
    auto *net = child<QLabel>(figures, "st_ch_ProfitNet");
    // With costs, the net is 4000 - 1000 - 10000 = -7000 cents. It is shown with the down arrow.
    EXPECT_EQ(net->text(), QStringLiteral("▼ ") + formatMoney(Money::fromCents(3000 - 10000)));
    // The percentage is -7000 of the voucher total of 10000, that is -70%.
    EXPECT_EQ(child<QLabel>(figures, "st_ch_ProfitNetPourcent")->text(), QStringLiteral("-70%"));
    EXPECT_EQ(child<QLabel>(figures, "st_ch_TotalRecette_Hint")->text(),
              QStringLiteral("RECETTE = (VERSEMENTS - (DEPENSES+FRAIS))"));
    computed(figures, [&] { child<QCheckBox>(figures, "CB_avec_FRAIS")->click(); });
    // Without costs, the net is 4000 - 10000 = -6000, which gives -60%.
    EXPECT_EQ(child<QLabel>(figures, "st_ch_ProfitNetPourcent")->text(), QStringLiteral("-60%"));
    EXPECT_EQ(child<QLabel>(figures, "st_ch_TotalRecette_Hint")->text(), QStringLiteral("RECETTE = (VERSEMENTS - DEPENSES)"));
    EXPECT_EQ(child<QLabel>(figures, "st_ch_bons_sortie")->text(), QStringLiteral("1 BONS DE SORTIE"));
}

TEST_F(StatisticsUi, RepairerGridCountsAndChartsSaveAsPng) {
    exec(QStringLiteral("INSERT INTO Utilisateurs (Utilisateur_Code, FullName) VALUES (50, 'AMINE')"));
    exec(QStringLiteral("INSERT INTO BonEntre (id_bonR, id_client, Date_entre) VALUES (10, 1, ?)"), {kDay});
    // Repairer 50 has two machines. The third machine has no repairer and is not counted in
    // AMINE's 2.
    exec(QStringLiteral("INSERT INTO BonEntreDetails (id_bonR, Id_machine, etat_ent, Reparateur) "
                        "VALUES (10, 1, 0, 50), (10, 2, 6, 50), (10, 3, 1, NULL)"));
    auto *repairers = static_cast<CountsPage *>(page->page(StatisticsPage::Reparateurs));
    computed(repairers, [&] { page->openEntry(StatisticsPage::Reparateurs); });
    QTableWidget *grid = repairers->grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cellText(grid, 0, 0), QStringLiteral("2"));
    EXPECT_EQ(cellText(grid, 0, 1), QStringLiteral("AMINE"));
    EXPECT_EQ(child<QLabel>(repairers, "Footer_EtatReparateurs")->text(), QStringLiteral("Compagnie : 2"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reparateurs.png"));
    // This path already carries its .png extension, and the file is read back at exactly that
    // path.
    Script::answerFile(path);
    child<QPushButton>(repairers, "btn_PNG_EtatReparateurs")->click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(8).startsWith("\x89PNG"));
}

} // namespace
