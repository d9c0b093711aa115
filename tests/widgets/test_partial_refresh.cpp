// After an action, the workshop, reception and client lists re-read only the rows the
// action wrote. What they then hold must be exactly what a full reload gives: every row,
// in order, every cell. One demonstration shop, a sequence of actions, each checked.
#include "clients/Clients.h"
#include "clients/ui/ClientsPage.h"
#include "reception/ReceptionList.h"
#include "reception/ReceptionVoucher.h"
#include "reception/ui/ReceptionListPage.h"
#include "reception/ui/ReceptionWidgets.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListFill.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/RowSetModel.h"
#include "support/CommittedChanges.h"
#include "support/WholeProgram.h"
#include "workshop/MachineStates.h"
#include "workshop/WorkshopLists.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/WorkshopModule.h"

#include <QApplication>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

using namespace zud;
using storage::RowSet;

namespace {

// Same columns, same rows in the same order, same cells.
::testing::AssertionResult sameRows(const RowSet &a, const RowSet &b) {
    if (a.rowCount() != b.rowCount())
        return ::testing::AssertionFailure() << a.rowCount() << " rows, full reload " << b.rowCount();
    if (a.rowCount() == 0)
        return ::testing::AssertionSuccess();
    if (a.columnCount() != b.columnCount())
        return ::testing::AssertionFailure() << "column counts differ";
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.columnCount(); ++c) {
            const bool same = a.isNull(r, c) == b.isNull(r, c) &&
                              (a.kind(c) == RowSet::Kind::Int ? a.integer(r, c) == b.integer(r, c)
                                                              : a.utf8(r, c) == b.utf8(r, c));
            if (!same)
                return ::testing::AssertionFailure() << "row " << r << " column " << c << " differs";
        }
    return ::testing::AssertionSuccess();
}

class PartialRefresh : public test::WholeProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openProgram(0.01));
        atelier = page<workshop::ui::AtelierPage>(ui::Page::Atelier);
        reception = page<reception::ui::ReceptionListPage>(ui::Page::Reception);
        clients = page<clients::ui::ClientsPage>(ui::Page::Clients);
        ASSERT_TRUE(atelier && reception && clients);
        // Every list loaded once, as the user opening each tab.
        for (ui::Tab tab : {ui::Tab::Reception, ui::Tab::Clients, ui::Tab::Atelier})
            w->selectTab(tab);
        ASSERT_TRUE(atelier->isLoaded() && reception->isLoaded() && clients->isLoaded());
    }

    qint64 newVoucher(qint64 client, int lines) {
        reception::ReceptionVoucher v(db(), 1);
        v.startNew();
        v.setClient(client);
        reception::FaultList faults;
        for (int i = 0; i < lines; ++i) {
            reception::MachineLine l = v.newLine({scalar(QStringLiteral("SELECT min(id_famille) FROM familles")), 0});
            l.serial_n = QStringLiteral("PARTIEL-%1").arg(i);
            v.addLine(l, faults);
        }
        return v.save();
    }

    workshop::ui::AtelierPage *atelier = nullptr;
    reception::ui::ReceptionListPage *reception = nullptr;
    clients::ui::ClientsPage *clients = nullptr;
};

TEST_F(PartialRefresh, EachListEqualsAFullReloadAfterEachAction) {
    struct Case {
        const char *action;
        int view;                            // workshop view shown while it happens
        std::function<shell::Changes()> act; // gives what it wrote without a transaction recording it
    };
    qint64 voucher = 0;
    const Case cases[] = {
        {"state change inside the view", workshop::kDefaultView,
         [&] {
             const qint64 m = scalar(QStringLiteral("SELECT min(Id_machine) FROM BonEntreDetails WHERE etat_ent=0 AND sortie=0"));
             EXPECT_GT(workshop::applyStateChange(db(), 1, m, workshop::etat::Repare), 0);
             return shell::Changes();
         }},
        {"machine leaves the view", workshop::etat::EnAttente,
         [&] {
             const qint64 m = scalar(QStringLiteral("SELECT max(Id_machine) FROM BonEntreDetails WHERE etat_ent=0 AND sortie=0"));
             EXPECT_GT(workshop::applyStateChange(db(), 1, m, workshop::etat::EnCours), 0);
             return shell::Changes();
         }},
        {"machine comes into the view", workshop::etat::EnAttente,
         [&] {
             const qint64 m = scalar(QStringLiteral("SELECT min(Id_machine) FROM BonEntreDetails WHERE etat_ent=1 AND sortie=0"));
             EXPECT_GT(workshop::applyStateChange(db(), 1, m, workshop::etat::EnAttente), 0);
             return shell::Changes();
         }},
        {"new voucher of three machines", workshop::kDefaultView,
         [&] {
             voucher = newVoucher(scalar(QStringLiteral("SELECT min(id_client) FROM Clients")), 3);
             return shell::Changes();
         }},
        {"voucher modified: a machine removed, another client", workshop::kAllView,
         [&] {
             reception::ReceptionVoucher v(db(), 1);
             EXPECT_TRUE(v.openExisting(voucher));
             EXPECT_EQ(v.removeLine(v.lines().front().Id_machine), reception::LineRefusal::None);
             v.setClient(scalar(QStringLiteral("SELECT max(id_client) FROM Clients")));
             v.save();
             return shell::Changes();
         }},
        {"client renamed", workshop::kAllView,
         [&] {
             const qint64 id = scalar(
                 QStringLiteral("SELECT id_client FROM BonEntre GROUP BY id_client ORDER BY count(*) DESC LIMIT 1"));
             clients::Client c = *clients::loadClient(db(), id);
             c.RaisonSocial = QStringLiteral("AAA RENOMME");
             clients::modifyClient(db(), c, 1);
             return shell::Changes();
         }},
        {"new client", workshop::kDefaultView,
         [&] {
             clients::Client c = clients::startNewClient(db(), 1);
             c.RaisonSocial = QStringLiteral("NOUVEAU CLIENT PARTIEL");
             clients::createClient(db(), c, 1);
             return shell::Changes();
         }},
        {"machines handed back on an exit voucher", workshop::kDefaultView,
         [&] {
             const qint64 exit = scalar(QStringLiteral("SELECT max(id_bonS) FROM BonSortie"));
             db().exec(QStringLiteral("UPDATE BonEntreDetails SET sortie=1, etat_ent=6, LastEtat_ent=2, bonSortie=%1 "
                                      "WHERE Id_machine IN (SELECT Id_machine FROM BonEntreDetails WHERE sortie=0 "
                                      "ORDER BY Id_machine LIMIT 2)")
                           .arg(exit));
             return shell::Changes{{shell::kind::Exits, {exit}}};
         }},
        {"nothing these lists show", workshop::kDefaultView,
         [&] {
             return shell::Changes{{shell::kind::Machines, {999999999}}};
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.action);
        atelier->setView(k.view);
        shell::Changes changed;
        {
            // What the writes recorded, taken here in place of the hub: each list re-reads it below.
            test::CommittedChanges recorded(db());
            changed = k.act();
            changed.merge(recorded.all());
        }
        ASSERT_TRUE(atelier->reloadChanged(changed));
        ASSERT_TRUE(reception->reloadChanged(changed));
        ASSERT_TRUE(clients->reloadChanged(changed));
        EXPECT_TRUE(sameRows(atelier->model()->rows(), workshop::loadAtelier(db(), k.view))) << "workshop list";
        EXPECT_TRUE(sameRows(reception->grid()->model()->rows(), reception::loadReceptionList(db()))) << "reception list";
        EXPECT_TRUE(sameRows(clients->model()->rows(), clients::loadClientRows(db()))) << "client list";
    }
}

// A big list shows its first rows at once and reads the others while on screen. Once read, it
// holds what a full load gives, in the same order; a search typed while it fills (and its
// folded copy is still being made) shows what the same search shows once every row is in; a
// write while it fills starts it again.
TEST_F(PartialRefresh, ListShownWhileItFillsEndsAsAFullLoad) {
    ASSERT_TRUE(atelier->isVisible()); // refreshed at once by the writes below
    ui::ListFill *fill = atelier->fill();
    fill->setFirstPart(20);
    fill->setSlice(1000, 10);
    const auto visibleIds = [&] {
        std::vector<qint64> ids;
        for (int r = 0; r < atelier->model()->rowCount(); ++r)
            ids.push_back(atelier->model()->idAt(r));
        return ids;
    };
    const auto fillToTheEnd = [&] {
        int slices = 0;
        for (; atelier->isFilling() && slices < 100000; ++slices)
            QApplication::processEvents();
        return slices;
    };
    struct Case {
        const char *what;
        std::function<void()> midway; // while the list fills
    };
    const qint64 machine = scalar(QStringLiteral("SELECT min(Id_machine) FROM BonEntreDetails WHERE etat_ent=0 AND sortie=0"));
    // A client's name: the rows of some machines only.
    const QString typed = db().scalar(QStringLiteral("SELECT c.RaisonSocial FROM BonEntre b JOIN Clients c ON "
                                                     "c.id_client=b.id_client ORDER BY b.id_bonR LIMIT 1"))
                              .toString();
    const Case cases[] = {
        {"nothing", [] {}},
        {"a write", [&] { EXPECT_GT(workshop::applyStateChange(db(), 1, machine, workshop::etat::Repare), 0); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        atelier->clearSearch();
        atelier->setSearchMode(workshop::SearchMode::Tous);
        atelier->selectFirst(); // else the fill reads on to the current row
        atelier->setView(workshop::kAllView);
        ASSERT_TRUE(atelier->isFilling());
        EXPECT_EQ(atelier->model()->rows().rowCount(), 20);
        EXPECT_TRUE(atelier->counterText().endsWith(ui::fillingNote())) << atelier->counterText().toStdString();
        QApplication::processEvents(); // a slice
        k.midway();
        // Typed on between two slices: the rows read meanwhile are searched too.
        atelier->searchBox()->setText(typed.left(2).toLower());
        QApplication::processEvents(); // a slice
        atelier->searchBox()->setText(typed.toLower());
        EXPECT_TRUE(atelier->resultBanner()->text().endsWith(ui::fillingNote()));
        EXPECT_GT(fillToTheEnd(), 1);
        ASSERT_FALSE(atelier->isFilling());
        EXPECT_FALSE(atelier->counterText().endsWith(ui::fillingNote()));
        EXPECT_FALSE(atelier->resultBanner()->text().endsWith(ui::fillingNote()));
        const std::vector<qint64> searchedWhileFilling = visibleIds();
        EXPECT_GT(searchedWhileFilling.size(), 0u);
        EXPECT_LT(int(searchedWhileFilling.size()), atelier->model()->rows().rowCount());
        EXPECT_TRUE(sameRows(atelier->model()->rows(), workshop::loadAtelier(db(), workshop::kAllView)));
        // The same search typed again over the whole list (its folded copy then answers).
        atelier->searchBox()->clear();
        atelier->searchBox()->setText(typed.toLower());
        EXPECT_EQ(visibleIds(), searchedWhileFilling);
    }
}

// A row asked for while the list fills is waited for: it becomes current.
TEST_F(PartialRefresh, RowAskedForWhileTheListFillsIsWaitedFor) {
    atelier->fill()->setFirstPart(10);
    atelier->clearSearch();
    atelier->setView(workshop::kAllView);
    ASSERT_TRUE(atelier->isFilling());
    const qint64 oldest = scalar(QStringLiteral("SELECT Id_machine FROM BonEntreDetails d JOIN BonEntre b ON b.id_bonR=d.id_bonR "
                                                "ORDER BY b.Date_entre, d.Id_machine LIMIT 1"));
    ASSERT_LT(atelier->model()->visibleRowOfId(oldest), 0);
    EXPECT_TRUE(atelier->locate(oldest));
    EXPECT_EQ(atelier->currentId(), oldest);
    EXPECT_FALSE(atelier->locate(-5)); // not in the list: every row read, none current changed
    EXPECT_FALSE(atelier->isFilling());
    EXPECT_EQ(atelier->currentId(), oldest);
}

} // namespace
