/*
 * Tests the exit-voucher window, its machine picker, its free-line dialog and its payment
 * confirmation against a temporary database seeded with two clients and five machines. Each test
 * builds an App fixture that switches dialogs to scripted answers, seeds the tables and installs a
 * client-selection hook, then creates the window and an ExitVoucher on the same database. The
 * tests drive the window by keys, clicks and direct calls, then check labels, the lines model and
 * the stored rows. Amounts are stored in cents, so 4000 on screen is 400000 in a row. The
 * fixture's destructor fails the test if any scripted dialog recorded an error.
 */
#include "shell/ui/MoneyEdit.h"
#include "delivery/ExitVoucher.h"
#include "delivery/ui/ExitLinesModel.h"
#include "delivery/ui/ExitMachinePicker.h"
#include "delivery/ui/ExitWindow.h"
#include "delivery/ui/FreeLineDialog.h"
#include "delivery/ui/PaymentConfirmDialog.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FilteredGrid.h"
#include "support/CommittedChanges.h"
#include "support/Shown.h"
#include "support/TempInstall.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace zud::delivery;
using namespace zud::delivery::ui;
using zud::Money;
namespace DS = zud::ui::DialogScript;

namespace {

// A fixed date and time are passed to every startNew call, so voucher numbers and dates do not
// follow the clock.
const QDate kToday(2024, 3, 15);
const QTime kNow(10, 30, 0);

// Members are built in declaration order: the install first, then the session on its database,
// then the context from session and hub. win is declared after ctx, so it is destroyed before the
// context it was built from.
struct App {
    zud::test::TempInstall inst;
    zud::shell::Session session{inst.database()};
    zud::shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    // The id that the selectClient hook returns. A value of zero or below makes the hook return
    // nullopt.
    qint64 clientToPick = 5;
    // Counts every call to the selectClient hook, so tests can check whether a key or action asked
    // for a client.
    int selectCalls = 0;
    std::unique_ptr<Tfrm_Bon_de_sortie> win;
    std::unique_ptr<ExitVoucher> voucher;

    // Scripted dialogs are activated and reset before any rows or widgets exist. Each App
    // therefore starts with no queued answers and no recorded messages.
    App() {
        DS::activate();
        DS::reset();
        // Entry vouchers 1 and 2 belong to client 5 and voucher 3 belongs to client 6. The picker
        // tests below depend on these dates, 03-01, 03-08 and 03-02.
        db().exec(
            "INSERT INTO Utilisateurs (Utilisateur_Code, FullName) VALUES (2, 'KARIM');"
            "INSERT INTO Clients (id_client, RaisonSocial, Telephone, Ville, Region, Sexe) VALUES "
            "(5, 'BENALI AHMED', '0550123456', 'ORAN', 'OUEST', 0), (6, 'SARL ZED', '021', 'ALGER', 'CENTRE', 1);"
            "INSERT INTO familles (id_famille, famille) VALUES (1, 'TELEVISEUR');"
            "INSERT INTO Marques (id_famille, id_marque, marque) VALUES (1, 10, 'SAMSUNG');"
            "INSERT INTO Models (id_marque, id_model, Model_ent) VALUES (10, 20, 'UE40');"
            "INSERT INTO References_list (id_model, id_reference, Reference_ent) VALUES (20, 30, 'X1');"
            "INSERT INTO BonEntre (id_bonR, id_client, Date_entre, Utilisateur_Code, Time_ent) VALUES "
            "(1, 5, '2024-03-01', 1, '09:00:00'), (2, 5, '2024-03-08', 1, '09:10:00'), (3, 6, '2024-03-02', 1, '09:20:00');");
        // Client 5: 11 repaired (4000, costs 300), 12 waiting (2500), 13 cancelled, 14 already on a
        // voucher; client 6: 15.
        machine(1, 11, 2, 400000, 30000, "6000000011", "SN-A", "2024-03-10");
        machine(1, 12, 0, 250000, 0, "6000000012", "SN-B", "2024-03-12");
        machine(2, 13, 7, 10000, 0, "6000000013", "SN-C", "2024-03-11");
        // The last argument puts machine 14 on another voucher (sortie 1, bonSortie set). The
        // picker must then leave it out even though it belongs to client 5 and its state is the
        // same as machine 11's.
        machine(2, 14, 2, 10000, 0, "6000000014", "SN-D", "2024-03-09", true);
        machine(3, 15, 2, 10000, 0, "6000000015", "SN-E", "2024-03-09");
        // Permissions are reloaded after the user changes, so the window reads user 1's rights.
        // The last test edits those rights and reloads again.
        session.CurrentUser = 1;
        session.reloadPermissions();
        // Stands in for the client-choice dialog: it counts the call and answers clientToPick, or
        // nullopt when that is zero or below.
        ctx.actions.selectClient = [this](QWidget *) -> std::optional<qint64> {
            ++selectCalls;
            if (clientToPick > 0)
                return clientToPick;
            return std::nullopt;
        };
        win = std::make_unique<Tfrm_Bon_de_sortie>(ctx);
        // The voucher shares the install's database with the window, so queries through db() see
        // what the window writes.
        voucher = std::make_unique<ExitVoucher>(db(), 1);
    }
    // DS::errors collects failures raised inside scripted dialogs, such as an unanswered
    // confirmation. They are joined into the failure text.
    ~App() { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join("\n").toStdString(); }

    // Inserts one machine on entry voucher bonR. cents goes to MontantTotal and costs to
    // PrixFraisTotal. lastWork fills both date columns, and the ordering checks below follow that
    // date.
    void machine(qint64 bonR, qint64 id, int etat, qint64 cents, qint64 costs, const char *barcode, const char *serial,
                 const char *lastWork, bool sortie = false) {
        auto st = db().prepare(
            "INSERT INTO BonEntreDetails (id_bonR, Id_machine, Id_famille, id_marque, Id_reference, id_model, serial_n, "
            "sortie, etat_ent, Reparateur, Periorite, LastModifdata, LastTravauxModif, bonSortie, Code_barre, "
            "MontantTotal, PrixFraisTotal) VALUES (?1, ?2, 1, 10, 30, 20, ?3, ?4, ?5, 2, 1, ?6, ?6, ?7, ?8, ?9, ?10)");
        st.bindInt(1, bonR).bindInt(2, id).bindText(3, QString::fromLatin1(serial)).bindInt(4, sortie ? 1 : 0);
        // Parameter 6 appears twice in the SQL, so one binding sets both LastModifdata and
        // LastTravauxModif.
        st.bindInt(5, etat).bindText(6, QString::fromLatin1(lastWork)).bindInt(7, sortie ? 99 : 0);
        st.bindText(8, QString::fromLatin1(barcode)).bindInt(9, cents).bindInt(10, costs);
        st.exec();
    }

    zud::storage::Connection &db() { return inst.db(); }
    qint64 num(const QString &sql) { return db().scalar(sql).toLongLong(); }
    QString text(const QString &sql) { return db().scalar(sql).toString(); }
    // Looks a widget up by object name. A missing name is recorded as a non-fatal failure that
    // carries the name, and nullptr is returned.
    template <class T> T *find(const char *name) const {
        T *w = win->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString label(const char *name) const { return find<QLabel>(name)->text(); }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    Tfrm_Client_machines_BonSortie *picker() const { return win->picker(); }
    ExitLinesModel *lines() const { return win->linesModel(); }

    // A new voucher shown in the window.
    qint64 openNew() {
        // startNew hands out the voucher number before anything is saved. One test checks that the
        // number stays free when nothing is stored.
        const qint64 n = voucher->startNew(kToday, kNow);
        // The window is only bound to the voucher here, and the title text comes from this call.
        win->begin(voucher.get(), text::titleNew());
        win->show();
        return n;
    }
    // A saved voucher of client 5: machine 11 and a free line "CABLE" 300 × 2, paid 1000.
    qint64 savedVoucher() {
        // Total: machine 11 at 400000 plus 2 × 30000 = 460000 cents, with 100000 paid. save()
        // writes it, so openExisting can load it later.
        const qint64 n = voucher->startNew(kToday, kNow);
        EXPECT_TRUE(voucher->setClient(5));
        EXPECT_TRUE(voucher->addMachineLine(11));
        EXPECT_TRUE(voucher->addFreeLine("CABLE", Money::fromCents(30000), 2));
        voucher->setPayment(Money::fromCents(100000));
        voucher->save();
        return n;
    }
    // Opens saved voucher n for modification in the window.
    void openSaved(qint64 n) {
        // ASSERT inside a void helper only leaves the helper. The calling test keeps running after
        // a failure.
        ASSERT_TRUE(voucher->openExisting(n));
        win->begin(voucher.get(), text::titleModify());
        win->show();
    }
    // Machines the picker lists, in its order.
    QList<qint64> pickerIds() const {
        QList<qint64> ids;
        // Reads the ids from the picker grid's model row by row, so filtering and ordering show in
        // the returned list.
        auto *m = picker()->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            ids << m->idAt(r);
        return ids;
    }
    // Adds a free line through the dialog (F3).
    void addFreeLine(const QString &designation, const QString &amount, int qty) {
        // The script is queued before F3 is pressed, so it runs on the dialog that the key opens.
        // Return in the designation field confirms the line.
        DS::onNextForm([=](QDialog *d) {
            auto *f = static_cast<Tfrm_Ajt_BS_Autres *>(d);
            QTest::keyClicks(f->designationEdit(), designation);
            f->amountEdit()->setText(amount);
            f->quantityEdit()->setValue(qty);
            QTest::keyClick(f->designationEdit(), Qt::Key_Return);
            return -1;
        });
        QTest::keyClick(win.get(), Qt::Key_F3);
    }
    // Free lines carry Id_machine -1, as the stored rows in the first test show, so
    // rowOfMachine(-1) finds the first free line.
    int rowOfMachine(qint64 id) const {
        for (int r = 0; r < lines()->rowCount(); ++r)
            if (lines()->lines()[r].Id_machine == id)
                return r;
        return -1;
    }
};

} // namespace

// Builds a voucher for client 5 from two machines and one free line, edits a price, then saves. It
// checks that the totals shown match the stored cents.
TEST(ExitWindow, PickerAndFreeLinesFillTheGridAndTheSaveStoresWhatItShowsInCents) {
    App app;
    const qint64 n = app.openNew();
    EXPECT_EQ(app.label("lbl_Title"), "NOUVEAU | BON DE SORTIE");
    EXPECT_EQ(app.label("lbl_idBonS"), QString::number(n));
    // A new voucher with no client shows the panel's left border in the danger colour. After a
    // client is chosen it switches to borderSoft.
    EXPECT_EQ(zud::test::leftBorder(app.find<QFrame>("SmoothP1")), QColor(zud::Palette::current().dangerStrong));

    // F2 without a client selects one first, then opens the picker on that client's free machines.
    QTest::keyClick(app.win.get(), Qt::Key_F2);
    EXPECT_EQ(app.selectCalls, 1);
    EXPECT_EQ(app.label("Client"), "BENALI AHMED");
    EXPECT_EQ(zud::test::leftBorder(app.find<QFrame>("SmoothP1")), QColor(zud::Palette::current().borderSoft));
    ASSERT_TRUE(app.picker()->isVisible());
    // Machine 12's last work is 2024-03-12 and machine 11's is 2024-03-10, so 12 comes first.
    EXPECT_EQ(app.pickerIds(), (QList<qint64>{12, 11})); // newest work first; 13 cancelled, 14 taken, 15 not hers

    // Kept open: the added machine leaves the list.
    app.picker()->closeAfterAdd()->setChecked(false);
    // locate makes machine 11 the current row, so btn_AjouterClick adds it and not the first row.
    ASSERT_TRUE(app.picker()->grid()->locate(11));
    app.picker()->btn_AjouterClick();
    EXPECT_TRUE(app.picker()->isVisible());
    // With closeAfterAdd unticked the picker stays visible and is refiltered, so only machine 12
    // remains.
    EXPECT_EQ(app.pickerIds(), QList<qint64>{12});
    // Closed after adding (the box ticked), by a double-click on the row.
    app.picker()->closeAfterAdd()->setChecked(true);
    auto *view = app.picker()->grid()->view();
    const QPoint at = view->visualRect(view->model()->index(0, 2)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at); // a double-click's first click
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(app.picker()->isVisible());

    app.addFreeLine("CABLE HDMI", "300", 2);
    EXPECT_EQ(app.label("lbl_count"), "3 lignes");
    // 400000 + 250000 + 2 × 30000 = 710000 cents.
    EXPECT_EQ(app.label("lbl_MontantTotal"), formatMoney(Money::fromCents(710000)));

    // The unit price is edited in its cell; Enter there confirms the cell and does not save.
    auto *grid = app.win->lineGrid();
    const QModelIndex price = app.lines()->index(app.rowOfMachine(12), ExitLinesModel::MontantU);
    grid->setCurrentIndex(price);
    grid->edit(price);
    auto *editor = grid->findChild<zud::ui::MoneyEdit *>("edt_MontantU");
    ASSERT_NE(editor, nullptr);
    // "2600,50" replaces 250000 with 260050, which gives 400000 + 260050 + 60000 = 720050.
    editor->setText("2600,50");
    QTest::keyClick(editor, Qt::Key_Return);
    // Events are processed so the delegate can commit the editor's value before the label and
    // savedId are read.
    QCoreApplication::processEvents();
    // savedId 0 and a visible window show that Return in the cell editor did not reach the
    // window's save.
    EXPECT_EQ(app.win->savedId(), 0);
    EXPECT_TRUE(app.win->isVisible());
    EXPECT_EQ(app.label("lbl_MontantTotal"), formatMoney(Money::fromCents(720050)));
    // A machine line's quantity is not editable; a free line's is.
    EXPECT_FALSE(app.lines()->flags(app.lines()->index(app.rowOfMachine(12), ExitLinesModel::Qte)) & Qt::ItemIsEditable);
    // A machine line's quantity is fixed and a free line's can be edited; -1 picks the free line.
    EXPECT_TRUE(app.lines()->flags(app.lines()->index(app.rowOfMachine(-1), ExitLinesModel::Qte)) & Qt::ItemIsEditable);

    // A payment typed, then Enter in the field saves without the payment question.
    auto *pay = app.find<QLineEdit>("edt_Versement");
    pay->setFocus();
    pay->selectAll();
    // The keys type "5000" into the field that selectAll cleared. That marks the window modified,
    // and 5000 becomes versement 500000.
    QTest::keyClicks(pay, "5000");
    EXPECT_TRUE(app.win->isModified());
    // Started just before the save so it records only what the save commits, which is expected to
    // be voucher n under Exits.
    zud::test::CommittedChanges saved(app.db());
    QTest::keyClick(pay, Qt::Key_Return);
    // A payment other than zero skips the payment confirmation dialog, so no confirmation is
    // recorded.
    EXPECT_TRUE(DS::confirmations().isEmpty());
    EXPECT_EQ(app.win->savedId(), n);
    EXPECT_EQ(app.win->result(), QDialog::Accepted);
    EXPECT_EQ(saved.ids(zud::shell::kind::Exits), QList<qint64>{n});

    // PrixFraisTotal is 30000 because only machine 11 has costs. 12's costs and the free line add
    // nothing to it.
    EXPECT_EQ(app.text(QString("select id_client||'|'||MontantTotal||'|'||versement||'|'||PrixFraisTotal from BonSortie "
                               "where id_bonS=%1")
                           .arg(n)),
              "5|720050|500000|30000");
    // Lines are stored in the order they were added, with the edited price 260050. The free line
    // is stored with Id_machine -1 and quantity 2.
    EXPECT_EQ(app.text("select group_concat(Id_machine||':'||Montant||'x'||article_Qte, ' ') from "
                       "(select * from BonSortieDetails order by Id_Bondetail)"),
              "11:400000x1 12:260050x1 -1:30000x2");
    // Saving marks both entry machines as out (sortie 1) and points bonSortie at the new voucher.
    EXPECT_EQ(app.text(QString("select group_concat(Id_machine||':'||sortie||':'||bonSortie, ' ') from "
                               "(select * from BonEntreDetails where Id_machine in (11,12) order by Id_machine)")),
              QString("11:1:%1 12:1:%1").arg(n));
}

// An empty new voucher must not be stored, and its number must not be used up.
TEST(ExitWindow, ANewVoucherWithoutLinesIsNotSaved) {
    App app;
    const qint64 n = app.openNew();
    // F1 picks client 5, so the save fails on the empty list and not on a missing client.
    QTest::keyClick(app.win.get(), Qt::Key_F1);
    EXPECT_EQ(app.label("lbl_count"), "0 ligne");
    app.button("btn_Save")->click(); // no payment question either
    EXPECT_EQ(DS::messages(), QStringList{"Le bon est vide"});
    EXPECT_TRUE(app.win->isVisible());
    EXPECT_EQ(app.win->savedId(), 0);
    EXPECT_EQ(app.num("select count(*) from BonSortie"), 0);
    // A second startNew returns the same number, because the failed save took nothing.
    EXPECT_EQ(app.voucher->startNew(kToday, kNow), n) << "its number is still free";
}

// A machine without a priced work is marked in its price cell; a payment above the total shows
// what is handed back.
TEST(ExitWindow, AnUnpricedMachineAndAnOverpaymentAreShownAsSuch) {
    // Zeroing machine 12's amount and costs makes it an unpriced machine.
    App app;
    app.db().exec("UPDATE BonEntreDetails SET MontantTotal=0, PrixFraisTotal=0 WHERE Id_machine=12");
    app.openNew();
    QTest::keyClick(app.win.get(), Qt::Key_F1);
    ASSERT_TRUE(app.win->addMachine(11));
    EXPECT_EQ(app.label("lbl_count"), "1 ligne");
    ASSERT_TRUE(app.win->addMachine(12));
    EXPECT_EQ(app.label("lbl_count"), "2 lignes");
    const auto &pal = zud::Palette::current();
    auto price = [&](qint64 machine, int role) {
        return app.lines()->index(app.rowOfMachine(machine), ExitLinesModel::MontantU).data(role);
    };
    // The unpriced cell shows the amount with a suffix and the warning colour. A priced cell has
    // no foreground role.
    EXPECT_EQ(price(12, Qt::DisplayRole).toString(), "0,00\u00A0€ — aucun travail");
    EXPECT_EQ(price(12, Qt::ForegroundRole).value<QColor>(), QColor(pal.warningText));
    EXPECT_EQ(price(11, Qt::DisplayRole).toString(), "4\u202F000,00\u00A0€");
    EXPECT_FALSE(price(11, Qt::ForegroundRole).isValid());
    // EditRole holds the raw cents without the suffix, so the editor opens on 0.
    EXPECT_EQ(price(12, Qt::EditRole).toLongLong(), 0) << "its editor starts from the amount";

    auto *pay = app.find<QLineEdit>("edt_Versement");
    struct Case {
        const char *typed, *caption, *amount;
    } cases[] = {
        {"3000", "Reste à payer :", "1\u202F000,00\u00A0€"},
        {"4128", "À rendre :", "128,00\u00A0€"},
        {"4000", "Reste à payer :", "0,00\u00A0€"},
    };
    for (const Case &c : cases) {
        pay->setFocus();
        pay->selectAll();
        // Each case replaces the field's content and checks the labels after each keystroke. No
        // save is needed for the remainder to update.
        QTest::keyClicks(pay, c.typed);
        EXPECT_EQ(app.label("lbl_ResteTitre"), QString::fromUtf8(c.caption)) << c.typed;
        EXPECT_EQ(app.label("lbl_Reste"), QString::fromUtf8(c.amount)) << c.typed;
    }
}

// After a line exists, F1 refuses to change client. Both the Delete key and the row button ask for
// confirmation before removing a line.
TEST(ExitWindow, ClientIsLockedWhileLinesExistAndALineIsDeletedOnlyAfterYes) {
    App app;
    app.openNew();
    QTest::keyClick(app.win.get(), Qt::Key_F1);
    app.addFreeLine("CABLE", "300", 1);
    // The next F1 would pick client 6, but the message is shown before the hook is called, so
    // selectCalls stays at 1.
    app.clientToPick = 6;
    QTest::keyClick(app.win.get(), Qt::Key_F1);
    EXPECT_EQ(DS::lastMessage(), "Imposible de changer le  client vider la liste");
    EXPECT_EQ(app.selectCalls, 1);
    EXPECT_EQ(app.voucher->header().id_client, 5);

    const qint64 line = app.lines()->lines().at(0).Id_Bondetail;
    auto deleteButton = [&] { return app.win->lineGrid()->indexWidget(app.lines()->index(0, ExitLinesModel::Delete)); };
    // Each scripted answer serves one confirmation: mrNo for the Delete key, then mrYes for the
    // button.
    DS::answerConfirmation(zud::ui::mrNo);
    QTest::keyClick(app.win->lineGrid(), Qt::Key_Delete); // the Delete key asks the same
    EXPECT_EQ(app.voucher->lineCount(), 1);
    DS::answerConfirmation(zud::ui::mrYes);
    // The delete control is a widget set into the Delete column's cell, reached through
    // indexWidget.
    static_cast<QPushButton *>(deleteButton())->click();
    EXPECT_EQ(DS::confirmations(), (QStringList{"Êtes vous sûr de vouloir supprimer ?", "Êtes vous sûr de vouloir supprimer ?"}));
    EXPECT_EQ(app.voucher->lineCount(), 0);
    // rowOf(line) returns -1 once the line with that detail id has left the model.
    EXPECT_EQ(app.lines()->rowOf(line), -1);
    EXPECT_EQ(app.label("lbl_count"), "0 ligne");
    EXPECT_EQ(app.label("lbl_MontantTotal"), formatMoney(Money()));

    // With the list empty again the client can change.
    QTest::keyClick(app.win.get(), Qt::Key_F1);
    EXPECT_EQ(app.voucher->header().id_client, 6);
    EXPECT_EQ(app.label("Client"), "SARL ZED");
}

// The save first refuses a voucher with no client. Once the voucher has a line, a zero payment
// opens the confirmation dialog; each case answers it differently and checks what is stored.
TEST(ExitWindow, SaveNeedsAClientAndAZeroPaymentIsConfirmedFirst) {
    struct Case {
        const char *name;
        std::function<void(TFrm_BS_confirmVersement *)> answer;
        bool saved;
        qint64 versement;
    };
    const Case cases[] = {
        {"confirmed at zero", [](TFrm_BS_confirmVersement *c) { QTest::keyClick(c, Qt::Key_Return); }, true, 0},
        {"filled with the total",
         [](TFrm_BS_confirmVersement *c) {
             c->findChild<QPushButton *>("btn_VersementTotal")->click();
             c->findChild<QPushButton *>("btn_Confirmer")->click();
         },
         true, 60000},
        {"typed",
         [](TFrm_BS_confirmVersement *c) {
             c->paymentEdit()->setText("150");
             QTest::keyClick(c->paymentEdit(), Qt::Key_Return);
         },
         true, 15000},
        {"closed", [](TFrm_BS_confirmVersement *c) { QTest::keyClick(c, Qt::Key_Escape); }, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        App app;
        const qint64 n = app.openNew();
        // A changed exit date must reach the stored Date_sortie in every case that saves.
        app.find<QDateEdit>("Date_sortie")->setDate(QDate(2024, 3, 16));
        app.button("btn_Save")->click();
        EXPECT_EQ(DS::lastMessage(), "Oops , Selectioner un client pour sauvegarder ");
        EXPECT_EQ(app.win->savedId(), 0);
        // The failed save leaves the window marked modified, because the date was changed.
        EXPECT_TRUE(app.win->isModified());

        // addFreeLine on a voucher without a client calls the hook first, then opens the dialog.
        app.addFreeLine("CABLE", "300", 2); // asks for the client first
        EXPECT_EQ(app.selectCalls, 1);
        QString totalShown;
        DS::onNextForm([&](QDialog *d) {
            auto *confirm = static_cast<TFrm_BS_confirmVersement *>(d);
            totalShown = confirm->findChild<QLabel *>("lbl_MontantTotal")->text();
            // The confirmation opens with a zero payment, formatted as Money().toString().
            EXPECT_EQ(confirm->paymentEdit()->text(), Money().toString());
            c.answer(confirm);
            return -1;
        });
        app.button("btn_Save")->click();
        // pendingAnswers 0 shows the queued script was used by the confirmation dialog.
        EXPECT_EQ(DS::pendingAnswers(), 0);
        EXPECT_EQ(totalShown, formatMoney(Money::fromCents(60000)));
        EXPECT_EQ(app.win->savedId(), c.saved ? n : 0);
        EXPECT_EQ(app.num("select count(*) from BonSortie"), c.saved ? 1 : 0);
        if (c.saved) {
            EXPECT_EQ(app.text("select versement||' '||Date_sortie from BonSortie"), QString("%1 2024-03-16").arg(c.versement));
        } else {
            EXPECT_TRUE(app.win->isVisible());
        }
    }
}

// Close and Escape ask to save only when the voucher was modified, then follow the answer.
TEST(ExitWindow, CloseMarkAsksOnlyWhenModifiedAndFollowsTheAnswer) {
    struct Case {
        const char *name;
        bool modify;
        bool byEscape;
        // A zero answer means no confirmation is queued and none is expected.
        int answer; // 0: no question expected
        bool open, saved;
    };
    const Case cases[] = {
        {"unchanged", false, false, 0, false, false},
        {"yes saves", true, false, zud::ui::mrYes, false, true},
        {"no abandons", true, true, zud::ui::mrNo, false, false},
        {"cancel stays", true, true, zud::ui::mrCancel, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        App app;
        app.openNew();
        if (c.modify) {
            app.addFreeLine("CABLE", "300", 1);
            // Setting the payment to the total keeps the payment dialog from opening during the
            // "yes saves" case, which would take the scripted answer.
            app.button("btn_VersementTotal")->click(); // the payment becomes the total: no question at the save
            EXPECT_EQ(app.find<QLineEdit>("edt_Versement")->text(), Money::fromCents(30000).toString());
        }
        // The answer is queued before the close, so the close's question consumes it.
        if (c.answer)
            DS::answerConfirmation(c.answer);
        if (c.byEscape)
            QTest::keyClick(app.win.get(), Qt::Key_Escape);
        else
            app.find<QPushButton>("btn_Close")->click();
        EXPECT_EQ(DS::confirmations().size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(DS::confirmations().at(0), "Voulez vous enregistrer les modifications apportées ? ");
        }
        EXPECT_EQ(app.win->isVisible(), c.open);
        EXPECT_EQ(app.num("select count(*) from BonSortie"), c.saved ? 1 : 0);
        if (!c.open) {
            // Accepted after saving, Rejected after abandoning or when unchanged.
            EXPECT_EQ(app.win->result(), c.saved ? QDialog::Accepted : QDialog::Rejected);
        }
    }
}

// A validated voucher opens read-only. Its save only returns the devalidation choice to the caller
// and leaves the rows unchanged.
TEST(ExitWindow, ValidatedVoucherIsShownReadOnlyAndItsSaveWritesNothing) {
    App app;
    const qint64 n = app.savedVoucher();
    ASSERT_EQ(toggleValidation(app.db(), n, 1), Toggle::Validated);
    // Snapshot of lines and header, compared with the same query after the save to show that
    // nothing was written.
    const QString before = app.text("select group_concat(Id_Bondetail||':'||Montant||':'||article_Qte) from BonSortieDetails") +
                           app.text("select MontantTotal||':'||versement||':'||Valider from BonSortie");
    app.openSaved(n);

    EXPECT_TRUE(app.win->isReadOnly());
    EXPECT_EQ(app.label("lbl_Title"), "MODIFICATION | BON DE SORTIE");
    EXPECT_TRUE(app.find<QLabel>("img_Valide")->isVisible());
    for (const char *b : {"Btn_Select", "btn_AjouterReparation", "btn_AjouterAutres", "btn_VersementTotal"})
        EXPECT_FALSE(app.button(b)->isEnabled()) << b;
    EXPECT_FALSE(app.find<QDateEdit>("Date_sortie")->isEnabled());
    EXPECT_FALSE(app.find<QLineEdit>("edt_Versement")->isEnabled());
    EXPECT_TRUE(app.win->lineGrid()->isColumnHidden(ExitLinesModel::Delete));
    EXPECT_EQ(app.win->lineGrid()->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(app.win->lineGrid()->emptyText(), "Le bon est vide");
    for (int c : {ExitLinesModel::MontantU, ExitLinesModel::Qte})
        EXPECT_FALSE(app.lines()->flags(app.lines()->index(1, c)) & Qt::ItemIsEditable);
    auto *box = app.find<QCheckBox>("cb_Valider");
    EXPECT_EQ(box->text(), "Dévalider");
    EXPECT_FALSE(box->isChecked());
    // The keys of the editing commands do nothing (no dialog opens).
    for (Qt::Key k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3})
        QTest::keyClick(app.win.get(), k);
    // F1 to F3 do nothing on a read-only voucher, so the hook is never called and the picker stays
    // hidden.
    EXPECT_EQ(app.selectCalls, 0);
    EXPECT_FALSE(app.picker()->isVisible());

    // Ticking "Dévalider" and saving hands the devalidation to the caller; nothing is written here.
    box->setChecked(true);
    app.button("btn_Save")->click();
    EXPECT_TRUE(DS::confirmations().isEmpty());
    EXPECT_EQ(app.win->result(), QDialog::Accepted);
    // The ticked box comes back as choice().validate, which is left to the caller to act on.
    EXPECT_TRUE(app.win->choice().validate);
    const QString after = app.text("select group_concat(Id_Bondetail||':'||Montant||':'||article_Qte) from BonSortieDetails") +
                          app.text("select MontantTotal||':'||versement||':'||Valider from BonSortie");
    EXPECT_EQ(after, before);
}

// Runs twice on the same saved voucher. First the removal is cancelled, then it is saved, and each
// run reopens the stored state.
TEST(ExitWindow, AMachineTakenOffASavedVoucherIsOfferedAgainAndStaysOnItUntilTheSave) {
    App app;
    const qint64 n = app.savedVoucher();
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        app.openSaved(n);
        // The reopened window shows the stored payment of 100000 cents.
        EXPECT_EQ(app.find<QLineEdit>("edt_Versement")->text(), Money::fromCents(100000).toString());
        DS::answerConfirmation(zud::ui::mrYes);
        // Deleting through deleteLineClick with the line's detail id; the queued mrYes answers its
        // confirmation.
        app.win->deleteLineClick(app.lines()->lines().at(app.rowOfMachine(11)).Id_Bondetail);
        EXPECT_EQ(app.rowOfMachine(11), -1);
        // The picker offers it again while this run lasts.
        app.button("btn_AjouterReparation")->click();
        // Machine 11 is still marked out in the database, but the picker offers it again during
        // this run.
        EXPECT_TRUE(app.pickerIds().contains(11));
        app.picker()->reject();
        if (save) {
            app.button("btn_Save")->click();
            EXPECT_EQ(app.win->result(), QDialog::Accepted);
            // Only the save releases the machine: sortie becomes 0 and bonSortie -1.
            EXPECT_EQ(app.text("select sortie||':'||bonSortie from BonEntreDetails where Id_machine=11"), "0:-1");
        } else {
            app.button("Annuler_btn")->click();
            // The window's cancel does not undo the voucher. The test calls cancel() itself, and
            // machine 11 stays on voucher n.
            app.voucher->cancel(); // what the caller does on Cancel
            EXPECT_EQ(app.win->result(), QDialog::Rejected);
            EXPECT_EQ(app.text("select sortie||':'||bonSortie from BonEntreDetails where Id_machine=11"), QString("1:%1").arg(n));
        }
    }
    // After the saved run only the free line remains on voucher n.
    EXPECT_EQ(app.num(QString("select count(*) from BonSortieDetails where id_bonS=%1").arg(n)), 1);
}

// Views and search modes narrow client 5's machines. Enter adds the current row, and reopening
// resets the view.
TEST(ExitMachinePicker, ViewsAndSearchModesFilterTheClientsFreeMachines) {
    App app;
    app.openNew();
    QTest::keyClick(app.win.get(), Qt::Key_F2);
    auto *p = app.picker();
    // Views: one state, or every state but SORTIE (the cancelled machine comes back).
    p->setView(PickerView::EnAttente);
    EXPECT_EQ(app.pickerIds(), QList<qint64>{12});
    p->setView(PickerView::All);
    // The All view brings back cancelled machine 13. Ordered by last work, that gives 12 (03-12),
    // 13 (03-11), 11 (03-10). Machine 14 stays excluded.
    EXPECT_EQ(app.pickerIds(), (QList<qint64>{12, 13, 11}));

    struct Case {
        PickerSearchMode mode;
        bool whole;
        const char *typed;
        QList<qint64> ids;
    };
    const Case cases[] = {
        {PickerSearchMode::Tous, false, "samsung ue40", {12, 13, 11}},
        {PickerSearchMode::Tous, false, "sn-b", {12}},
        {PickerSearchMode::Tous, false, "oran", {12, 13, 11}},
        {PickerSearchMode::CodeBarre, false, "0013", {13}},
        {PickerSearchMode::CodeBarre, true, "0013", {}},
        {PickerSearchMode::CodeBarre, true, "6000000011", {11}},
        {PickerSearchMode::NBon, true, "2", {13}},
        {PickerSearchMode::DateBon, false, "01/03/2024", {12, 11}},
        {PickerSearchMode::DateBon, false, "08/03", {13}},
    };
    auto *box = p->searchBox();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        p->setMode(c.mode);
        p->motEntier()->setChecked(c.whole);
        box->clear();
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(app.pickerIds(), c.ids);
        const auto &pal = zud::Palette::current();
        // The box background turns notFound when the list is empty and found otherwise. Clearing
        // it in the Tous mode restores the surface colour.
        EXPECT_EQ(box->palette().color(QPalette::Base), QColor(c.ids.isEmpty() ? pal.notFound : pal.found));
    }
    p->motEntier()->setChecked(false);
    p->setMode(PickerSearchMode::Tous);
    box->clear();
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(zud::Palette::current().surface));

    // Down in the search box moves through the list; Enter adds the current machine.
    p->grid()->selectFirst();
    // Down in the search box moves the grid's current row from the first to the second, and Return
    // adds that machine.
    QTest::keyClick(box, Qt::Key_Down);
    const qint64 second = p->grid()->currentId();
    EXPECT_EQ(second, app.pickerIds().at(1));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(app.lines()->rowCount(), 1);
    EXPECT_EQ(app.lines()->lines().at(0).Id_machine, second);
    EXPECT_FALSE(p->isVisible());

    // Reopened, it starts on the workshop view without the machine already on the voucher.
    QTest::keyClick(app.win.get(), Qt::Key_F2);
    // Reopening resets the view to Workshop whatever view was last set, and the added machine is
    // filtered out.
    EXPECT_EQ(p->view(), PickerView::Workshop);
    EXPECT_FALSE(app.pickerIds().contains(second));
    // An empty list answers "Liste est vide".
    QTest::keyClicks(box, "NOTHING HERE");
    // Adding from an empty filtered list shows a message and adds nothing.
    p->btn_AjouterClick();
    EXPECT_EQ(DS::lastMessage(), "Liste est vide");
    EXPECT_EQ(app.lines()->rowCount(), 1);
    // Escape hides it; closing the voucher window hides it too.
    QTest::keyClick(p, Qt::Key_Escape);
    EXPECT_FALSE(p->isVisible());
    QTest::keyClick(app.win.get(), Qt::Key_F2);
    EXPECT_TRUE(p->isVisible());
    // Annuler on a modified voucher asks first. mrNo abandons it, and the picker is hidden with
    // the window.
    DS::answerConfirmation(zud::ui::mrNo);
    app.button("Annuler_btn")->click();
    EXPECT_FALSE(p->isVisible());
}

// The free-line dialog refuses an empty designation. Ctrl+Enter adds and clears the fields while
// the dialog stays open, and Escape adds nothing.
TEST(ExitWindow, FreeLineDialogChecksTheDesignationAndCtrlEnterAddsAndStaysOpen) {
    App app;
    app.openNew();
    DS::onNextForm([&](QDialog *d) {
        auto *f = static_cast<Tfrm_Ajt_BS_Autres *>(d);
        EXPECT_TRUE(f->designationEdit()->text().isEmpty());
        EXPECT_EQ(f->quantityEdit()->value(), 1);
        EXPECT_EQ(f->quantityEdit()->minimum(), 1);
        // Enter with no designation: the message, and the dialog stays.
        QTest::keyClick(f->designationEdit(), Qt::Key_Return);
        EXPECT_EQ(DS::lastMessage(), "Remplir les champs obligatoires !");
        // Result 0 means the dialog has not been closed by the refused Return.
        EXPECT_EQ(f->result(), 0);
        // Ctrl+Enter adds at once and empties the fields.
        QTest::keyClicks(f->designationEdit(), "PILE");
        f->amountEdit()->setText("50");
        f->quantityEdit()->setValue(4);
        QTest::keyClick(f->designationEdit(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(app.lines()->rowCount(), 1);
        EXPECT_TRUE(f->designationEdit()->text().isEmpty());
        EXPECT_EQ(f->quantityEdit()->value(), 1);
        // value_or with -1 cents tells an empty reading apart from zero. The cleared field must
        // read as zero.
        EXPECT_EQ(f->amountEdit()->value().value_or(Money::fromCents(-1)), Money());
        // The next one through "Ajouter".
        QTest::keyClicks(f->designationEdit(), "MAIN D'OEUVRE");
        f->amountEdit()->setText("1200");
        f->findChild<QPushButton *>("btn_Ajouter")->click();
        return -1;
    });
    app.button("btn_AjouterAutres")->click();
    EXPECT_EQ(DS::messages().size(), 1);
    ASSERT_EQ(app.lines()->rowCount(), 2);
    // Free lines are stored with "* " before the designation.
    EXPECT_EQ(app.lines()->lines().at(0).designation, "* PILE");
    EXPECT_EQ(app.lines()->data(app.lines()->index(1, ExitLinesModel::Designation), Qt::DisplayRole).toString(),
              "* MAIN D'OEUVRE");
    // 4 × 5000 + 1 × 120000 = 140000 cents. The quantity went back to 1 after the Ctrl+Enter
    // reset.
    EXPECT_EQ(app.label("lbl_MontantTotal"), formatMoney(Money::fromCents(140000)));
    EXPECT_TRUE(app.win->isModified());

    // Escape in the dialog adds nothing.
    DS::onNextForm([](QDialog *d) {
        auto *f = static_cast<Tfrm_Ajt_BS_Autres *>(d);
        QTest::keyClicks(f->designationEdit(), "RIEN");
        QTest::keyClick(f, Qt::Key_Escape);
        return -1;
    });
    QTest::keyClick(app.win.get(), Qt::Key_F3);
    EXPECT_EQ(app.lines()->rowCount(), 2);
}

// Alt+Enter selects a client, and Ctrl+Enter or a double-click below the lines opens the picker.
// Return on a focused button presses that button.
TEST(ExitWindow, KeysReachTheirCommandsAndEnterOnAButtonPressesIt) {
    App app;
    app.openNew();
    QTest::keyClick(app.win.get(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(app.selectCalls, 1);
    QTest::keyClick(app.win.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(app.picker()->isVisible());
    app.picker()->reject();
    // Double-click below the lines opens the picker too.
    auto *grid = app.win->lineGrid();
    // The point is 10 pixels above the viewport's bottom, below any line, since the voucher has
    // none.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, grid->viewport()->height() - 10));
    EXPECT_TRUE(app.picker()->isVisible());
    app.picker()->reject();

    // Enter on the focused "Annuler" cancels instead of saving.
    app.button("Annuler_btn")->setFocus();
    // Return reaches the focused Annuler button, which cancels. The voucher is unmodified, so no
    // question comes and nothing is stored.
    QTest::keyClick(app.button("Annuler_btn"), Qt::Key_Return);
    EXPECT_FALSE(app.win->isVisible());
    EXPECT_EQ(app.win->result(), QDialog::Rejected);
    EXPECT_EQ(app.num("select count(*) from BonSortie"), 0);
}

// The validation box follows the VALIDER_AUTO parameter and the user's rights. The print boxes
// depend on the printExit hook being set.
TEST(ExitWindow, OptionBoxesFollowTheParameterTheRightsAndThePrintingHook) {
    App app;
    // The parameter row is inserted before openNew so the new voucher starts with validation
    // ticked.
    app.db().exec("INSERT INTO MyParams (Title, pVal) VALUES ('VALIDER_AUTO', 'T')");
    app.openNew();
    auto *valider = app.find<QCheckBox>("cb_Valider");
    EXPECT_TRUE(valider->isEnabled());
    EXPECT_TRUE(valider->isChecked());
    EXPECT_TRUE(app.win->choice().validate);
    // No printing hook: the print boxes are visibly disabled and ask for nothing.
    for (const char *name : {"cbFormatA4", "cbAvecSolde", "cbApercu", "cbPrinterOptions"})
        EXPECT_FALSE(app.find<QCheckBox>(name)->isEnabled()) << name;
    app.find<QCheckBox>("cbFormatA4")->setChecked(true);
    // A print box ticked while disabled still leaves printA4 false in the choice.
    EXPECT_FALSE(app.win->choice().printA4);

    // With the hook, A4 enables its options; the preview excludes the printer dialog.
    app.ctx.actions.printExit = [](QWidget *, qint64, bool, zud::ui::PrintMode) {};
    // openNew again so the window reads the hook that was just installed.
    app.openNew();
    EXPECT_TRUE(app.find<QCheckBox>("cbAvecSolde")->isEnabled());
    app.find<QCheckBox>("cbAvecSolde")->setChecked(true);
    app.find<QCheckBox>("cbApercu")->setChecked(true);
    EXPECT_FALSE(app.find<QCheckBox>("cbPrinterOptions")->isEnabled());
    const ExitWindowChoice c = app.win->choice();
    EXPECT_TRUE(c.printA4 && c.withBalance && c.preview && !c.printerOptions);
    app.find<QCheckBox>("cbFormatA4")->setChecked(false);
    // Unticking A4 also drops withBalance from the choice, even though its box stays ticked.
    EXPECT_FALSE(app.win->choice().withBalance);

    // A user who may not validate gets the box disabled and unticked.
    app.db().exec("UPDATE User_Autorisations SET BonS_validerNonV = 0 WHERE Utilisateur_Code = 1");
    app.session.reloadPermissions();
    app.openNew();
    EXPECT_FALSE(valider->isEnabled());
    EXPECT_FALSE(app.win->choice().validate);
}

// Amounts that do not read are refused under their field, both in the dialogs and in the price
// cell. Readable ones are stored in cents exactly as typed.
TEST(ExitWindow, AmountsAreTakenAsTypedOrRefusedUnderTheirField) {
    App app;
    app.openNew();
    const QString negative = QStringLiteral("Le montant ne peut pas être négatif");

    // The free line: an amount that does not read, or a line past the limit, keeps the dialog open.
    QString shown;
    int maxQuantity = 0;
    DS::onNextForm([&](QDialog *d) {
        auto *f = static_cast<Tfrm_Ajt_BS_Autres *>(d);
        maxQuantity = f->quantityEdit()->maximum();
        QTest::keyClicks(f->designationEdit(), "TV");
        // "1e12" does not read, so its message appears under the field and the dialog stays open.
        f->amountEdit()->setText("1e12");
        f->btn_AjouterClick();
        EXPECT_TRUE(d->isVisible());
        shown = f->amountEdit()->shownMessage();
        // 99 999 999,99 × 2 is over the line limit, so the dialog shows a message and stays open.
        f->amountEdit()->setText("99 999 999,99");
        f->quantityEdit()->setValue(2);
        f->btn_AjouterClick();
        EXPECT_TRUE(d->isVisible());
        // "12.345,67" reads as 12345,67, stored as 1234567 cents in the temporary detail table.
        f->amountEdit()->setText("12.345,67");
        f->quantityEdit()->setValue(1);
        f->btn_AjouterClick();
        return -1;
    });
    QTest::keyClick(app.win.get(), Qt::Key_F3);
    EXPECT_EQ(maxQuantity, Money::kMaxQuantity);
    EXPECT_EQ(shown, "Montant illisible : tapez par exemple 1 234,56");
    EXPECT_EQ(DS::messages(), QStringList{"Le montant total de la ligne ne peut pas dépasser 99 999 999,99"});
    EXPECT_EQ(app.text("select Montant||'x'||article_Qte from BonSortieDetailsTemp"), "1234567x1");

    // The unit price cell: Enter on a price that does not read keeps the cell open and says why.
    auto *grid = app.win->lineGrid();
    const QModelIndex price = app.lines()->index(0, ExitLinesModel::MontantU);
    grid->setCurrentIndex(price);
    grid->edit(price);
    auto *editor = grid->findChild<zud::ui::MoneyEdit *>("edt_MontantU");
    ASSERT_NE(editor, nullptr);
    editor->setText("-12,50");
    // "-12,50" is refused. The same editor stays open and the stored price keeps 1234567.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->findChild<zud::ui::MoneyEdit *>("edt_MontantU"), editor);
    EXPECT_EQ(editor->shownMessage(), negative);
    EXPECT_EQ(app.num("select Montant from BonSortieDetailsTemp"), 1234567);
    // "2 000" is accepted and stored as 200000 cents.
    editor->setText("2 000");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(app.num("select Montant from BonSortieDetailsTemp"), 200000);

    // The payment: the save stops at a payment that does not read, with nothing written.
    auto *pay = app.find<zud::ui::MoneyEdit>("edt_Versement");
    pay->clear();
    QTest::keyClicks(pay, "-12,50");
    // The save stops on the negative payment. The remainder label is emptied and the temporary
    // header keeps versement 0.
    app.button("btn_Save")->click();
    EXPECT_EQ(app.win->savedId(), 0);
    EXPECT_EQ(pay->shownMessage(), negative);
    EXPECT_TRUE(app.label("lbl_Reste").isEmpty());
    EXPECT_EQ(app.num("select versement from BonSortieTemp"), 0);

    // "VERSEMENT !!" refuses it the same way, and takes "12.345,67" as written.
    pay->clear();
    QString confirmShown;
    DS::onNextForm([&](QDialog *d) {
        auto *c = static_cast<TFrm_BS_confirmVersement *>(d);
        c->paymentEdit()->setText("-12,50");
        c->findChild<QPushButton *>("btn_Confirmer")->click();
        EXPECT_TRUE(d->isVisible());
        confirmShown = c->paymentEdit()->shownMessage();
        c->paymentEdit()->setText("12.345,67");
        QTest::keyClick(c->paymentEdit(), Qt::Key_Return);
        return -1;
    });
    app.button("btn_Save")->click();
    EXPECT_EQ(confirmShown, negative);
    ASSERT_GT(app.win->savedId(), 0);
    // The dialog takes "12.345,67" as 1234567 cents and the save stores it.
    EXPECT_EQ(app.num("select versement from BonSortie"), 1234567);
}
