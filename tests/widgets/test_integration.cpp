// The whole program as a shop assistant uses it: the real main window with every
// subsystem installed, over a small generated shop, logged in as the administrator.
#include "app/ui/Subsystems.h"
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
#include "clients/ui/ClientSelect.h"
#include "support/TempInstall.h"
#include "demo/DemoData.h"
#include "workshop/WorkshopLists.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/MachineEnAtelier.h"
#include "workshop/ui/MesTachesPanel.h"
#include "workshop/ui/WorkshopModule.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace zud;
using namespace zud::ui;
using MW = zud::ui::MainWindow;
namespace DS = zud::ui::DialogScript;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

constexpr int kSettings = -1; // the settings pages, reached by no tab

class Integration : public ::testing::Test {
protected:
    void SetUp() override {
        DS::activate();
        DS::reset();
        demo::generate(inst.db(), 0.02, QDate(2026, 6, 1)); // in the past, whatever the clock says
        session = std::make_unique<shell::Session>(inst.database());
        w = std::make_unique<MW>(*session);
        app::installSubsystems(w->context(), *w);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->DOLogin(shell::loadUser(db(), 1));
        ASSERT_TRUE(w->isLoggedIn());
        atelier = w->findChild<workshop::ui::AtelierPage *>("ZevappsTaB_Atelier");
        tasks = w->findChild<workshop::ui::MesTachesPanel *>("MesTaches");
        clients = w->findChild<clients::ui::ClientsPage *>("ZevappsTaB_Clients");
        receptions = w->findChild<reception::ui::ReceptionListPage *>("ZevappsTaB_BonsDeReception");
        ASSERT_TRUE(atelier && tasks && clients && receptions);
    }
    void TearDown() override {
        EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join("; ").toStdString();
        EXPECT_EQ(DS::pendingAnswers(), 0);
        w.reset();
    }
    storage::Connection &db() { return inst.db(); }
    qint64 scalar(const QString &sql) { return db().scalar(sql).toLongLong(); }
    QLineEdit *edit(const char *name) { return w->findChild<QLineEdit *>(QLatin1String(name)); }
    reception::ui::Tfrm_Bon_de_Reception *voucherWindow() {
        return receptions->findChild<reception::ui::ReceptionCommands *>()->window();
    }
    // Queues a handler that notes the voucher window's title, number and client, then cancels it.
    void expectVoucherWindow(QString *title, QString *number, QString *client) {
        DS::onNextForm([=](QDialog *d) {
            *title = d->findChild<QLabel *>("Label5")->text();
            *number = d->findChild<QLabel *>("lbl_idBonR")->text();
            *client = d->findChild<QLabel *>("Client")->text();
            return mrCancel;
        });
    }
    // The page's widget that a user would be typing in.
    QWidget *keyTarget(int tab) {
        switch (tab) {
        case MW::TabDashboard: return w->historyView();
        case MW::TabAtelier: return atelier->searchBox();
        case MW::TabClients: return clients->grid();
        case MW::TabReception: return receptions->searchBox();
        case kSettings: return w->findChild<QWidget *>("ZevappsTaB_Configuration");
        default: return w->findChild<QWidget *>("ZevappsTaB_Menu");
        }
    }

    test::TempInstall inst;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<MW> w;
    workshop::ui::AtelierPage *atelier = nullptr;
    workshop::ui::MesTachesPanel *tasks = nullptr;
    clients::ui::ClientsPage *clients = nullptr;
    reception::ui::ReceptionListPage *receptions = nullptr;
};

} // namespace

TEST_F(Integration, CreationKeysAndEscapeWorkFromEveryPage) {
    const struct {
        int tab;
        Qt::Key key;
        const char *form;   // the dialog the key opens, or null
        const char *target; // where the key is typed, when not the page's usual place
    } cases[] = {
        {MW::TabMenu, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {MW::TabMenu, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
        {MW::TabDashboard, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {MW::TabDashboard, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
        {MW::TabAtelier, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {MW::TabAtelier, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
        // In the workshop list itself F7 is the list's "Historique des états ".
        {MW::TabAtelier, Qt::Key_F7, "Tfrm_MachineEnAtelier", "Grid_Atelier"},
        {MW::TabAtelier, Qt::Key_Escape, nullptr, nullptr},
        {MW::TabClients, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {MW::TabClients, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
        {MW::TabReception, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {MW::TabReception, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
        {MW::TabReception, Qt::Key_Escape, nullptr, nullptr},
        {kSettings, Qt::Key_F11, "Tfrm_Bon_de_Reception", nullptr},
        {kSettings, Qt::Key_F7, "TFrm_ajt_Client", nullptr},
    };
    const qint64 vouchers = scalar("SELECT count(*) FROM BonEntre");
    const qint64 accounts = scalar("SELECT count(*) FROM Clients");
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " key " << c.key);
        if (c.tab == kSettings)
            w->GoConfig(ConfigEntry::Machines);
        else
            w->selectTab(c.tab);
        QWidget *target = c.target ? w->findChild<QWidget *>(QLatin1String(c.target)) : keyTarget(c.tab);
        QApplication::setActiveWindow(w.get()); // the dialog of the previous case had it
        target->setFocus();
        QString opened;
        if (c.form)
            DS::onNextForm([&opened](QDialog *d) {
                opened = d->objectName();
                return mrCancel;
            });
        QTest::keyClick(target, c.key);
        if (c.form) {
            EXPECT_EQ(opened, QString::fromLatin1(c.form));
            EXPECT_EQ(w->currentTab(), c.tab);
        } else {
            EXPECT_EQ(w->currentTab(), int(MW::TabMenu));
            EXPECT_EQ(w->currentPageName(), "ZevappsTaB_Menu");
        }
    }
    // Every window was cancelled: nothing stored, the numbers stay free.
    EXPECT_EQ(scalar("SELECT count(*) FROM BonEntre"), vouchers);
    EXPECT_EQ(scalar("SELECT count(*) FROM Clients"), accounts);
}

TEST_F(Integration, JournalDoubleClickLandsOnTheRecordWhateverTheListShowed) {
    // A supplier, while the clients list hides the suppliers.
    const qint64 client = scalar("SELECT id_client FROM Clients WHERE type_client=3 ORDER BY id_client LIMIT 1");
    const qint64 voucher = scalar("SELECT id_bonR FROM BonEntre ORDER BY id_bonR LIMIT 1 OFFSET 5");
    // A waiting machine, while the workshop shows the repaired ones through a column filter.
    const qint64 machine = scalar("SELECT Id_machine FROM BonEntreDetails WHERE etat_ent=0 ORDER BY Id_machine LIMIT 1");
    ASSERT_GT(client, 0);
    ASSERT_GT(voucher, 0);
    ASSERT_GT(machine, 0);
    auto hideInWorkshop = [&] {
        atelier->setView(2);
        atelier->setColumnFilter(workshop::ui::col::NBon, QStringLiteral("999999"));
    };
    const struct {
        int object;
        qint64 id;
        int tab;
        const char *page;
        std::function<void()> hide; // puts the list where the record does not show
        std::function<qint64()> current;
    } cases[] = {
        {0, client, MW::TabClients, "ZevappsTaB_Clients",
         [&] { w->findChild<QComboBox *>("ClientsTypeView")->setCurrentIndex(1); }, [&] { return clients->currentId(); }},
        {1, voucher, MW::TabReception, "ZevappsTaB_BonsDeReception",
         [&] { QTest::keyClicks(edit("search_Bonsdereception"), "XQXQXQ"); }, [&] { return receptions->currentId(); }},
        {14, machine, MW::TabAtelier, "ZevappsTaB_Atelier", hideInWorkshop, [&] { return atelier->currentId(); }},
        {12, machine, MW::TabAtelier, "ZevappsTaB_Atelier", hideInWorkshop, [&] { return atelier->currentId(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "object " << c.object);
        w->selectTab(c.tab);
        c.hide();
        ASSERT_NE(c.current(), c.id);
        shell::AddHistory(db(), 1, 2, c.object, c.id);
        w->selectTab(MW::TabDashboard);
        HistoryView *journal = w->historyView();
        journal->historyModel()->reload();
        ASSERT_EQ(journal->historyModel()->entry(0).hObject, c.object);
        const QModelIndex top = journal->model()->index(0, 0);
        journal->scrollTo(top);
        const QPoint at = journal->visualRect(top).center();
        QTest::mouseClick(journal->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(journal->viewport(), Qt::LeftButton, {}, at);

        EXPECT_EQ(w->currentTab(), c.tab);
        EXPECT_EQ(w->currentPageName(), c.page);
        EXPECT_EQ(c.current(), c.id);
    }
    EXPECT_EQ(session->AtelierView, workshop::kAllView);
    QTest::keyClick(atelier->grid(), Qt::Key_Escape);
    EXPECT_EQ(w->currentPageName(), "ZevappsTaB_Menu");
}

TEST_F(Integration, ChoosingATabEmptiesEverySearchAndPutsTheCursorInItsOwn) {
    const char *boxes[] = {"Clients_Edt_Recherche", "search_Bonsdereception", "search_atelier"};
    const struct {
        int tab;
        const char *focus; // the search box that takes the keys, or null
    } cases[] = {{MW::TabMenu, nullptr},
                 {MW::TabAtelier, "search_atelier"},
                 {MW::TabDashboard, nullptr},
                 {MW::TabReception, "search_Bonsdereception"},
                 {MW::TabClients, "Clients_Edt_Recherche"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        for (const char *b : boxes)
            edit(b)->setText(QStringLiteral("1"));
        w->findChild<QToolButton *>(QStringLiteral("stelrTABS_%1").arg(c.tab))->click();
        EXPECT_EQ(w->currentTab(), c.tab);
        for (const char *b : boxes)
            EXPECT_TRUE(edit(b)->text().isEmpty()) << b;
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), edit(c.focus));
        }
    }
    // The lists show every loaded row again.
    EXPECT_EQ(receptions->grid()->visibleCount(), scalar("SELECT count(*) FROM BonEntre"));
    EXPECT_EQ(atelier->model()->rowCount(), atelier->model()->rows().rowCount());
    EXPECT_EQ(clients->model()->rowCount(), scalar("SELECT count(*) FROM Clients"));
}

TEST_F(Integration, SavedVoucherReachesTheWorkshopAndTheRepairersTasks) {
    w->selectTab(MW::TabDashboard);
    const int tasksBefore = tasks->model()->rowCount();
    EXPECT_EQ(w->dashboardBadge(), workshop::badgeText(tasksBefore));
    w->selectTab(MW::TabAtelier);

    auto *win = voucherWindow();
    DS::onNextForm([&](QDialog *) {
        DS::onNextForm([](QDialog *d) { // the client selection of the clients subsystem
            EXPECT_EQ(d->objectName(), "TFrm_Load_Select_Client");
            static_cast<clients::ui::TFrm_Load_Select_Client *>(d)->Select_btnClick();
            return -1;
        });
        win->Btn_SelectClick();
        DS::onNextForm([&](QDialog *) { // one machine line, repaired by the administrator
            auto *e = win->lineEditor();
            e->openLookup(reception::CatalogueLevel::Famille);
            QTest::keyClicks(e->lookup()->searchBox(), "TELE");
            QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Return);
            auto *rep = e->findChild<QComboBox *>("AdvDBLookupComboBox1");
            rep->setCurrentIndex(rep->findData(1));
            e->Btn_AjouterClick();
            return -1;
        });
        win->btn_InsertClick();
        win->btn_SaveClick();
        return -1;
    });
    QTest::keyClick(atelier->grid(), Qt::Key_F11);
    const qint64 bon = win->savedId();
    ASSERT_GT(bon, 0);
    const qint64 machine = db().scalar("SELECT Id_machine FROM BonEntreDetails WHERE id_bonR=?", {bon}).toLongLong();
    ASSERT_GT(machine, 0);

    // The workshop list (its view of machines in the workshop) and the reception list know it.
    EXPECT_GE(atelier->model()->visibleRowOfId(machine), 0);
    EXPECT_EQ(receptions->currentId(), bon);
    // So does the administrator's task list, and the dashboard tab counts it.
    w->selectTab(MW::TabDashboard);
    EXPECT_EQ(tasks->model()->rowCount(), tasksBefore + 1);
    EXPECT_GE(tasks->model()->visibleRowOfId(machine), 0);
    EXPECT_EQ(w->dashboardBadge(), workshop::badgeText(tasksBefore + 1));
    EXPECT_FALSE(w->dashboardBadge().isEmpty());
}

TEST_F(Integration, OtherWindowsOpenTheVoucherTheyAreAbout) {
    // "BON DE RECEPTION" in a client's account window: a new voucher for that client.
    const qint64 client = scalar("SELECT id_client FROM Clients ORDER BY id_client LIMIT 1 OFFSET 3");
    const QString name = db().scalar("SELECT RaisonSocial FROM Clients WHERE id_client=?", {client}).toString();
    w->context().actions.locateClient(client);
    QString title, number, shownClient;
    clients->CompteDtails1Click();
    QWidget *details = clients->details();
    ASSERT_TRUE(details->isVisible());
    expectVoucherWindow(&title, &number, &shownClient);
    details->findChild<QPushButton *>("btnr")->click();
    EXPECT_FALSE(details->isVisible());
    EXPECT_EQ(title, "NOUVEAU | BON DE RECEPTION");
    EXPECT_EQ(shownClient, name);
    EXPECT_EQ(number.toLongLong(), scalar("SELECT Code_BonReception FROM COMPTER") + 1);

    // "MODIFIER..." in the machine window: that machine's voucher, to modify.
    const qint64 machine = scalar("SELECT Id_machine FROM BonEntreDetails WHERE sortie=0 ORDER BY Id_machine DESC LIMIT 1");
    const qint64 bon = db().scalar("SELECT id_bonR FROM BonEntreDetails WHERE Id_machine=?", {machine}).toLongLong();
    w->context().actions.locateMachine(machine);
    ASSERT_EQ(atelier->currentId(), machine);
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

TEST_F(Integration, WorksPickerAddsPriceListEntriesWithoutJournal) {
    const qint64 machine = scalar("SELECT Id_machine FROM BonEntreDetails WHERE sortie=0 ORDER BY Id_machine DESC LIMIT 1");
    w->context().actions.locateMachine(machine);
    const qint64 journal = scalar("SELECT count(*) FROM User_Historique WHERE hObject=11");
    const struct {
        const char *typed, *stored;
        std::vector<const char *> clicks; // in the price-list entry form
        const char *searchAfter;           // the picker's search box once the form is closed
    } cases[] = {
        {"reglage carburateur", "REGLAGE CARBURATEUR", {"btn_ok"}, "REGLAGE CARBURATEUR"},
        // Kept with "Sauvegarder | Ajouter", then the next entry abandoned: the picker still lists it.
        {"vidange", "VIDANGE", {"btn_SaveADD", "Btn_Annuler"}, "VIDANGE"},
    };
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
                    form->findChild<QLineEdit *>("edt_Prix_cFinal")->setText("1500");
                    for (const char *b : c.clicks)
                        form->findChild<QPushButton *>(QLatin1String(b))->click();
                    return -1;
                });
                add->click();
                search = box->text();
                auto *grid = picker->findChild<QTableWidget *>("Grid_Liste_traveaux");
                for (int r = 0; r < grid->rowCount(); ++r)
                    listed = listed || (!grid->isRowHidden(r) && grid->item(r, 0)->text() == c.stored);
                return mrCancel;
            });
            atelier->machineWindow()->addWork();
            return mrCancel;
        });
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
    const qint64 machine =
        scalar("SELECT min(Id_machine) FROM BonEntreDetails WHERE sortie=0 AND etat_ent IN (0,1)");
    ASSERT_GT(machine, 0);
    db().exec(QStringLiteral("UPDATE BonEntreDetails SET Reparateur=1 WHERE Id_machine=%1").arg(machine));
    const qint64 bon = scalar(QStringLiteral("SELECT id_bonR FROM BonEntreDetails WHERE Id_machine=%1").arg(machine));
    const qint64 client = scalar("SELECT min(id_client) FROM Clients");
    w->context().refresh.RefreshDATABASE();
    // A state other than the machine's, by its key.
    const QKeySequence stateKey(scalar(QStringLiteral("SELECT etat_ent FROM BonEntreDetails WHERE Id_machine=%1")
                                           .arg(machine)) == workshop::etat::EnCours
                                    ? QStringLiteral("Ctrl+Alt+A")
                                    : QStringLiteral("Ctrl+Alt+C"));
    auto press = [this](QWidget *target, const QKeySequence &key) {
        QApplication::setActiveWindow(w.get()); // the dialog of the previous case had it
        target->setFocus();
        QTest::keySequence(target, key);
    };
    auto inAtelier = [&](const QKeySequence &key) {
        w->selectTab(MW::TabAtelier);
        ASSERT_TRUE(atelier->locate(machine));
        press(atelier->grid(), key);
    };
    auto inTasks = [&](const QKeySequence &key) {
        w->selectTab(MW::TabDashboard);
        ASSERT_TRUE(tasks->locate(machine));
        press(tasks->grid(), key);
    };
    const struct {
        const char *command;
        Perm right;
        std::function<void()> press;
        const char *form; // the window the command opens; null: it asks to confirm
    } cases[] = {
        {"new client", Perm::Client_Ajouter,
         [&] {
             w->selectTab(MW::TabClients);
             press(clients->grid(), QKeySequence(Qt::Key_F7));
         },
         "TFrm_ajt_Client"},
        {"modify client", Perm::Client_Modifier,
         [&] {
             w->selectTab(MW::TabClients);
             ASSERT_TRUE(clients->locate(client));
             press(clients->grid(), QKeySequence(Qt::Key_F2));
         },
         "TFrm_ajt_Client"},
        {"new voucher", Perm::BonR_Ajouter,
         [&] {
             w->selectTab(MW::TabReception);
             press(receptions->searchBox(), QKeySequence(Qt::Key_F11));
         },
         "Tfrm_Bon_de_Reception"},
        {"modify voucher", Perm::BonR_Modifier,
         [&] {
             w->selectTab(MW::TabReception);
             ASSERT_TRUE(receptions->locate(bon));
             press(receptions->grid()->view(), QKeySequence(Qt::Key_F2));
         },
         "Tfrm_Bon_de_Reception"},
        {"state change (workshop)", Perm::ATL_ChangerEtat, [&] { inAtelier(stateKey); }, nullptr},
        {"state change (tasks)", Perm::ATL_ChangerEtat, [&] { inTasks(stateKey); }, nullptr},
        {"add work (workshop)", Perm::ATL_AjouterUnTrav, [&] { inAtelier(QKeySequence(Qt::Key_F1)); },
         "Tfrm_MachineEnAtelier"},
        {"add work (tasks)", Perm::ATL_AjouterUnTrav, [&] { inTasks(QKeySequence(Qt::Key_F1)); },
         "Tfrm_MachineEnAtelier"},
    };
    const Perm rights[] = {Perm::Client_Ajouter, Perm::Client_Modifier, Perm::BonR_Ajouter,
                           Perm::BonR_Modifier,  Perm::ATL_ChangerEtat, Perm::ATL_AjouterUnTrav};
    auto snapshot = [this] {
        return db().scalar(QStringLiteral(
                               "SELECT (SELECT count(*) FROM Clients) || '/' || (SELECT count(*) FROM BonEntre) || '/' || "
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
            if (c.right == Perm::ATL_AjouterUnTrav)
                DS::onNextForm([](QDialog *) { return mrCancel; }); // the works picker, as the window opens
        } else {
            DS::answerConfirmation(mrNo);
        }
        c.press();
        EXPECT_TRUE(DS::messages().isEmpty()) << DS::messages().join("; ").toStdString();
        EXPECT_EQ(DS::pendingAnswers(), 0);
        if (c.form)
            EXPECT_EQ(opened, QString::fromLatin1(c.form));
        else
            EXPECT_EQ(DS::confirmations().size(), 1);
        EXPECT_EQ(snapshot(), before);
    }
    for (Perm p : rights)
        session->perms.set(p, true);
}
