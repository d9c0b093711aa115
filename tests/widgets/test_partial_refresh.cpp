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
#include "shell/ui/MainWindow.h"
#include "shell/ui/RowSetModel.h"
#include "support/CommittedChanges.h"
#include "support/WholeProgram.h"
#include "workshop/MachineStates.h"
#include "workshop/WorkshopLists.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/WorkshopModule.h"

#include <QApplication>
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
        atelier = w->findChild<workshop::ui::AtelierPage *>();
        reception = w->findChild<reception::ui::ReceptionListPage *>();
        clients = w->findChild<clients::ui::ClientsPage *>();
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

} // namespace
