// The client page, editor, selection dialog and details window, driven offscreen.
#include "clients/Clients.h"
#include "clients/ui/ClientDetails.h"
#include "clients/ui/ClientEditor.h"
#include "clients/ui/ClientSelect.h"
#include "clients/ui/ClientsModule.h"
#include "clients/ui/ClientsPage.h"
#include "shell/ui/Dialogs.h"
#include "storage/Counters.h"
#include "support/FakeHost.h"
#include "support/TempInstall.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

using namespace zud;
using namespace zud::clients;
using namespace zud::clients::ui;
namespace DS = zud::ui::DialogScript;

namespace {

// Looks up a descendant by object name, records a non-fatal failure naming the widget when it is
// missing, and returns null in that case. EXPECT is used rather than ASSERT because gtest's ASSERT
// macros only work in void functions, and this helper returns a pointer and is called inside
// lambdas that return int.
template <class T> T *child(QWidget *w, const char *name) {
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Each test gets a fresh temporary install, session, refresh hub, context and fake host. `page`
// points at the clients page that the module installs into that host.
class ClientsUi : public ::testing::Test {
protected:
    // Members are built in declaration order, so `inst` exists before `session` opens its
    // database, and `session` and `hub` exist before `ctx` takes references to them.
    ClientsUi() : session(inst.database()), ctx(session, hub) {}

    // The order matters: the dialog script is set up first, then user 1's permissions are loaded,
    // then the module is installed. The window is shown last so that widgets inside it report
    // `isVisible()` as true.
    void SetUp() override {
        DS::activate();
        DS::reset();
        session.CurrentUser = 1;
        session.reloadPermissions();
        clients::ui::install(ctx, host);
        page = host.page<ClientsPage>(zud::ui::Page::Clients);
        zud::ui::setMainWindow(&host.win);
        host.win.show();
    }
    // Any error recorded by the dialog script fails the test, with all errors listed one per line.
    void TearDown() override { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join(u'\n').toStdString(); }

    // Creates a client through the storage API instead of the editor: type `kClientFinale` and an
    // empty city by default. The hub refresh lets the page reload so the new row is listed.
    // Returns the new id.
    qint64 add(const QString &name, int type = kClientFinale, const QString &ville = {}) {
        Client c = startNewClient(db(), 1);
        c.RaisonSocial = name;
        c.type_client = type;
        c.Ville = ville;
        const qint64 id = createClient(db(), c, 1);
        hub.RefreshDATABASE();
        return id;
    }
    storage::Connection &db() { return inst.db(); }
    // Current value of the client code counter. Tests compare it before and after an action to see
    // whether a save used up a number; a new client's id is then the old value plus one.
    qint64 counter() { return storage::Counters(db()).current(storage::Counter::code_client); }
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
    // Reads column 3 of the page's model in row order; the tests expect the company names there.
    QStringList shownNames() {
        QStringList out;
        for (int r = 0; r < page->model()->rowCount(); ++r)
            out << page->model()->index(r, 3).data().toString();
        return out;
    }
    // Returns the editor's error text only while `err_panel` exists and is not hidden. Otherwise
    // it returns an empty string, which is what the cases expect when no error is shown.
    QString errorText(QWidget *dlg) {
        auto *panel = dlg->findChild<QWidget *>(QStringLiteral("err_panel"));
        return panel && !panel->isHidden() ? child<QLabel>(dlg, "err_lbl")->text() : QString();
    }

    test::TempInstall inst;
    shell::Session session;
    shell::RefreshHub hub;
    zud::ui::AppContext ctx;
    zud::test::FakeHost host{zud::test::FakeHost::Arrange::Column, QSize(1100, 700)};
    ClientsPage *page = nullptr;
};

TEST_F(ClientsUi, NewClientIsTypedInCapitalsTrimmedAndPosted) {
    // With default type 0 the editor opens on its first type. The test expects that entry to read
    // REVENDEUR and to be stored as `kRevendeur`.
    db().exec(QStringLiteral("UPDATE ZevConfig SET Clients_def_TypeCli = 0"));
    const qint64 before = counter();
    QString title, typeShown;
    // The lambda runs when the next dialog opens and drives it from inside.
    DS::onNextForm([&](QDialog *d) {
        title = d->windowTitle();
        typeShown = child<QComboBox>(d, "cb_type_client")->currentText();
        // Leading and trailing blanks and lower case are typed on purpose: the stored name must
        // come back as "L'ATELIER ELEC".
        QTest::keyClicks(child<QLineEdit>(d, "edt_RaisonSocial"), QStringLiteral("  l'atelier elec "));
        QTest::keyClicks(child<QLineEdit>(d, "edt_Ville"), QStringLiteral("oran"));
        // Choosing the female button is expected to store Sexe 1 and the default picture f.jpg.
        child<QRadioButton>(d, "rb_Femme")->click();
        // A space as thousands separator and a comma as decimal mark: "1 250,50" must be stored as
        // 125050 cents.
        child<QLineEdit>(d, "edt_SoldeIinital")->setText(QStringLiteral("1 250,50"));
        QTest::keyClick(child<QLineEdit>(d, "edt_Ville"), Qt::Key_Return); // Enter saves from any field
        return -1;
    });
    ctx.actions.newClient();
    EXPECT_EQ(title, QStringLiteral("Ajouter un compte"));
    EXPECT_EQ(typeShown, QStringLiteral("REVENDEUR"));
    // Exactly one code was used, so the new client's id is `before + 1`.
    ASSERT_EQ(counter(), before + 1);
    std::optional<Client> c = loadClient(db(), before + 1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->RaisonSocial, QStringLiteral("L'ATELIER ELEC"));
    EXPECT_EQ(c->Ville, QStringLiteral("ORAN"));
    EXPECT_EQ(c->Sexe, 1);
    EXPECT_EQ(c->ImgUrl, QStringLiteral("f.jpg"));
    EXPECT_EQ(c->type_client, kRevendeur);
    EXPECT_EQ(c->SoldeIinital.cents(), 125050);
    EXPECT_EQ(page->currentId(), before + 1); // the list is put on the new client
    // One history row (hAction 0, hObject 0) is expected for the creation, linked to the new id.
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM User_Historique WHERE hAction=0 AND hObject=0 AND hLien=%1").arg(before + 1)),
        1);
}

TEST_F(ClientsUi, EditorRefusesMissingOrTakenNamesAndStaysOpen) {
    // ALPHA already exists, so the second case collides with it.
    add(QStringLiteral("ALPHA"));
    const qint64 before = counter();
    struct Case {
        const char *typed;
        const char *error;
    } cases[] = {
        {"   ", "Remplir les champs obligatoires !"},
        {" alpha  ", "Le client est existe déjà dans la liste !"}, // blanks and case make no new name
    };
    for (const Case &c : cases) {
        QString error, fieldAfter;
        bool stillOpen = false;
        DS::onNextForm([&](QDialog *d) {
            QTest::keyClicks(child<QLineEdit>(d, "edt_RaisonSocial"), QString::fromUtf8(c.typed));
            child<QPushButton>(d, "Btn_Ajouter")->click();
            error = errorText(d);
            fieldAfter = child<QLineEdit>(d, "edt_RaisonSocial")->text();
            stillOpen = d->isVisible();
            // Escape typed into another field closes the editor once the checks have been read.
            QTest::keyClick(child<QLineEdit>(d, "edt_Nom"), Qt::Key_Escape);
            return -1;
        });
        page->Btn_Clients_AjouterClick();
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.typed;
        // The field shows the cleaned text after the click: "   " becomes "" and " alpha  "
        // becomes "ALPHA".
        EXPECT_EQ(fieldAfter, QString::fromUtf8(c.typed).trimmed().toUpper()); // trimmed text written back
        EXPECT_TRUE(stillOpen);
    }
    // Neither refusal used a code or wrote a row; only ALPHA remains.
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Clients")), 1);
}

TEST_F(ClientsUi, TitleBarDoubleClickAsksBeforeSavingANewClient) {
    // With a name typed, a title-bar double-click asks a question. Yes saves and closes, No closes
    // without saving, Cancel keeps the editor open. An empty name closes without asking.
    struct Case {
        const char *typed;
        int answer; // -1: no question expected
        bool saved;
        bool stillOpen;
    } cases[] = {
        {"DJAMEL", zud::ui::mrYes, true, false},
        {"DJAMEL2", zud::ui::mrNo, false, false},
        {"DJAMEL3", zud::ui::mrCancel, false, true},
        {"", -1, false, false},
    };
    for (const Case &c : cases) {
        // The script is cleared for each case so that `confirmations()` counts only this case's
        // question.
        DS::reset();
        if (c.answer != -1)
            DS::answerConfirmation(c.answer);
        bool stillOpen = false;
        DS::onNextForm([&](QDialog *d) {
            QTest::keyClicks(child<QLineEdit>(d, "edt_RaisonSocial"), QString::fromUtf8(c.typed));
            QWidget *bar = child<QWidget>(d, "TitleBar");
            // (40, 10) is a point inside the title bar widget.
            QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(40, 10));
            stillOpen = d->isVisible();
            // The editor left open by Cancel is closed so the next case starts without it.
            if (stillOpen)
                child<QPushButton>(d, "Btn_Annuler")->click();
            return -1;
        });
        page->Btn_Clients_AjouterClick();
        EXPECT_EQ(DS::confirmations().size(), c.answer == -1 ? 0 : 1) << c.typed;
        // The typed names are plain ASCII without quotes, so they can be placed straight into the
        // SQL text.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Clients WHERE RaisonSocial='%1'").arg(QLatin1String(c.typed))),
                  c.saved ? 1 : 0)
            << c.typed;
        EXPECT_EQ(stillOpen, c.stillOpen) << c.typed;
    }
    // Only the DJAMEL save used a code. The counter starts at 0 in a fresh install, as the
    // empty-list test shows.
    EXPECT_EQ(counter(), 1);
}

TEST_F(ClientsUi, ColumnFiltersToggleWithFAndClearWhenHidden) {
    // The two clients differ in both type and city, so each column filter can isolate B.
    add(QStringLiteral("A"), kClientFinale, QStringLiteral("ORAN"));
    add(QStringLiteral("B"), kFournisseur, QStringLiteral("ALGER"));
    auto *smart = child<QToolButton>(page->actionBar(), "smrtbtn_clients");
    auto *row = child<QWidget>(page, "Clients_FilterRow");
    // F shows the filter row and checks the smart button along with it.
    QTest::keyClick(page->grid(), Qt::Key_F);
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(smart->isChecked());
    // The city filter "alg" matches ALGER only.
    QTest::keyClicks(row->findChild<QLineEdit *>(QStringLiteral("flt_6")), QStringLiteral("alg")); // "Ville"
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("B")});
    // The type column is matched on its displayed text, so "four" selects the supplier and the
    // result stays B.
    QTest::keyClicks(row->findChild<QLineEdit *>(QStringLiteral("flt_2")), QStringLiteral("four")); // type, by its text
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("B")});
    // Ctrl+F hides the row, unchecks the button and clears the filter texts, so both rows come
    // back.
    QTest::keyClick(page->grid(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(row->isVisible());
    EXPECT_FALSE(smart->isChecked());
    EXPECT_EQ(shownNames().size(), 2);
    EXPECT_TRUE(row->findChild<QLineEdit *>(QStringLiteral("flt_6"))->text().isEmpty());
}

TEST_F(ClientsUi, ModifyKeepsOwnNameButRefusesAnothersName) {
    const qint64 alpha = add(QStringLiteral("ALPHA"));
    add(QStringLiteral("BETA"));
    // `locate` makes ALPHA the current row, which Modifier then edits.
    ASSERT_TRUE(page->locate(alpha));

    QString title;
    // Saving with its own unchanged name must pass the duplicate check.
    DS::onNextForm([&](QDialog *d) {
        title = d->windowTitle();
        child<QLineEdit>(d, "edt_Telephone")->setText(QStringLiteral("0550"));
        child<QPushButton>(d, "Btn_Ajouter")->click();
        return -1;
    });
    page->Btn_Clients_ModiferClick();
    EXPECT_EQ(title, QStringLiteral("Modifer un compte"));
    EXPECT_EQ(loadClient(db(), alpha)->Telephone, QStringLiteral("0550"));
    // A modification writes a history row with hAction 2.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM User_Historique WHERE hAction=2 AND hObject=0 AND hLien=%1").arg(alpha)),
              1);
    EXPECT_EQ(page->currentId(), alpha);

    QString error;
    // Renaming ALPHA to another client's name is refused, and cancelling leaves the stored name as
    // it was.
    DS::onNextForm([&](QDialog *d) {
        auto *name = child<QLineEdit>(d, "edt_RaisonSocial");
        name->setText(QStringLiteral("BETA"));
        child<QPushButton>(d, "Btn_Ajouter")->click();
        error = errorText(d);
        child<QPushButton>(d, "Btn_Annuler")->click();
        return -1;
    });
    page->Btn_Clients_ModiferClick();
    EXPECT_EQ(error, QStringLiteral("Le client est existe déjà dans la liste !"));
    EXPECT_EQ(loadClient(db(), alpha)->RaisonSocial, QStringLiteral("ALPHA"));
}

TEST_F(ClientsUi, OwnPictureIsSavedUnderTheClientNumberAndAMissingOneIsTheDefault) {
    // A 32×32 red PNG is placed in the photo folder so that one client can point at a real file.
    QDir().mkpath(photoFolder(session.AppPath()));
    QPixmap pm(32, 32);
    pm.fill(Qt::red);
    ASSERT_TRUE(pm.save(photoFolder(session.AppPath()) + QStringLiteral("ancienne.png"), "PNG"));
    const qint64 withFile = add(QStringLiteral("AVEC PHOTO"));
    const qint64 lost = add(QStringLiteral("PHOTO PERDUE"));
    const qint64 unnamed = add(QStringLiteral("SANS NOM DE PHOTO"));
    // Three picture states: a name that exists, a name with no file behind it, and an empty name
    // with Sexe 1.
    db().exec(QStringLiteral("UPDATE Clients SET ImgUrl = 'ancienne.png' WHERE id_client = %1;"
                             "UPDATE Clients SET ImgUrl = 'perdue' WHERE id_client = %2;"
                             "UPDATE Clients SET ImgUrl = '', Sexe = 1 WHERE id_client = %3")
                  .arg(withFile)
                  .arg(lost)
                  .arg(unnamed));
    // Refreshed so the page loads the changed rows before they are edited.
    hub.RefreshDATABASE();
    struct Case {
        qint64 id;
        QString stored; // picture name after the save
    } cases[] = {{withFile, QString::number(withFile)}, {lost, QStringLiteral("m.jpg")}, {unnamed, QStringLiteral("f.jpg")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        DS::reset();
        ASSERT_TRUE(page->locate(c.id));
        DS::onNextForm([](QDialog *d) {
            child<QPushButton>(d, "Btn_Ajouter")->click();
            return -1;
        });
        page->Btn_Clients_ModiferClick();
        EXPECT_EQ(loadClient(db(), c.id)->ImgUrl, c.stored);
        // None of these saves may show a message.
        EXPECT_TRUE(DS::messages().isEmpty()) << DS::messages().join("; ").toStdString();
        // A file named after the client number must exist only for the client that had a real
        // picture. The red pixel at (5, 5) shows that its content was copied.
        const QImage saved(photoFolder(session.AppPath()) + QString::number(c.id));
        EXPECT_EQ(!saved.isNull(), c.id == withFile);
        if (c.id == withFile) {
            EXPECT_EQ(saved.pixelColor(5, 5), QColor(Qt::red));
        }
    }
}

TEST_F(ClientsUi, RefusalsEmptyListAndSwitchedOffDelete) {
    // The window is activated and the grid focused so the key shortcuts reach the grid.
    host.win.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.win));
    page->grid()->setFocus();
    QTest::keyClick(page->grid(), Qt::Key_F2);
    QTest::keyClick(page->grid(), Qt::Key_F5);
    // The delete command is hidden, but its key still answers with a message.
    QTest::keyClick(page->grid(), Qt::Key_Delete); // the hidden command keeps its key
    // Both rights are removed, so each button is refused.
    session.perms.set(shell::Perm::Client_Ajouter, false);
    session.perms.set(shell::Perm::Client_Modifier, false);
    page->Btn_Clients_AjouterClick();
    page->Btn_Clients_ModiferClick();
    // Five messages in the order they were raised: three from the keys on the empty list, then one
    // refusal per button.
    EXPECT_EQ(DS::messages(),
              QStringList({QStringLiteral("La liste est vide"), QStringLiteral("La liste est vide  , Vérifier le filtre "),
                           QStringLiteral("La suppression à été désactivé pour l'instant"),
                           QStringLiteral("Accés refusé, Vous n'avez pas l'autorisation"),
                           QStringLiteral("Accés refusé, Vous n'avez pas l'autorisation")}));
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(child<QLabel>(page, "lbl_Clients_Empty")->isVisible(), true);
}

TEST_F(ClientsUi, SearchFiltersLoadedRowsWithResultBar) {
    // A company and a supplier both in ORAN and a final client in ALGER, so a single word can
    // match rows of different types.
    add(QStringLiteral("L'ATELIER"), kSociete, QStringLiteral("ORAN"));
    add(QStringLiteral("PIECES ORAN"), kFournisseur, QStringLiteral("ORAN"));
    add(QStringLiteral("KARIM"), kClientFinale, QStringLiteral("ALGER"));
    auto *search = child<QLineEdit>(page->actionBar(), "Clients_Edt_Recherche");
    auto *bar = child<QWidget>(page, "clients_FilterRecherche");
    auto *barText = child<QLabel>(page, "clients_FilterRecherche_Text");
    auto *view = child<QComboBox>(page->actionBar(), "ClientsTypeView");

    struct Case {
        int view;
        const char *typed;
        const char *names;
        const char *banner;
    } cases[] = {
        {0, "", "L'ATELIER,PIECES ORAN,KARIM", nullptr},
        {0, "'", "L'ATELIER", "Resultat de recherche :1"},
        {0, "oran", "L'ATELIER,PIECES ORAN", "Resultat de recherche :2"},
        {1, "oran", "L'ATELIER", "Resultat de recherche :1"}, // the supplier matches, never shown
        {1, "pieces", "", "Oups ! acunne resultat "},
        {1, "", "L'ATELIER,KARIM", nullptr},
    };
    for (const Case &c : cases) {
        view->setCurrentIndex(c.view);
        // Cleared before each case so the typed texts do not add up.
        search->clear();
        QTest::keyClicks(search, QString::fromUtf8(c.typed));
        // The search box upper-cases text as it is typed.
        EXPECT_EQ(search->text(), QString::fromUtf8(c.typed).toUpper());
        EXPECT_EQ(shownNames().join(u','), QString::fromUtf8(c.names)) << c.typed;
        EXPECT_EQ(bar->isVisible(), c.banner != nullptr) << c.typed;
        if (c.banner) {
            EXPECT_EQ(barText->text(), QString::fromUtf8(c.banner));
        }
    }
    // The banner's "X" clears the search; the type view stays.
    QTest::keyClicks(search, QStringLiteral("KAR"));
    // The banner's button clears the search and hides the banner. View 1 stays, so its
    // `type_client<>3` filter still hides the supplier.
    child<QToolButton>(page, "Client_Fermer_FilterRecherche")->click();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(shownNames().join(u','), QStringLiteral("L'ATELIER,KARIM"));
    EXPECT_EQ(page->ClientTypeFilter, QStringLiteral("(type_client<>3) "));

    // Choosing a tab empties the search box (RemoveFilters), the type view stays.
    QTest::keyClicks(search, QStringLiteral("KAR"));
    // Clearing searches through the refresh hub empties the page's box as well.
    ctx.refresh.clearSearches();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(shownNames().join(u','), QStringLiteral("L'ATELIER,KARIM"));
}

TEST_F(ClientsUi, SelectionDialogQuickAddAndSelect) {
    const qint64 karim = add(QStringLiteral("KARIM"), kClientFinale, QStringLiteral("ALGER"));
    const qint64 before = counter();

    // Cancelled quick add: no row, counter unchanged, dialog still open; then pick a client.
    DS::onNextForm([&](QDialog *sel) {
        // "nouveau" matches no client, so there is nothing to select.
        QTest::keyClicks(child<QLineEdit>(sel, "edt_Recherche"), QStringLiteral("nouveau"));
        EXPECT_EQ(static_cast<TFrm_Load_Select_Client *>(sel)->model()->rowCount(), 0);
        // Selecting from an empty list leaves `selectedId` at 0 and shows the error panel instead
        // of closing.
        child<QPushButton>(sel, "Select_btn")->click(); // nothing to select
        EXPECT_EQ(static_cast<TFrm_Load_Select_Client *>(sel)->selectedId(), 0);
        EXPECT_EQ(errorText(sel),
                  QStringLiteral("Oops , La liste est vide ! . Vérifiez le filtre.ou bien ajouter un nouveau client"));
        QString preset;
        // Set inside the first handler so that it catches the editor opened by the quick-add
        // button.
        DS::onNextForm([&](QDialog *ed) {
            preset = child<QLineEdit>(ed, "edt_RaisonSocial")->text();
            child<QPushButton>(ed, "Btn_Annuler")->click();
            return -1;
        });
        child<QPushButton>(sel, "btn_AjtClient")->click();
        // The editor is prefilled with the search text, upper-cased.
        EXPECT_EQ(preset, QStringLiteral("NOUVEAU"));
        EXPECT_TRUE(sel->isVisible());
        auto *search = child<QLineEdit>(sel, "edt_Recherche");
        search->clear();
        QTest::keyClicks(search, QStringLiteral("alger"));
        // Return in the search box picks the only match, KARIM, and ends the dialog with that id.
        QTest::keyClick(search, Qt::Key_Return);
        return -1;
    });
    // `selectClient` gives back the chosen id; the cancelled quick add created nothing.
    EXPECT_EQ(ctx.actions.selectClient(nullptr), std::optional<qint64>(karim));
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Clients")), 1);

    // Quick add confirmed: the new client becomes the dialog's current row.
    DS::onNextForm([&](QDialog *sel) {
        QTest::keyClicks(child<QLineEdit>(sel, "edt_Recherche"), QStringLiteral("amine"));
        DS::onNextForm([&](QDialog *ed) {
            child<QPushButton>(ed, "Btn_Ajouter")->click();
            return -1;
        });
        // Ctrl+Return opens quick add with "amine". Saving clears the search and makes the new
        // client the current row.
        QTest::keyClick(child<QLineEdit>(sel, "edt_Recherche"), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(child<QLineEdit>(sel, "edt_Recherche")->text().isEmpty());
        EXPECT_EQ(static_cast<TFrm_Load_Select_Client *>(sel)->currentId(), before + 1);
        child<QPushButton>(sel, "Select_btn")->click();
        return -1;
    });
    EXPECT_EQ(ctx.actions.selectClient(nullptr), std::optional<qint64>(before + 1));
    EXPECT_EQ(loadClient(db(), before + 1)->RaisonSocial, QStringLiteral("AMINE"));
    EXPECT_EQ(counter(), before + 1);
    // The clients page lists the client that was created from the dialog.
    EXPECT_TRUE(page->locate(before + 1)); // the client page knows the new client
}

TEST_F(ClientsUi, DetailsRecomputeTotalsOnEveryShow) {
    const qint64 a = add(QStringLiteral("A"));
    // The stored TotalVente of 555555 is stale. Voucher 1 (7100, validated) and voucher 2 (90000,
    // not validated) exist, and one 5000 payment is recorded.
    db().exec(QStringLiteral("UPDATE Clients SET SoldeIinital = 1000, TotalVente = 555555 WHERE id_client = %1;"
                             "INSERT INTO BonSortie (id_bonS, id_client, MontantTotal, versement, Valider) VALUES "
                             "(1, %1, 7100, 5000, 1), (2, %1, 90000, 0, 0);"
                             "INSERT INTO VersementListe (Id_Client, id_BonS, Montant) VALUES (%1, 1, 5000)")
                  .arg(a));
    ASSERT_TRUE(page->locate(a));
    page->CompteDtails1Click();
    Tfrm_UserProper *w = page->details();
    ASSERT_TRUE(w->isVisible());
    auto label = [&](const char *n) { return child<QLabel>(w, n)->text(); };
    // Only validated vouchers count: sales 7100 and payments 5000. The balance is 1000 + 7100 −
    // 5000 = 3100. The recomputed total is also written back to the client.
    EXPECT_EQ(label("lbl_TotalVente"), formatMoney(Money::fromCents(7100)));
    EXPECT_EQ(label("lbl_Versment"), formatMoney(Money::fromCents(5000)));
    EXPECT_EQ(label("lbl_Solde"), formatMoney(Money::fromCents(3100)));
    EXPECT_EQ(loadClient(db(), a)->TotalVente.cents(), 7100);

    // Validated later: the next show counts it.
    db().exec(QStringLiteral("UPDATE BonSortie SET Valider = 1 WHERE id_bonS = 2"));
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    page->showDetails();
    EXPECT_EQ(label("lbl_TotalVente"), formatMoney(Money::fromCents(97100)));

    // The navigator moves the list and shows the next client; F5 shows the current one.
    const qint64 b = add(QStringLiteral("B"));
    ASSERT_TRUE(page->locate(a));
    page->showDetails();
    child<QToolButton>(w, "nav_Suivant")->click();
    EXPECT_EQ(w->clientId(), b);
    EXPECT_EQ(page->currentId(), b);
    // On the last row, "next" stays on B.
    child<QToolButton>(w, "nav_Suivant")->click(); // last row: stays
    EXPECT_EQ(w->clientId(), b);
    w->close();
    ASSERT_TRUE(page->locate(a));
    host.win.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.win));
    page->grid()->setFocus();
    // F5 on the grid opens the details for the current row, A.
    QTest::keyClick(page->grid(), Qt::Key_F5);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->clientId(), a);

    // "BON DE RECEPTION" hands the client to the new reception voucher.
    qint64 seen = -1;
    // Only the reception action is set here. The exit button stays disabled while `newExit` is
    // unset.
    ctx.actions.newReception = [&](qint64 client) { seen = client; };
    page->showDetails();
    EXPECT_FALSE(child<QPushButton>(w, "btns")->isEnabled()); // no delivery module here
    child<QPushButton>(w, "btnr")->click();
    EXPECT_EQ(seen, a);

    // "BON DE SORTIE" hands the client to a new exit voucher the same way.
    std::vector<qint64> exits;
    ctx.actions.newExit = [&](qint64 client) { exits.push_back(client); };
    // Showing again enables the exit button now that `newExit` is set. Clicking it passes A and
    // closes the window.
    page->showDetails();
    ASSERT_TRUE(child<QPushButton>(w, "btns")->isEnabled());
    child<QPushButton>(w, "btns")->click();
    EXPECT_EQ(exits, std::vector<qint64>{a});
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ClientsUi, PaymentCommandsWorkOnTheCurrentClient) {
    auto *versements = child<QPushButton>(page->actionBar(), "btn_Clients_Versements");
    // Disabled while `openPayments` is unset. Hiding and showing the page re-checks this after the
    // actions are set.
    EXPECT_FALSE(versements->isEnabled()); // no payments module yet
    std::vector<qint64> opened;
    ctx.actions.openPayments = [&](qint64 client, qint64 payment) {
        opened.push_back(client);
        EXPECT_EQ(payment, 0);
    };
    // Stands in for the payment form by inserting a 2500 payment for the given client.
    ctx.actions.addPayment = [&](QWidget *, qint64 client) {
        db().exec(QStringLiteral("INSERT INTO VersementListe (Id_Client, Montant) VALUES (%1, 2500)").arg(client));
        return true;
    };
    page->hide();
    page->show();
    EXPECT_TRUE(versements->isEnabled());
    versements->click();
    // On an empty list the button shows a message, with its trailing blank, and opens nothing.
    EXPECT_EQ(DS::messages(), QStringList{QStringLiteral("La liste est vide ")});
    EXPECT_TRUE(opened.empty());

    add(QStringLiteral("A"));
    const qint64 b = add(QStringLiteral("B"));
    ASSERT_TRUE(page->locate(b));
    host.win.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.win));
    page->grid()->setFocus();
    // F4 on the grid and the details link both open B's payments, so `opened` holds B twice.
    QTest::keyClick(page->grid(), Qt::Key_F4);
    page->showDetails();
    Tfrm_UserProper *w = page->details();
    child<QPushButton>(w, "lnk_versements")->click();
    EXPECT_EQ(opened, (std::vector<qint64>{b, b}));

    // "+ VERSEMENT" adds a payment without the payments window; the totals show it at once.
    child<QPushButton>(w, "btnv")->click();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(child<QLabel>(w, "lbl_Versment")->text(), formatMoney(Money::fromCents(2500)));
    EXPECT_EQ(loadClient(db(), b)->Versment.cents(), 2500);
    EXPECT_EQ(page->currentId(), b);
}

} // namespace
