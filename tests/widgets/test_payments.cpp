// The payments window and the payment entry dialog in the real main window, with the client
// page, its account details window and the journal that lead to them.
#include "clients/Clients.h"
#include "clients/ui/ClientDetails.h"
#include "clients/ui/ClientsModule.h"
#include "clients/ui/ClientsPage.h"
#include "payments/Payments.h"
#include "payments/ui/PaymentsModule.h"
#include "payments/ui/Tfrm_EditVersement.h"
#include "payments/ui/Tfrm_Versements.h"
#include "shell/History.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/HistoryList.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MoneyEdit.h"
#include "support/TempInstall.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace zud;
using namespace zud::payments;
using namespace zud::payments::ui;
using shell::Perm;
using zud::ui::MainWindow;
using zud::ui::mrCancel;
using zud::ui::mrOk;
using zud::ui::mrYes;
namespace DS = zud::ui::DialogScript;

// Placed in the namespace QString is declared in, so googletest finds PrintTo by
// argument-dependent lookup and a failed QString comparison prints the text between quotes instead
// of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Looks the widget up by object name among all descendants of w. When it is missing, the non-fatal
// EXPECT records the failure with the name and the null pointer is still returned, so the test
// goes on to its next statement.
template <class T> T *child(QWidget *w, const char *name) {
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Expected amounts go through the same money formatter the screens use, so the tests follow its
// separators; amount(6000) is the text the program shows for 6000 cents.
QString amount(qint64 cents) { return formatMoney(Money::fromCents(cents)); }

// Each test gets its own temporary install and a session on its database. It also gets a main
// window carrying the clients and payments modules, logged in as user 1, with three payments
// already stored.
class PaymentsUi : public ::testing::Test {
protected:
    // The dialog script is switched on and emptied before any window exists, so every form or
    // message opened later goes through DS, and nothing left over from an earlier test can answer
    // it.
    void SetUp() override {
        DS::activate();
        DS::reset();
        session = std::make_unique<shell::Session>(inst.database());
        w = std::make_unique<MainWindow>(*session);
        // The payments window is looked up below as a child of the main window, so both modules
        // must be installed on it before that lookup.
        clients::ui::install(w->context(), *w);
        payments::ui::install(w->context(), *w);
        w->resize(1200, 800);
        w->show();
        // ASSERT here ends SetUp and the test at once, rather than letting every later step fail
        // against a window that is not logged in.
        w->DOLogin(shell::loadUser(db(), 1));
        ASSERT_TRUE(w->isLoggedIn());
        page = zud::ui::builtPage<clients::ui::ClientsPage>(*w, zud::ui::Page::Clients);
        window = w->findChild<Tfrm_Versements *>();
        ASSERT_TRUE(page && window);

        // addClient copies the town into the region, which the first test reads back as "Région :
        // ORAN".
        karim = addClient(QStringLiteral("KARIM"), QStringLiteral("0550 12 34 56"), QStringLiteral("ORAN"));
        // The second client has one payment of 777 cents of its own, so each list can show that it
        // keeps to one client.
        other = addClient(QStringLiteral("NADIA"), {}, QStringLiteral("LYON"));
        // A validated voucher's payment of 5000 (made by validation) and a free one of 1000.
        db().exec(QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Details_ent, Montant, "
                                 "pSupprimer, Utilisateur) VALUES (%1, '2031-01-02', '10:00:00', 7, "
                                 "'Versement du bon = 7', 5000, 0, 1)")
                      .arg(karim));
        // This payment is inserted directly because it carries a voucher number (id_BonS = 7); its
        // id is taken from the same connection right after the insert.
        voucherPay = db().lastInsertId();
        // Dated 2031-03-14, later than the voucher payment of 2031-01-02, so this is KARIM's
        // latest payment; together the two give 5000 + 1000 = 6000 cents.
        freePay = payments::addPayment(db(), karim, {Money::fromCents(1000), QStringLiteral("ACOMPTE")}, QDate(2031, 3, 14),
                                       QTime(9, 30), 1)
                      .Id_versement;
        payments::addPayment(db(), other, {Money::fromCents(777), {}}, QDate(2031, 3, 15), QTime(9, 0), 1);
        // Switching to the clients tab and refreshing makes the client page read the clients with
        // their totals, which listedVersment later looks up in its rows.
        w->selectTab(zud::ui::Tab::Clients);
        w->refreshHub().RefreshDATABASE();
    }
    void TearDown() override {
        // Runs after every test: no script errors, and no queued answer left unused, since a
        // leftover answer means a dialog the test expected never appeared.
        EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join("; ").toStdString();
        EXPECT_EQ(DS::pendingAnswers(), 0);
        // Destroys the main window here, while the session and the temporary install it uses still
        // exist.
        w.reset();
    }

    storage::Connection &db() { return inst.db(); }
    // Starts from the defaults startNewClient gives for user 1, so only the four fields the tests
    // read are set; returns the new client's id.
    qint64 addClient(const QString &name, const QString &phone, const QString &ville) {
        clients::Client c = clients::startNewClient(db(), 1);
        c.RaisonSocial = name;
        c.Telephone = phone;
        c.Ville = ville;
        c.Region = ville;
        return clients::createClient(db(), c, 1);
    }
    // Reads the client record anew from the database on each call, so it shows what was stored,
    // not what a screen holds.
    qint64 versment(qint64 client) { return clients::loadClient(db(), client)->Versment.cents(); }
    // What the client list shows for the client's payments total (its row as last read).
    qint64 listedVersment(qint64 client) {
        const storage::RowSet &rows = page->model()->rows();
        // findInt gives a negative row when the client is not listed; that maps to -1, so a
        // missing row never passes for a total of zero.
        const int r = rows.findInt(clients::col::id_client, client);
        return r < 0 ? -1 : rows.integer(r, clients::col::Versment);
    }
    // The payments and the journal, to see that a refusal wrote nothing.
    QString snapshot() {
        // Dumps every row of the three tables as text, one line per row with its columns joined by
        // '|'. Two equal dumps taken around an action mean it wrote no payment, no journal entry
        // and no client total.
        QStringList out;
        for (const char *sql :
             {"SELECT Id_versement, Id_Client, Montant, Details_ent, date_ent FROM VersementListe",
              "SELECT hAction, hObject, hLien FROM User_Historique", "SELECT id_client, Versment FROM Clients"}) {
            auto st = db().prepare(QLatin1String(sql));
            while (st.step()) {
                QStringList row;
                for (int c = 0; c < st.columnCount(); ++c)
                    row << st.text(c);
                out << row.join(u'|');
            }
        }
        return out.join(u'\n');
    }
    // Opens the payments window through the program's link and runs `inside` while it is up.
    void openWindow(qint64 client, qint64 payment, const std::function<void()> &inside) {
        // The handler is queued before the link is followed because the window runs as a form and
        // the handler is what runs while it is up. ran proves the link actually opened it, and the
        // EXPECT_EQ proves it is the same window found in SetUp, reused for every opening.
        bool ran = false;
        DS::onNextForm([&](QDialog *d) {
            EXPECT_EQ(d, window);
            inside();
            ran = true;
            return -1;
        });
        w->context().actions.openPayments(client, payment);
        EXPECT_TRUE(ran);
    }
    // Queues the entry dialog's handler: types `typed` and saves (cancels when empty).
    void queueEntry(const QString &typed, const QString &details = {}, QString *shownAmount = nullptr, QString *title = nullptr) {
        // Captures by copy because the handler runs later, when the dialog opens after queueEntry
        // has returned, so the two out pointers must outlive that click. The shown amount and
        // title are read before the empty case returns, so a cancelled dialog can still be
        // inspected.
        DS::onNextForm([=](QDialog *d) {
            auto *e = qobject_cast<Tfrm_EditVersement *>(d);
            EXPECT_NE(e, nullptr);
            if (!e)
                return mrCancel;
            if (shownAmount)
                *shownAmount = child<QLineEdit>(d, "edt_Montant")->text();
            if (title)
                *title = d->windowTitle();
            if (typed.isEmpty())
                return mrCancel;
            child<QLineEdit>(d, "edt_Montant")->setText(typed);
            child<QLineEdit>(d, "edt_Details_ent")->setText(details);
            child<QPushButton>(d, "btn_Sauvegarder")->click();
            return -1;
        });
    }
    QTableView *grid() { return window->grid()->view(); }
    // Keys go to the active window: the window shown by the script is made active.
    void focusGrid() {
        // An ASSERT inside this helper returns only from focusGrid, not from the calling test, so
        // a failed activation is recorded but the test carries on.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        grid()->setFocus();
    }
    // locate reports whether the payment id was found among the grid's rows.
    bool select(qint64 payment) { return window->grid()->locate(payment); }
    QString total() { return child<QLabel>(window, "lbl_TotalVersements")->text(); }

    // Declared first, so it is destroyed last, after the session and the window that use its
    // database.
    test::TempInstall inst;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<MainWindow> w;
    clients::ui::ClientsPage *page = nullptr;
    Tfrm_Versements *window = nullptr;
    qint64 karim = 0, other = 0, voucherPay = 0, freePay = 0;
};

// The window opened on a given payment shows the client's header, only that client's two payments
// in date order, and their sum. The expected texts include the labels' own prefixes and the
// title's trailing space.
TEST_F(PaymentsUi, WindowShowsTheClientAndItsPaymentsWithTheirTotal) {
    openWindow(karim, voucherPay, [&] {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Paiements / Versements "));
        EXPECT_EQ(child<QLabel>(window, "lbl_RaisonSocial")->text(), QStringLiteral("KARIM"));
        EXPECT_EQ(child<QLabel>(window, "lbl_Telephone")->text(), QStringLiteral("Tél : 0550 12 34 56"));
        EXPECT_EQ(child<QLabel>(window, "lbl_Ville")->text(), QStringLiteral("Ville  : ORAN"));
        EXPECT_EQ(child<QLabel>(window, "lbl_Region")->text(), QStringLiteral("Région : ORAN"));
        // Three payments are stored, NADIA's among them, so two rows prove the list keeps to
        // KARIM.
        ASSERT_EQ(grid()->model()->rowCount(), 2); // the other client's payment is not listed
        EXPECT_EQ(window->currentPaymentId(), voucherPay);
        const QModelIndex first = grid()->model()->index(0, 2);
        EXPECT_EQ(first.data().toString(), QStringLiteral("Versement du bon = 7"));
        // The tooltip of a voucher payment names its voucher, 7 here from id_BonS.
        EXPECT_TRUE(first.data(Qt::ToolTipRole).toString().contains(QStringLiteral("N° 7")));
        EXPECT_EQ(grid()->model()->index(1, 0).data().toString(), QStringLiteral("14/03/2031"));
        EXPECT_EQ(grid()->model()->index(1, 3).data().toString(), amount(1000));
        // The label sums the listed rows: 5000 + 1000 = 6000 cents.
        EXPECT_EQ(total(), QStringLiteral("Total versements :  ") + amount(6000));
    });
    // The stored client total agrees with the window's sum.
    EXPECT_EQ(versment(karim), 6000);
    // Without a payment to show it opens on the latest one (by date, whatever the numbers); the
    // window always closes with OK.
    db().exec(QStringLiteral("INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Montant, pSupprimer) "
                             "VALUES (%1, '2030-12-01', '08:00:00', 3, 100, 0)")
                  .arg(karim));
    // The payment inserted just above is dated 2030-12-01 but has the highest id. Opening without
    // a payment still lands on freePay (2031-03-14), not on the last row inserted.
    openWindow(karim, 0, [&] {
        EXPECT_EQ(grid()->model()->rowCount(), 3);
        EXPECT_EQ(window->currentPaymentId(), freePay);
        focusGrid();
        // Escape in the grid closes the window, and its result is checked from inside the handler
        // while the window object still exists.
        QTest::keyClick(grid(), Qt::Key_Escape);
        EXPECT_EQ(window->result(), mrOk);
    });
}

// Adds, modifies and deletes a free payment through the entry dialog, checking the window, the
// client record, the client list and the journal after each step.
TEST_F(PaymentsUi, EntryDialogAddsModifiesAndDeletesFreePayments) {
    openWindow(karim, 0, [&] {
        // A payment of 0 is refused and the dialog stays open; 15,00 is saved.
        DS::onNextForm([&](QDialog *d) {
            // A new payment starts with an empty amount. The 0 typed next is refused with a
            // message box and the form stays up; the same form then takes 15 and saves on Return
            // from the details field.
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Nouveau Versement"));
            EXPECT_TRUE(child<QLineEdit>(d, "edt_Montant")->text().isEmpty());
            child<QLineEdit>(d, "edt_Montant")->setText(QStringLiteral("0"));
            child<QPushButton>(d, "btn_Sauvegarder")->click();
            EXPECT_EQ(DS::messages(), QStringList{QStringLiteral("Le montant doit être plus que 0 ! ")});
            EXPECT_TRUE(d->isVisible());
            child<QLineEdit>(d, "edt_Montant")->setText(QStringLiteral("15"));
            child<QLineEdit>(d, "edt_Details_ent")->setText(QStringLiteral("REGLEMENT"));
            QTest::keyClick(child<QLineEdit>(d, "edt_Details_ent"), Qt::Key_Return); // Enter saves
            return -1;
        });
        child<QPushButton>(window, "btn_Versements_Ajouter")->click();
        // Saving makes the new payment current. Its id is above every stored one, so ASSERT_GT
        // checks that a row was added rather than an old one reselected.
        const qint64 added = window->currentPaymentId();
        ASSERT_GT(added, freePay);
        EXPECT_EQ(grid()->model()->rowCount(), 3);
        // 6000 + 1500 = 7500 cents, in the label, the client record and the client list alike.
        EXPECT_EQ(total(), QStringLiteral("Total versements :  ") + amount(7500));
        EXPECT_EQ(versment(karim), 7500);
        EXPECT_EQ(listedVersment(karim), 7500); // the client list re-read the client
        EXPECT_EQ(loadPayment(db(), added)->Details_ent, QStringLiteral("REGLEMENT"));

        // F4 modifies the current payment, starting from its amount.
        QString shown, title;
        // Queued before F4 so the form F4 opens finds its handler; it records the starting amount
        // and the title, then saves 20 with new details.
        queueEntry(QStringLiteral("20"), QStringLiteral("SOLDE"), &shown, &title);
        focusGrid();
        QTest::keyClick(grid(), Qt::Key_F4);
        EXPECT_EQ(shown, Money::fromCents(1500).toString()); // the field holds it as typed
        EXPECT_TRUE(title.startsWith(QStringLiteral("Modifier")));
        // The payment now holds 2000 cents, so the client total moves from 7500 to 6000 + 2000 =
        // 8000.
        EXPECT_EQ(loadPayment(db(), added)->Montant.cents(), 2000);
        EXPECT_EQ(versment(karim), 8000);
        EXPECT_EQ(window->currentPaymentId(), added);

        // Cancelling the dialog writes nothing.
        const QString before = snapshot();
        // An empty typed amount makes the queued handler cancel; both the add and the modify
        // buttons are tried, and neither may change the snapshot.
        queueEntry(QString());
        child<QPushButton>(window, "btn_Versements_Ajouter")->click();
        queueEntry(QString());
        child<QPushButton>(window, "btn_Versements_Modifier")->click();
        EXPECT_EQ(snapshot(), before);

        // Deleting asks first; "Non" keeps it.
        DS::answerConfirmation(zud::ui::mrNo);
        // The queued "Non" is consumed by the confirmation this click raises; TearDown's pending
        // check would fail if the delete asked nothing.
        child<QPushButton>(window, "btn_Versements_Supprimer")->click();
        EXPECT_EQ(snapshot(), before);
        DS::answerConfirmation(mrYes);
        child<QPushButton>(window, "btn_Versements_Supprimer")->click();
        // The last confirmation text is checked after the second, accepted delete, in French as
        // the program shows it.
        EXPECT_EQ(DS::confirmations().last(), QStringLiteral("Êtes vous sûr de sûpprimer le versement selectionné"));
        // After deletion the payment can no longer be loaded, the list is back to two rows, and
        // the total is back to 6000 cents.
        EXPECT_FALSE(loadPayment(db(), added));
        EXPECT_EQ(grid()->model()->rowCount(), 2);
        EXPECT_EQ(versment(karim), 6000);
        EXPECT_EQ(listedVersment(karim), 6000);
        // Each of the three operations on the added payment wrote one journal entry linked to its
        // id.
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT count(*) FROM User_Historique WHERE hObject=3 AND hLien=?"), {added}).toInt(),
            3); // added, modified, deleted
    });
}

// The total label sums only the rows the filter row leaves, not every stored payment of the
// client.
TEST_F(PaymentsUi, TotalFollowsTheFilterRow) {
    openWindow(karim, 0, [&] {
        EXPECT_EQ(total(), QStringLiteral("Total versements :  ") + amount(6000));
        window->grid()->setFilterRowVisible(true);
        // Filter box 2 is the details column, the one holding "Versement du bon = 7" in the first
        // test. The lowercase "acompte" still matches "ACOMPTE", leaving only freePay's 1000
        // cents.
        QLineEdit *details = window->grid()->filterRow()->box(2);
        QTest::keyClicks(details, QStringLiteral("acompte"));
        ASSERT_EQ(grid()->model()->rowCount(), 1);
        EXPECT_EQ(total(), QStringLiteral("Total versements :  ") + amount(1000));
        // Clearing the box brings back both rows and the full 6000 without reopening the window.
        details->clear();
        EXPECT_EQ(total(), QStringLiteral("Total versements :  ") + amount(6000));
    });
}

// Refusals of the money field are shown under the field, not in a message box, and leave the typed
// text in place.
TEST_F(PaymentsUi, EntryDialogSavesTheAmountAsTypedOrSaysUnderTheFieldWhyNot) {
    openWindow(karim, 0, [&] {
        QStringList refusals;
        DS::onNextForm([&](QDialog *d) {
            auto *montant = child<zud::ui::MoneyEdit>(d, "edt_Montant");
            // Each text is refused for its own reason: a negative amount, a number the field
            // cannot read, a point that could mean thousands or decimals, and a value above 99 999
            // 999,99. The form stays open after each save.
            for (const char *typed : {"-12,50", "1e12", "12.345", "100 000 000"}) {
                montant->setText(QString::fromUtf8(typed));
                child<QPushButton>(d, "btn_Sauvegarder")->click();
                EXPECT_TRUE(d->isVisible()) << typed;
                EXPECT_EQ(montant->text(), QString::fromUtf8(typed));
                refusals << montant->shownMessage();
            }
            // A French thousands point.
            montant->setText(QStringLiteral("12.345,67"));
            // The last refusal's message is gone as soon as a readable text is set, before any
            // save.
            EXPECT_TRUE(montant->shownMessage().isEmpty());
            // With a decimal comma after it, the point in "12.345,67" can only group thousands. It
            // reads as 12 345,67, is stored as 1234567 cents, and the form closes.
            child<QPushButton>(d, "btn_Sauvegarder")->click();
            EXPECT_FALSE(d->isVisible());
            return -1;
        });
        child<QPushButton>(window, "btn_Versements_Ajouter")->click();
        EXPECT_EQ(refusals,
                  (QStringList{QStringLiteral("Le montant ne peut pas être négatif"),
                               QStringLiteral("Montant illisible : tapez par exemple 1 234,56"),
                               QStringLiteral("Montant ambigu : tapez 1 500 pour des milliers, 1,50 pour des décimales"),
                               QStringLiteral("Le montant ne peut pas dépasser 99 999 999,99")}));
        // None of the five saves raised a message box.
        EXPECT_TRUE(DS::messages().isEmpty());
        EXPECT_EQ(loadPayment(db(), window->currentPaymentId())->Montant.cents(), 1234567);
    });
}

// Eight refusals from the payments window, each checked to show exactly one message, and all of
// them together checked to leave the database unchanged.
TEST_F(PaymentsUi, RefusalsWriteNothing) {
    // The text the program shows when a permission is missing, taken from shell so the test
    // follows it.
    const QString refusal = shell::refusalText();
    const QString noModify = QStringLiteral("Impossible de modifier les versements des bons ici !");
    const QString noDelete = QStringLiteral("Impossible de supprimer les versements des bons !");
    // One refusal case: the permission taken away (none when empty), the client whose window
    // opens, the payment made current, the action, and the single message expected.
    struct Case {
        const char *what;
        std::optional<Perm> withdrawn;
        qint64 client;
        qint64 *row; // the payment made current (null: none)
        std::function<void()> press;
        QString message;
    };
    // Returns a fresh action per button name; the name is captured by value, which holds because
    // the names are string literals.
    auto button = [&](const char *name) { return [this, name] { child<QPushButton>(window, name)->click(); }; };
    // Clicks, then double-clicks, the centre of the current cell, which openWindow made the
    // payment given in c.row.
    auto doubleClick = [this] {
        const QPoint at = grid()->visualRect(grid()->currentIndex()).center();
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
    };
    // The voucher payment can be neither modified, by button or double-click, nor deleted, even
    // with every permission. Client 0 in the table stands for a client with no payment at all.
    const Case cases[] = {
        {"add without Vers_Ajouter", Perm::Vers_Ajouter, karim, nullptr, button("btn_Versements_Ajouter"), refusal},
        {"modify without Vers_Modifier", Perm::Vers_Modifier, karim, &freePay, button("btn_Versements_Modifier"), refusal},
        {"delete without Vers_Suppr", Perm::Vers_Suppr, karim, &freePay, button("btn_Versements_Supprimer"), refusal},
        {"modify a voucherPay payment", {}, karim, &voucherPay, button("btn_Versements_Modifier"), noModify},
        {"double-click on a voucherPay payment", {}, karim, &voucherPay, doubleClick, noModify},
        {"delete a voucherPay payment", {}, karim, &voucherPay, button("btn_Versements_Supprimer"), noDelete},
        {"modify with an empty list", {}, 0, nullptr, button("btn_Versements_Modifier"), QStringLiteral("Liste est vide")},
        {"delete with an empty list", {}, 0, nullptr, button("btn_Versements_Supprimer"), QStringLiteral("Liste est vide")},
    };
    // Created before the first snapshot, so adding this client is not mistaken for a write by a
    // refusal.
    const qint64 empty = addClient(QStringLiteral("SANS VERSEMENT"), {}, {});
    const QString before = snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.withdrawn)
            session->perms.set(*c.withdrawn, false);
        openWindow(c.client ? c.client : empty, c.row ? *c.row : 0, [&] {
            // Emptying the script's record here leaves only the messages raised by the press
            // itself.
            DS::reset();
            c.press();
            EXPECT_EQ(DS::messages(), QStringList{c.message});
        });
        // The permission is given back after each case, so each case lacks at most one permission.
        if (c.withdrawn)
            session->perms.set(*c.withdrawn, true);
    }
    EXPECT_EQ(snapshot(), before);

    // A double-click on an empty list adds a payment.
    openWindow(empty, 0, [&] {
        queueEntry(QStringLiteral("3"));
        // The centre of the empty viewport is on no row. On an empty list the double-click opens
        // the entry dialog, whose queued handler saves 3.
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, grid()->viewport()->rect().center());
        EXPECT_EQ(grid()->model()->rowCount(), 1);
    });
    // Typing 3 gives 300 cents on the new client, which had no payment before.
    EXPECT_EQ(versment(empty), 300);
}

// F4 in the client grid, the page's payments button and the link in the account details each open
// the payments window on the current client.
TEST_F(PaymentsUi, ClientPageAndAccountDetailsLeadToThePayments) {
    ASSERT_TRUE(page->locate(karim));
    auto *versements = child<QPushButton>(page->actionBar(), "btn_Clients_Versements");
    EXPECT_TRUE(versements->isEnabled());
    QList<qint64> opened;
    auto expectWindow = [&] {
        DS::onNextForm([&](QDialog *d) {
            EXPECT_EQ(d, window);
            opened << window->clientId();
            return -1;
        });
    };
    // F4 reaches the client grid only when the main window is active and the grid has focus.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    page->grid()->setFocus();
    // A fresh handler is queued before each opening; each one appends the window's client, so
    // three openings give three entries.
    expectWindow();
    QTest::keyClick(page->grid(), Qt::Key_F4);
    expectWindow();
    versements->click();

    page->showDetails();
    clients::ui::Tfrm_UserProper *details = page->details();
    expectWindow();
    child<QPushButton>(details, "lnk_versements")->click();
    EXPECT_EQ(opened, (QList<qint64>{karim, karim, karim}));

    // "+ VERSEMENT" shows only the entry dialog; the new total shows at once.
    QPushButton *btnv = child<QPushButton>(details, "btnv");
    // The button must be enabled for the click to reach the program.
    ASSERT_TRUE(btnv->isEnabled());
    // Only the entry dialog's handler is queued, so opened staying at 3 shows the payments window
    // did not open. The new total, 6000 + 2500 = 8500, shows at once on the details label and in
    // the client list, with KARIM still current.
    queueEntry(QStringLiteral("25"));
    btnv->click();
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(versment(karim), 8500);
    EXPECT_EQ(child<QLabel>(details, "lbl_Versment")->text(), amount(8500));
    EXPECT_EQ(listedVersment(karim), 8500);
    EXPECT_EQ(page->currentId(), karim);
    // Without Vers_Ajouter it is refused there too.
    session->perms.set(Perm::Vers_Ajouter, false);
    // The permission is not given back, as each test builds its own session.
    DS::reset();
    btnv->click();
    // The refusal text from shell is shown, and the stored total stays at 8500.
    EXPECT_EQ(DS::messages(), QStringList{shell::refusalText()});
    EXPECT_EQ(versment(karim), 8500);
}

// The window's client button changes the listed client through actions.selectClient, replaced here
// to pick NADIA without a dialog.
TEST_F(PaymentsUi, SelectingAnotherClientListsItsPayments) {
    qint64 listed = 0;
    w->context().actions.selectClient = [&](QWidget *) -> std::optional<qint64> { return other; };
    openWindow(karim, 0, [&] {
        // After the change the header, rows and total are NADIA's: one payment of 777 cents.
        child<QPushButton>(window, "btn_SelectClient")->click();
        listed = window->clientId();
        EXPECT_EQ(child<QLabel>(window, "lbl_RaisonSocial")->text(), QStringLiteral("NADIA"));
        EXPECT_EQ(grid()->model()->rowCount(), 1);
        EXPECT_EQ(total(), QStringLiteral("Total versements :  ") + amount(777));
    });
    EXPECT_EQ(listed, other);
}

// A double-click on a journal entry about a payment makes that payment's client current on the
// clients page and opens the window on that very payment.
TEST_F(PaymentsUi, JournalEntryOpensTheWindowOnThePayment) {
    auto *view = w->historyView();
    auto doubleClickNewest = [&] {
        // The journal is on the dashboard. Refreshing there makes it read the entry just added,
        // and row 0 is the newest entry.
        w->selectTab(zud::ui::Tab::Dashboard);
        w->refreshHub().RefreshDATABASE();
        const QModelIndex top = view->model()->index(0, 0);
        view->scrollTo(top);
        const QPoint at = view->visualRect(top).center();
        // A single click selects the row before the double-click, as a user would.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    // Dated 2031-03-20, after freePay, this is KARIM's latest payment, so a window opening on
    // freePay cannot come from the default choice of the latest.
    const qint64 second =
        payments::addPayment(db(), karim, {Money::fromCents(400), {}}, QDate(2031, 3, 20), QTime(8, 0), 1).Id_versement;
    // NADIA is made current first, so landing on KARIM proves the journal moved the client page.
    ASSERT_TRUE(page->locate(other));
    qint64 shownClient = 0, shownPayment = 0;
    auto expectWindow = [&] {
        DS::onNextForm([&](QDialog *d) {
            EXPECT_EQ(d, window);
            shownClient = window->clientId();
            shownPayment = window->currentPaymentId();
            return -1;
        });
    };
    // Journal entries are newest first: add one for the older payment.
    shell::AddHistory(db(), 1, shell::hist::Modifie, shell::hist::Versement, freePay);
    // The entry for freePay is written after second was added, so it is the newest journal entry
    // and sits in row 0.
    expectWindow();
    doubleClickNewest();
    EXPECT_EQ(shownClient, karim);
    EXPECT_EQ(shownPayment, freePay); // not the newest: the payment of the entry
    EXPECT_NE(freePay, second);
    // Opening from the journal brings the clients tab back, with the payment's client current.
    EXPECT_EQ(w->currentTab(), zud::ui::Tab::Clients);
    EXPECT_EQ(page->currentId(), karim);

    // A payment that no longer exists: the window of the client that is current.
    ASSERT_EQ(payments::deletePayment(db(), second, 1), Outcome::Ok);
    // NADIA is current again. With the entry's payment gone, the window opens for this current
    // client instead.
    ASSERT_TRUE(page->locate(other));
    expectWindow();
    doubleClickNewest();
    EXPECT_EQ(shownClient, other);
    EXPECT_EQ(w->currentTab(), zud::ui::Tab::Clients);
}

} // namespace
