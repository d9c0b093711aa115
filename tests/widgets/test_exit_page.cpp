// The "BONS DE SORTIE" page and the delivery commands, installed with the workshop into a
// stand-in main window, over a small shop written straight into the tables.
#include "delivery/ExitVoucher.h"
#include "delivery/ui/DeliveryModule.h"
#include "delivery/ui/ExitListPage.h"
#include "delivery/ui/ExitWindow.h"
#include "shell/Machines.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FilteredGrid.h"
#include "storage/Palette.h"
#include "storage/Counters.h"
#include "support/FakeHost.h"
#include "support/TempInstall.h"
#include "support/WorkshopFixture.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/MachineEnAtelier.h"
#include "workshop/ui/WorkshopModule.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::delivery;
using namespace zud::delivery::ui;
using shell::Perm;
namespace DS = zud::ui::DialogScript;
namespace etat = zud::machines::etat;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

template <class T> T *child(QObject *parent, const char *name) {
    T *w = parent->findChild<T *>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// Vouchers 3 (SARL ZED, draft), 12 (BENALI, validated, a stale stored rest), 25 (BENALI, draft
// holding machine 404) and 120 (a client gone); machines 401 and 402 of BENALI free in the
// workshop.
struct Shop {
    test::TempInstall inst;
    storage::Connection &db = inst.db();
    test::WorkshopFixture f{db};
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    test::FakeHost host{test::FakeHost::Arrange::Loose, QSize(1300, 700)};
    ExitListPage *page = nullptr;
    workshop::ui::AtelierPage *atelier = nullptr;

    Shop() {
        DS::activate();
        DS::reset();
        session.CurrentUser = 1;
        session.reloadPermissions();
        f.user(2, QStringLiteral("KARIM"));
        db.exec(QStringLiteral(
            "INSERT INTO Clients (id_client, RaisonSocial, Telephone, Ville, Region, Adresse, TotalVente, Versment, "
            "SoldeIinital) "
            "VALUES (5, 'BENALI AHMED', '0550987654', 'ORAN', 'OUEST', 'RUE DES PINS', 710000, 500000, 0),"
            "       (6, 'SARL ZED', '021', 'ALGER', 'CENTRE', '', 0, 0, 0);"
            "INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, Time_ent, MontantTotal, versement, resteapayer, "
            "Utilisateur_Code, Valider, PrixFraisTotal) VALUES "
            "(3, 6, '2026-01-15', '09:00:00', 200000, 200000, 0, 1, 0, 0),"
            "(12, 5, '2026-03-04', '10:15:00', 710000, 500000, 999, 2, 1, 0),"
            "(25, 5, '2026-02-20', '11:40:00', 300000, 100000, 200000, 1, 0, 0),"
            "(120, 7, '2025-11-20', '16:05:00', 50000, 0, 50000, 1, 0, 0);"
            "INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Details_ent, Montant, pSupprimer, Utilisateur) "
            "VALUES (5, '2026-03-04', '10:15:00', 12, 'Versement du bon = 12', 500000, 0, 2);"));
        f.catalogue(1, QStringLiteral("BOSCH"), QStringLiteral("GSB"), QStringLiteral("13RE"));
        f.voucher(40, 5, QDate(2026, 1, 2));
        f.machine(40, 401, {.etat = etat::Repare}, 1);
        f.machine(40, 402, {.etat = etat::NonRepare}, 1);
        f.machine(40, 403, {.etat = etat::Sortie, .sortie = true, .lastEtat = etat::Repare}, 1);
        f.machine(40, 404, {.etat = etat::Repare, .sortie = true}, 1);
        db.exec(QStringLiteral(
            "UPDATE BonEntreDetails SET MontantTotal=400000 WHERE Id_machine=401;"
            "UPDATE BonEntreDetails SET bonSortie=12 WHERE Id_machine=403;"
            "UPDATE BonEntreDetails SET bonSortie=25 WHERE Id_machine=404;"
            "INSERT INTO BonSortieDetails (id_bonS, id_bonR, Id_Bondetail, Id_machine, Id_famille, id_marque, "
            "Id_reference, id_model, Montant, article_Qte, TYPE_Details, AutresDesignation, PrixFraisTotal) VALUES "
            "(3, -2, 1, -1, -1, -1, -1, -1, 200000, 1, 0, 'CABLE', 0),"
            "(12, 40, 2, 403, 1, 1, 1, 1, 710000, 1, 1, NULL, 0),"
            "(25, 40, 3, 404, 1, 1, 1, 1, 300000, 1, 1, NULL, 0),"
            "(120, -2, 4, -1, -1, -1, -1, -1, 50000, 1, 0, 'PILE', 0);"
            "UPDATE COMPTER SET Code_BonSortie=120, bonS_details=4;"));
        workshop::ui::install(ctx, host);
        delivery::ui::install(ctx, host);
        page = host.page<ExitListPage>(zud::ui::Page::Exits);
        atelier = host.page<workshop::ui::AtelierPage>(zud::ui::Page::Atelier);
        host.win.show();
        host.win.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host.win));
        atelier->hide();
        page->show();
    }
    ~Shop() {
        EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join(u'\n').toStdString();
        EXPECT_EQ(DS::pendingAnswers(), 0);
    }
    qint64 n(const QString &sql) { return db.scalar(sql).toLongLong(); }
    Tfrm_Bon_de_sortie *window() { return page->findChild<DeliveryCommands *>()->window(); }
    QString cell(qint64 id, int column) {
        auto *m = page->grid()->model();
        return m->data(m->index(m->visibleRowOfId(id), column), Qt::DisplayRole).toString();
    }
    QList<qint64> shown() {
        QList<qint64> ids;
        for (int r = 0; r < page->grid()->model()->rowCount(); ++r)
            ids << page->grid()->model()->idAt(r);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Queues the voucher window: notes the scratch voucher it opened on (number, client, machine
    // lines), then abandons it.
    struct Opened {
        qint64 number = 0, client = 0;
        QList<qint64> machines;
    };
    void expectWindow(Opened *o) {
        DS::onNextForm([this, o](QDialog *d) {
            EXPECT_EQ(d, window());
            o->number = n(QStringLiteral("SELECT id_bonS FROM BonSortieTemp"));
            o->client = n(QStringLiteral("SELECT id_client FROM BonSortieTemp"));
            storage::Statement st = db.prepare(
                QStringLiteral("SELECT Id_machine FROM BonSortieDetailsTemp WHERE TYPE_Details=1"));
            while (st.step())
                o->machines << st.integer(0);
            return int(zud::ui::mrCancel);
        });
    }
};

} // namespace

TEST(ExitPage, ListsEveryVoucherWithItsClientAmountsAndValidation) {
    Shop s;
    auto *m = s.page->grid()->model();
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, (QStringList{"Validation", "DATE DU BON", "HEURE", "N° BON", "CLIENT", "MONTANT TOTAL", "VERSEMENT",
                                    "RESTE A PAYER", "AJOUTE PAR "}));
    EXPECT_EQ(s.shown(), (QList<qint64>{3, 12, 25, 120}));
    EXPECT_EQ(s.page->currentId(), 120); // the newest voucher

    struct Row {
        qint64 id;
        QStringList cells;
    } rows[] = {
        // The rest is the total less the payment, whatever the stored column holds (999 on 12).
        {12,
         {"VALIDE", "04/03/2026", "10:15:00", "12", "BENALI AHMED", "7\u202F100,00\u00A0€", "5\u202F000,00\u00A0€",
          "2\u202F100,00\u00A0€", "KARIM"}},
        {25,
         {"NON-VALIDE", "20/02/2026", "11:40:00", "25", "BENALI AHMED", "3\u202F000,00\u00A0€", "1\u202F000,00\u00A0€",
          "2\u202F000,00\u00A0€"}},
        {120,
         {"NON-VALIDE", "20/11/2025", "16:05:00", "120", "", "500,00\u00A0€", "0,00\u00A0€", "500,00\u00A0€"}}, // client gone
    };
    for (const Row &r : rows)
        for (int c = 0; c < r.cells.size(); ++c)
            EXPECT_EQ(s.cell(r.id, c), r.cells[c]) << r.id << " column " << c;

    // The mark, and the three amounts in their own colours; nothing left to pay is muted.
    const auto &pal = zud::Palette::current();
    auto colour = [&](qint64 id, int c) {
        return m->data(m->index(m->visibleRowOfId(id), c), Qt::ForegroundRole).value<QColor>();
    };
    EXPECT_FALSE(m->data(m->index(m->visibleRowOfId(12), 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(colour(12, 5), QColor(pal.amountDue));
    EXPECT_EQ(colour(12, 6), QColor(pal.amountPaid));
    EXPECT_EQ(colour(12, 7), QColor(pal.amountRest));
    EXPECT_EQ(colour(3, 7), QColor(pal.textMuted));
    // Paid more than the total: what is handed back, said as such.
    s.db.exec(QStringLiteral("UPDATE BonSortie SET versement=212800 WHERE id_bonS=3"));
    s.page->reload();
    EXPECT_EQ(s.cell(3, 7), QStringLiteral("À rendre : 128,00\u00A0€"));
    EXPECT_EQ(colour(3, 7), QColor(pal.warningText));
}

TEST(ExitPage, SearchModesFilterTheLoadedRowsAndReportTheirResult) {
    Shop s;
    auto *box = s.page->searchBox();
    const struct {
        ExitSearchMode mode;
        bool motEntier;
        const char *typed;
        QList<qint64> ids;
    } cases[] = {
        {ExitSearchMode::Tous, false, "12", {12, 120}},  // number 12, number 120
        {ExitSearchMode::Tous, false, "oran", {12, 25}}, // the client's town, typed in lower case
        {ExitSearchMode::Tous, false, "0987", {12, 25}}, // the client's phone
        {ExitSearchMode::NBon, false, "12", {12, 120}},  {ExitSearchMode::NBon, true, "12", {12}},
        {ExitSearchMode::DateBon, false, "15/01", {3}},  {ExitSearchMode::Tous, false, "XYZ", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        box->clear();
        s.page->setMode(c.mode);
        if (s.page->motEntier()->isChecked() != c.motEntier)
            s.page->motEntier()->trigger();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(s.shown(), c.ids);
        EXPECT_FALSE(s.page->resultBar()->isHidden());
        EXPECT_EQ(s.page->resultText()->text(), c.ids.isEmpty() ? QStringLiteral("Oops ! Aucune résultat ")
                                                                : QStringLiteral("Résultats de recherche :%1").arg(c.ids.size()));
    }
    // The number mode: its caption and prompt, digits only.
    box->clear();
    s.page->setMode(ExitSearchMode::NBon);
    EXPECT_EQ(s.page->modeButton()->text(), QStringLiteral("N° bon"));
    EXPECT_EQ(box->placeholderText(), QStringLiteral("Recherche (N° bon)"));
    QTest::keyClicks(box, QStringLiteral("A2B5"));
    EXPECT_EQ(box->text(), QStringLiteral("25"));
    // The banner's cross empties the box: every voucher shows again.
    child<QPushButton>(s.page, "btn_FermerRechercheSortie")->click();
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(s.page->resultBar()->isHidden());
    EXPECT_EQ(s.shown().size(), 4);
    // RemoveFilters empties it too.
    QTest::keyClicks(box, QStringLiteral("3"));
    s.hub.clearSearches();
    EXPECT_TRUE(box->text().isEmpty());

    // "Vue intelligente": a filter box per column. It stays on, as the search mode does, when the
    // page comes back; switched off, its boxes are emptied.
    s.page->smartButton()->click();
    zud::ui::ColumnFilterRow *row = s.page->grid()->filterRow();
    ASSERT_TRUE(row->isVisible());
    QTest::keyClicks(row->box(4), QStringLiteral("zed"));
    EXPECT_EQ(s.shown(), QList<qint64>{3});
    s.page->hide();
    s.page->show();
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(s.shown(), QList<qint64>{3});
    EXPECT_EQ(s.page->modeButton()->text(), QStringLiteral("N° bon"));
    s.page->smartButton()->click();
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(s.shown().size(), 4);
}

TEST(ExitPage, ValidateTogglesTheCurrentVoucherAndItsCaptionFollowsTheRow) {
    Shop s;
    auto *button = s.page->validateButton();
    ASSERT_TRUE(s.page->locate(12));
    EXPECT_EQ(button->text(), QStringLiteral("Dévalider"));
    ASSERT_TRUE(s.page->locate(25));
    EXPECT_EQ(button->text(), QStringLiteral("Valider"));
    emit s.page->contextMenu()->aboutToShow(); // the menu entry reads the button's caption
    EXPECT_EQ(s.page->validateAction()->text(), QStringLiteral("Valider"));

    // Without the right: refused, nothing written.
    s.session.perms.set(Perm::BonS_validerNonV, false);
    button->click();
    EXPECT_EQ(DS::messages(), QStringList{shell::refusalText()});
    EXPECT_EQ(s.n("SELECT Valider FROM BonSortie WHERE id_bonS=25"), 0);

    // With it: the draft is validated, its machine handed back, its payment recorded; the list
    // re-reads the row without reading the whole list again.
    s.session.perms.set(Perm::BonS_validerNonV, true);
    DS::reset();
    const int loads = s.hub.loadCount(zud::ui::lists::Exits);
    button->click();
    EXPECT_EQ(DS::messages(), QStringList{QStringLiteral("Le bon n° : [ 25 ] a été validé")});
    EXPECT_EQ(s.n("SELECT Valider FROM BonSortie WHERE id_bonS=25"), 1);
    EXPECT_EQ(s.n("SELECT Montant FROM VersementListe WHERE id_BonS=25"), 100000);
    EXPECT_EQ(s.n("SELECT etat_ent FROM BonEntreDetails WHERE Id_machine=404"), etat::Sortie);
    EXPECT_EQ(s.n("SELECT TotalVente FROM Clients WHERE id_client=5"), 1010000);
    EXPECT_EQ(s.page->currentId(), 25);
    EXPECT_EQ(s.cell(25, 0), QStringLiteral("VALIDE"));
    EXPECT_EQ(button->text(), QStringLiteral("Dévalider"));
    EXPECT_EQ(s.hub.loadCount(zud::ui::lists::Exits), loads);

    // F8 from the list asks before devalidating it, starting on "Non": "Non" changes nothing.
    DS::reset();
    s.page->grid()->view()->setFocus();
    DS::answerConfirmation(zud::ui::mrNo);
    QTest::keyClick(s.page->grid()->view(), Qt::Key_F8);
    EXPECT_EQ(DS::confirmations(),
              QStringList{"Dévalider le bon N° 25 ? Le versement de 1\u202F000,00\u00A0€ sera retiré du compte du client."});
    EXPECT_EQ(DS::confirmationFocus(), QStringList{"Non"});
    EXPECT_TRUE(DS::messages().isEmpty());
    EXPECT_EQ(s.n("SELECT Valider FROM BonSortie WHERE id_bonS=25"), 1);
    EXPECT_EQ(s.n("SELECT Montant FROM VersementListe WHERE id_BonS=25"), 100000);
    EXPECT_EQ(s.n("SELECT TotalVente FROM Clients WHERE id_client=5"), 1010000);
    // "Oui": back as it was.
    DS::reset();
    DS::answerConfirmation(zud::ui::mrYes);
    QTest::keyClick(s.page->grid()->view(), Qt::Key_F8);
    EXPECT_EQ(DS::messages(), QStringList{QStringLiteral("Le bon n° : [ 25 ] a été dévalidé")});
    EXPECT_EQ(s.n("SELECT Valider FROM BonSortie WHERE id_bonS=25"), 0);
    EXPECT_EQ(s.n("SELECT count(*) FROM VersementListe WHERE id_BonS=25"), 0);
    EXPECT_EQ(s.n("SELECT etat_ent FROM BonEntreDetails WHERE Id_machine=404"), etat::Repare);
    EXPECT_EQ(s.n("SELECT TotalVente FROM Clients WHERE id_client=5"), 710000);
    EXPECT_EQ(button->text(), QStringLiteral("Valider"));

    // A search that leaves no voucher: nothing to validate.
    DS::reset();
    QTest::keyClicks(s.page->searchBox(), QStringLiteral("XYZ"));
    button->click();
    EXPECT_EQ(DS::messages(), QStringList{QStringLiteral("Liste est vide ")});
}

TEST(ExitPage, SavingWithValiderTickedValidatesTheNewVoucherNotTheSelectedOne) {
    Shop s;
    ASSERT_TRUE(s.page->locate(3)); // a draft of another client
    DS::onNextForm([&](QDialog *) {
        Tfrm_Bon_de_sortie *w = s.window();
        EXPECT_EQ(s.n(QStringLiteral("SELECT id_client FROM BonSortieTemp")), 5);
        EXPECT_TRUE(w->addMachine(401));
        child<QCheckBox>(w, "cb_Valider")->setChecked(true);
        DS::onNextForm([](QDialog *) { return int(zud::ui::mrOk); }); // "VERSEMENT !!": 0 confirmed
        w->btn_SaveClick();
        return -1;
    });
    s.ctx.actions.newExit(5);
    EXPECT_EQ(s.n("SELECT Valider FROM BonSortie WHERE id_bonS=121"), 1);
    EXPECT_EQ(s.n("SELECT Valider FROM BonSortie WHERE id_bonS=3"), 0);
    EXPECT_EQ(s.n("SELECT etat_ent FROM BonEntreDetails WHERE Id_machine=401"), etat::Sortie);
    EXPECT_EQ(s.page->currentId(), 121);
    EXPECT_EQ(s.page->validateButton()->text(), QStringLiteral("Dévalider"));
    EXPECT_EQ(DS::lastMessage(), QStringLiteral("Le bon n° : [ 121 ] a été validé"));
}

TEST(ExitPage, CreateAndModifyOpenTheWindowOnTheRightVoucherOrAreRefused) {
    Shop s;
    Shop::Opened o;
    // "Créer un bon de sortie": a new voucher numbered after the counter, no client yet.
    s.expectWindow(&o);
    child<QPushButton>(s.page->actionBar(), "btn_bonsSortie_Ajouter")->click();
    EXPECT_EQ(o.number, 121);
    EXPECT_EQ(o.client, 0);
    // The account details window's command: for its client. Abandoned: nothing stored.
    s.expectWindow(&o);
    s.ctx.actions.newExit(6);
    EXPECT_EQ(o.client, 6);
    EXPECT_EQ(s.n("SELECT count(*) FROM BonSortie"), 4);
    EXPECT_EQ(s.n("SELECT count(*) FROM BonSortieTemp"), 0);

    // A double-click modifies the voucher under it, which stays as it was when abandoned.
    s.expectWindow(&o);
    ASSERT_TRUE(s.page->locate(25));
    emit s.page->grid()->activated(25);
    EXPECT_EQ(o.number, 25);
    EXPECT_EQ(o.machines, QList<qint64>{404});
    EXPECT_EQ(s.n("SELECT bonSortie FROM BonEntreDetails WHERE Id_machine=404"), 25);

    // Refusals: each right, then the empty list.
    const struct {
        Perm perm;
        const char *button;
    } refusals[] = {{Perm::BonS_Ajouter, "btn_bonsSortie_Ajouter"}, {Perm::BonS_Modifier, "btn_bonsSortie_Modifier"}};
    for (const auto &r : refusals) {
        DS::reset();
        s.session.perms.set(r.perm, false);
        child<QPushButton>(s.page->actionBar(), r.button)->click();
        EXPECT_EQ(DS::messages(), QStringList{shell::refusalText()}) << r.button;
        s.session.perms.set(r.perm, true);
    }
    DS::reset();
    QTest::keyClicks(s.page->searchBox(), QStringLiteral("XYZ"));
    child<QPushButton>(s.page->actionBar(), "btn_bonsSortie_Modifier")->click();
    EXPECT_EQ(DS::messages(), QStringList{QStringLiteral("Liste est vide ")});
}

TEST(ExitPage, WorkshopCommandsStartAVoucherForTheMachine) {
    Shop s;
    s.page->hide();
    s.atelier->show();
    auto *grid = s.atelier->grid();
    // The key as the user presses it, the main window active again after any window.
    auto ctrlS = [&] {
        QApplication::setActiveWindow(&s.host.win); // the voucher window had it
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    };
    Shop::Opened o;

    // Ctrl+S in the workshop list: a voucher for the machine's client, with its line.
    ASSERT_TRUE(s.atelier->locate(401));
    s.expectWindow(&o);
    ctrlS();
    EXPECT_EQ(o.client, 5);
    EXPECT_EQ(o.machines, QList<qint64>{401});
    EXPECT_EQ(s.n("SELECT sortie FROM BonEntreDetails WHERE Id_machine=401"), 0); // abandoned

    // A machine already on a voucher, and a user without the right.
    ASSERT_TRUE(s.atelier->locate(404));
    ctrlS();
    EXPECT_EQ(DS::lastMessage(), QStringLiteral("Bon de sortie déja créé"));
    s.session.perms.set(Perm::BonS_Ajouter, false);
    ASSERT_TRUE(s.atelier->locate(401));
    ctrlS();
    EXPECT_EQ(DS::lastMessage(), shell::refusalText());
    s.session.perms.set(Perm::BonS_Ajouter, true);

    // The machine window's box: the voucher starts once the window is closed.
    o = {};
    ASSERT_TRUE(s.atelier->locate(402));
    DS::onNextForm([&](QDialog *d) {
        auto *box = child<QCheckBox>(d, "CB_GenererBonSortie");
        EXPECT_TRUE(box->isVisible());
        box->setChecked(true);
        s.expectWindow(&o);
        static_cast<workshop::ui::Tfrm_MachineEnAtelier *>(d)->finish();
        return -1;
    });
    s.atelier->openDetails();
    EXPECT_EQ(o.machines, QList<qint64>{402});

    // Its "BON DE SORTIE " button on a machine awaiting validation: the voucher holding it, in
    // modification, the exit list on it.
    o = {};
    ASSERT_TRUE(s.atelier->locate(404));
    DS::onNextForm([&](QDialog *d) {
        s.expectWindow(&o);
        child<QPushButton>(d, "btn_BonDeSortie")->click();
        return -1;
    });
    s.atelier->openDetails();
    EXPECT_EQ(o.number, 25);
    EXPECT_EQ(o.machines, QList<qint64>{404});
    EXPECT_EQ(s.page->currentId(), 25);
}

TEST(ExitPage, AVoucherSavedWhileThePageIsHiddenIsCurrentWhenItShows) {
    Shop s;
    ASSERT_TRUE(s.page->locate(3));
    s.page->hide();
    const int loads = s.hub.loadCount(zud::ui::lists::Exits);
    DS::onNextForm([&](QDialog *) {                                   // the voucher opens with the machine's line
        DS::onNextForm([](QDialog *) { return int(zud::ui::mrOk); }); // "VERSEMENT !!"
        s.window()->btn_SaveClick();
        return -1;
    });
    s.ctx.actions.newExitForMachine(nullptr, 401);
    EXPECT_EQ(s.n("SELECT bonSortie FROM BonEntreDetails WHERE Id_machine=401"), 121);
    EXPECT_EQ(s.hub.loadCount(zud::ui::lists::Exits), loads); // nothing read off screen
    s.page->show();
    EXPECT_EQ(s.page->currentId(), 121);
    EXPECT_EQ(s.cell(121, 4), QStringLiteral("BENALI AHMED"));
}

TEST(ExitPage, LocatingAVoucherPutsTheListOnIt) {
    Shop s;
    s.ctx.actions.locateExit(3);
    EXPECT_EQ(s.page->currentId(), 3);
    // A voucher saved elsewhere since the list was read is found after a read.
    s.db.exec(QStringLiteral("INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, Time_ent, MontantTotal, "
                             "versement, Utilisateur_Code, Valider) VALUES (130, 6, '2026-04-01', '08:00:00', 0, 0, 1, 0)"));
    s.ctx.actions.locateExit(130);
    EXPECT_EQ(s.page->currentId(), 130);
}

TEST(ExitPage, PrintCommandsHandTheVoucherToThePrintingModule) {
    Shop s;
    auto *a4 = child<QAction>(s.page->printMenu(), "pbnS_A4");
    EXPECT_FALSE(a4->isEnabled()); // no printing module: greyed
    struct Call {
        qint64 id;
        bool balance, preview, options;
        bool operator==(const Call &) const = default;
    };
    std::vector<Call> calls;
    bool validatedWhenPrinted = false;
    s.ctx.actions.printExit = [&](QWidget *, qint64 id, bool balance, zud::ui::PrintMode mode) {
        calls.push_back({id, balance, mode.preview, mode.printerDialog});
        validatedWhenPrinted = exitVoucherValidated(s.db, id);
    };
    s.page->hide();
    s.page->show(); // what the page offers is read again when it shows
    ASSERT_TRUE(a4->isEnabled());

    // The list's keys: the current voucher, with the balance or not, through the preview as ticked.
    ASSERT_TRUE(s.page->locate(12));
    auto *view = s.page->grid()->view();
    QApplication::setActiveWindow(&s.host.win);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
    s.page->previewOption()->setChecked(false);
    QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(calls, (std::vector<Call>{{12, false, true, false}, {12, true, false, false}}));

    // "Imprimer le bon Format A4" ticked in the window: the voucher just saved, as its boxes say,
    // once validated when "Valider" is ticked (the print shows whether it is).
    calls.clear();
    DS::onNextForm([&](QDialog *) {
        Tfrm_Bon_de_sortie *w = s.window();
        EXPECT_TRUE(w->addMachine(401));
        child<QCheckBox>(w, "cb_Valider")->setChecked(true);
        child<QCheckBox>(w, "cbFormatA4")->setChecked(true);
        child<QCheckBox>(w, "cbAvecSolde")->setChecked(true);
        child<QCheckBox>(w, "cbApercu")->setChecked(false);
        child<QCheckBox>(w, "cbPrinterOptions")->setChecked(true);
        DS::onNextForm([](QDialog *) { return int(zud::ui::mrOk); }); // "VERSEMENT !!"
        w->btn_SaveClick();
        return -1;
    });
    s.ctx.actions.newExit(5);
    EXPECT_EQ(calls, (std::vector<Call>{{121, true, false, true}}));
    EXPECT_TRUE(validatedWhenPrinted);

    // Nothing to print in an empty list.
    calls.clear();
    QTest::keyClicks(s.page->searchBox(), QStringLiteral("XYZ"));
    a4->trigger();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(DS::lastMessage(), QStringLiteral("Liste est vide"));
}
