/*
 * Tests for the reception module: the voucher window, its line editor, the fault picker, the
 * earlier-machines dialog and the reception list page. Each test builds an App fixture with a
 * temporary install, a seeded database and a fake host, then drives modal forms through
 * DialogScript. A callback queued with onNextForm runs when the next form opens and returns that
 * form's result. So a callback must be queued before the click or key that opens its form, and
 * nested forms are queued from inside the outer callback. Assertions read stored rows, counters,
 * recorded messages and confirmations, and widget state captured while the forms were open.
 */
#include "reception/ui/ClientMachinesDialog.h"
#include "reception/ui/LineEditorDialog.h"
#include "storage/Palette.h"
#include "reception/ui/LoadPannesDialog.h"
#include "reception/ui/ReceptionListPage.h"
#include "reception/ui/ReceptionModule.h"
#include "reception/ui/ReceptionWidgets.h"
#include "reception/ui/ReceptionWindow.h"
#include "reception/ui/TFLookup.h"
#include "shell/Machines.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/MachineLook.h"
#include "storage/Counters.h"
#include "support/FakeHost.h"
#include "support/Shown.h"
#include "support/TempInstall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

using namespace zud::reception;
using namespace zud::reception::ui;
using zud::storage::Counter;
using zud::storage::Counters;
namespace DS = zud::ui::DialogScript;

namespace {

// Fixture shared by every test. Members are initialised in declaration order, so the session is
// built on the install's database before ctx binds session and hub.
struct App {
    zud::test::TempInstall inst;
    zud::shell::Session session{inst.database()};
    zud::shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    zud::test::FakeHost host{zud::test::FakeHost::Arrange::Column, QSize(1200, 760)};
    // Client id returned by the selectClient stub; zero or less makes the stub answer "no client"
    // (nullopt).
    qint64 clientToPick = 5;
    // One entry per addCatalogueEntry call, as (kind, parent), so tests can check which level was
    // created and under which parent.
    std::vector<std::pair<int, qint64>> catalogueCalls; // kind, parent
    QString catalogueText;                              // the text handed to the last catalogue add
    // Both pointers are set in the constructor after install, and stay valid for the fixture's
    // lifetime.
    ReceptionListPage *page = nullptr;
    ReceptionCommands *commands = nullptr;

    // DialogScript is activated and reset before any window exists, so every dialog the module
    // opens goes through queued callbacks.
    App() {
        DS::activate();
        DS::reset();
        auto &db = inst.db();
        // Seed: user 2, clients 5 and 6, families 1 and 2, brand 10 under family 1 and brand 11
        // under family 2, model 20 under brand 10, reference 30 under model 20, and faults 1 and
        // 2.
        db.exec("INSERT INTO Utilisateurs (Utilisateur_Code, FullName) VALUES (2, 'KARIM');"
                "INSERT INTO Clients (id_client, RaisonSocial, Telephone, Ville, Region, Sexe) VALUES "
                "(5, 'BENALI AHMED', '0550123456', 'ORAN', 'OUEST', 0), (6, 'SARL ZED', '021', 'ALGER', 'CENTRE', 1);"
                "INSERT INTO familles (id_famille, famille) VALUES (1, 'TELEVISEUR'), (2, 'LAVE LINGE');"
                "INSERT INTO Marques (id_famille, id_marque, marque) VALUES (1, 10, 'SAMSUNG'), (2, 11, 'LG');"
                "INSERT INTO Models (id_marque, id_model, Model_ent) VALUES (10, 20, 'UE40');"
                "INSERT INTO References_list (id_model, id_reference, Reference_ent) VALUES (20, 30, 'X1');"
                "INSERT INTO Liste_panes (id_panes, Pane_ent) VALUES (1, 'NE S''ALLUME PAS'), (2, 'PAS DE SON');");
        // Logs in as user 1, whose permission row the permission test later edits.
        // reloadPermissions must follow so the session reads that row.
        session.CurrentUser = 1;
        session.reloadPermissions();
        // Stubs client selection: tests steer it through clientToPick instead of a real chooser.
        ctx.actions.selectClient = [this](QWidget *) -> std::optional<qint64> {
            if (clientToPick > 0)
                return clientToPick;
            return std::nullopt;
        };
        // Stubs catalogue creation with direct inserts. kind indexes the statement table: 0
        // family, 1 brand, 2 model, 3 reference, 4 fault.
        ctx.actions.addCatalogueEntry = [this](QWidget *, int kind, qint64 parent, const QString &text) {
            catalogueCalls.emplace_back(kind, parent);
            catalogueText = text;
            // For kinds 0 to 3 an empty text is stored as "NOUVEAU"; a fault (kind 4) keeps the
            // text exactly as handed over.
            const QString t = kind == 4 ? text : (text.isEmpty() ? "NOUVEAU" : text);
            static const char *sql[] = {"INSERT INTO familles (famille) VALUES (?1)",
                                        "INSERT INTO Marques (id_famille, marque) VALUES (?2, ?1)",
                                        "INSERT INTO Models (id_marque, Model_ent) VALUES (?2, ?1)",
                                        "INSERT INTO References_list (id_model, Reference_ent) VALUES (?2, ?1)",
                                        "INSERT INTO Liste_panes (Pane_ent) VALUES (?1)"};
            auto st = inst.db().prepare(QString::fromLatin1(sql[kind]));
            st.bindText(1, t);
            // Only brand, model and reference statements have a ?2 parent slot, so the parent is
            // bound just for kinds 1 to 3.
            if (kind != 0 && kind != 4)
                st.bindInt(2, parent);
            st.exec();
            // Returns the new row id. In the line-editor test, a brand created under family 2
            // after seeded brands 10 and 11 comes back as 12, which the saved line then carries.
            return inst.db().lastInsertId();
        };
        // Registers the reception module with the context and the host; the page and its commands
        // object only exist after this.
        zud::reception::ui::install(ctx, host);
        page = host.page<ReceptionListPage>(zud::ui::Page::Reception);
        commands = page->findChild<ReceptionCommands *>();
        // The host window is shown so visibility and focus checks on child widgets give real
        // answers.
        host.win.show();
    }
    // Fails the test when DialogScript recorded any errors during the run, printing them one per
    // line.
    ~App() { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join("\n").toStdString(); }

    zud::storage::Connection &db() { return inst.db(); }
    // Runs a scalar query and reads its first value as a number; count() and text() differ only in
    // the conversion.
    qint64 count(const char *sql) { return db().scalar(QString::fromLatin1(sql)).toLongLong(); }
    QString text(const char *sql) { return db().scalar(QString::fromLatin1(sql)).toString(); }
    // The voucher window is owned by the commands object, so it can be inspected after
    // newReception returns.
    Tfrm_Bon_de_Reception *win() { return commands->window(); }
    TFrm_Bon_R_detailsEdt *editor() { return win()->lineEditor(); }
    QString winTitle() { return win()->findChild<QLabel *>("Label5")->text(); }
    // Left border colour of the window's SmoothP1 frame, used to tell whether a client has been
    // chosen.
    QColor panelBorder() { return zud::test::leftBorder(win()->findChild<QFrame *>("SmoothP1")); }

    // Queues the line editor: choose family `famText` through the drop-down, then `then`.
    void queueLineEditor(const QString &famSearch, const std::function<void(TFrm_Bon_R_detailsEdt *)> &then = {}) {
        // Runs when the line editor opens. It picks the first family matching famSearch via the
        // drop-down, then runs then(), then adds the line; then() may queue further forms such as
        // the fault picker.
        DS::onNextForm([this, famSearch, then](QDialog *) {
            editor()->openLookup(CatalogueLevel::Famille);
            QTest::keyClicks(editor()->lookup()->searchBox(), famSearch);
            QTest::keyClick(editor()->lookup()->searchBox(), Qt::Key_Return);
            if (then)
                then(editor());
            editor()->Btn_AjouterClick();
            return -1;
        });
    }
    // Queues the fault picker: pick the fault shown first for `search`.
    void queuePicker(const QString &search) {
        // Assumes the next form is the fault picker; Select_btnClick takes the first entry
        // matching the search.
        DS::onNextForm([search](QDialog *d) {
            auto *p = static_cast<TFrm_LoadPannes *>(d);
            QTest::keyClicks(p->searchBox(), search);
            p->Select_btnClick();
            return -1;
        });
    }
    // A saved voucher for client 5 with one TELEVISEUR line and fault 1; its number.
    qint64 saveOneVoucher() {
        // Order matters: the editor callback is queued before btn_InsertClick opens the editor,
        // and the picker callback is queued inside it before the editor's insert opens the picker.
        DS::onNextForm([this](QDialog *) {
            win()->Btn_SelectClick();
            queueLineEditor("TELE", [this](TFrm_Bon_R_detailsEdt *e) {
                queuePicker("ALLUME");
                e->btn_InsertClick();
            });
            win()->btn_InsertClick();
            win()->btn_SaveClick();
            return -1;
        });
        // Opens a new voucher without a preselected client, so the queued Btn_SelectClick supplies
        // clientToPick (5 by default).
        ctx.actions.newReception(0);
        // Returns the id of the voucher just saved: 1 for the first call in a fixture, 2 for the
        // second.
        return win()->savedId();
    }
};

} // namespace

// Full path of a new voucher: client pick, one line with serial and fault, save by Enter, then the
// stored voucher, history, journal, counter and list position.
TEST(ReceptionWindow, NewVoucherIsEnteredSavedJournalledAndLocated) {
    App app;
    QString titleSeen, countSeen;
    QColor borderBefore, borderAfter;
    DS::onNextForm([&](QDialog *) {
        // Title and border are read before the client is chosen, so the red "no client" state is
        // captured.
        titleSeen = app.winTitle();
        borderBefore = app.panelBorder();
        app.win()->Btn_SelectClick();
        borderAfter = app.panelBorder();
        app.queueLineEditor("TELE", [&](TFrm_Bon_R_detailsEdt *e) {
            app.queuePicker("SON");
            // F1 inside the line editor opens the fault picker queued just above, which takes the
            // fault matching "SON".
            QTest::keyClick(e, Qt::Key_F1);
            e->findChild<QLineEdit *>("dbedt_nSerie")->setText("SN-77");
        });
        // F2 on the window opens the line editor queued by queueLineEditor.
        QTest::keyClick(app.win(), Qt::Key_F2);
        countSeen = app.win()->findChild<QLabel *>("lbl_count")->text();
        QTest::keyClick(app.win(), Qt::Key_Return); // Enter saves
        return -1;
    });
    app.ctx.actions.newReception(0);

    EXPECT_EQ(titleSeen, "NOUVEAU | BON DE RECEPTION");
    // Red border while the voucher has no client.
    EXPECT_EQ(borderBefore, QColor(zud::Palette::current().dangerStrong));
    EXPECT_EQ(borderAfter, QColor(zud::Palette::current().borderSoft));
    EXPECT_EQ(countSeen, "1 machine");
    EXPECT_EQ(app.win()->savedId(), 1);
    EXPECT_EQ(app.text("select id_client || '|' || Utilisateur_Code from BonEntre where id_bonR=1"), "5|1");
    // mPannes is stored as one string, each fault prefixed with " -".
    EXPECT_EQ(app.text("select Id_famille || '|' || serial_n || '|' || mPannes from BonEntreDetails"), "1|SN-77| -PAS DE SON");
    // Saving writes one state-history row at state 0 for the voucher.
    EXPECT_EQ(app.count("select count(*) from historique_etat where Id_bonR=1 and etat=0"), 1);
    EXPECT_EQ(app.text("select hAction || '/' || hObject || '/' || hLien from User_Historique"), "3/1/1");
    // The voucher-number counter advances only on save; here it reaches 1.
    EXPECT_EQ(Counters(app.db()).current(Counter::Code_BonReception), 1);
    // After saving, the list page moves its current row to the new voucher.
    EXPECT_EQ(app.page->currentId(), 1);
}

TEST(ReceptionWindow, EscapeAnsweredNoDiscardsNewVoucherButKeepsMachineNumbersAndPreselectedClientIsUsedOnce) {
    App app;
    QString clientShown;
    DS::onNextForm([&](QDialog *) {
        clientShown = app.win()->findChild<QLabel *>("Client")->text();
        // Adding a line marks the voucher modified, so Escape below has to ask before closing.
        app.queueLineEditor("LAVE");
        app.win()->btn_InsertClick();
        // The answer is queued before Escape, because the confirmation is asked during the key
        // press.
        DS::answerConfirmation(zud::ui::mrNo);
        QTest::keyClick(app.win(), Qt::Key_Escape);
        return -1;
    });
    app.ctx.actions.newReception(6);
    EXPECT_EQ(clientShown, "SARL ZED");
    EXPECT_EQ(DS::confirmations(), QStringList{"Voulez vous enregistrer les modifications apportées ? "});
    // Answering No leaves neither the voucher nor its temporary header and line rows in the
    // database.
    EXPECT_EQ(app.count("select count(*) from BonEntre") + app.count("select count(*) from BonEntreTemp") +
                  app.count("select count(*) from BonEntreDetailsTemp"),
              0);
    // The voucher counter is untouched, but the machine and history counters stay at 1: adding the
    // line consumed them and discarding does not give them back.
    EXPECT_EQ(Counters(app.db()).current(Counter::Code_BonReception), 0);
    EXPECT_EQ(Counters(app.db()).current(Counter::Code_Machine), 1);
    EXPECT_EQ(Counters(app.db()).current(Counter::Id_historique), 1);

    // The next voucher opens without a client.
    DS::onNextForm([&](QDialog *) {
        clientShown = app.win()->findChild<QLabel *>("Client")->text();
        app.win()->Annuler_btnClick();
        return -1;
    });
    app.ctx.actions.newReception(0);
    EXPECT_EQ(clientShown, "Aucun client choisi");
}

TEST(ReceptionWindow, CloseMarkAndEscapeAskOnlyWhenModifiedAndFollowTheAnswer) {
    // Yes with a client saves and closes; Yes without a client refuses with a message and stays
    // open; No closes without saving; Cancel stays open.
    struct Case {
        int answer;
        bool withClient;
        bool staysOpen;
        qint64 savedVouchers;
        QString message;
    } cases[] = {
        {zud::ui::mrYes, true, false, 1, ""},
        {zud::ui::mrYes, false, true, 0, "Oops , Selectioner un client pour sauvegarder "},
        {zud::ui::mrNo, true, false, 0, ""},
        {zud::ui::mrCancel, true, true, 0, ""},
    };
    // The "X" (and the title bar's double-click), and Escape from a field, the line list or a button.
    const std::pair<const char *, std::function<void(Tfrm_Bon_de_Reception *)>> ways[] = {
        {"X", [](Tfrm_Bon_de_Reception *w) { w->closeClick(); }},
        {"Escape in the date",
         [](Tfrm_Bon_de_Reception *w) { QTest::keyClick(w->findChild<QDateEdit *>("Date_entre"), Qt::Key_Escape); }},
        {"Escape in the lines", [](Tfrm_Bon_de_Reception *w) { QTest::keyClick(w->lineList(), Qt::Key_Escape); }},
        {"Escape on Annuler",
         [](Tfrm_Bon_de_Reception *w) { QTest::keyClick(w->findChild<QPushButton *>("Annuler_btn"), Qt::Key_Escape); }},
    };
    // Every way of closing is tried against every answer, each in a fresh App so stored rows and
    // recorded dialogs start empty.
    for (const auto &[way, close] : ways)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << way << " answer " << c.answer);
            App app;
            // clientToPick 0 makes the stub return nullopt, so the voucher stays without a client.
            app.clientToPick = c.withClient ? 5 : 0;
            bool openAfterX = false;
            // The init-capture copies this way's closing function into the callback, which runs
            // later from inside newReception.
            DS::onNextForm([&, close = close](QDialog *) {
                app.win()->Btn_SelectClick();
                app.queueLineEditor("TELE");
                app.win()->btn_InsertClick();
                DS::answerConfirmation(c.answer);
                close(app.win());
                // Still visible with result 0 means the window did not close; it is then cancelled
                // so the modal loop ends and newReception returns.
                openAfterX = app.win()->isVisible() && app.win()->result() == 0;
                if (openAfterX)
                    app.win()->Annuler_btnClick();
                return -1;
            });
            app.ctx.actions.newReception(0);
            EXPECT_EQ(DS::confirmations(), QStringList{"Voulez vous enregistrer les modifications apportées ? "});
            EXPECT_EQ(openAfterX, c.staysOpen);
            EXPECT_EQ(app.count("select count(*) from BonEntre"), c.savedVouchers);
            EXPECT_EQ(DS::lastMessage(), c.message);
        }
    // Without a change the "X" and Escape close at once.
    for (const auto &[way, close] : ways) {
        SCOPED_TRACE(way);
        App app;
        DS::onNextForm([&, close = close](QDialog *) {
            close(app.win());
            EXPECT_FALSE(app.win()->isVisible());
            return -1;
        });
        app.ctx.actions.newReception(0);
        EXPECT_TRUE(DS::confirmations().isEmpty());
    }
}

TEST(ReceptionWindow, LineOnExitVoucherIsLockedButDateAndClientChange) {
    App app;
    const qint64 N = app.saveOneVoucher();
    ASSERT_EQ(N, 1);
    // Marks the saved line as gone out on voucher 3 with state 2; the refresh makes the page
    // reload before the modification opens.
    app.db().exec("UPDATE BonEntreDetails SET sortie=1, bonSortie=3, etat_ent=2 WHERE id_bonR=1");
    app.hub.RefreshDATABASE();
    QString title;
    // Clears what saveOneVoucher recorded, so messages() below holds only this modification's
    // refusals.
    DS::reset();
    DS::onNextForm([&](QDialog *) {
        title = app.winTitle();
        // Editing and deleting the gone-out line are both refused with a message, while header
        // fields stay editable.
        app.win()->btn_DesignationModifierClick();
        app.win()->btn_deleteClick();
        app.win()->findChild<QDateEdit *>("Date_entre")->setDate(QDate(2026, 1, 2));
        // The stub is switched to client 6 before F1 so the voucher's client changes on the next
        // pick.
        app.clientToPick = 6;
        QTest::keyClick(app.win(), Qt::Key_F1);
        app.win()->btn_SaveClick();
        return -1;
    });
    app.ctx.actions.modifyReception();
    EXPECT_EQ(title, "MODIFICATION | BON DE RECEPTION");
    EXPECT_EQ(DS::messages(), QStringList({"Imposible de modifier , la machine est sortie  ",
                                           "Imposible de supprimer , la machine est sortie  "}));
    EXPECT_EQ(app.text("select id_client || '|' || Date_entre from BonEntre"), "6|2026-01-02");
    // The line keeps its exit fields unchanged after the header is saved.
    EXPECT_EQ(app.text("select sortie || '|' || bonSortie || '|' || etat_ent from BonEntreDetails"), "1|3|2");
    EXPECT_EQ(app.text("select hAction || '/' || hObject from User_Historique order by rowid desc limit 1"), "2/1");
}

TEST(ReceptionWindow, RemovingALineAsksWithItsDesignationAndCancelledModificationStoresNothing) {
    App app;
    app.saveOneVoucher();
    DS::reset();
    DS::onNextForm([&](QDialog *) {
        // One Yes is queued, enough for the first delete; the second delete finds the list empty
        // and shows a message without asking.
        DS::answerConfirmation(zud::ui::mrYes);
        app.win()->btn_deleteClick();
        app.win()->btn_deleteClick(); // now empty
        app.win()->Annuler_btnClick();
        return -1;
    });
    app.ctx.actions.modifyReception();
    EXPECT_EQ(DS::confirmations(), QStringList{"Êtes vous sûr de sûpprimer la machine selectionné"});
    EXPECT_EQ(DS::messages(), QStringList{"Liste est vide"});
    // Annuler throws away the work copy: the stored line survives and the temporary line table is
    // empty.
    EXPECT_EQ(app.count("select count(*) from BonEntreDetails"), 1);
    EXPECT_EQ(app.count("select count(*) from BonEntreDetailsTemp"), 0);

    // Opened from elsewhere (the workshop), a modification puts the list on its voucher.
    app.saveOneVoucher();
    ASSERT_EQ(app.page->currentId(), 2);
    DS::onNextForm([&](QDialog *) {
        app.win()->Annuler_btnClick();
        return -1;
    });
    // editReception opens a given voucher and moves the list page to it, here from voucher 2 back
    // to 1.
    app.ctx.actions.editReception(1);
    EXPECT_EQ(app.page->currentId(), 1);

    // An engine error while removing a line is shown and the line stays.
    app.db().exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON BonEntreDetailsTemp "
                  "BEGIN SELECT RAISE(ABORT, 'disque plein'); END;");
    DS::reset();
    int linesLeft = -1;
    DS::onNextForm([&](QDialog *) {
        DS::answerConfirmation(zud::ui::mrYes);
        app.win()->btn_deleteClick();
        linesLeft = app.win()->lineList()->model()->rowCount();
        // The trigger is dropped before Annuler so the cancel runs without it.
        app.db().exec("DROP TRIGGER refuse_delete;");
        app.win()->Annuler_btnClick();
        return -1;
    });
    app.ctx.actions.modifyReception();
    EXPECT_EQ(linesLeft, 1);
    ASSERT_EQ(DS::messages().size(), 1);
    EXPECT_TRUE(DS::lastMessage().contains("disque plein"));
    // The fault declared for machine 1 is still present after the refused removal.
    EXPECT_EQ(app.count("select count(*) from panes_dclare where Id_machine=1"), 1);
}

TEST(LineEditor, CatalogueLevelsClearBelowAndFollowEnablingRules) {
    App app;
    bool brandEnabledFirst = true, refPlusWithoutModel = true;
    QString brandAfterFamily, ctrlEnterPrefill;
    DS::onNextForm([&](QDialog *) {
        app.win()->Btn_SelectClick();
        DS::onNextForm([&](QDialog *) {
            auto *e = app.editor();
            auto *marque = e->findChild<QLineEdit *>("L_marque");
            // The brand field is disabled until a family is chosen.
            brandEnabledFirst = marque->isEnabled();
            // Family, brand, model, reference through the drop-down.
            for (auto [level, search] : std::vector<std::pair<CatalogueLevel, QString>>{{CatalogueLevel::Famille, "TELE"},
                                                                                        {CatalogueLevel::Marque, "SAM"},
                                                                                        {CatalogueLevel::Modele, ""},
                                                                                        {CatalogueLevel::Reference, ""}}) {
                // An empty search followed by Enter picks the first entry; brand 10 has one model
                // and model 20 one reference.
                e->openLookup(level);
                QTest::keyClicks(e->lookup()->searchBox(), search);
                QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Return);
            }
            // Escape clears the typed text first, then closes without a choice.
            e->openLookup(CatalogueLevel::Famille);
            // Reopening a level's drop-down highlights the value already chosen.
            EXPECT_EQ(e->lookup()->list()->currentItem()->text(), "TELEVISEUR");
            QTest::keyClicks(e->lookup()->searchBox(), "LAV");
            EXPECT_EQ(e->lookup()->list()->count(), 1);
            // The first Escape only clears the search; the second closes the drop-down and leaves
            // the brand as it was.
            QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Escape);
            EXPECT_EQ(e->lookup()->searchBox()->text(), "");
            EXPECT_TRUE(e->lookup()->isVisible());
            QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Escape);
            EXPECT_FALSE(e->lookup()->isVisible());
            EXPECT_EQ(marque->text(), "SAMSUNG");
            // Another family clears brand, model and reference.
            e->openLookup(CatalogueLevel::Famille);
            QTest::keyClicks(e->lookup()->searchBox(), "LAVE");
            QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Return);
            brandAfterFamily = marque->text();
            const MachineLine afterFamily = e->line();
            EXPECT_EQ(afterFamily.Id_famille, 2);
            // After the family changes, brand, model and reference ids all sum to 0, meaning each
            // was reset.
            EXPECT_EQ(afterFamily.id_marque + afterFamily.id_model + afterFamily.Id_reference, 0);
            // The reference "+" button stays disabled while no model is chosen.
            refPlusWithoutModel = e->findChild<QPushButton *>("btn_reference")->isEnabled();
            // Ctrl+Enter in the brand drop-down creates a brand from the typed text under the family.
            e->openLookup(CatalogueLevel::Marque);
            QTest::keyClicks(e->lookup()->searchBox(), "beko");
            // Ctrl+Enter calls addCatalogueEntry with kind 1 and the current family 2 as parent;
            // the field shows the typed text upper-cased.
            QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Return, Qt::ControlModifier);
            ctrlEnterPrefill = marque->text();
            e->Btn_AjouterClick();
            return -1;
        });
        app.win()->btn_InsertClick();
        app.win()->btn_SaveClick();
        return -1;
    });
    app.ctx.actions.newReception(0);
    EXPECT_FALSE(brandEnabledFirst);
    EXPECT_EQ(brandAfterFamily, "");
    EXPECT_FALSE(refPlusWithoutModel);
    EXPECT_EQ(ctrlEnterPrefill, "BEKO");
    // Only the Ctrl+Enter brand reaches the catalogue stub; ordinary choices create nothing.
    ASSERT_EQ(app.catalogueCalls.size(), 1u);
    EXPECT_EQ(app.catalogueCalls[0], std::make_pair(1, qint64(2)));
    // The stub gives the new brand id 12, and model and reference stay 0 because they were cleared
    // with the family change.
    EXPECT_EQ(app.text("select Id_famille || '|' || id_marque || '|' || id_model || '|' || Id_reference from BonEntreDetails"),
              "2|12|0|0");
}

TEST(LineEditor, TheKeyThatOpensACatalogueDropDownStartsItsSearch) {
    App app;
    struct Step {
        const char *field;
        QString first, rest; // the key typed in the field, then what is typed in the drop-down
        QString search;      // the drop-down's search box after both
        QString chosen;      // the field after Enter
    };
    // Each row: the first key typed in the field opens its drop-down with that key upper-cased as
    // the search; the rest is appended, and Enter fills the field. For example "t", then "ele",
    // gives "TELE" and selects the family TELEVISEUR.
    const Step steps[] = {
        {"L_Famille", "t", "ele", "TELE", "TELEVISEUR"},
        {"L_marque", "s", "am", "SAM", "SAMSUNG"},
        {"L_Modele", "u", "", "U", "UE40"},
        {"L_refrence", "x", "1", "X1", "X1"},
    };
    std::vector<QString> searches, typed, chosen;
    QString afterArrow;
    bool arrowOpened = false;
    DS::onNextForm([&](QDialog *) {
        app.win()->Btn_SelectClick();
        DS::onNextForm([&](QDialog *) {
            auto *e = app.editor();
            for (const Step &s : steps) {
                auto *field = e->findChild<QLineEdit *>(QLatin1String(s.field));
                QTest::keyClicks(field, s.first);
                // Records "<closed>" when the key did not open the drop-down, so the comparison
                // below fails with a readable value.
                searches.push_back(e->lookup()->isVisible() ? e->lookup()->searchBox()->text() : QStringLiteral("<closed>"));
                QTest::keyClicks(e->lookup()->searchBox(), s.rest);
                typed.push_back(e->lookup()->searchBox()->text());
                QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Return);
                chosen.push_back(field->text());
            }
            // A key that types nothing opens the drop-down with an empty search.
            QTest::keyClick(e->findChild<QLineEdit *>("L_Famille"), Qt::Key_Down);
            arrowOpened = e->lookup()->isVisible();
            afterArrow = e->lookup()->searchBox()->text();
            QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Escape);
            // Returning mrCancel closes the editor without adding a line.
            return zud::ui::mrCancel;
        });
        app.win()->btn_InsertClick();
        app.win()->Annuler_btnClick();
        return -1;
    });
    app.ctx.actions.newReception(0);
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(searches[i], steps[i].first.toUpper()) << steps[i].field;
        EXPECT_EQ(typed[i], steps[i].search) << steps[i].field;
        EXPECT_EQ(chosen[i], steps[i].chosen) << steps[i].field;
    }
    EXPECT_TRUE(arrowOpened);
    EXPECT_EQ(afterArrow, "");
}

TEST(LineEditor, FamilyIsMandatoryAndFaultsAreDeclaredOnce) {
    App app;
    int pickerShows = 0;
    DS::onNextForm([&](QDialog *) {
        app.win()->Btn_SelectClick();
        DS::onNextForm([&](QDialog *) {
            auto *e = app.editor();
            auto *family = e->findChild<QLineEdit *>("L_Famille");
            // Stops this callback cleanly if the field is missing, instead of dereferencing null
            // below.
            if (!family) {
                ADD_FAILURE() << "L_Famille";
                return -1;
            }
            EXPECT_FALSE(family->property("missing").toBool());
            // Focus is placed elsewhere first, so the check below shows that the failed add moves
            // the cursor to the family field.
            e->findChild<QWidget *>("dbedt_nSerie")->setFocus();
            e->Btn_AjouterClick(); // no family yet: the field is marked red and the cursor put in it
            EXPECT_TRUE(family->property("missing").toBool());
            EXPECT_EQ(e->focusWidget(), family);
            EXPECT_EQ(family->palette().color(QPalette::Base), QColor(zud::Palette::current().dangerSoft));
            e->openLookup(CatalogueLevel::Famille);
            // Enter on an empty search picks the first family.
            QTest::keyClick(e->lookup()->searchBox(), Qt::Key_Return);
            EXPECT_FALSE(family->property("missing").toBool()); // filled: the mark goes
            EXPECT_NE(family->palette().color(QPalette::Base), QColor(zud::Palette::current().dangerSoft));
            // No priority chosen: the field says so.
            auto *priority = e->findChild<QComboBox *>("AdvDBComboBox1");
            EXPECT_EQ(priority->currentIndex(), -1);
            EXPECT_EQ(priority->placeholderText(), "Non choisie");
            // Three picker runs are queued in order. The first insert consumes "SON". The second
            // insert picks "SON" again, is refused, and the picker reopens and consumes "ALLUME".
            // That gives three shows in total.
            for (const char *search : {"SON", "SON", "ALLUME"})
                DS::onNextForm([&, search](QDialog *d) {
                    ++pickerShows;
                    auto *p = static_cast<TFrm_LoadPannes *>(d);
                    QTest::keyClicks(p->searchBox(), search);
                    p->Select_btnClick();
                    return -1;
                });
            e->btn_InsertClick(); // SON
            e->btn_InsertClick(); // SON again: refused, picker reopens, ALLUME
            // A search that finds nothing keeps the picker open.
            DS::onNextForm([&](QDialog *d) {
                auto *p = static_cast<TFrm_LoadPannes *>(d);
                QTest::keyClicks(p->searchBox(), "ZZZ");
                EXPECT_TRUE(p->emptyLabel()->isVisible());
                EXPECT_EQ(p->emptyLabel()->text(), "<Aucun résultat>");
                p->Select_btnClick();
                EXPECT_TRUE(p->isVisible());
                return zud::ui::mrCancel;
            });
            e->btn_InsertClick();
            e->Btn_AjouterClick();
            return -1;
        });
        app.win()->btn_InsertClick();
        app.win()->btn_SaveClick();
        return -1;
    });
    app.ctx.actions.newReception(0);
    EXPECT_EQ(pickerShows, 3);
    EXPECT_EQ(DS::messages(),
              QStringList({"Oops, Remplir les champs obligatoires !", "la panne deja déclare",
                           " Oops , La liste est vide ! . Vérifiez le filtre.ou bien ajouter une nouvelle panne "}));
    // Faults are appended in the order they were accepted, each with the " -" prefix.
    EXPECT_EQ(app.text("select mPannes from BonEntreDetails"), " -PAS DE SON -NE S'ALLUME PAS");
    // Priority was never chosen, so the saved line keeps it null.
    EXPECT_EQ(app.count("select count(*) from BonEntreDetails where Periorite is null"), 1); // still not chosen
    EXPECT_EQ(app.count("select count(*) from panes_dclare"), 2);
}

TEST(LineEditor, EmptiedFaultListClearsDeclaredFaultsAndQuickAddPicksTheNewFault) {
    App app;
    app.saveOneVoucher();
    DS::reset();
    qint64 pickedAfterAdd = 0;
    DS::onNextForm([&](QDialog *) {
        // Inner callback for the editor opened by btn_DesignationModifierClick on the saved line,
        // which starts with its one fault.
        DS::onNextForm([&](QDialog *) {
            auto *e = app.editor();
            EXPECT_EQ(e->faults().size(), 1);
            EXPECT_FALSE(e->faultsEmptyLabel()->isVisible());
            DS::answerConfirmation(zud::ui::mrYes);
            // Deleting in the editor asks one confirmation to clear all faults; once emptied, the
            // list shows its double-click hint.
            e->btn_deleteClick();
            EXPECT_TRUE(e->faultsEmptyLabel()->isVisible());
            EXPECT_EQ(e->faultsEmptyLabel()->text(), "Double-clic pour ajouter ");
            // The picker's add button creates the typed fault and makes it current; Fermer.
            DS::onNextForm([&](QDialog *d) {
                auto *p = static_cast<TFrm_LoadPannes *>(d);
                // The text is typed in lower case with a trailing space; the catalogue stub
                // receives it upper-cased and trimmed.
                QTest::keyClicks(p->searchBox(), "ecran noir ");
                QTest::keyClick(p->searchBox(), Qt::Key_F1);
                // After F1 adds the fault, the picker makes it current, so picked() returns the
                // new row's id.
                pickedAfterAdd = p->picked().id;
                return zud::ui::mrCancel;
            });
            e->btn_InsertClick();
            e->Btn_AjouterClick();
            return -1;
        });
        app.win()->btn_DesignationModifierClick();
        app.win()->btn_SaveClick();
        return -1;
    });
    app.ctx.actions.modifyReception();
    EXPECT_EQ(DS::confirmations(), QStringList{"Êtes vous sûr de supprimer tout ?"});
    EXPECT_EQ(app.catalogueText, "ECRAN NOIR");
    EXPECT_EQ(pickedAfterAdd, app.db().scalar("select id_panes from Liste_panes where Pane_ent='ECRAN NOIR'").toLongLong());
    // An emptied fault list is saved as an empty string, not null, and the declared-fault rows are
    // removed.
    EXPECT_EQ(app.text("select coalesce(mPannes, '<null>') from BonEntreDetails"), "");
    EXPECT_EQ(app.count("select count(*) from panes_dclare"), 0);
}

TEST(LineEditor, EarlierMachinesCopyIdentityAndSerialOnly) {
    App app;
    app.saveOneVoucher();
    // Gives the saved machine state 6, a serial and a full catalogue identity, so the copy below
    // can be checked.
    app.db().exec("UPDATE BonEntreDetails SET etat_ent=6, serial_n='OLD-1', Id_famille=1, id_marque=10, id_model=20, "
                  "Id_reference=30");
    bool shownForClient5 = false, shownForClient6 = true;
    QString serialAfter, remarkAfter;
    // Client 6 has no earlier machine and client 5 has one; each is tried in its own new voucher.
    for (qint64 client : {6, 5}) {
        app.clientToPick = client;
        DS::onNextForm([&, client](QDialog *) {
            app.win()->Btn_SelectClick();
            DS::onNextForm([&, client](QDialog *) {
                auto *e = app.editor();
                const bool shown = !e->findChild<QPushButton *>("btn_MachineDejaConsulte")->isHidden();
                (client == 5 ? shownForClient5 : shownForClient6) = shown;
                if (client == 5) {
                    // A remark is typed before the copy to show that the copy leaves it alone.
                    e->findChild<QLineEdit *>("dbedt_remarque")->setText("RAYURE");
                    DS::onNextForm([&](QDialog *d) {
                        auto *m = static_cast<Tfrm_Client_machines_BonEntre *>(d);
                        // The state shows as in every machine list: its text, icon and colour.
                        const QModelIndex state = m->grid()->model()->index(0, 3);
                        EXPECT_EQ(state.data().toString(), zud::machines::stateText(6));
                        EXPECT_FALSE(state.data(Qt::DecorationRole).value<QIcon>().isNull());
                        EXPECT_EQ(state.data(Qt::ForegroundRole).value<QColor>(), zud::ui::stateColor(6).darker(120));
                        // Searching by voucher number "1" finds the saved machine, and SelectClick
                        // copies it into the editor.
                        m->setMode(MachineSearchMode::NBon);
                        QTest::keyClicks(m->searchBox(), "1");
                        m->SelectClick();
                        return -1;
                    });
                    QTest::keyClick(e, Qt::Key_F3);
                    serialAfter = e->findChild<QLineEdit *>("dbedt_nSerie")->text();
                    remarkAfter = e->findChild<QLineEdit *>("dbedt_remarque")->text();
                } else {
                    // F3 opens the dialog only when its button is shown, so no callback is queued
                    // for client 6.
                    QTest::keyClick(e, Qt::Key_F3); // no button: nothing opens
                }
                return zud::ui::mrCancel;
            });
            app.win()->btn_InsertClick();
            app.win()->Annuler_btnClick();
            return -1;
        });
        app.ctx.actions.newReception(0);
    }
    EXPECT_FALSE(shownForClient6);
    EXPECT_TRUE(shownForClient5);
    EXPECT_EQ(serialAfter, "OLD-1");
    // Serial is copied from the earlier machine while the remark typed before the copy survives.
    EXPECT_EQ(remarkAfter, "RAYURE");
}

TEST(ReceptionList, SearchModesResultBarAndPermissions) {
    App app;
    // Vouchers 12, 112 and 120 belong to client 5, dated on the first of month 12; voucher 7
    // belongs to client 6, dated on the ninth.
    for (int id : {12, 112, 120, 7})
        app.db().exec(QStringLiteral("INSERT INTO BonEntre (id_bonR, id_client, Date_entre, Utilisateur_Code) "
                                     "VALUES (%1, %2, '2026-12-0%3', 1)")
                          .arg(id)
                          .arg(id == 7 ? 6 : 5)
                          .arg(id == 7 ? 9 : 1));
    app.hub.RefreshDATABASE();
    auto *page = app.page;
    auto *box = page->searchBox();
    ASSERT_EQ(page->grid()->visibleCount(), 4);
    // The grid sorts by voucher number ascending, so 7 comes first.
    EXPECT_EQ(page->grid()->model()->idAt(0), 7); // ascending voucher number

    page->setMode(ListSearchMode::NBon);
    EXPECT_EQ(page->modeButton()->text(), "N° bon");
    // In voucher-number mode letters are dropped: "1a2" becomes "12", which matches 12, 112 and
    // 120 as substrings.
    QTest::keyClicks(box, "1a2");
    EXPECT_EQ(box->text(), "12");
    EXPECT_EQ(page->grid()->visibleCount(), 3);
    EXPECT_EQ(page->resultText()->text(), "Resultat de recherche :3");
    page->motEntier()->setChecked(true);
    // Whole-word matching keeps only voucher 12.
    EXPECT_EQ(page->grid()->visibleCount(), 1);

    page->setMode(ListSearchMode::Tous);
    box->clear();
    // Text is upper-cased as typed; in "Tous" mode the search matches only client 6's voucher.
    QTest::keyClicks(box, "sarl");
    EXPECT_EQ(box->text(), "SARL");
    EXPECT_EQ(page->grid()->visibleCount(), 1);
    // The same text read as a date matches nothing, so the result bar turns to the not-found
    // colour.
    page->setMode(ListSearchMode::DateBon);
    EXPECT_EQ(page->grid()->visibleCount(), 0);
    EXPECT_EQ(page->resultText()->text(), "Oups ! Aucun résultat ");
    EXPECT_EQ(zud::test::shownColour(page->resultBar(), QPoint(page->resultBar()->width() / 2, 2)),
              QColor(zud::Palette::current().notFound));
    box->clear();
    // "09/12" as a date matches only voucher 7.
    QTest::keyClicks(box, "09/12");
    EXPECT_EQ(page->grid()->visibleCount(), 1);
    // Closing the result bar empties the search and shows all four vouchers again.
    page->resultBar()->findChild<QPushButton *>("btn_FermerRecherche")->click();
    EXPECT_EQ(box->text(), "");
    EXPECT_FALSE(page->resultBar()->isVisible());
    EXPECT_EQ(page->grid()->visibleCount(), 4);

    // Choosing a tab of the main window empties the search box: every voucher shows again.
    QTest::keyClicks(box, "09/12");
    ASSERT_EQ(page->grid()->visibleCount(), 1);
    // A main-window tab change calls clearSearches, which resets this page like the close button
    // does.
    app.ctx.refresh.clearSearches();
    EXPECT_EQ(box->text(), "");
    EXPECT_FALSE(page->resultBar()->isVisible());
    EXPECT_EQ(page->grid()->visibleCount(), 4);

    // F toggles the filter row (the "Vue intelligente" button follows); hiding it clears its filters.
    auto *view = page->grid()->view();
    auto *smart = app.host.bars.at(zud::ui::Page::Reception)->findChild<QPushButton *>("smrtbtn_BR");
    // F shows the filter row and checks the smart-view button in the page's bar.
    QTest::keyClick(view, Qt::Key_F);
    EXPECT_TRUE(page->grid()->filterRowVisible());
    EXPECT_TRUE(smart->isChecked());
    QList<QLineEdit *> filters = page->grid()->findChildren<QLineEdit *>();
    ASSERT_EQ(filters.size(), 5);
    // Typing into the third filter edit leaves one voucher.
    QTest::keyClicks(filters[2], "zed");
    EXPECT_EQ(page->grid()->visibleCount(), 1);
    // Ctrl+F hides the row, unchecks the button and clears the filter text, so all rows return.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(smart->isChecked());
    EXPECT_EQ(filters[2]->text(), "");
    EXPECT_EQ(page->grid()->visibleCount(), 4);
    // Each showing of the page closes the row.
    QTest::keyClick(view, Qt::Key_F);
    ASSERT_TRUE(page->grid()->filterRowVisible());
    // Hiding and showing the page closes the row again.
    page->hide();
    page->show();
    EXPECT_FALSE(page->grid()->filterRowVisible());
    EXPECT_FALSE(smart->isChecked());

    // Permissions: refusal without the flag; delete does nothing with it.
    app.db().exec("UPDATE User_Autorisations SET BonR_Ajouter=0, BonR_Modifier=0 WHERE Utilisateur_Code=1");
    app.session.reloadPermissions();
    DS::reset();
    app.ctx.actions.newReception(6); // as the client account window asks for it
    app.ctx.actions.modifyReception();
    app.ctx.actions.editReception(12);
    app.commands->btn_BonsReception_SupprimerClick();
    EXPECT_EQ(DS::messages(), QStringList(3, "Accés refusé, Vous n'avez pas l'autorisation"));
    EXPECT_EQ(app.count("select count(*) from BonEntre"), 4);
}

TEST(ReceptionList, ModifyOnEmptyListAndPrintOptionRules) {
    App app;
    // With no voucher in the list, modify shows a message instead of opening the window.
    app.ctx.actions.modifyReception();
    EXPECT_EQ(DS::messages(), QStringList{"La liste est vide"});

    auto *w = app.win();
    auto *a4 = w->findChild<QCheckBox *>("cbFormatA4");
    auto *a6 = w->findChild<QCheckBox *>("cbFormatA6");
    auto *labels = w->findChild<QCheckBox *>("cbCodeBarre");
    auto *apercu = w->findChild<QCheckBox *>("cbApercu");
    // The print options are read from the window, which newReception and modifyReception reuse, so
    // their state carries over between vouchers.
    auto *params = w->findChild<QCheckBox *>("cbPrinterOptions");
    // Without the printing module no option offers to print.
    for (QCheckBox *c : {a4, a6, labels, apercu, params})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();

    using zud::ui::ReceptionDoc;
    struct Printed {
        qint64 id;
        ReceptionDoc doc;
        qint64 machine;
        bool preview, dialog;
        bool operator==(const Printed &) const = default;
    };
    std::vector<Printed> printed;
    // Records every print request instead of printing, keeping the id, document, machine, preview
    // flag and printer-dialog flag.
    app.ctx.actions.printReception = [&](QWidget *, qint64 id, ReceptionDoc doc, qint64 machine, zud::ui::PrintMode m) {
        printed.push_back({id, doc, machine, m.preview, m.printerDialog});
    };
    EXPECT_FALSE(a4->isChecked());
    // Ticking A4 enables the other options; ticking preview then disables printer options.
    a4->setChecked(true);
    EXPECT_TRUE(a6->isEnabled());
    EXPECT_TRUE(apercu->isEnabled());
    EXPECT_TRUE(params->isEnabled());
    apercu->setChecked(true);
    EXPECT_FALSE(params->isEnabled());

    // The options keep their state between vouchers; the saved voucher's documents print in
    // the order A4, A6 sheets, labels, each for every machine.
    app.saveOneVoucher();
    // The first save prints only the A4 voucher, with preview and without the printer dialog.
    EXPECT_EQ(printed, (std::vector<Printed>{{1, ReceptionDoc::VoucherA4, 0, true, false}}));
    printed.clear();
    labels->setChecked(true);
    a6->setChecked(true);
    apercu->setChecked(false);
    params->setChecked(true);
    app.saveOneVoucher();
    // With labels and A6 ticked, preview off and printer options on, the second voucher prints A4,
    // A6 and labels in that order, each with the printer dialog.
    EXPECT_EQ(printed, (std::vector<Printed>{{2, ReceptionDoc::VoucherA4, 0, false, true},
                                             {2, ReceptionDoc::SheetA6, 0, false, true},
                                             {2, ReceptionDoc::Labels, 0, false, true}}));
}

TEST(ReceptionWindow, KeysSelectTheClientOrAddALine) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool selectsClient;
        bool opensLineEditor;
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, true, false},
        {Qt::Key_Return, Qt::AltModifier, true, false},
        {Qt::Key_F2, Qt::NoModifier, false, true},
        {Qt::Key_Return, Qt::ControlModifier, false, true},
    };
    for (const Case &c : cases) {
        App app;
        int selections = 0;
        bool editorShown = false;
        // This stub counts calls and never returns a client, so nothing is saved in any case.
        app.ctx.actions.selectClient = [&](QWidget *) -> std::optional<qint64> {
            ++selections;
            return std::nullopt;
        };
        DS::onNextForm([&](QDialog *) {
            if (c.opensLineEditor)
                DS::onNextForm([&](QDialog *d) {
                    editorShown = d == app.editor();
                    return zud::ui::mrCancel;
                });
            QTest::keyClick(app.win()->findChild<QDateEdit *>("Date_entre"), c.key, c.mods);
            app.win()->Annuler_btnClick();
            return -1;
        });
        app.ctx.actions.newReception(0);
        EXPECT_EQ(selections > 0, c.selectsClient) << c.key;
        EXPECT_EQ(editorShown, c.opensLineEditor) << c.key;
        // Annuler after the key leaves no voucher stored.
        EXPECT_EQ(app.count("select count(*) from BonEntre"), 0);
    }
}
