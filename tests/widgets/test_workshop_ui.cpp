/*
 * Tests for the workshop page, the task panel, the machine window, the work picker and the remarks
 * list, each run against a temporary database set up by the Workshop fixture. Dialogs never block:
 * the DialogScript namespace runs the handlers queued with onNextForm on the forms that open,
 * gives queued answers to confirmations, and records the messages and confirmations shown so the
 * tests can compare them. Most tests seed machines through the fixture, call show, act through the
 * page, the panel or a scripted window, then check the stored rows, the list's rows, the counters
 * and the recorded messages. Permissions are switched on the session's perms before each menu or
 * window opens.
 */
#include "shell/Plural.h"
#include "shell/Refresh.h"
#include "shell/Session.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/Dialogs.h"
#include "storage/Palette.h"
#include "shell/ui/RowSetModel.h"
#include "storage/Counters.h"
#include "support/FakeHost.h"
#include "support/TempInstall.h"
#include "support/WorkshopFixture.h"
#include "workshop/MachineStates.h"
#include "workshop/WorkshopLists.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/EdtRemarques.h"
#include "workshop/ui/MachineEnAtelier.h"
#include "workshop/ui/MesTachesPanel.h"
#include "workshop/ui/WorkshopModule.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QTableView>
#include <QListView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::workshop;
using namespace zud::workshop::ui;
using zud::test::MachineRow;
using zud::test::TempInstall;
using zud::test::WorkshopFixture;
namespace DS = zud::ui::DialogScript;

namespace {

// Everything one test needs, in the order the members must be built: each member initialiser below
// uses the members declared above it, so moving a declaration would read a member that is not
// built yet.
struct Workshop {
    // The logged-in user, and the repairer in charge of the machines that name none: another
    // user, so that what records the one is never confused with the other.
    static constexpr qint64 kUser = 1, kRepairer = 2;
    // Owns the temporary database; db, f and session are all taken from it, so it must stay first.
    TempInstall inst;
    storage::Connection &db = inst.db();
    WorkshopFixture f{db};
    // The session reads the same database as db; CurrentUser and the permissions are set on it in
    // the constructor.
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    // Holds the session and the refresh hub; the tests replace its action hooks
    // (newExitForMachine, editExit, editReception, newPriceListEntry) to see what the workshop
    // calls.
    zud::ui::AppContext ctx{session, hub};
    // A loose host window of 1200 by 700, wide enough for the page and the task panel to show
    // together.
    zud::test::FakeHost host{zud::test::FakeHost::Arrange::Loose, QSize(1200, 700)};
    // Both pointers stay null until install has registered the page and the panel with the host.
    AtelierPage *page = nullptr;
    MesTachesPanel *tasks = nullptr;
    // The tabs the workshop asked to select, as ints, in order; the test for locating a machine
    // checks this list.
    QList<int> tabsSelected;

    // Dialog scripting is switched on and reset before the session and the modules are set up.
    Workshop() {
        DS::activate();
        DS::reset();
        // The user is set before the permissions are reloaded, so that they are read for kUser.
        session.CurrentUser = kUser;
        session.reloadPermissions();
        // The repairer is a separate user row, and the fixture uses it for machines that name no
        // repairer.
        f.user(kRepairer, QStringLiteral("MOKHTARI SAMIR"));
        f.repairer = kRepairer;
        // Client 1, catalogue entry 1 and voucher 10 for client 1 are the defaults most tests put
        // their machines on; the window title test expects this catalogue entry.
        f.client(1, QStringLiteral("BENALI KARIM"), 0, QStringLiteral("0550123456"));
        f.catalogue(1, QStringLiteral("BOSCH"), QStringLiteral("GSB"), QStringLiteral("13RE"));
        f.voucher(10, 1);
        // Records the tab asked for and shows the page when the Atelier tab is chosen, which the
        // locate test needs after hiding it.
        ctx.actions.selectTab = [this](zud::ui::Tab t) {
            tabsSelected << int(t);
            if (t == zud::ui::Tab::Atelier)
                page->show();
        };
        // install must run before page and tasks are fetched: host.page and host.panel return what
        // it registered.
        workshop::ui::install(ctx, host);
        page = host.page<AtelierPage>(zud::ui::Page::Atelier);
        tasks = host.panel<MesTachesPanel>(zud::ui::DashboardPanel::Tasks);
        host.win.resize(1200, 700);
    }
    // Any error the dialog script recorded during the test fails it here, all of them joined one
    // per line.
    ~Workshop() { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join(u'\n').toStdString(); }
    // The host window, the page and the task panel are all shown so that the visibility checks on
    // menus, labels and buttons hold.
    void show() {
        host.win.show();
        page->show();
        tasks->show();
    }
    // Returns the first value of any query, not only counts: the tests also read totals, prices
    // and user ids through it.
    qint64 n(const char *sql) { return f.count(QString::fromUtf8(sql)); }
    // The stored state of machine id, as an int to compare with the etat constants.
    int etatOf(qint64 id) {
        return int(f.count(QStringLiteral("select etat_ent from BonEntreDetails where Id_machine=%1").arg(id)));
    }
};

// Machine ids of the page's rows, in list order.
QList<qint64> listed(AtelierPage *page) {
    // Reads the model's loaded RowSet rather than the view's rows, so a search filter does not
    // change the result.
    QList<qint64> out;
    const storage::RowSet &rs = page->model()->rows();
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.integer(r, ac::Id_machine);
    return out;
}

// A full load of view straight from the database, the reference the page's own rows must match
// after a partial refresh.
QList<qint64> fresh(storage::Connection &db, int view) {
    QList<qint64> out;
    const storage::RowSet rs = loadAtelier(db, view);
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.integer(r, ac::Id_machine);
    return out;
}

// The "PERORITE" cell of machine `id` in a machine list.
QModelIndex priorityCell(zud::ui::RowSetModel *m, qint64 id) {
    // The column is found by its header text; if no header matches, col stays -1 and the returned
    // index is invalid, which the caller's ASSERT catches.
    int col = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("PERORITE"))
            col = c;
    // visibleRowOfId gives -1 for a machine the list does not show, which also yields an invalid
    // index.
    return m->index(m->visibleRowOfId(id), col);
}

// A missing child is reported with its name but still returned as null, so the caller fails on the
// next use.
template <class T> T *child(QWidget *w, const char *name) {
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace

// A state change is refused for the same state, needs a Yes, writes the state history under the
// logged-in user, refreshes once and updates the list and the counter; views keep across
// refreshes.
TEST(AtelierPage, SameStateIsRefusedAndAChangeRefreshesListCounterAndJournal) {
    Workshop w;
    w.f.machine(10, 1, {.etat = etat::Repare}, 1);
    w.f.machine(10, 2, {.etat = etat::EnAttente});
    w.show();
    EXPECT_EQ(w.page->counterLabel()->text(), QStringLiteral("2 MACHINES"));
    ASSERT_TRUE(w.page->locate(1));
    // The history count before any change, to show the refused changes add nothing.
    const qint64 hist = w.n("select count(*) from historique_etat");

    // Asking for the state the machine already has shows a message and asks nothing.
    w.page->changeStateOfCurrent(etat::Repare);
    EXPECT_EQ(DS::lastMessage(), QStringLiteral("La machine est déja REPARE"));
    EXPECT_TRUE(DS::confirmations().isEmpty());
    EXPECT_EQ(w.n("select count(*) from historique_etat"), hist);

    // The No is queued before the call; the change's confirmation takes it and the state stays
    // REPARE.
    DS::answerConfirmation(zud::ui::mrNo);
    w.page->changeStateOfCurrent(etat::Annule);
    EXPECT_EQ(w.etatOf(1), etat::Repare);

    // A baseline so the accepted change below is shown to cause exactly one refresh.
    const int refreshes = w.hub.refreshCount();
    DS::answerConfirmation(zud::ui::mrYes);
    w.page->changeStateOfCurrent(etat::Annule);
    EXPECT_EQ(w.etatOf(1), etat::Annule);
    EXPECT_EQ(w.hub.refreshCount(), refreshes + 1);
    // Recorded under the logged-in user, not the machine's repairer.
    EXPECT_EQ(w.n("select ID_User from historique_etat where Id_machine=1 and etat=7"), Workshop::kUser);
    EXPECT_EQ(w.n("select hUtilisateur from User_Historique where hLien=1"), Workshop::kUser);
    // The cancelled machine left the default view; the list and its counter follow.
    EXPECT_EQ(w.page->counterLabel()->text(), QStringLiteral("1 MACHINE"));
    EXPECT_EQ(w.page->currentId(), 2);

    // From the cancelled view it comes back.
    w.page->setView(etat::Annule);
    EXPECT_EQ(w.session.AtelierView, etat::Annule);
    ASSERT_TRUE(w.page->locate(1));
    DS::answerConfirmation(zud::ui::mrYes);
    w.page->changeStateOfCurrent(etat::EnAttente);
    EXPECT_EQ(w.etatOf(1), etat::EnAttente);
    // After the change machine 1 is no longer cancelled, so the cancelled view is empty, yet it
    // stays the loaded view.
    EXPECT_EQ(w.page->loadedView(), etat::Annule); // the view is kept across the refresh
    EXPECT_EQ(w.page->counterLabel()->text(), QStringLiteral("0 MACHINE"));
    // View 5 lists both machines again.
    w.page->setView(5);
    EXPECT_EQ(w.page->counterLabel()->text(), QStringLiteral("2 MACHINES"));

    // A refresh after a state change rereads only that machine: the rows match a full load,
    // including a machine that enters the view in the middle of the list.
    for (qint64 id = 3; id <= 8; ++id) {
        w.f.voucher(id * 10, 1, QDate::currentDate().addDays(-int(id)));
        w.f.machine(id * 10, id, {.etat = int(id % 2), .reparateur = Workshop::kUser});
    }
    // Machine 9's voucher is dated four days back, between the others, so it enters the waiting
    // view in the middle of the list when its state changes.
    w.f.voucher(100, 1, QDate::currentDate().addDays(-4));
    w.f.machine(100, 9, {.etat = etat::EnCours, .reparateur = Workshop::kUser});
    w.page->setView(etat::EnAttente);
    // Loaded so that a machine outside the page's view can still be changed from the task list.
    w.tasks->Load_MesTaches();
    // Each pair is a machine and the state it is moved to; machine 9 enters the view, the others
    // leave or re-enter it.
    const std::pair<qint64, int> steps[] = {{9, etat::EnAttente}, {4, etat::EnCours}, {3, etat::EnAttente}, {6, etat::EnAttente}};
    for (const auto &[id, target] : steps) {
        // A machine outside the page's view is reached through the task list instead.
        ASSERT_TRUE(w.page->locate(id) || w.tasks->locate(id));
        DS::answerConfirmation(zud::ui::mrYes);
        if (w.page->locate(id))
            w.page->changeStateOfCurrent(target);
        else
            w.tasks->stateMenu()->actions().at(target == etat::EnAttente ? 1 : 0)->trigger();
        // After each step the page's rows must equal a full load of the view, in the same order.
        EXPECT_EQ(listed(w.page), fresh(w.db, etat::EnAttente)) << id;
    }
    // The counter is compared with a fresh load of view 0, not of the view shown.
    EXPECT_EQ(w.page->counterLabel()->text(),
              shell::counted(fresh(w.db, 0).size(), QStringLiteral("MACHINE"), QStringLiteral("MACHINES")));

    // An empty list says so.
    w.page->setView(etat::Endommage);
    w.page->changeStateOfCurrent(etat::Repare);
    EXPECT_EQ(DS::lastMessage(), QStringLiteral("La liste est vide  , Vérifier le filtre "));
}

// The state submenu needs the change permission and a machine not on an exit voucher; the add-work
// entry needs its own permission, and neither shows for machine 1, which is on one.
TEST(AtelierPage, MenusHideStateChangeForAMachineOnAnExitVoucherOrWithoutPermission) {
    Workshop w;
    w.f.machine(10, 1, {.etat = etat::EnCours, .reparateur = Workshop::kUser, .sortie = true});
    w.f.machine(10, 2, {.etat = etat::EnCours, .reparateur = Workshop::kUser});
    w.show();
    // One row per check: the machine, the two permissions given, and whether the state submenu and
    // the add entry are expected.
    struct Case {
        qint64 machine;
        bool changeEtat, addWork;
        bool stateShown, addShown;
    };
    const Case cases[] = {
        {1, true, true, false, false}, {2, true, true, true, true}, {2, false, true, false, true}, {2, true, false, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.machine);
        w.session.perms.set(shell::Perm::ATL_ChangerEtat, c.changeEtat);
        w.session.perms.set(shell::Perm::ATL_AjouterUnTrav, c.addWork);
        ASSERT_TRUE(w.page->locate(c.machine));
        // The popup is prepared after the permissions are set, since it decides what it shows when
        // it opens.
        w.page->Pm_AtelierPopup();
        EXPECT_EQ(w.page->stateMenu()->menuAction()->isVisible(), c.stateShown);
        EXPECT_EQ(child<QAction>(w.page, "act_AjouterUnTravail")->isVisible(), c.addShown);
        ASSERT_TRUE(w.tasks->locate(c.machine));
        w.tasks->PM_MESTAchesPopup();
        EXPECT_EQ(w.tasks->stateMenu()->menuAction()->isVisible(), c.stateShown);
        // The task popup is closed before the next case opens it again.
        w.tasks->PM_MESTAchesClose();
    }
    // Reached anyway (by its key), the change of a machine on a voucher writes nothing and says nothing.
    w.session.perms.set(shell::Perm::ATL_ChangerEtat, true);
    // With the permission given, machine 1 is changed directly, as its key would; the stored state
    // stays EN COURS and no message appears.
    ASSERT_TRUE(w.page->locate(1));
    w.page->changeStateOfCurrent(etat::Repare);
    EXPECT_TRUE(DS::messages().isEmpty());
    EXPECT_EQ(w.etatOf(1), etat::EnCours);
}

// The exit voucher entry of the page's menu is greyed while no delivery hook is set, calls the
// hook with the current machine once one is, and hides for a machine already on an exit voucher.
TEST(AtelierPage, ExitVoucherEntryCallsTheDeliveryHookForTheCurrentMachine) {
    Workshop w;
    w.f.machine(10, 1, {.etat = etat::Repare});
    w.f.machine(10, 2, {.etat = etat::Repare, .sortie = true});
    w.show();
    // The entry keeps its Ctrl+S key whether or not it is enabled.
    auto *entry = child<QAction>(w.page, "act_GenererBonSortie");
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    // Without the delivery module the entry is greyed and its key does nothing.
    ASSERT_TRUE(w.page->locate(1));
    w.page->Pm_AtelierPopup();
    EXPECT_TRUE(entry->isVisible());
    EXPECT_FALSE(entry->isEnabled());
    // The entry's action while greyed does nothing and shows nothing.
    w.page->newExitForCurrent();
    EXPECT_TRUE(DS::messages().isEmpty());

    QList<qint64> started;
    // Setting the hook is enough; the popup, prepared again, enables the entry.
    w.ctx.actions.newExitForMachine = [&](QWidget *, qint64 id) { started << id; };
    w.page->Pm_AtelierPopup();
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_EQ(started, QList<qint64>{1});
    // Hidden for a machine already on a voucher.
    ASSERT_TRUE(w.page->locate(2));
    w.page->Pm_AtelierPopup();
    EXPECT_FALSE(entry->isVisible());
}

// The exit voucher tick box starts a voucher once the machine window closes; for a machine already
// on a voucher, the button opens that voucher instead.
TEST(MachineWindow, ExitVoucherBoxAndButtonLeadToTheDeliveryHooks) {
    Workshop w;
    w.f.machine(10, 1, {.etat = etat::Repare});
    w.f.machine(10, 2, {.etat = etat::Repare, .sortie = true}); // on exit voucher 1, awaiting validation
    // A priced work on machine 2 so that a total would be stored if the closing steps ran.
    w.db.exec(
        QStringLiteral("INSERT INTO Trav_effect (Id_machine, Prix, Designation, PrixFrais) VALUES (2, 50000, 'DIAGNOSTIC', 0)"));
    w.show();
    // Escape closes each window as a user would, rather than calling finish.
    auto close = [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); };
    // Without the delivery module: no box, no button.
    ASSERT_TRUE(w.page->locate(1));
    DS::onNextForm([&](QDialog *d) {
        EXPECT_FALSE(child<QCheckBox>(d, "CB_GenererBonSortie")->isVisible());
        close(d);
        return -1;
    });
    w.page->openDetails();

    QList<qint64> started, edited;
    w.ctx.actions.newExitForMachine = [&](QWidget *, qint64 id) { started << id; };
    w.ctx.actions.editExit = [&](qint64 id) { edited << id; };
    // Ticked: the voucher starts once the window is closed; the next showing starts unticked.
    DS::onNextForm([&](QDialog *d) {
        auto *box = child<QCheckBox>(d, "CB_GenererBonSortie");
        EXPECT_TRUE(box->isVisible());
        box->setChecked(true);
        // Ticking starts nothing while the window is still open.
        EXPECT_TRUE(started.isEmpty());
        close(d);
        return -1;
    });
    w.page->openDetails();
    EXPECT_EQ(started, QList<qint64>{1});
    DS::onNextForm([&](QDialog *d) {
        EXPECT_FALSE(child<QCheckBox>(d, "CB_GenererBonSortie")->isChecked());
        close(d);
        return -1;
    });
    w.page->openDetails();
    // The box is unticked on the next opening, so closing it again starts no second voucher.
    EXPECT_EQ(started.size(), 1);

    // On a voucher: no box; "BON DE SORTIE " opens that voucher, leaving without the closing
    // steps (the machine's total is not computed again).
    ASSERT_TRUE(w.page->locate(2));
    DS::onNextForm([&](QDialog *d) {
        EXPECT_FALSE(child<QCheckBox>(d, "CB_GenererBonSortie")->isVisible());
        auto *button = child<QPushButton>(d, "btn_BonDeSortie");
        EXPECT_TRUE(button->isVisible());
        button->click();
        EXPECT_TRUE(edited.isEmpty()); // the window closes first
        return -1;
    });
    w.page->openDetails();
    EXPECT_EQ(edited, QList<qint64>{1});
    // The work of 50000 on machine 2 is not added to its total: the window left without its
    // closing steps.
    EXPECT_EQ(w.n("select MontantTotal from BonEntreDetails where Id_machine=2"), 0);
}

// Works are added through the picker, priced at the client's price and summed; the totals and fees
// reach the voucher line only when the window closes.
TEST(MachineWindow, TwoWorksArePricedForTheClientAndTheirTotalsStoredOnClose) {
    Workshop w;
    w.f.machine(10, 1, {}, 1);
    // Each price entry has three prices and a fee; client 1 gets the first price: 150000 plus
    // 250000 makes the 400000 cents shown as 4 000,00 €.
    w.f.priceEntry(QStringLiteral("CHANGEMENT CHARBONS"), 150000, 160000, 170000, 30000);
    w.f.priceEntry(QStringLiteral("NETTOYAGE"), 250000, 260000, 270000, 0);
    w.show();
    ASSERT_TRUE(w.page->locate(1));

    // Builds a picker handler that types text into the search box and chooses with Return.
    auto pick = [](const char *text) {
        return [text](QDialog *d) {
            auto *picker = static_cast<TFrm_Loadtrav *>(d);
            QTest::keyClicks(picker->searchBox(), QString::fromLatin1(text));
            QTest::keyClick(picker->searchBox(), Qt::Key_Return);
            return -1;
        };
    };
    Tfrm_MachineEnAtelier *seen = nullptr;
    DS::onNextForm([&](QDialog *d) {
        auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
        seen = m;
        EXPECT_EQ(m->windowTitle(), QStringLiteral("FAMILLE 1 [ BOSCH GSB 13RE ] "));
        // By the time this handler runs, the CHARB work is already in the grid.
        EXPECT_EQ(m->worksGrid()->rowCount(), 1); // the first work was added as the window opened
        // F1 opens the picker again; its handler is queued just before the key is sent.
        DS::onNextForm(pick("nett"));
        QTest::keyClick(m, Qt::Key_F1);
        EXPECT_EQ(m->worksGrid()->rowCount(), 2);
        // The amount is formatted with a narrow no-break space for thousands and a no-break space
        // before the euro sign.
        EXPECT_EQ(child<QLabel>(m, "lbl_MontantTotal")->text(), QStringLiteral("MONTANT TOTAL : 4\u202F000,00\u00A0€"));
        // Nothing is stored before the window closes.
        EXPECT_EQ(w.n("select MontantTotal from BonEntreDetails where Id_machine=1"), 0);
        child<QPushButton>(m, "btn_Fermer")->click();
        return -1;
    });
    DS::onNextForm(pick("CHARB"));
    w.page->addWorkOnCurrent();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(w.n("select MontantTotal from BonEntreDetails where Id_machine=1"), 400000);
    // The fees total is 30000 plus 0 from the two entries.
    EXPECT_EQ(w.n("select PrixFraisTotal from BonEntreDetails where Id_machine=1"), 30000);
    // One journal entry for each added work.
    EXPECT_EQ(w.n("select count(*) from User_Historique where hAction=0 and hObject=12 and hLien=1"), 2);
    EXPECT_EQ(w.page->currentId(), 1);
    // Every queued handler and answer was used.
    EXPECT_EQ(DS::pendingAnswers(), 0);
}

// A price typed in the grid is stored as cents, unreadable or negative amounts are refused with a
// message and the stored price stays; deleting a work needs a Yes, and the total follows on close.
TEST(MachineWindow, PricesAreEditedInPlaceAndWorksDeletedAfterConfirmation) {
    Workshop w;
    w.f.machine(10, 1, {}, 1);
    const qint64 e = w.f.priceEntry(QStringLiteral("DIAGNOSTIC"), 50000, 0, 0, 1000);
    ASSERT_GT(addWork(w.db, 1, 1, e), 0);
    w.show();
    ASSERT_TRUE(w.page->locate(1));
    DS::onNextForm([&](QDialog *d) {
        auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
        // openDetails with TabTravaux opens on the works tab.
        EXPECT_EQ(m->tabs()->currentIndex(), Tfrm_MachineEnAtelier::TabTravaux);
        QTableWidget *g = m->worksGrid();
        // Column 5 is the price: "650,50" is stored as 65050 cents.
        g->item(0, 5)->setText(QStringLiteral("650,50"));
        // An unreadable amount in column 3 is refused with a message that shows an example of the
        // expected format.
        g->item(0, 3)->setText(QStringLiteral("douze"));
        EXPECT_EQ(DS::lastMessage(),
                  QStringLiteral("Montant invalide : douze<br>Montant illisible : tapez par exemple 1 234,56"));
        // A sign is not dropped: a negative price is refused, the stored one stays.
        g->item(0, 5)->setText(QStringLiteral("-650,50"));
        EXPECT_EQ(DS::lastMessage(), QStringLiteral("Montant invalide : -650,50<br>Le montant ne peut pas être négatif"));
        // The cell shows the stored 65050 cents again after the refusal.
        EXPECT_EQ(g->item(0, 5)->text(), formatMoney(Money::fromCents(65050)));
        // The No leaves the work in place.
        DS::answerConfirmation(zud::ui::mrNo);
        m->deleteWork();
        EXPECT_EQ(DS::confirmations().last(), QStringLiteral("Êtes vous sûr de supprimer ? "));
        EXPECT_EQ(w.n("select count(*) from Trav_effect"), 1);
        m->finish();
        return -1;
    });
    w.page->openDetails(Tfrm_MachineEnAtelier::TabTravaux);
    EXPECT_EQ(w.n("select Prix from Trav_effect"), 65050);
    EXPECT_EQ(w.n("select PrixFrais from Trav_effect"), 1000);
    // The price change is journaled once.
    EXPECT_EQ(w.n("select count(*) from User_Historique where hAction=2 and hObject=12 and hLien=1"), 1);
    EXPECT_EQ(w.n("select MontantTotal from BonEntreDetails where Id_machine=1"), 65050);

    DS::onNextForm([&](QDialog *d) {
        auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
        DS::answerConfirmation(zud::ui::mrYes);
        // The Delete key on the grid removes the current work once the queued Yes is given.
        QTest::keyClick(m->worksGrid(), Qt::Key_Delete);
        EXPECT_EQ(m->worksGrid()->rowCount(), 0);
        QTest::keyClick(m, Qt::Key_Escape);
        return -1;
    });
    w.page->openDetails();
    EXPECT_EQ(w.n("select count(*) from Trav_effect"), 0);
    // The total falls back to 0 once the last work is gone.
    EXPECT_EQ(w.n("select MontantTotal from BonEntreDetails where Id_machine=1"), 0);
}

// A machine on an exit voucher opens with a waiting label, its editing controls hidden, the price
// cell locked and the notes read-only; F1 and Delete do nothing.
TEST(MachineWindow, MachineOnAnExitVoucherOpensReadOnly) {
    Workshop w;
    w.f.machine(10, 1, {.etat = etat::Repare, .sortie = true});
    const qint64 e = w.f.priceEntry(QStringLiteral("DIAGNOSTIC"), 50000, 0, 0, 1000);
    w.db.exec(QStringLiteral("INSERT INTO Trav_effect (Id_machine, Prix, Designation, PrixFrais, Details_ent) "
                             "VALUES (1, 50000, 'DIAGNOSTIC', 1000, 'note')"));
    // The price entry id is not needed: the work is inserted directly.
    Q_UNUSED(e);
    w.show();
    ASSERT_TRUE(w.page->locate(1));
    DS::onNextForm([&](QDialog *d) {
        auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
        EXPECT_TRUE(child<QLabel>(m, "lbl_SortieEnAttente")->isVisible());
        EXPECT_FALSE(m->stateSelector()->isVisible());
        EXPECT_FALSE(child<QPushButton>(m, "btn_AjouterUnTravail")->isVisible());
        EXPECT_FALSE(child<QPushButton>(m, "btn_SupprimerTravail")->isVisible());
        EXPECT_FALSE(child<QPushButton>(m, "btn_ModifierBonReception")->isVisible());
        EXPECT_FALSE(child<QComboBox>(m, "DBLookup_Reparateur")->isVisible());
        EXPECT_FALSE(m->worksGrid()->item(0, 5)->flags() & Qt::ItemIsEditable);
        DS::onNextForm([](QDialog *notes) {
            auto *n = static_cast<TFrm_utrav_effectdetails *>(notes);
            EXPECT_TRUE(n->memo()->isReadOnly());
            EXPECT_EQ(n->windowTitle(), QStringLiteral("Details DIAGNOSTIC"));
            return int(zud::ui::mrOk);
        });
        // Opens the notes of row 0; its handler checks they are read-only and titled after the
        // work.
        m->showWorkDetails(0);
        QTest::keyClick(m, Qt::Key_F1);
        QTest::keyClick(m, Qt::Key_Delete);
        m->finish();
        return -1;
    });
    w.page->openDetails();
    EXPECT_EQ(w.n("select count(*) from Trav_effect"), 1);
    // Nothing is journaled when no change is allowed.
    EXPECT_EQ(w.n("select count(*) from User_Historique"), 0);
}

// The state selector asks before changing; after a No it shows the stored state again, after a Yes
// the new one.
TEST(MachineWindow, StateSelectorAsksAndShowsTheStoredStateAfterARefusal) {
    Workshop w;
    w.f.machine(10, 1, {.etat = etat::EnCours});
    w.show();
    ASSERT_TRUE(w.page->locate(1));
    DS::onNextForm([&](QDialog *d) {
        auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
        QComboBox *sel = m->stateSelector();
        DS::answerConfirmation(zud::ui::mrNo);
        // The selector is moved by data, so the entries' order does not matter.
        sel->setCurrentIndex(sel->findData(etat::Repare));
        EXPECT_EQ(DS::confirmations().last(), QStringLiteral("Etes vous sûr de changer l'etat de (EN COURS) à : "));
        // The No puts the selector back on EN COURS.
        EXPECT_EQ(sel->currentData().toInt(), etat::EnCours);
        DS::answerConfirmation(zud::ui::mrYes);
        sel->setCurrentIndex(sel->findData(etat::Repare));
        EXPECT_EQ(sel->currentData().toInt(), etat::Repare);
        m->finish();
        return -1;
    });
    w.page->openDetails();
    EXPECT_EQ(w.etatOf(1), etat::Repare);
    EXPECT_EQ(w.n("select count(*) from historique_etat where Id_machine=1 and etat=2"), 1);
    // One confirmation for the No and one for the Yes.
    EXPECT_EQ(DS::confirmations().size(), 2);
    // The change is the logged-in user's, not the repairer's in charge of the machine.
    EXPECT_EQ(w.n("select Reparateur from BonEntreDetails where Id_machine=1"), Workshop::kRepairer);
    EXPECT_EQ(w.n("select ID_User from historique_etat where Id_machine=1 and etat=2"), Workshop::kUser);
    EXPECT_EQ(w.n("select hUtilisateur from User_Historique where hAction=6 and hObject=14 and hLien=1"), Workshop::kUser);
}

// What the window writes reaches the list only after it closes, in a single refresh covering both
// the state change and the stored totals.
TEST(MachineWindow, TheListShowsWhatTheWindowWroteInOneRefreshOnceItHasClosed) {
    Workshop w;
    w.f.machine(10, 1, {.etat = etat::EnCours});
    w.show();
    ASSERT_TRUE(w.page->locate(1));
    // The state the list's loaded rows hold for machine 1, or -1 if it is not loaded.
    auto stateListed = [&] {
        const storage::RowSet &rs = w.page->model()->rows();
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.integer(r, ac::Id_machine) == 1)
                return int(rs.integer(r, ac::etat_ent));
        return -1;
    };
    const int before = w.hub.refreshCount();
    DS::onNextForm([&](QDialog *d) {
        auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
        DS::answerConfirmation(zud::ui::mrYes);
        m->stateSelector()->setCurrentIndex(m->stateSelector()->findData(etat::Repare));
        EXPECT_EQ(w.etatOf(1), etat::Repare);
        // The change is stored at once while the list is left untouched.
        EXPECT_EQ(w.hub.refreshCount(), before) << "the list stays as it was while the window is open";
        EXPECT_EQ(stateListed(), etat::EnCours);
        m->finish();
        return -1;
    });
    w.page->openDetails();
    EXPECT_EQ(w.hub.refreshCount(), before + 1) << "the state change and the totals stored on closing, at once";
    EXPECT_EQ(stateListed(), etat::Repare);
    // Machine 1 is still current after the refresh.
    EXPECT_EQ(w.page->currentId(), 1);
}

// Each stored priority, including none, shows its text in both lists and in the machine window;
// only urgent carries a colour, the others fall back to the list's own colour.
TEST(Priority, EachStoredValueShowsItsTextAndOnlyUrgentIsRed) {
    Workshop w;
    const struct {
        std::optional<int> stored;
        const char *text;
        bool red;
    } cases[] = {{std::nullopt, "Non choisie", false}, {0, "URGENT", true}, {1, "NORMAL", false}, {2, "FAIBLE", false}};
    qint64 id = 0;
    for (const auto &c : cases)
        w.f.machine(10, ++id, {.reparateur = Workshop::kUser, .periorite = c.stored});
    w.show();
    // The task list is loaded after show so that it holds the four machines.
    w.tasks->Load_MesTaches();
    id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ++id;
        // The same cell is checked in the page's model and in the task list's model.
        for (zud::ui::RowSetModel *list : {w.page->model(), w.tasks->model()}) {
            const QModelIndex cell = priorityCell(list, id);
            ASSERT_TRUE(cell.isValid());
            EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QString::fromUtf8(c.text));
            const QVariant colour = cell.data(Qt::ForegroundRole);
            EXPECT_EQ(colour.isValid(), c.red); // otherwise the list's own colour
            if (c.red) {
                EXPECT_EQ(colour.value<QColor>(), QColor(zud::Palette::current().urgent));
            }
        }
        ASSERT_TRUE(w.page->locate(id));
        QString shown;
        DS::onNextForm([&](QDialog *d) {
            // The window's priority label is found by its accessible name, not by its object name.
            for (QLabel *l : d->findChildren<QLabel *>())
                if (l->accessibleName() == QStringLiteral("Priorité"))
                    shown = l->text();
            static_cast<Tfrm_MachineEnAtelier *>(d)->finish();
            return -1;
        });
        w.page->openDetails();
        EXPECT_EQ(shown, QString::fromUtf8(c.text));
    }
}

// The task counters, the badge and the menu with 120 waiting machines and one repaired machine
// handed back; the badge then follows the repairer changes down to empty.
TEST(TaskList, CountersAndBadgeWithAHandedBackRepairedMachine) {
    Workshop w;
    for (int i = 1; i <= 120; ++i)
        w.f.machine(10, i, {.etat = etat::EnAttente, .reparateur = Workshop::kUser});
    // Handed back on an exit voucher after being repaired: it counts only in the second counter.
    w.f.machine(10, 200, {.etat = etat::Sortie, .reparateur = Workshop::kUser, .sortie = true, .lastEtat = etat::Repare});
    w.show();
    w.ctx.actions.reloadTasks();
    EXPECT_EQ(w.tasks->counterValue(0)->text(), QStringLiteral("120"));
    EXPECT_EQ(w.tasks->counterValue(1)->text(), QStringLiteral("1"));
    // 121 machines are shown as "+99" on the panel and on the host alike.
    EXPECT_EQ(w.tasks->badgeLabel()->text(), QStringLiteral("+99"));
    EXPECT_EQ(w.host.badge, QStringLiteral("+99"));
    EXPECT_EQ(w.tasks->grid()->contextMenuPolicy(), Qt::CustomContextMenu);

    // Only machine 1 stays the user's, and after a refresh the badge reads 1.
    w.db.exec(QStringLiteral("UPDATE BonEntreDetails SET Reparateur=5 WHERE Id_machine<>1"));
    w.hub.RefreshDATABASE();
    EXPECT_EQ(w.host.badge, QStringLiteral("1"));
    w.db.exec(QStringLiteral("UPDATE BonEntreDetails SET Reparateur=5"));
    w.hub.RefreshDATABASE();
    // With no task left the badge is empty and hidden, and the grid offers no menu.
    EXPECT_EQ(w.host.badge, QString());
    EXPECT_FALSE(w.tasks->badgeLabel()->isVisible());
    EXPECT_EQ(w.tasks->grid()->contextMenuPolicy(), Qt::NoContextMenu);
    // The menu's keys still reach the empty list: they say so.
    DS::reset();
    // The actions are triggered directly, as their keys would; each shows "La liste est vide".
    for (const char *entry : {"act_TacheListeTravaux", "act_TacheAjouterTravail"})
        child<QAction>(w.tasks, entry)->trigger();
    EXPECT_EQ(DS::messages(), QStringList(2, QStringLiteral("La liste est vide")));
}

// The task menu reaches a waiting machine that the page's REPARE view hides, adds a work to it,
// and leaves the page's view, selector and counter on REPARE.
TEST(TaskList, MenuReachesAWaitingMachineFromViewTwoAndRestoresTheView) {
    Workshop w;
    w.f.machine(10, 1, {.etat = etat::Repare, .reparateur = Workshop::kUser});
    w.f.machine(10, 2, {.etat = etat::EnAttente, .reparateur = Workshop::kUser}, 1);
    w.f.priceEntry(QStringLiteral("DIAGNOSTIC"), 50000, 0, 0, 1000);
    w.show();
    w.page->setView(etat::Repare);
    // Machine 2 is outside the page's view, so only the task list can reach it.
    EXPECT_EQ(w.page->model()->visibleRowOfId(2), -1);
    ASSERT_TRUE(w.tasks->locate(2));

    w.tasks->PM_MESTAchesPopup();
    // Opening the task popup leaves the page's view stored on the session unchanged.
    EXPECT_EQ(w.session.AtelierView, etat::Repare);
    // The machine window's handler checks the machine is 2 and closes; the picker's handler
    // chooses its current entry, the only one in the price list.
    DS::onNextForm([](QDialog *d) {
        auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
        EXPECT_EQ(m->machineId(), 2);
        m->finish();
        return -1;
    });
    DS::onNextForm([](QDialog *d) {
        static_cast<TFrm_Loadtrav *>(d)->choose();
        return -1;
    });
    child<QAction>(w.tasks, "act_TacheAjouterTravail")->trigger();
    // The popup is closed only after the add, as a user would after choosing the entry.
    w.tasks->PM_MESTAchesClose();

    EXPECT_EQ(w.n("select count(*) from Trav_effect where Id_machine=2"), 1);
    EXPECT_EQ(w.page->loadedView(), etat::Repare);
    EXPECT_EQ(w.page->viewSelector()->currentData().toInt(), etat::Repare);
    EXPECT_EQ(w.page->counterLabel()->text(), QStringLiteral("1 MACHINE"));
}

// In barcode mode with whole words, the search keeps only digits and matches exactly, so "123"
// finds machine 2 and not 1234; Return opens the found machine and leaves the text selected for
// the next scan.
TEST(AtelierPage, BarcodeScanFiltersExactlyAndKeepsTheTextSelectedForTheNextScan) {
    Workshop w;
    w.f.machine(10, 1, {.codeBarre = QStringLiteral("1234")});
    w.f.machine(10, 2, {.codeBarre = QStringLiteral("123")});
    w.f.machine(10, 3, {.codeBarre = QStringLiteral("555")});
    w.show();
    w.page->setSearchMode(SearchMode::CodeBarre);
    w.page->setMotEntier(true);
    QLineEdit *box = w.page->searchBox();
    QTest::keyClicks(box, QStringLiteral("12x3"));
    // The typed "x" is dropped from "12x3".
    EXPECT_EQ(box->text(), QStringLiteral("123")); // digits only
    EXPECT_EQ(w.page->model()->rowCount(), 1);
    EXPECT_EQ(w.page->resultBanner()->text(), QStringLiteral("Resultat de recherche :1"));
    qint64 opened = 0;
    DS::onNextForm([&](QDialog *d) {
        opened = static_cast<Tfrm_MachineEnAtelier *>(d)->machineId();
        static_cast<Tfrm_MachineEnAtelier *>(d)->finish();
        return -1;
    });
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(opened, 2);
    // The text stays selected, so a new scan replaces it.
    EXPECT_EQ(box->selectedText(), QStringLiteral("123"));

    box->setText(QStringLiteral("999"));
    // A code no machine has shows the no-result banner.
    EXPECT_EQ(w.page->resultBanner()->text(), QStringLiteral("Oops ! Aucun résultat "));
    w.page->setSearchMode(SearchMode::Tous);
    w.page->setMotEntier(false);
    box->setText(QStringLiteral("555"));
    EXPECT_EQ(w.page->model()->rowCount(), 1);
    // The close button empties the box, shows all three machines and hides the result panel.
    child<QToolButton>(w.page, "btn_FermerRecherche")->click();
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(w.page->model()->rowCount(), 3);
    EXPECT_FALSE(w.page->resultPanel()->isVisible());

    // Choosing a tab of the main window empties the search box as well.
    box->setText(QStringLiteral("555"));
    ASSERT_EQ(w.page->model()->rowCount(), 1);
    // The same clearing is reached through the refresh context's clearSearches.
    w.ctx.refresh.clearSearches();
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(w.page->model()->rowCount(), 3);
    EXPECT_FALSE(w.page->resultPanel()->isVisible());
}

// Each typed letter makes one search and shows upper case, even typed in the middle; undo takes
// back one keystroke and a paste makes one search.
TEST(AtelierPage, LowerCaseTypingSearchesOncePerKeystrokeShowsUpperCaseAndUndoesKeyByKey) {
    Workshop w;
    // SAIDI's machine 3 sits on voucher 11 and BENALI's two machines on voucher 10, so "BEN" finds
    // two and "SAIDI" one.
    w.f.client(2, QStringLiteral("SAIDI NADIA"), 0);
    w.f.voucher(11, 2);
    w.f.machine(10, 1);
    w.f.machine(10, 2);
    w.f.machine(11, 3);
    w.show();
    w.page->setSearchMode(SearchMode::Tous);
    QLineEdit *box = w.page->searchBox();
    box->setFocus();
    // Each search sets the list's filter, which resets the model once.
    QSignalSpy searches(w.page->model(), &QAbstractItemModel::modelReset);
    QTest::keyClicks(box, QStringLiteral("ben"));
    EXPECT_EQ(searches.count(), 3);
    EXPECT_EQ(box->text(), QStringLiteral("BEN"));
    EXPECT_EQ(w.page->model()->rowCount(), 2);
    // A key typed within the text: one search, the cursor after the letter.
    box->setCursorPosition(1);
    searches.clear();
    QTest::keyClicks(box, QStringLiteral("x"));
    EXPECT_EQ(searches.count(), 1);
    EXPECT_EQ(box->text(), QStringLiteral("BXEN"));
    // The cursor stays after the inserted letter: "B" then "X" makes position 2.
    EXPECT_EQ(box->cursorPosition(), 2);
    // Undo takes back what was typed, a keystroke at a time.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("BEN"));
    // Pasted text comes in upper case, in one search.
    box->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("saidi"));
    searches.clear();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("SAIDI"));
    EXPECT_EQ(searches.count(), 1);
    EXPECT_EQ(w.page->model()->rowCount(), 1);
}

// Locating a machine switches the page to the all-machines view, asks for the Atelier tab, makes
// the machine current, and keeps view and current row across a database refresh.
TEST(AtelierPage, LocateMachineShowsAllMachinesAndSurvivesRefreshes) {
    Workshop w;
    // Machine 1 is out on an exit voucher, so only the all-machines view shows it.
    w.f.machine(10, 1, {.etat = etat::Sortie, .sortie = true, .lastEtat = 2});
    w.f.machine(10, 2);
    w.show();
    // Hidden so that the locate must go through the tab hook, which shows the page again.
    w.page->hide();
    w.ctx.actions.locateMachine(1);
    EXPECT_EQ(w.session.AtelierView, kAllView);
    EXPECT_EQ(w.tabsSelected, QList<int>{2});
    EXPECT_EQ(w.page->currentId(), 1);
    w.hub.RefreshDATABASE();
    EXPECT_EQ(w.page->loadedView(), kAllView);
    EXPECT_EQ(w.page->currentId(), 1);
    EXPECT_EQ(w.page->counterLabel()->text(), QStringLiteral("2 MACHINES"));

    // View 6 offers the exit columns.
    w.page->setView(etat::Sortie);
    EXPECT_FALSE(w.page->grid()->isColumnHidden(col::Sortie));
    w.page->setView(5);
    EXPECT_TRUE(w.page->grid()->isColumnHidden(col::Sortie));
}

// The picker upper-cases its search, refuses Return when nothing is listed, and F1 creates a new
// entry from the trimmed search text, then lists and selects it without closing.
TEST(WorkPicker, EmptyChoiceIsRefusedAndANewEntryIsTypedFromTheSearchText) {
    Workshop w;
    w.f.priceEntry(QStringLiteral("DIAGNOSTIC"), 50000, 0, 0, 1000);
    QString prefill;
    // Stands in for the price-list editor: it records the text it is given and creates an entry
    // with " MOTEUR" added.
    w.ctx.actions.newPriceListEntry = [&](QWidget *, const QString &description) -> qint64 {
        prefill = description;
        return w.f.priceEntry(description + QStringLiteral(" MOTEUR"), 90000, 0, 0, 0);
    };
    TFrm_Loadtrav picker(w.ctx);
    picker.prepare(QStringLiteral("Ajouter un travail pour : X"));
    picker.show();
    QTest::keyClicks(picker.searchBox(), QStringLiteral(" rebobinage "));
    // Upper-cased with the spaces kept, so no entry matches.
    EXPECT_EQ(picker.searchBox()->text(), QStringLiteral(" REBOBINAGE "));
    EXPECT_EQ(picker.visibleCount(), 0);
    QTest::keyClick(picker.searchBox(), Qt::Key_Return);
    EXPECT_EQ(DS::lastMessage(), QStringLiteral(" Oops , La liste est vide ! . Vérifiez le filtre.ou bien ajouter un "
                                                "nouveau travail/service "));
    // Result 0: the picker stays open after the refusal.
    EXPECT_EQ(picker.result(), 0);

    QTest::keyClick(picker.searchBox(), Qt::Key_F1);
    // The hook receives the text trimmed.
    EXPECT_EQ(prefill, QStringLiteral("REBOBINAGE"));
    // The search box takes the new entry's description, which lists exactly that entry.
    EXPECT_EQ(picker.searchBox()->text(), QStringLiteral("REBOBINAGE MOTEUR"));
    EXPECT_EQ(picker.visibleCount(), 1);
    EXPECT_EQ(picker.selectedId(), w.n("select id_trave from Liste_traveaux where description='REBOBINAGE MOTEUR'"));
    EXPECT_TRUE(picker.isVisible());
}

// The remarks grid always ends with a placeholder row: typing in it stores a new remark, trimmed
// and upper-cased, and adds a new placeholder; a deletion needs a Yes.
TEST(RemarksList, LinesAreAddedEditedAndDeletedInTheGrid) {
    Workshop w;
    TFrm_EdtRemarques form(w.ctx);
    form.reload();
    form.show();
    QTableWidget *g = form.grid();
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("Cliquer ici pour ajouter une nouvelle"));
    g->item(0, 0)->setText(QStringLiteral(" sans chargeur "));
    // Pending events are processed after each edit before the next row is read.
    QApplication::processEvents();
    g->item(g->rowCount() - 1, 0)->setText(QStringLiteral("rayure capot"));
    QApplication::processEvents();
    EXPECT_EQ(w.db.scalar(QStringLiteral("select group_concat(Remarque_ent, '|') from Remarques")).toString(),
              QStringLiteral("SANS CHARGEUR|RAYURE CAPOT"));
    // Two remarks plus the placeholder.
    ASSERT_EQ(g->rowCount(), 3);
    g->item(0, 0)->setText(QStringLiteral("sans batterie"));
    QApplication::processEvents();
    // Moves to the first row, the one edited to "sans batterie", which the delete removes.
    form.first();
    DS::answerConfirmation(zud::ui::mrYes);
    form.deleteRow();
    EXPECT_EQ(DS::confirmations().last(), QStringLiteral("Êtes vous sûr de supprimer ? "));
    EXPECT_EQ(w.db.scalar(QStringLiteral("select group_concat(Remarque_ent, '|') from Remarques")).toString(),
              QStringLiteral("RAYURE CAPOT"));
    EXPECT_EQ(g->rowCount(), 2);
}

// Each of the five permissions is removed in turn, with the other four given, and only its control
// hides; the button that edits the reception voucher shows in every case.
TEST(MachineWindow, EachWorkshopPermissionHidesItsControl) {
    Workshop w;
    w.f.machine(10, 1);
    const qint64 e = w.f.priceEntry(QStringLiteral("DIAGNOSTIC"), 50000, 0, 0, 1000);
    ASSERT_GT(addWork(w.db, 1, 1, e), 0);
    w.show();
    using shell::Perm;
    const Perm perms[] = {Perm::ATL_ChangerEtat, Perm::ATL_AjouterUnTrav, Perm::ATL_SupprTravaill, Perm::ATL_ModifierTrav,
                          Perm::ATL_ChangerReparateur};
    for (Perm missing : perms) {
        SCOPED_TRACE(shell::permColumn(missing).toStdString());
        // Sets all five permissions afresh each round, so nothing carries over from the previous
        // one.
        for (Perm p : perms)
            w.session.perms.set(p, p != missing);
        ASSERT_TRUE(w.page->locate(1));
        DS::onNextForm([&](QDialog *d) {
            auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
            EXPECT_EQ(m->stateSelector()->isVisible(), missing != Perm::ATL_ChangerEtat);
            EXPECT_EQ(child<QPushButton>(m, "btn_AjouterUnTravail")->isVisible(), missing != Perm::ATL_AjouterUnTrav);
            EXPECT_EQ(child<QPushButton>(m, "btn_SupprimerTravail")->isVisible(), missing != Perm::ATL_SupprTravaill);
            // The price cell, column 5, is editable only with the right to modify works.
            EXPECT_EQ(bool(m->worksGrid()->item(0, 5)->flags() & Qt::ItemIsEditable), missing != Perm::ATL_ModifierTrav);
            EXPECT_EQ(child<QComboBox>(m, "DBLookup_Reparateur")->isVisible(), missing != Perm::ATL_ChangerReparateur);
            EXPECT_TRUE(child<QPushButton>(m, "btn_ModifierBonReception")->isVisible());
            // The notes of a work are edited only with the right to modify works.
            DS::onNextForm([&](QDialog *notes) {
                EXPECT_EQ(static_cast<TFrm_utrav_effectdetails *>(notes)->memo()->isReadOnly(),
                          missing == Perm::ATL_ModifierTrav);
                return int(zud::ui::mrCancel);
            });
            m->showWorkDetails(0);
            m->finish();
            return -1;
        });
        w.page->openDetails();
    }
}

// Cancelling the picker leaves the machine window open with no work and nothing stored.
TEST(MachineWindow, CancelledPickerLeavesTheWindowOpenWithoutWork) {
    Workshop w;
    w.f.machine(10, 1);
    w.f.priceEntry(QStringLiteral("DIAGNOSTIC"), 50000, 0, 0, 1000);
    w.show();
    ASSERT_TRUE(w.page->locate(1));
    bool stillOpen = false;
    DS::onNextForm([&](QDialog *d) {
        auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
        // The window is still showing and has no result when its handler runs after the cancel.
        stillOpen = m->isVisible() && m->result() == 0;
        EXPECT_EQ(m->worksGrid()->rowCount(), 0);
        m->finish();
        return -1;
    });
    DS::onNextForm([](QDialog *) { return int(zud::ui::mrCancel); });
    w.page->addWorkOnCurrent();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(w.n("select count(*) from Trav_effect"), 0);
    EXPECT_EQ(DS::pendingAnswers(), 0);
}

// Ctrl+F toggles the filter row and clears its filters when closing, Ctrl+M and Ctrl+L switch
// between cards and grid keeping the current machine, and Ctrl+Return or a double-click opens it.
TEST(AtelierPage, KeysSwitchFilterRowAndCardDisplayAndOpenTheCurrentMachine) {
    Workshop w;
    // HAMIDI's voucher is dated a day back, and "hamid" typed in the client column's filter keeps
    // only machine 2.
    w.f.client(2, QStringLiteral("HAMIDI"), 2);
    w.f.voucher(11, 2, QDate::currentDate().addDays(-1));
    w.f.machine(10, 1);
    w.f.machine(11, 2);
    w.show();
    // The window must be active for the key clicks to reach the grid.
    w.host.win.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.host.win));
    w.page->grid()->setFocus();

    QTest::keyClick(w.page->grid(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w.page->smartView());
    auto *clientFilter = child<QLineEdit>(w.page, "filtre_col_5");
    ASSERT_TRUE(clientFilter->isVisible());
    QTest::keyClicks(clientFilter, QStringLiteral("hamid"));
    EXPECT_EQ(w.page->model()->rowCount(), 1);
    EXPECT_EQ(w.page->currentId(), 2);
    w.page->grid()->setFocus();
    QTest::keyClick(w.page->grid(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(w.page->smartView());
    EXPECT_TRUE(clientFilter->text().isEmpty());
    EXPECT_EQ(w.page->model()->rowCount(), 2);

    QTest::keyClick(w.page->grid(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(w.page->cardDisplay());
    // The card index shows the machine the grid had as current.
    EXPECT_EQ(child<QLabel>(w.page, "lbl_CardIndex")->text(), QStringLiteral("2 / 2 ")); // still on machine 2
    qint64 opened = 0;
    auto record = [&](QDialog *d) {
        opened = static_cast<Tfrm_MachineEnAtelier *>(d)->machineId();
        static_cast<Tfrm_MachineEnAtelier *>(d)->finish();
        return -1;
    };
    DS::onNextForm(record);
    ASSERT_TRUE(w.page->locate(2));
    QTest::keyClick(w.page->cards(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(opened, 2);
    // The window is made active again after the machine window has closed, before more keys are
    // sent.
    w.host.win.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.host.win));
    QTest::keyClick(w.page->cards(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(w.page->cardDisplay());
    DS::onNextForm(record);
    opened = 0;
    // The double-click goes to the client cell of the first row; a single click first makes that
    // row current.
    const QModelIndex first = w.page->model()->index(0, col::Client);
    const QPoint at = w.page->grid()->visualRect(first).center();
    QTest::mouseClick(w.page->grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.page->grid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(opened, w.page->model()->idAt(0));
}

// The reception voucher's editor, run from the machine window, is followed: a changed serial is
// shown, and a machine gone from its voucher closes the window and leaves the list.
TEST(MachineWindow, ModifierOpensTheReceptionVoucherAndFollowsItsChanges) {
    Workshop w;
    w.f.machine(10, 1, {.serial = QStringLiteral("AVANT")});
    w.f.machine(10, 2);
    w.show();
    QList<qint64> edited;
    // Saved as the voucher editor saves: the voucher recorded on its transaction.
    w.ctx.actions.editReception = [&](qint64 idBonR) {
        edited << idBonR;
        zud::storage::Transaction tx(w.db);
        if (edited.size() == 1)
            w.db.exec(QStringLiteral("UPDATE BonEntreDetails SET serial_n='APRES' WHERE Id_machine=1"));
        else
            w.db.exec(QStringLiteral("DELETE FROM BonEntreDetails WHERE Id_machine=1"));
        tx.touched(zud::shell::kind::Receptions, idBonR);
        tx.commit();
    };
    ASSERT_TRUE(w.page->locate(1));
    int shownAfterEdit = -1;
    DS::onNextForm([&](QDialog *d) {
        auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
        auto *modifier = child<QPushButton>(m, "btn_ModifierBonReception");
        modifier->click();
        // The window rereads the machine after the editor returns.
        EXPECT_EQ(m->machine().serial, QStringLiteral("APRES"));
        EXPECT_EQ(m->result(), 0);
        modifier->click(); // the machine is gone from its voucher: the window closes
        shownAfterEdit = m->result();
        return -1;
    });
    w.page->openDetails();
    // Both calls get voucher 10, the machine's reception voucher.
    EXPECT_EQ(edited, (QList<qint64>{10, 10}));
    EXPECT_EQ(shownAfterEdit, zud::ui::mrCancel);
    // After the window closes, only machine 2 is listed.
    EXPECT_EQ(listed(w.page), QList<qint64>{2});
}

// With the database refusing every write these steps make, the state changes, the added work and
// the stored totals each show the database's message and store nothing, not even the journal or
// the history counter.
TEST(MachineWindow, EngineErrorsAreShownAndLeaveTheStoredDataAsItWas) {
    Workshop w;
    w.f.machine(10, 1, {}, 1);
    w.f.priceEntry(QStringLiteral("NETTOYAGE"), 250000, 260000, 270000, 0);
    // Three triggers abort the state history insert, the work insert and the totals update with
    // the same message.
    w.db.exec(QStringLiteral(
        "CREATE TRIGGER refuse_history BEFORE INSERT ON historique_etat BEGIN SELECT RAISE(ABORT, 'disque plein'); END;"
        "CREATE TRIGGER refuse_work BEFORE INSERT ON Trav_effect BEGIN SELECT RAISE(ABORT, 'disque plein'); END;"
        "CREATE TRIGGER refuse_totals BEFORE UPDATE OF MontantTotal ON BonEntreDetails "
        "BEGIN SELECT RAISE(ABORT, 'disque plein'); END;"));
    w.show();
    ASSERT_TRUE(w.page->locate(1));
    const qint64 journal = w.n("select count(*) from User_Historique");
    // The history id counter before the failures, to show none of them advances it.
    const qint64 hist = storage::Counters(w.db).current(storage::Counter::Id_historique);

    DS::answerConfirmation(zud::ui::mrYes);
    // From the page: the change is refused and the machine stays EnAttente.
    w.page->changeStateOfCurrent(etat::EnCours);
    DS::onNextForm([&](QDialog *d) {
        auto *m = static_cast<Tfrm_MachineEnAtelier *>(d);
        DS::answerConfirmation(zud::ui::mrYes);
        m->stateSelector()->setCurrentIndex(m->stateSelector()->findData(etat::Repare));
        // After the failure the selector shows the stored state again.
        EXPECT_EQ(m->stateSelector()->currentData().toInt(), etat::EnAttente);
        DS::onNextForm([](QDialog *p) {
            QTest::keyClicks(static_cast<TFrm_Loadtrav *>(p)->searchBox(), QStringLiteral("NETT"));
            static_cast<TFrm_Loadtrav *>(p)->choose();
            return -1;
        });
        m->addWork();
        // The refused work is not added to the grid.
        EXPECT_EQ(m->worksGrid()->rowCount(), 0);
        m->finish();
        EXPECT_FALSE(m->isVisible()); // the window still closes
        return -1;
    });
    w.page->openDetails();
    // Four messages, all the same text: the page's change, the selector's change, the work and the
    // totals on closing.
    EXPECT_EQ(DS::messages(), QStringList(4, DS::messages().value(0)));
    EXPECT_TRUE(DS::lastMessage().contains(QStringLiteral("disque plein")));
    EXPECT_EQ(w.etatOf(1), etat::EnAttente);
    EXPECT_EQ(w.n("select count(*) from Trav_effect"), 0);
    EXPECT_EQ(w.n("select count(*) from User_Historique"), journal);
    EXPECT_EQ(storage::Counters(w.db).current(storage::Counter::Id_historique), hist);
}
