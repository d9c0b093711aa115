// The whole program as a shop assistant uses it: the real main window with every
// subsystem installed, over a small generated shop, logged in as the administrator.
#include "clients/ui/ClientDetails.h"
#include "clients/ui/ClientsPage.h"
#include "reception/ui/ReceptionListPage.h"
#include "reception/ui/ReceptionModule.h"
#include "reception/ui/ReceptionWidgets.h"
#include "reception/ui/ReceptionWindow.h"
#include "reception/ui/LineEditorDialog.h"
#include "reception/ui/TFLookup.h"
#include "shell/History.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/HistoryList.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/RowSetModel.h"
#include "storage/Counters.h"
#include "clients/ui/ClientSelect.h"
#include "delivery/ExitVoucher.h"
#include "delivery/ui/ExitListPage.h"
#include "support/WholeProgram.h"
#include "workshop/WorkshopLists.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/MachineEnAtelier.h"
#include "workshop/ui/MesTachesPanel.h"
#include "workshop/ui/WorkshopModule.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::ui;
namespace DS = zud::ui::DialogScript;

// Drives the fully assembled main window, through gtest and QTest, as a shop assistant would. The
// Integration fixture opens the program with eight extra exit vouchers, then looks up the five
// list pages by object name. Each test switches tabs, sends keys or mouse clicks, and answers the
// windows the program opens through DialogScript handlers queued with onNextForm. A handler has to
// be queued before the action that shows its window; it records what the window showed and usually
// cancels it. The checks compare the current tab, page name and current row id, and compare SQL
// counts taken before and after through scalar. The PrintTo overload sits in Qt's namespace so
// that gtest prints a QString in failure messages as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// An empty optional<Tab>. When a case's tab equals it, the case means the settings pages, which
// are entered through GoConfig rather than selectTab; callers test for it before dereferencing the
// optional.
constexpr std::optional<Tab> kSettings; // the settings pages, reached by no tab

// Opens the whole program for each test and keeps pointers to its five list pages. The pages are
// children of the main window w, which owns them; the pointers are only looked up, never deleted.
class Integration : public test::WholeProgram {
protected:
    // ASSERT_NO_FATAL_FAILURE stops SetUp when openProgram or the callback inside it fails
    // fatally, so no test runs on a half-built shop.
    void SetUp() override {
        // A week of shop makes no exit voucher yet: eight, as the program saves them, five validated.
        ASSERT_NO_FATAL_FAILURE(openProgram(0.02, [this] {
            // With i % 3 != 0, the vouchers for i = 0, 3 and 6 stay unvalidated, and the other
            // five of the eight are validated.
            for (int i = 0; i < 8; ++i)
                newExitVoucher(i % 3 != 0);
        }));
        // findChild returns null when no child has that name; the assertion below stops the test
        // before any test body dereferences one of these pointers.
        atelier = w->findChild<workshop::ui::AtelierPage *>("ZevappsTaB_Atelier");
        tasks = w->findChild<workshop::ui::MesTachesPanel *>("MesTaches");
        clients = w->findChild<clients::ui::ClientsPage *>("ZevappsTaB_Clients");
        receptions = w->findChild<reception::ui::ReceptionListPage *>("ZevappsTaB_BonsDeReception");
        exits = w->findChild<delivery::ui::ExitListPage *>("ZevappsTaB_BonsSortie");
        ASSERT_TRUE(atelier && tasks && clients && receptions && exits);
    }
    // An exit voucher of the client of the oldest machine still in the workshop: that machine
    // and a free line, saved; validated when asked.
    qint64 newExitVoucher(bool validated) {
        // Takes the lowest machine id among detail rows with sortie=0 and etat_ent outside 6 and
        // 7, then finds that machine's client through its reception voucher, so that the voucher
        // line and the client agree.
        const qint64 machine = scalar("SELECT min(Id_machine) FROM BonEntreDetails WHERE sortie=0 AND etat_ent NOT IN (6,7)");
        const qint64 client = db().scalar("SELECT b.id_client FROM BonEntre b JOIN BonEntreDetails d ON d.id_bonR=b.id_bonR "
                                          "WHERE d.Id_machine=?",
                                          {machine})
                                  .toLongLong();
        // Builds the voucher at a fixed date and time, with one machine line and a free line of
        // 150000 cents, against a payment of 100000 cents. Each setter is checked, so a refusal
        // shows up as a test failure while the voucher is still saved.
        delivery::ExitVoucher v(db(), 1);
        v.startNew(QDate(2026, 5, 30), QTime(10, 0));
        EXPECT_TRUE(v.setClient(client));
        EXPECT_TRUE(v.addMachineLine(machine));
        EXPECT_TRUE(v.addFreeLine(QStringLiteral("CABLE USB"), Money::fromCents(150000), 1));
        v.setPayment(Money::fromCents(100000));
        const qint64 id = v.save();
        if (validated) {
            // The voucher was just saved, so the single toggle is expected to move it to
            // Validated; the unvalidated vouchers skip this call.
            EXPECT_EQ(delivery::toggleValidation(db(), id, 1), delivery::Toggle::Validated);
        }
        return id;
    }
    // Looks up a line edit anywhere in the main window by object name. Callers dereference the
    // result directly, so the name must exist.
    QLineEdit *edit(const char *name) { return w->findChild<QLineEdit *>(QLatin1String(name)); }
    // Reaches the reception window through the ReceptionCommands child of the reception list page.
    // Tests then call its button handlers directly from inside their dialog handlers.
    reception::ui::Tfrm_Bon_de_Reception *voucherWindow() {
        return receptions->findChild<reception::ui::ReceptionCommands *>()->window();
    }
    // Queues a handler that notes the voucher window's title, number and client, then cancels it.
    void expectVoucherWindow(QString *title, QString *number, QString *client) {
        // The handler copies the three pointers and writes through them when the window shows, so
        // the strings must still be alive when the next form is shown. It reads the labels Label5,
        // lbl_idBonR and Client, then cancels.
        DS::onNextForm([=](QDialog *d) {
            *title = d->findChild<QLabel *>("Label5")->text();
            *number = d->findChild<QLabel *>("lbl_idBonR")->text();
            *client = d->findChild<QLabel *>("Client")->text();
            return mrCancel;
        });
    }
    // The page's widget that a user would be typing in.
    QWidget *keyTarget(std::optional<Tab> tab) {
        // The settings case goes to the configuration page. Every tab without a case of its own,
        // Menu among them, falls to the default and types on the menu page.
        if (tab == kSettings)
            return w->findChild<QWidget *>("ZevappsTaB_Configuration");
        switch (*tab) {
        case Tab::Dashboard:
            return w->historyView();
        case Tab::Atelier:
            return atelier->searchBox();
        case Tab::Clients:
            return clients->grid();
        case Tab::Reception:
            return receptions->searchBox();
        case Tab::Exits:
            return exits->searchBox();
        default:
            return w->findChild<QWidget *>("ZevappsTaB_Menu");
        }
    }

    // These five page pointers are set in SetUp and stay valid for the rest of the test, because
    // the main window outlives it.
    workshop::ui::AtelierPage *atelier = nullptr;
    workshop::ui::MesTachesPanel *tasks = nullptr;
    clients::ui::ClientsPage *clients = nullptr;
    reception::ui::ReceptionListPage *receptions = nullptr;
    delivery::ui::ExitListPage *exits = nullptr;
};

} // namespace

// Each case selects a page, focuses the widget a user would type in, presses a creation key or
// Escape, and checks which window opened and where the user is left.
TEST_F(Integration, CreationKeysAndEscapeWorkFromEveryPage) {
    // A null form marks an Escape case, which is expected to return to the menu page. A null
    // target means the key goes to keyTarget for the tab.
    const struct {
        std::optional<Tab> tab;
        Qt::Key key;
        const char *form;   // the dialog the key opens, or null
        const char *target; // where the key is typed, when not the page's usual place
    } cases[] = {
        {Tab::Menu, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {Tab::Menu, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
        {Tab::Menu, Qt::Key_F12, "Tfrm_Bon_de_sortie", nullptr},
        {Tab::Dashboard, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {Tab::Dashboard, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
        {Tab::Atelier, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {Tab::Atelier, Qt::Key_F12, "Tfrm_Bon_de_sortie", "Grid_Atelier"},
        // On the workshop page (its search box as its list) F7 is the list's "Historique des états ".
        {Tab::Atelier, Qt::Key_F7, "Tfrm_MachineEnAtelier", nullptr},
        {Tab::Atelier, Qt::Key_F7, "Tfrm_MachineEnAtelier", "Grid_Atelier"},
        {Tab::Atelier, Qt::Key_Escape, nullptr, nullptr},
        {Tab::Clients, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {Tab::Clients, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
        {Tab::Reception, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {Tab::Reception, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
        {Tab::Reception, Qt::Key_F12, "Tfrm_Bon_de_sortie", nullptr},
        {Tab::Reception, Qt::Key_Escape, nullptr, nullptr},
        {Tab::Exits, Qt::Key_F12, "Tfrm_Bon_de_sortie", nullptr},
        {Tab::Exits, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {Tab::Exits, Qt::Key_F7, "TFrm_ajt_Client", "GridBonSortieTableView"},
        {Tab::Exits, Qt::Key_Escape, nullptr, nullptr},
        {kSettings, Qt::Key_F12, "Tfrm_Bon_de_sortie", nullptr},
        {kSettings, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {kSettings, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
    };
    // Counts are taken before the loop so that at the end they show that no cancelled window
    // stored anything.
    const qint64 vouchers = scalar("SELECT count(*) FROM BonEntre");
    const qint64 exitVouchers = scalar("SELECT count(*) FROM BonSortie");
    const qint64 accounts = scalar("SELECT count(*) FROM Clients");
    for (const auto &c : cases) {
        // The settings case has no tab value and is traced as -1.
        SCOPED_TRACE(testing::Message() << "tab " << (c.tab ? int(*c.tab) : -1) << " key " << c.key);
        // The settings pages are entered through their Machines entry, because no tab leads to
        // them.
        if (c.tab == kSettings)
            w->GoConfig(ConfigEntry::Machines);
        else
            w->selectTab(*c.tab);
        QWidget *target = c.target ? w->findChild<QWidget *>(QLatin1String(c.target)) : keyTarget(c.tab);
        QApplication::setActiveWindow(w.get()); // the dialog of the previous case had it
        // The key goes to the focused widget, so focus must be on the target before keyClick.
        target->setFocus();
        QString opened;
        // A handler is queued only when a window is expected. For Escape, nothing is queued and
        // the result is read from the tab afterwards.
        if (c.form)
            DS::onNextForm([&opened](QDialog *d) {
                opened = d->objectName();
                return mrCancel;
            });
        // The handler runs while the window is shown during keyClick, so opened is already filled
        // when keyClick returns.
        QTest::keyClick(target, c.key);
        if (c.form) {
            EXPECT_EQ(opened, QString::fromLatin1(c.form));
            // A creation key leaves the user on the page it was pressed from.
            EXPECT_EQ(w->currentTab(), c.tab);
        } else {
            // Escape from a list page leads back to the menu, both as a tab and as the page on
            // show.
            EXPECT_EQ(w->currentTab(), Tab::Menu);
            EXPECT_EQ(w->currentPageName(), "ZevappsTaB_Menu");
        }
    }
    // Every window was cancelled: nothing stored, the numbers stay free.
    EXPECT_EQ(scalar("SELECT count(*) FROM BonEntre"), vouchers);
    EXPECT_EQ(scalar("SELECT count(*) FROM BonSortie"), exitVouchers);
    EXPECT_EQ(scalar("SELECT count(*) FROM Clients"), accounts);
}

// For each kind of record, the list is first set so that the record cannot be seen. A journal
// entry about it is written, and a double-click on that entry on the dashboard must bring the
// record's page back with that record current.
TEST_F(Integration, JournalDoubleClickLandsOnTheRecordWhateverTheListShowed) {
    // A supplier, while the clients list hides the suppliers.
    const qint64 client = scalar("SELECT id_client FROM Clients WHERE type_client=3 ORDER BY id_client LIMIT 1");
    // OFFSET 5 takes the sixth row by id. The eight exit vouchers made in SetUp are enough for
    // BonSortie to have a sixth.
    const qint64 voucher = scalar("SELECT id_bonR FROM BonEntre ORDER BY id_bonR LIMIT 1 OFFSET 5");
    const qint64 exitVoucher = scalar("SELECT id_bonS FROM BonSortie ORDER BY id_bonS LIMIT 1 OFFSET 5");
    // A waiting machine, while the workshop shows the repaired ones through a column filter.
    const qint64 machine = scalar("SELECT Id_machine FROM BonEntreDetails WHERE etat_ent=0 ORDER BY Id_machine LIMIT 1");
    // Each id must exist; otherwise the check that the hidden list lacks it would pass for the
    // wrong reason.
    ASSERT_GT(client, 0);
    ASSERT_GT(voucher, 0);
    ASSERT_GT(exitVoucher, 0);
    ASSERT_GT(machine, 0);
    // Switches the workshop to view 2 and filters the voucher-number column on a value. The
    // waiting machine must then not be the current row, which is asserted before each journal
    // entry.
    auto hideInWorkshop = [&] {
        atelier->setView(2);
        atelier->setColumnFilter(workshop::ui::col::NBon, QStringLiteral("999999"));
    };
    // object is the hObject value written into the journal entry. Two different codes are both
    // expected to open the workshop on the machine.
    const struct {
        int object;
        qint64 id;
        Tab tab;
        const char *page;
        std::function<void()> hide; // puts the list where the record does not show
        std::function<qint64()> current;
    } cases[] = {
        {0, client, Tab::Clients, "ZevappsTaB_Clients", [&] { w->findChild<QComboBox *>("ClientsTypeView")->setCurrentIndex(1); },
         [&] { return clients->currentId(); }},
        {1, voucher, Tab::Reception, "ZevappsTaB_BonsDeReception",
         [&] { QTest::keyClicks(edit("search_Bonsdereception"), "XQXQXQ"); }, [&] { return receptions->currentId(); }},
        {2, exitVoucher, Tab::Exits, "ZevappsTaB_BonsSortie", [&] { QTest::keyClicks(edit("search_BonsdeSortie"), "XQXQXQ"); },
         [&] { return exits->currentId(); }},
        {14, machine, Tab::Atelier, "ZevappsTaB_Atelier", hideInWorkshop, [&] { return atelier->currentId(); }},
        {12, machine, Tab::Atelier, "ZevappsTaB_Atelier", hideInWorkshop, [&] { return atelier->currentId(); }},
    };
    // For each case the list is hidden, the journal entry is added, and the dashboard journal is
    // reloaded. The entry is then expected at row 0 before it is double-clicked.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "object " << c.object);
        w->selectTab(c.tab);
        c.hide();
        ASSERT_NE(c.current(), c.id);
        // The entry is written straight into the database, so the journal model does not show it
        // until the reload below.
        shell::AddHistory(db(), 1, 2, c.object, c.id);
        w->selectTab(Tab::Dashboard);
        HistoryView *journal = w->historyView();
        journal->historyModel()->reload();
        // Guards against double-clicking some other entry: the newest entry must be the one just
        // written.
        ASSERT_EQ(journal->historyModel()->entry(0).hObject, c.object);
        const QModelIndex top = journal->model()->index(0, 0);
        journal->scrollTo(top);
        const QPoint at = journal->visualRect(top).center();
        // A plain click comes first, as with a real user's first press, and then the double-click
        // on the same point.
        QTest::mouseClick(journal->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(journal->viewport(), Qt::LeftButton, {}, at);

        EXPECT_EQ(w->currentTab(), c.tab);
        EXPECT_EQ(w->currentPageName(), c.page);
        // The record is current even though the hide step had filtered it out, so the navigation
        // must have undone that filter or view.
        EXPECT_EQ(c.current(), c.id);
    }
    // After the workshop cases the stored workshop view is back to kAllView, not the view 2 that
    // hideInWorkshop set.
    EXPECT_EQ(session->AtelierView, workshop::kAllView);
    // Escape on the workshop grid also leads back to the menu page.
    QTest::keyClick(atelier->grid(), Qt::Key_Escape);
    EXPECT_EQ(w->currentPageName(), "ZevappsTaB_Menu");
}

// Before each tab change, every search box gets text; clicking the tab's button must empty all
// four boxes and put focus in the search box of the chosen tab.
TEST_F(Integration, ChoosingATabEmptiesEverySearchAndPutsTheCursorInItsOwn) {
    const char *boxes[] = {"Clients_Edt_Recherche", "search_Bonsdereception", "search_atelier", "search_BonsdeSortie"};
    const struct {
        Tab tab;
        const char *focus; // the search box that takes the keys, or null
    } cases[] = {{Tab::Menu, nullptr},
                 {Tab::Atelier, "search_atelier"},
                 {Tab::Dashboard, nullptr},
                 {Tab::Reception, "search_Bonsdereception"},
                 {Tab::Exits, "search_BonsdeSortie"},
                 {Tab::Clients, "Clients_Edt_Recherche"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.tab));
        for (const char *b : boxes)
            edit(b)->setText(QStringLiteral("1"));
        // Tab buttons are named stelrTABS_ followed by the integer value of the tab, and clicking
        // one goes through the same path a user's click does.
        w->findChild<QToolButton *>(QStringLiteral("stelrTABS_%1").arg(int(c.tab)))->click();
        EXPECT_EQ(w->currentTab(), c.tab);
        // Every box is checked, not only the one on the chosen page.
        for (const char *b : boxes)
            EXPECT_TRUE(edit(b)->text().isEmpty()) << b;
        // Menu and Dashboard have no search box, so for them focus is not checked.
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), edit(c.focus));
        }
    }
    // The lists show every loaded row again.
    EXPECT_EQ(receptions->grid()->visibleCount(), scalar("SELECT count(*) FROM BonEntre"));
    EXPECT_EQ(exits->grid()->visibleCount(), scalar("SELECT count(*) FROM BonSortie"));
    EXPECT_EQ(atelier->model()->rowCount(), atelier->model()->rows().rowCount());
    EXPECT_EQ(clients->model()->rowCount(), scalar("SELECT count(*) FROM Clients"));
}

// A reception voucher saved from the workshop page must show up in the workshop list, in the
// reception list, and in the administrator's task list, whose size the dashboard badge shows.
TEST_F(Integration, SavedVoucherReachesTheWorkshopAndTheRepairersTasks) {
    w->selectTab(Tab::Dashboard);
    const int tasksBefore = tasks->model()->rowCount();
    // The badge text comes from workshop::badgeText over the current task count, taken before the
    // voucher exists.
    EXPECT_EQ(w->dashboardBadge(), workshop::badgeText(tasksBefore));
    w->selectTab(Tab::Atelier);

    auto *win = voucherWindow();
    // The whole voucher script runs inside the reception window's handler. Each nested handler is
    // queued before the call that opens its window: client selection before Btn_SelectClick, and
    // the line editor before btn_InsertClick.
    DS::onNextForm([&](QDialog *) {
        DS::onNextForm([](QDialog *d) { // the client selection of the clients subsystem
            EXPECT_EQ(d->objectName(), "TFrm_Load_Select_Client");
            static_cast<clients::ui::TFrm_Load_Select_Client *>(d)->Select_btnClick();
            // The handler returns -1 rather than mrCancel, after Select_btnClick has been called
            // on the dialog.
            return -1;
        });
        win->Btn_SelectClick();
        DS::onNextForm([&](QDialog *) { // one machine line, repaired by the administrator
            auto *e = win->lineEditor();
            // Opens the Famille catalogue lookup, types TELE and accepts with Return, which picks
            // the product for the line.
            e->openLookup(reception::CatalogueLevel::Famille);
            QTest::keyClicks(e->lookup()->searchBox(), "TELE");
            QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Return);
            auto *rep = e->findChild<QComboBox *>("AdvDBLookupComboBox1");
            // The repairer combo is set to the item whose data is 1, the administrator of the
            // existing comment, so that the machine lands in the administrator's tasks.
            rep->setCurrentIndex(rep->findData(1));
            e->Btn_AjouterClick();
            return -1;
        });
        win->btn_InsertClick();
        // Saving happens while the reception window is still open, inside its handler, so savedId
        // is set once F11 returns.
        win->btn_SaveClick();
        return -1;
    });
    // F11 on the workshop grid opens the reception window, and the queued script above runs during
    // this key press.
    QTest::keyClick(atelier->grid(), Qt::Key_F11);
    const qint64 bon = win->savedId();
    ASSERT_GT(bon, 0);
    // The voucher has one line, so the single BonEntreDetails row of that voucher gives the new
    // machine.
    const qint64 machine = db().scalar("SELECT Id_machine FROM BonEntreDetails WHERE id_bonR=?", {bon}).toLongLong();
    ASSERT_GT(machine, 0);

    // The workshop list (its view of machines in the workshop) and the reception list know it.
    EXPECT_GE(atelier->model()->visibleRowOfId(machine), 0);
    EXPECT_EQ(receptions->currentId(), bon);
    // So does the administrator's task list, and the dashboard tab counts it.
    w->selectTab(Tab::Dashboard);
    // Back on the dashboard the task list has exactly one more row, and the badge follows the new
    // count.
    EXPECT_EQ(tasks->model()->rowCount(), tasksBefore + 1);
    EXPECT_GE(tasks->model()->visibleRowOfId(machine), 0);
    EXPECT_EQ(w->dashboardBadge(), workshop::badgeText(tasksBefore + 1));
    EXPECT_FALSE(w->dashboardBadge().isEmpty());
}

// Checks that the buttons of the client account window and of the machine window open the right
// voucher window, with the right number and client, and move the lists to it.
TEST_F(Integration, OtherWindowsOpenTheVoucherTheyAreAbout) {
    // "BON DE RECEPTION" in a client's account window: a new voucher for that client.
    const qint64 client = scalar("SELECT id_client FROM Clients ORDER BY id_client LIMIT 1 OFFSET 3");
    const QString name = db().scalar("SELECT RaisonSocial FROM Clients WHERE id_client=?", {client}).toString();
    // locateClient makes the client current on the clients page, and CompteDtails1Click then opens
    // the account details of that current client.
    w->context().actions.locateClient(client);
    QString title, number, shownClient;
    clients->CompteDtails1Click();
    QWidget *details = clients->details();
    ASSERT_TRUE(details->isVisible());
    // Queued before the btnr click, because the click shows the reception window at once.
    expectVoucherWindow(&title, &number, &shownClient);
    details->findChild<QPushButton *>("btnr")->click();
    EXPECT_FALSE(details->isVisible());
    EXPECT_EQ(title, "NOUVEAU | BON DE RECEPTION");
    EXPECT_EQ(shownClient, name);
    // The window shows the counter plus one. The counter is read after the cancel and still holds
    // the old value, so the equality also shows that cancelling did not take a number.
    EXPECT_EQ(number.toLongLong(), scalar("SELECT Code_BonReception FROM COMPTER") + 1);

    // "BON DE SORTIE" beside it: a new exit voucher for that client.
    qint64 exitNumber = 0, exitClient = 0;
    // Reads id_bonS and id_client from BonSortieTemp while the exit window is still open, and only
    // then cancels.
    auto expectExitWindow = [&] {
        DS::onNextForm([&](QDialog *d) {
            EXPECT_EQ(d->objectName(), "Tfrm_Bon_de_sortie");
            exitNumber = scalar("SELECT id_bonS FROM BonSortieTemp");
            exitClient = scalar("SELECT id_client FROM BonSortieTemp");
            return mrCancel;
        });
    };
    clients->CompteDtails1Click();
    ASSERT_TRUE(details->isVisible());
    expectExitWindow();
    details->findChild<QPushButton *>("btns")->click();
    EXPECT_FALSE(details->isVisible());
    EXPECT_EQ(exitClient, client);
    EXPECT_EQ(exitNumber, scalar("SELECT Code_BonSortie FROM COMPTER") + 1);

    // "BON DE SORTIE " in the window of a machine awaiting validation: its voucher, to modify,
    // on the exit voucher page.
    const qint64 waiting = scalar("SELECT min(Id_machine) FROM BonEntreDetails WHERE sortie=1 AND etat_ent<>6");
    ASSERT_GT(waiting, 0);
    const qint64 itsExit = db().scalar("SELECT bonSortie FROM BonEntreDetails WHERE Id_machine=?", {waiting}).toLongLong();
    w->context().actions.locateMachine(waiting);
    ASSERT_EQ(atelier->currentId(), waiting);
    // The machine window's handler queues the exit window's handler and then clicks
    // btn_BonDeSortie, which shows the exit window inside the machine window.
    DS::onNextForm([&](QDialog *d) {
        expectExitWindow();
        d->findChild<QPushButton *>("btn_BonDeSortie")->click();
        return -1;
    });
    atelier->openDetails();
    // The exit window opened on the machine's existing voucher, and afterwards the exits page is
    // shown with that voucher current.
    EXPECT_EQ(exitNumber, itsExit);
    EXPECT_EQ(w->currentTab(), Tab::Exits);
    EXPECT_EQ(exits->currentId(), itsExit);

    // "MODIFIER..." in the machine window: that machine's voucher, to modify.
    const qint64 machine = scalar("SELECT Id_machine FROM BonEntreDetails WHERE sortie=0 ORDER BY Id_machine DESC LIMIT 1");
    const qint64 bon = db().scalar("SELECT id_bonR FROM BonEntreDetails WHERE Id_machine=?", {machine}).toLongLong();
    w->context().actions.locateMachine(machine);
    ASSERT_EQ(atelier->currentId(), machine);
    // Nested again: the voucher handler is queued by the machine handler, just before
    // btn_ModifierBonReception is clicked.
    DS::onNextForm([&](QDialog *d) {
        EXPECT_EQ(d->objectName(), "Tfrm_MachineEnAtelier");
        expectVoucherWindow(&title, &number, &shownClient);
        d->findChild<QPushButton *>("btn_ModifierBonReception")->click();
        return mrCancel;
    });
    atelier->openDetails();
    EXPECT_EQ(title, "MODIFICATION | BON DE RECEPTION");
    EXPECT_EQ(number.toLongLong(), bon);
    EXPECT_EQ(receptions->currentId(), bon);
}

// From the machine window's works picker, a new price-list entry is created through the entry
// form; it must be listed in the picker, stored with its price, and leave no journal row with
// hObject 11.
TEST_F(Integration, WorksPickerAddsPriceListEntriesWithoutJournal) {
    const qint64 machine = scalar("SELECT Id_machine FROM BonEntreDetails WHERE sortie=0 ORDER BY Id_machine DESC LIMIT 1");
    w->context().actions.locateMachine(machine);
    // Counted before the cases; the same count at the end shows that the additions wrote no such
    // journal row.
    const qint64 journal = scalar("SELECT count(*) FROM User_Historique WHERE hObject=11");
    // typed is what goes in the picker's search box; stored is the description the form must show
    // and the table must hold, upper-cased, as the form check asserts.
    const struct {
        const char *typed, *stored;
        std::vector<const char *> clicks; // in the price-list entry form
        const char *searchAfter;          // the picker's search box once the form is closed
    } cases[] = {
        {"reglage carburateur", "REGLAGE CARBURATEUR", {"btn_ok"}, "REGLAGE CARBURATEUR"},
        // Kept with "Sauvegarder | Ajouter", then the next entry abandoned: the picker still lists it.
        {"vidange", "VIDANGE", {"btn_SaveADD", "Btn_Annuler"}, "VIDANGE"},
    };
    // Three nested windows: the machine window, the works picker, and the entry form. Each handler
    // is queued inside the previous one, before the click that opens its window.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        QString formName, search;
        bool listed = false;
        DS::onNextForm([&](QDialog *) { // the machine window
            DS::onNextForm([&](QDialog *picker) {
                auto *add = picker->findChild<QPushButton *>("btn_NouveauTravail");
                EXPECT_TRUE(add && add->isVisibleTo(picker));
                auto *box = picker->findChild<QLineEdit *>("Edt_RechercheTrav");
                QTest::keyClicks(box, c.typed);
                DS::onNextForm([&](QDialog *form) {
                    formName = form->objectName();
                    EXPECT_EQ(form->findChild<QLineEdit *>("edt_description")->text(), c.stored);
                    // A price typed as 1500 is read back from Prix_cFinal as 150000, which is 1500
                    // times 100.
                    form->findChild<QLineEdit *>("edt_Prix_cFinal")->setText("1500");
                    for (const char *b : c.clicks)
                        form->findChild<QPushButton *>(QLatin1String(b))->click();
                    return -1;
                });
                add->click();
                // Read after the form has closed, so it shows what the picker's search box holds
                // once the new entry exists.
                search = box->text();
                auto *grid = picker->findChild<QTableWidget *>("Grid_Liste_traveaux");
                // listed becomes true when some visible row's first cell equals the stored
                // description; hidden rows do not count.
                for (int r = 0; r < grid->rowCount(); ++r)
                    listed = listed || (!grid->isRowHidden(r) && grid->item(r, 0)->text() == c.stored);
                return mrCancel;
            });
            atelier->machineWindow()->addWork();
            return mrCancel;
        });
        // Opens the machine window on its works tab; addWork is then called from inside its
        // handler to show the picker.
        atelier->openDetails(workshop::ui::Tfrm_MachineEnAtelier::TabTravaux);
        EXPECT_EQ(formName, "Tfrm_EditTravAndService");
        EXPECT_EQ(search, c.searchAfter);
        EXPECT_TRUE(listed);
        EXPECT_EQ(db().scalar("SELECT Prix_cFinal FROM Liste_traveaux WHERE description=?", {QString::fromLatin1(c.stored)})
                      .toLongLong(),
                  150000);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM User_Historique WHERE hObject=11"), journal);
}

// Each command is refused with its own right alone taken away (nothing opens, nothing
// changes), and opens with every other of these rights taken away: no command leans on
// a sibling's right.
TEST_F(Integration, EachCommandChecksItsOwnRightOnly) {
    using shell::Perm;
    // A machine in the workshop, in the administrator's tasks.
    const qint64 machine = scalar("SELECT min(Id_machine) FROM BonEntreDetails WHERE sortie=0 AND etat_ent IN (0,1)");
    ASSERT_GT(machine, 0);
    db().exec(QStringLiteral("UPDATE BonEntreDetails SET Reparateur=1 WHERE Id_machine=%1").arg(machine));
    const qint64 bon = scalar(QStringLiteral("SELECT id_bonR FROM BonEntreDetails WHERE Id_machine=%1").arg(machine));
    const qint64 client = scalar("SELECT min(id_client) FROM Clients");
    const qint64 exitVoucher = scalar("SELECT min(id_bonS) FROM BonSortie");
    // The update bypasses the program, so the refresh makes the lists read it before locate is
    // called.
    w->context().refresh.RefreshDATABASE();
    // A state other than the machine's, by its key.
    const QKeySequence stateKey(scalar(QStringLiteral("SELECT etat_ent FROM BonEntreDetails WHERE Id_machine=%1").arg(machine)) ==
                                        workshop::etat::EnCours
                                    ? QStringLiteral("Ctrl+Alt+A")
                                    : QStringLiteral("Ctrl+Alt+C"));
    // Makes the main window active again and focuses the target before sending the key sequence,
    // as other cases do.
    auto press = [this](QWidget *target, const QKeySequence &key) {
        QApplication::setActiveWindow(w.get()); // the dialog of the previous case had it
        target->setFocus();
        QTest::keySequence(target, key);
    };
    // The locate assertion comes first, so a key is never pressed on a list whose current row is
    // some other machine.
    auto inAtelier = [&](const QKeySequence &key) {
        w->selectTab(Tab::Atelier);
        ASSERT_TRUE(atelier->locate(machine));
        press(atelier->grid(), key);
    };
    auto inTasks = [&](const QKeySequence &key) {
        w->selectTab(Tab::Dashboard);
        ASSERT_TRUE(tasks->locate(machine));
        press(tasks->grid(), key);
    };
    // A null form marks the state changes, which ask for a confirmation instead of opening a
    // window.
    const struct {
        const char *command;
        Perm right;
        std::function<void()> press;
        const char *form; // the window the command opens; null: it asks to confirm
    } cases[] = {
        {"new client", Perm::Client_Ajouter,
         [&] {
             w->selectTab(Tab::Clients);
             press(clients->grid(), QKeySequence(Qt::Key_F7));
         },
         "TFrm_ajt_Client"},
        {"modify client", Perm::Client_Modifier,
         [&] {
             w->selectTab(Tab::Clients);
             ASSERT_TRUE(clients->locate(client));
             press(clients->grid(), QKeySequence(Qt::Key_F2));
         },
         "TFrm_ajt_Client"},
        {"new voucher", Perm::BonR_Ajouter,
         [&] {
             w->selectTab(Tab::Reception);
             press(receptions->searchBox(), QKeySequence(Qt::Key_F11));
         },
         "Tfrm_Bon_de_Reception"},
        {"modify voucher", Perm::BonR_Modifier,
         [&] {
             w->selectTab(Tab::Reception);
             ASSERT_TRUE(receptions->locate(bon));
             press(receptions->grid()->view(), QKeySequence(Qt::Key_F2));
         },
         "Tfrm_Bon_de_Reception"},
        {"state change (workshop)", Perm::ATL_ChangerEtat, [&] { inAtelier(stateKey); }, nullptr},
        {"state change (tasks)", Perm::ATL_ChangerEtat, [&] { inTasks(stateKey); }, nullptr},
        {"add work (workshop)", Perm::ATL_AjouterUnTrav, [&] { inAtelier(QKeySequence(Qt::Key_F1)); }, "Tfrm_MachineEnAtelier"},
        {"add work (tasks)", Perm::ATL_AjouterUnTrav, [&] { inTasks(QKeySequence(Qt::Key_F1)); }, "Tfrm_MachineEnAtelier"},
        {"new exit voucher", Perm::BonS_Ajouter,
         [&] {
             w->selectTab(Tab::Exits);
             press(exits->searchBox(), QKeySequence(Qt::Key_F12));
         },
         "Tfrm_Bon_de_sortie"},
        {"exit voucher for the machine", Perm::BonS_Ajouter, [&] { inAtelier(QKeySequence(QStringLiteral("Ctrl+S"))); },
         "Tfrm_Bon_de_sortie"},
        {"modify exit voucher", Perm::BonS_Modifier,
         [&] {
             w->selectTab(Tab::Exits);
             ASSERT_TRUE(exits->locate(exitVoucher));
             press(exits->grid()->view(), QKeySequence(Qt::Key_F2));
         },
         "Tfrm_Bon_de_sortie"},
    };
    // The eight rights switched in each half of a case. c.right is always among them, so each half
    // differs from the other only in which of these rights are granted.
    const Perm rights[] = {Perm::Client_Ajouter,  Perm::Client_Modifier,   Perm::BonR_Ajouter, Perm::BonR_Modifier,
                           Perm::ATL_ChangerEtat, Perm::ATL_AjouterUnTrav, Perm::BonS_Ajouter, Perm::BonS_Modifier};
    // Joins the counts and sums into one string, so any insert, state change, exit flag or journal
    // write alters it. Weighting etat_ent by Id_machine means a change of d on machine m shifts
    // the sum by d times m.
    auto snapshot = [this] {
        return db()
            .scalar(QStringLiteral(
                "SELECT (SELECT count(*) FROM Clients) || '/' || (SELECT count(*) FROM BonEntre) || '/' || "
                "(SELECT count(*) FROM BonSortie) || '/' || (SELECT coalesce(sum(sortie), 0) FROM BonEntreDetails) || '/' || "
                "(SELECT count(*) FROM historique_etat) || '/' || (SELECT count(*) FROM Trav_effect) || '/' || "
                "(SELECT coalesce(sum(etat_ent * Id_machine), 0) FROM BonEntreDetails) || '/' || "
                "(SELECT count(*) FROM User_Historique)"))
            .toString();
    };
    const QString before = snapshot();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        // Its own right alone taken away: refused.
        for (Perm p : rights)
            session->perms.set(p, p != c.right);
        DS::reset();
        c.press();
        // Exactly one message, the refusal text, with no confirmation or error recorded, and an
        // unchanged snapshot.
        EXPECT_EQ(DS::messages(), QStringList{shell::refusalText()});
        EXPECT_TRUE(DS::confirmations().isEmpty());
        EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join("; ").toStdString(); // no window shown
        EXPECT_EQ(snapshot(), before);

        // Every other right taken away: it opens (and is cancelled).
        for (Perm p : rights)
            session->perms.set(p, p == c.right);
        DS::reset();
        QString opened;
        if (c.form) {
            DS::onNextForm([&opened](QDialog *d) {
                opened = d->objectName();
                return mrCancel;
            });
            // Adding work opens the machine window and then the works picker, so a second handler
            // is queued to cancel the picker.
            if (c.right == Perm::ATL_AjouterUnTrav)
                DS::onNextForm([](QDialog *) { return mrCancel; }); // the works picker, as the window opens
        } else {
            // The state change is answered No, so the snapshot must stay as it was.
            DS::answerConfirmation(mrNo);
        }
        c.press();
        EXPECT_TRUE(DS::messages().isEmpty()) << DS::messages().join("; ").toStdString();
        // No answer left waiting means every queued handler was used, so each expected window
        // really opened.
        EXPECT_EQ(DS::pendingAnswers(), 0);
        if (c.form)
            EXPECT_EQ(opened, QString::fromLatin1(c.form));
        else
            EXPECT_EQ(DS::confirmations().size(), 1);
        EXPECT_EQ(snapshot(), before);
    }
    // Restores every listed right before the test ends.
    for (Perm p : rights)
        session->perms.set(p, true);
}

// Each page key is pressed from each of four places on its page: the search box, the list, and
// controls of the action bar. It must act on the list's current row and leave that row current.
TEST_F(Integration, PageKeysWorkWhereverTheFocusIsOnThePageAndActOnTheCurrentRow) {
    qint64 paymentsOf = 0;
    // F4 calls openPayments, which is replaced here by a lambda that only records the client id,
    // so no payments window opens.
    w->context().actions.openPayments = [&](qint64 client, qint64) { paymentsOf = client; };
    // A waiting machine: "EN COURS" is a change for it.
    const qint64 waiting = scalar(
        "SELECT Id_machine FROM BonEntreDetails WHERE etat_ent=0 AND sortie=0 ORDER BY Id_machine LIMIT 1");
    ASSERT_GT(waiting, 0);
    // A key with its modifiers and the check that follows it; the check receives the row id that
    // was current before the press.
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        // Runs after the key: checks what it did on the current row `current`.
        std::function<void(qint64 current)> check;
    };
    QString opened, number, field, title;
    qint64 machineShown = 0;
    // Queues a handler noting the form the key opens and what it shows.
    auto expectForm = [&] {
        opened.clear();
        DS::onNextForm([&](QDialog *d) {
            opened = d->objectName();
            title = d->windowTitle();
            if (auto *n = d->findChild<QLabel *>("lbl_idBonR"))
                number = n->text();
            if (auto *e = d->findChild<QLineEdit *>("edt_RaisonSocial"))
                field = e->text();
            if (auto *m = qobject_cast<workshop::ui::Tfrm_MachineEnAtelier *>(d))
                machineShown = m->machineId();
            return mrCancel;
        });
    };
    const struct {
        Tab tab;
        std::vector<const char *> places; // the search box, the list, a control of the action bar
        std::function<void()> prepare;    // puts the list on a known row
        std::function<qint64()> current;
        std::vector<Key> keys;
    } pages[] = {
        {Tab::Reception,
         {"search_Bonsdereception", "GridBonReceptionTableView", "btn_BonsReception_Modifier", "smrtbtn_BR"},
         [&] { receptions->locate(scalar("SELECT id_bonR FROM BonEntre ORDER BY id_bonR LIMIT 1 OFFSET 2")); },
         [&] { return receptions->currentId(); },
         {{Qt::Key_F2,
           {},
           [&](qint64 cur) {
               EXPECT_EQ(opened, "Tfrm_Bon_de_Reception");
               EXPECT_EQ(number.toLongLong(), cur);
           }},
          {Qt::Key_F1,
           {},
           [&](qint64) {
               EXPECT_EQ(opened, "Tfrm_Bon_de_Reception");
               // F1 opens a new voucher, numbered one past the COMPTER counter, whatever row is
               // current.
               EXPECT_EQ(number.toLongLong(), scalar("SELECT Code_BonReception FROM COMPTER") + 1);
           }},
          // The list's "Aperçu" is ticked at start: the voucher in the preview.
          {Qt::Key_P, Qt::ControlModifier,
           [&](qint64 cur) {
               EXPECT_EQ(opened, "PrintPreview");
               EXPECT_EQ(title, QStringLiteral("Aperçu — Bon de réception N° %1").arg(cur));
           }}}},
        {Tab::Clients,
         {"Clients_Edt_Recherche", "Grid_Clients_DBTv1", "Btn_Clients_Modifer", "ClientsTypeView"},
         [&] { clients->locate(scalar("SELECT id_client FROM Clients ORDER BY id_client LIMIT 1 OFFSET 2")); },
         [&] { return clients->currentId(); },
         {{Qt::Key_F2,
           {},
           [&](qint64 cur) {
               EXPECT_EQ(opened, "TFrm_ajt_Client");
               EXPECT_EQ(field, db().scalar("SELECT RaisonSocial FROM Clients WHERE id_client=?", {cur}).toString());
           }},
          {Qt::Key_Insert,
           {},
           [&](qint64) {
               EXPECT_EQ(opened, "TFrm_ajt_Client");
               // Insert opens an empty client form; the check is that edt_RaisonSocial is empty.
               EXPECT_EQ(field, "");
           }},
          {Qt::Key_F4, {}, [&](qint64 cur) { EXPECT_EQ(paymentsOf, cur); }},
          {Qt::Key_F5,
           {},
           [&](qint64 cur) {
               // F5 shows a Tfrm_UserProper panel, not a scripted dialog. It is checked for the
               // current client and closed, so the next press starts without it.
               auto *details = clients->findChild<clients::ui::Tfrm_UserProper *>();
               ASSERT_TRUE(details);
               EXPECT_TRUE(details->isVisible());
               EXPECT_EQ(details->clientId(), cur);
               details->close();
           }}}},
        {Tab::Atelier,
         {"search_atelier", "Grid_Atelier", "btn_Atelier_MachineDetails", "atelier_changeVIEW"},
         [&] { atelier->locate(waiting); },
         [&] { return atelier->currentId(); },
         {{Qt::Key_F9,
           {},
           [&](qint64 cur) {
               EXPECT_EQ(opened, "Tfrm_MachineEnAtelier");
               EXPECT_EQ(machineShown, cur);
           }},
          {Qt::Key_F8, {}, [&](qint64 cur) { EXPECT_EQ(machineShown, cur); }},
          {Qt::Key_P, Qt::ControlModifier | Qt::AltModifier,
           [&](qint64 cur) {
               EXPECT_EQ(opened, "PrintPreview");
               EXPECT_TRUE(title.endsWith(QStringLiteral(" — machine %1").arg(cur))) << title.toStdString();
           }},
          {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier,
           [&](qint64 cur) {
               // The state change asks about the current machine (answered "Non": nothing written).
               ASSERT_EQ(DS::confirmations().size(), 1);
               // Answered No, so the waiting machine's state must still be 0.
               EXPECT_EQ(db().scalar("SELECT etat_ent FROM BonEntreDetails WHERE Id_machine=?", {cur}).toInt(), 0);
           }}}},
    };
    // Reception has 4 places and 3 keys, and Clients and Atelier have 4 places and 4 keys each, so
    // the loop makes 12 + 16 + 16 = 44 presses.
    for (const auto &page : pages)
        for (const char *place : page.places)
            for (const Key &k : page.keys) {
                SCOPED_TRACE(testing::Message() << "tab " << int(page.tab) << " in " << place << " key " << k.key);
                // The tab is selected and the row prepared again on every press, so the effect of
                // one key does not carry into the next.
                w->selectTab(page.tab);
                page.prepare();
                const qint64 current = page.current();
                ASSERT_GT(current, 0);
                QWidget *target = w->findChild<QWidget *>(QLatin1String(place));
                // Every place must be shown on its page, or the press would test a hidden control.
                ASSERT_TRUE(target && target->isVisible());
                QApplication::setActiveWindow(w.get());
                target->setFocus();
                DS::reset();
                // Clears the values left by the previous press so that a stale value cannot pass a
                // check.
                paymentsOf = machineShown = 0;
                number.clear();
                field.clear();
                // Ctrl+Alt+C gets a No answer. F4 and F5 get no form handler, since neither opens
                // a scripted window; every other key expects one.
                if (k.key == Qt::Key_C && (k.mods & Qt::AltModifier))
                    DS::answerConfirmation(mrNo);
                else if (k.key != Qt::Key_F4 && k.key != Qt::Key_F5)
                    expectForm();
                QTest::keyClick(target, k.key, k.mods);
                k.check(current);
                // Zero pending answers means that the queued form handler or answer was used by
                // this key.
                EXPECT_EQ(DS::pendingAnswers(), 0);
                // The key must not move the list: the row is the one it was before the press.
                EXPECT_EQ(page.current(), current);
            }
}

// On each search box, Up and Down move the list's current row, while the editing keys keep editing
// the box's text and focus stays in it.
TEST_F(Integration, SearchBoxesKeepTheirEditingKeysAndMoveTheListWithUpAndDown) {
    const struct {
        Tab tab;
        const char *box;
        std::function<qint64()> current;
    } pages[] = {
        {Tab::Reception, "search_Bonsdereception", [&] { return receptions->currentId(); }},
        {Tab::Exits, "search_BonsdeSortie", [&] { return exits->currentId(); }},
        {Tab::Clients, "Clients_Edt_Recherche", [&] { return clients->currentId(); }},
        {Tab::Atelier, "search_atelier", [&] { return atelier->currentId(); }},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.box);
        w->selectTab(p.tab);
        QLineEdit *box = edit(p.box);
        QApplication::setActiveWindow(w.get());
        box->setFocus();
        // The list opens on its newest row, which may be at either end: move away and back.
        const qint64 first = p.current();
        QTest::keyClick(box, Qt::Key_Up);
        qint64 second = p.current();
        Qt::Key back = Qt::Key_Down;
        if (second == first) {
            QTest::keyClick(box, Qt::Key_Down);
            second = p.current();
            back = Qt::Key_Up;
        }
        // Requires at least two rows and a real move, or returning to first would prove nothing.
        EXPECT_NE(second, first);
        QTest::keyClick(box, back);
        EXPECT_EQ(p.current(), first);
        // Letters, Left, Right, Home, End, Backspace and Delete edit the text.
        QTest::keyClicks(box, "AB");
        // Left puts the cursor between A and B, so X gives AXB. End and Backspace give AX; Home
        // and Right put the cursor after A, so Z gives AZX; Delete removes X, leaving AZ.
        QTest::keyClick(box, Qt::Key_Left);
        QTest::keyClicks(box, "X");
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Backspace); // AX
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClicks(box, "Z"); // AZX
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(box->text(), "AZ");
        EXPECT_EQ(QApplication::focusWidget(), box);
        // Clears the box so that the text typed here does not stay on the list as a filter.
        box->clear();
    }
    // None of the keys pressed here may have shown a message.
    EXPECT_TRUE(DS::messages().isEmpty()) << DS::messages().join("; ").toStdString();
}

// On each list, Enter (keypad), Return and a double-click must open the current row, the same way
// each time.
TEST_F(Integration, EnterInAListOpensTheCurrentRowAsADoubleClick) {
    w->selectTab(Tab::Dashboard);
    // A task of the administrator, so that the task list has rows.
    const qint64 task = scalar(
        "SELECT Id_machine FROM BonEntreDetails WHERE etat_ent=0 AND sortie=0 ORDER BY Id_machine LIMIT 1");
    // Assigning the machine to repairer 1 and refreshing gives the dashboard task list at least
    // one row to open.
    db().exec(QStringLiteral("UPDATE BonEntreDetails SET Reparateur=1 WHERE Id_machine=%1").arg(task));
    w->context().refresh.RefreshDATABASE();
    const struct {
        Tab tab;
        QAbstractItemView *list;
        std::function<qint64()> current;
        // A null form is the clients list, which shows its account details panel instead of a
        // scripted window.
        const char *form; // the window Enter and the double-click open (null: the account details)
    } cases[] = {
        {Tab::Reception, receptions->grid()->view(), [&] { return receptions->currentId(); }, "Tfrm_Bon_de_Reception"},
        {Tab::Exits, exits->grid()->view(), [&] { return exits->currentId(); }, "Tfrm_Bon_de_sortie"},
        {Tab::Clients, clients->grid(), [&] { return clients->currentId(); }, nullptr},
        {Tab::Atelier, atelier->grid(), [&] { return atelier->currentId(); }, "Tfrm_MachineEnAtelier"},
        {Tab::Dashboard, tasks->findChild<QTableView *>("Grid_MesTaches"), [&] { return tasks->currentId(); },
         "Tfrm_MachineEnAtelier"},
    };
    // Five lists and three ways of opening, fifteen presses in all.
    for (const auto &c : cases)
        for (const char *how : {"enter", "return", "double-click"}) {
            SCOPED_TRACE(testing::Message() << "tab " << int(c.tab) << " " << how);
            w->selectTab(c.tab);
            QAbstractItemView *list = c.list;
            ASSERT_GT(list->model()->rowCount(), 0);
            // Row 1 is used when the list has two or more rows, so the window must follow the
            // current index and not simply the top row.
            list->setCurrentIndex(list->model()->index(list->model()->rowCount() > 1 ? 1 : 0, 0));
            const qint64 current = c.current();
            ASSERT_GT(current, 0);
            QApplication::setActiveWindow(w.get());
            list->setFocus();
            QString opened, number;
            qint64 machine = 0;
            if (c.form)
                DS::onNextForm([&](QDialog *d) {
                    opened = d->objectName();
                    for (const char *label : {"lbl_idBonR", "lbl_idBonS"})
                        if (auto *n = d->findChild<QLabel *>(QLatin1String(label)))
                            number = n->text();
                    if (auto *m = qobject_cast<workshop::ui::Tfrm_MachineEnAtelier *>(d))
                        machine = m->machineId();
                    return mrCancel;
                });
            if (QString(how) == "double-click") {
                const QPoint at = list->visualRect(list->currentIndex()).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            } else {
                // Enter is sent with KeypadModifier, like the keypad key; Return is sent without
                // it.
                QTest::keyClick(list, QString(how) == "enter" ? Qt::Key_Enter : Qt::Key_Return,
                                QString(how) == "enter" ? Qt::KeypadModifier : Qt::NoModifier);
            }
            EXPECT_EQ(DS::pendingAnswers(), 0);
            if (!c.form) {
                // For the clients list the panel itself is checked, for the current client, and
                // then closed.
                auto *details = clients->findChild<clients::ui::Tfrm_UserProper *>();
                ASSERT_TRUE(details && details->isVisible());
                EXPECT_EQ(details->clientId(), current);
                details->close();
            } else {
                EXPECT_EQ(opened, c.form);
                // Vouchers are matched by the number label, lbl_idBonR or lbl_idBonS; machine
                // windows are matched by their machine id.
                if (c.tab == Tab::Reception || c.tab == Tab::Exits)
                    EXPECT_EQ(number.toLongLong(), current);
                else
                    EXPECT_EQ(machine, current);
            }
        }
}

// For each editor, Return on its focused cancel or close button must press that button and write
// nothing. Return in a field must save once, and either way the editor must close.
TEST_F(Integration, EnterPressesTheFocusedButtonOfAnEditorAndSavesFromAField) {
    using Handler = std::function<int(QDialog *)>;
    const qint64 client = scalar("SELECT id_client FROM Clients ORDER BY id_client LIMIT 1");
    const qint64 machine = scalar("SELECT Id_machine FROM BonEntreDetails WHERE sortie=0 ORDER BY Id_machine DESC LIMIT 1");
    // Counts each selectClient call that returns true, so the client picker has a written value
    // like the others.
    int picked = 0;
    auto &a = w->context().actions;
    const struct {
        const char *form;
        std::function<void(Handler)> open;        // shows the editor, with `Handler` as its script
        std::function<QWidget *(QDialog *)> fill; // fills what a save needs; the field Enter saves from (or null)
        const char *button;                       // the focused button Enter must press instead
        std::function<qint64()> written;          // grows with each save
    } cases[] = {
        {"TFrm_ajt_Client",
         [&](const Handler &h) {
             DS::onNextForm(h);
             a.newClient();
         },
         [](QDialog *d) -> QWidget * {
             d->findChild<QLineEdit *>("edt_RaisonSocial")->setText("TOUCHE ENTREE");
             return d->findChild<QLineEdit *>("edt_Ville");
         },
         "Btn_Annuler", [&] { return scalar("SELECT count(*) FROM Clients"); }},
        {"TFrm_Load_Select_Client",
         [&](const Handler &h) {
             DS::onNextForm(h);
             if (a.selectClient(w.get()))
                 ++picked;
         },
         [](QDialog *d) -> QWidget * { return d->findChild<QLineEdit *>("edt_Recherche"); }, "btn_Fermer",
         [&] { return qint64(picked); }},
        {"Tfrm_Bon_de_Reception",
         [&](const Handler &h) {
             DS::onNextForm(h);
             a.newReception(client);
         },
         [](QDialog *d) -> QWidget * { return d->findChild<QDateEdit *>("Date_entre"); }, "Annuler_btn",
         [&] { return scalar("SELECT count(*) FROM BonEntre"); }},
        {"TFrm_Bon_R_detailsEdt",
         [&](const Handler &h) {
             // h is copied into the queued handler, which is kept in the script queue until the
             // reception window shows. The editor opens from btn_InsertClick, and the voucher is
             // then cancelled through Annuler_btnClick.
             DS::onNextForm([&, h](QDialog *) {
                 DS::onNextForm(h);
                 voucherWindow()->btn_InsertClick();
                 voucherWindow()->Annuler_btnClick();
                 return -1;
             });
             a.newReception(client);
         },
         [](QDialog *d) -> QWidget * {
             auto *e = static_cast<reception::ui::TFrm_Bon_R_detailsEdt *>(d);
             e->openLookup(reception::CatalogueLevel::Famille);
             // Return in the lookup's search box picks a catalogue entry, which the line needs
             // before it can be saved.
             QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Return);
             return d->findChild<QLineEdit *>("dbedt_remarque");
         },
         "Btn_Annuler", [&] { return storage::Counters(db()).current(storage::Counter::Code_Machine); }},
        {"TFrm_Ajt_Utilisateur",
         [&](const Handler &h) {
             DS::onNextForm(h);
             w->GoConfig(ConfigEntry::Users);
             // The user editor is opened from the Users settings page by its add button.
             w->findChild<QPushButton *>("Config_Btn_Ajt_Utilisateur")->click();
         },
         [](QDialog *d) -> QWidget * {
             d->findChild<QLineEdit *>("E_FullName")->setText("TOUCHE");
             return d->findChild<QLineEdit *>("E_FullName");
         },
         "btn_Annuler", [&] { return scalar("SELECT count(*) FROM Utilisateurs"); }},
        {"TFrm_Loadtrav",
         [&](const Handler &h) {
             w->context().actions.locateMachine(machine);
             // Same nesting as the works picker test: the picker's handler is queued inside the
             // machine window's handler, just before addWork.
             DS::onNextForm([&, h](QDialog *) {
                 DS::onNextForm(h);
                 atelier->machineWindow()->addWork();
                 return mrCancel;
             });
             atelier->openDetails(workshop::ui::Tfrm_MachineEnAtelier::TabTravaux);
         },
         [](QDialog *d) -> QWidget * { return d->findChild<QLineEdit *>("Edt_RechercheTrav"); }, "btn_Fermer",
         [&] { return scalar("SELECT count(*) FROM Trav_effect"); }},
    };
    // Six editors, each tried on its button and in its field, for twelve runs.
    for (const auto &c : cases)
        for (bool onButton : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.form << (onButton ? " on the button" : " in a field"));
            const qint64 before = c.written();
            QString shown;
            bool closed = false;
            c.open([&](QDialog *d) {
                shown = d->objectName();
                QWidget *field = c.fill(d);
                // The target is the named button or the field returned by fill. A missing target
                // fails the test and cancels the window.
                QWidget *target = onButton ? d->findChild<QPushButton *>(QLatin1String(c.button)) : field;
                EXPECT_TRUE(target);
                if (!target)
                    return mrCancel;
                target->setFocus();
                QTest::keyClick(target, Qt::Key_Return);
                // Read inside the handler, right after Return, so it tells whether that key alone
                // closed the editor.
                closed = !d->isVisible();
                return -1;
            });
            EXPECT_EQ(shown, c.form);
            EXPECT_TRUE(closed);
            // The button cases must write nothing, and the field cases exactly one more row or
            // count.
            EXPECT_EQ(c.written(), before + (onButton ? 0 : 1));
        }
}

// Each list reads its rows once: when its page first comes on screen, not again at the next
// visit (the login's refresh does not count), and not twice on the first one. It opens on its
// newest row, scrolled to it, and a search typed then cleared leaves it on that row.
TEST_F(Integration, ListsLoadOnceAndOpenOnTheirNewestRow) {
    // The hub counts the loads of each list and tells whether a list is stale.
    shell::RefreshHub &hub = w->refreshHub();
    struct Page {
        Tab tab;
        shell::ListName list;
        qint64 newest;
        std::function<qint64()> current;
        QTableView *view;
        QLineEdit *search;
    };
    // The workshop's newest row is not a table maximum; it is read from the rows its model
    // actually loaded.
    qint64 newestMachine = 0; // the newest machine the workshop view shows, known once it is read
    const Page pages[] = {
        {Tab::Atelier, lists::Atelier, 0, [&] { return atelier->currentId(); }, atelier->grid(), atelier->searchBox()},
        {Tab::Clients, lists::Clients, scalar("SELECT max(id_client) FROM Clients"), [&] { return clients->currentId(); },
         clients->grid(), edit("Clients_Edt_Recherche")},
        {Tab::Reception, lists::Receptions, scalar("SELECT max(id_bonR) FROM BonEntre"), [&] { return receptions->currentId(); },
         receptions->grid()->view(), receptions->searchBox()},
        {Tab::Exits, lists::Exits, scalar("SELECT max(id_bonS) FROM BonSortie"), [&] { return exits->currentId(); },
         exits->grid()->view(), exits->searchBox()},
    };
    for (const Page &p : pages) {
        SCOPED_TRACE(p.list.text());
        // Asserted at the start of each page, so opening an earlier page must not have read this
        // list.
        ASSERT_EQ(hub.loadCount(p.list), 0); // nothing read before the page is shown
        w->selectTab(p.tab);
        // Lets any queued load or selection run before the count and the current row are read.
        QApplication::processEvents();
        EXPECT_EQ(hub.loadCount(p.list), 1);
        qint64 newest = p.newest;
        // For the workshop, the newest row is the largest id among the model's rows.
        if (p.tab == Tab::Atelier) {
            const auto *model = static_cast<const RowSetModel *>(p.view->model());
            for (int r = 0; r < model->rowCount(); ++r)
                newestMachine = std::max(newestMachine, model->idAt(r));
            newest = newestMachine;
        }
        ASSERT_GT(newest, 0);
        EXPECT_EQ(p.current(), newest);
        const QRect shown = p.view->visualRect(p.view->currentIndex());
        // The current row's rectangle must overlap the viewport, so the row is on screen and not
        // only selected.
        EXPECT_TRUE(p.view->viewport()->rect().intersects(shown)) << "the newest row is scrolled into view";

        // A search that finds nothing, then cleared: back on the same row.
        p.search->setText(QStringLiteral("ZZZZQX"));
        p.search->clear();
        EXPECT_EQ(p.current(), newest);

        // Leaving for the menu and returning must not load again, and the list must not be marked
        // stale.
        w->selectTab(Tab::Menu);
        w->selectTab(p.tab);
        QApplication::processEvents();
        EXPECT_EQ(hub.loadCount(p.list), 1) << "the second visit reads nothing";
        EXPECT_FALSE(hub.isStale(p.list));
    }
    // Going round every page again reads nothing more.
    for (const Page &p : pages) {
        w->selectTab(p.tab);
        QApplication::processEvents();
    }
    for (const Page &p : pages)
        EXPECT_EQ(hub.loadCount(p.list), 1) << p.list.text();
}
