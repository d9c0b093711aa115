// The "Dépenses" page as a user works it: the dialog's refusals, adding, modifying an expense
// entered by another user, the footer total and deleting; and the footer writing an amount as a
// voucher window writes it.
#include "expenses/ui/ExpensesModule.h"
#include "expenses/ui/ExpensesPage.h"
#include "expenses/ui/Tfrm_AddDepense.h"
#include "shell/Refresh.h"
#include "shell/Session.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/MoneyEdit.h"
#include "support/FakeHost.h"
#include "support/TempInstall.h"
#include "support/WholeProgram.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::expenses;
using namespace zud::expenses::ui;
namespace DS = zud::ui::DialogScript;

namespace {

// Fixed day that the page's today() returns, so a new expense's stored Date_ent can be checked
// against 2031-03-14.
const QDate kDay(2031, 3, 14);

// The members are built in declaration order, and each needs the ones above it: the session opens
// the temporary installation's database, and the context binds that session and the refresh hub.
struct App {
    test::TempInstall inst;
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    test::FakeHost host;
    ExpensesPage *page = nullptr;

    App() {
        // The dialog script is activated and cleared before the module is installed, so every
        // dialog the page opens later goes through the script's handlers.
        DS::activate();
        DS::reset();
        // A second user, 7, whose full name the modification test expects to stay on an expense it
        // did not enter.
        inst.db().exec(
            QStringLiteral("INSERT INTO Utilisateurs (Utilisateur_Code, UtilisateurNom, FullName) VALUES (7, 'N', 'NADIA')"));
        // The acting user is 1; permissions are reloaded after the change so the page sees that
        // user's rights.
        session.CurrentUser = 1;
        session.reloadPermissions();
        install(ctx, host);
        page = host.page<ExpensesPage>(zud::ui::Page::Expenses);
        page->today = [] { return kDay; };
        host.window()->show();
    }
    // Any error the dialog script recorded during the test fails it here, with all of them listed.
    ~App() { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join(u'\n').toStdString(); }

    // Fills the dialog with `amount` and `details`, presses OK; returns whether it closed with OK
    // and whether its error panel showed.
    void fillNext(const QString &amount, const QString &details, bool *panelShown = nullptr) {
        // The handler runs on the next dialog the page opens. Return in the details field submits
        // the dialog; a refused dialog stays open, so it is rejected here to let the page's call
        // return.
        DS::onNextForm([=](QDialog *d) {
            auto *f = qobject_cast<Tfrm_AddDepense *>(d);
            auto *m = f->findChild<zud::ui::MoneyEdit *>(QStringLiteral("Montant"));
            m->setText(amount);
            auto *det = f->findChild<QLineEdit *>(QStringLiteral("DepenseDetails"));
            det->setText(details);
            QTest::keyClick(det, Qt::Key_Return);
            // Read after Return, while the dialog is still alive and before any reject.
            if (panelShown)
                *panelShown = !f->errorPanel()->isHidden();
            if (f->result() != QDialog::Accepted)
                f->reject();
            return -1;
        });
    }
    qint64 count() { return inst.db().scalar(QStringLiteral("SELECT count(*) FROM depenses")).toLongLong(); }
};

} // namespace

// The amount "1" is refused, then blank details are refused, then "1,01" with padded details is
// stored.
TEST(ExpensesPage, OneIsRefusedOneCentMoreIsAddedAndTheTotalFollows) {
    App app;
    bool panel = false;
    app.fillNext(QStringLiteral("1"), QStringLiteral("CAFE"), &panel);
    app.page->btn_depenses_ajouterClick();
    EXPECT_TRUE(panel);
    EXPECT_EQ(app.count(), 0);
    // Details made only of spaces are refused even with a valid amount.
    app.fillNext(QStringLiteral("250"), QStringLiteral("   "), &panel);
    app.page->btn_depenses_ajouterClick();
    EXPECT_TRUE(panel);
    EXPECT_EQ(app.count(), 0);

    // "1,01" uses a decimal comma and means 101 cents. The padded "  CAFE  " is stored trimmed to
    // "CAFE".
    app.fillNext(QStringLiteral("1,01"), QStringLiteral("  CAFE  "), &panel);
    app.page->btn_depenses_ajouterClick();
    EXPECT_FALSE(panel);
    ASSERT_EQ(app.count(), 1);
    EXPECT_EQ(app.inst.db().scalar(QStringLiteral("SELECT DepenseDetails FROM depenses")).toString(), QStringLiteral("CAFE"));
    EXPECT_EQ(app.inst.db().scalar(QStringLiteral("SELECT Date_ent FROM depenses")).toString(), QStringLiteral("2031-03-14"));
    // The list shows it through the refresh, and the footer sums what is shown.
    EXPECT_EQ(app.page->grid()->visibleCount(), 1);
    // The footer goes through formatMoney, so it reads as the program writes any amount: here 101
    // cents.
    EXPECT_EQ(app.page->total()->text(), QStringLiteral("Total : ") + formatMoney(Money::fromCents(101)));
}

TEST(ExpensesPage, ModifyingKeepsTheUserWhoEnteredItAndDeletingEmptiesTheList) {
    App app;
    // Inserted directly as user 7 with 50000 cents. The grid shows the row only after the refresh
    // below.
    app.inst.db().exec(QStringLiteral(
        "INSERT INTO depenses (DepenseDetails, Montant, Id_User, Date_ent) VALUES ('LOYER', 50000, 7, '2031-03-01')"));
    app.hub.RefreshDATABASE();
    ASSERT_EQ(app.page->grid()->visibleCount(), 1);
    app.page->selectFirst();
    // "600" becomes 60000 cents, and Id_User stays 7 even though the acting user is 1.
    app.fillNext(QStringLiteral("600"), QStringLiteral("LOYER MARS"));
    app.page->btn_depenses_modifierClick();
    EXPECT_EQ(app.inst.db().scalar(QStringLiteral("SELECT Id_User FROM depenses")).toLongLong(), 7);
    EXPECT_EQ(app.inst.db().scalar(QStringLiteral("SELECT Montant FROM depenses")).toLongLong(), 60000);
    const auto &rows = app.page->grid()->model()->rows();
    EXPECT_EQ(rows.text(0, dc::UserFullname), QStringLiteral("NADIA"));
    EXPECT_EQ(rows.text(0, dc::DepenseDetails), QStringLiteral("LOYER MARS"));

    // The delete confirmation is answered in advance so the deletion goes ahead.
    DS::answerConfirmation(6);
    app.page->btn_depenses_supprimerClick();
    EXPECT_EQ(app.count(), 0);
    EXPECT_EQ(app.page->grid()->visibleCount(), 0);
    EXPECT_EQ(app.page->total()->text(), QStringLiteral("Total : ") + formatMoney(Money()));
    // With the list empty, Modify shows a message instead of opening the dialog.
    app.page->btn_depenses_modifierClick();
    EXPECT_EQ(DS::lastMessage(), QStringLiteral("La liste est vide"));
}

namespace {
class ExpensesInTheProgram : public test::WholeProgram {};
} // namespace

// One amount, written by the expense list's footer and by the exit voucher window: the same text,
// in the program's currency.
TEST_F(ExpensesInTheProgram, FooterAndVoucherWindowWriteAnAmountAlike) {
    qint64 exit = 0, cents = 0;
    ASSERT_NO_FATAL_FAILURE(openProgram(0.2, [&] {
        // Takes the exit voucher with the largest total, the lowest id breaking ties. The only
        // expense then gets that same amount, so both windows show one value.
        exit = scalar(QStringLiteral("SELECT id_bonS FROM BonSortie ORDER BY MontantTotal DESC, id_bonS LIMIT 1"));
        cents = db().scalar(QStringLiteral("SELECT MontantTotal FROM BonSortie WHERE id_bonS = ?"), {exit}).toLongLong();
        db().exec(QStringLiteral("DELETE FROM depenses"));
        storage::Statement st = db().prepare(QStringLiteral(
            "INSERT INTO depenses (DepenseDetails, Montant, Id_User, Date_ent) VALUES ('LOYER', ?, 1, '2026-05-02')"));
        st.bindInt(1, cents);
        st.exec();
    }));
    // Over 100000 cents, which is 1000 units, the thousands separator appears in both texts.
    ASSERT_GT(cents, 100000); // the thousands are grouped

    QString inWindow;
    // The voucher dialog is only read: its total label is captured and the dialog is cancelled.
    DS::onNextForm([&](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("Tfrm_Bon_de_sortie"));
        if (auto *l = d->findChild<QLabel *>(QStringLiteral("lbl_MontantTotal")))
            inWindow = l->text();
        return zud::ui::mrCancel;
    });
    w->context().actions.editExit(exit);
    w->tile(QStringLiteral("DEPENSES"))->click();
    auto *page = w->findChild<ExpensesPage *>();
    ASSERT_TRUE(page && page->isVisible());
    EXPECT_EQ(page->total()->text(), QStringLiteral("Total : ") + inWindow);
    EXPECT_EQ(inWindow, formatMoney(Money::fromCents(cents)));
    // The currency sign follows a no-break space.
    EXPECT_TRUE(inWindow.endsWith(QStringLiteral("\u00A0€"))) << inWindow.toStdString();
}
