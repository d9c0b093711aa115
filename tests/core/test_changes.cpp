// What the writes report (shell::Changes) and which list rows those ids touch: the two halves
// of a partial re-read, checked without any display.
#include "clients/Clients.h"
#include "reception/ReceptionList.h"
#include "reception/ReceptionVoucher.h"
#include "storage/Counters.h"
#include "support/TempInstall.h"
#include "support/WorkshopFixture.h"
#include "workshop/MachineStates.h"
#include "workshop/WorkshopLists.h"
#include "workshop/Works.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zud;
using shell::Changes;
using zud::test::MachineRow;
using zud::test::TempInstall;
using zud::test::WorkshopFixture;

namespace {

const QDate kToday(2026, 3, 2);
const QTime kNow(11, 15, 0);

QString text(const Changes &c) {
    auto ids = [](const QList<qint64> &l) {
        QStringList s;
        for (qint64 v : l)
            s << QString::number(v);
        return s.join(u',');
    };
    return QStringLiteral("m:%1 r:%2 c:%3 e:%4").arg(ids(c.machines), ids(c.receptions), ids(c.clients), ids(c.exits));
}

// Clients 1..3; vouchers 10 (client 1: machines 1, 2), 11 (client 1: machine 3), 12 (client 2:
// machine 4, handed back on exit voucher 50 with machine 2), 13 (client 3: machine 5).
struct Shop {
    TempInstall inst;
    storage::Connection &db = inst.db();
    WorkshopFixture f{db};
    Shop() {
        f.client(1, QStringLiteral("UN"), clients::kClientFinale);
        f.client(2, QStringLiteral("DEUX"), clients::kRevendeur);
        f.client(3, QStringLiteral("TROIS"), clients::kSociete);
        for (int i = 0; i < 3; ++i)
            storage::Counters(db).advance(storage::Counter::code_client);
        f.catalogue(1, QStringLiteral("BOSCH"), QStringLiteral("GSB"), QStringLiteral("13RE"));
        f.voucher(10, 1, QDate(2026, 1, 5));
        f.voucher(11, 1, QDate(2026, 1, 6));
        f.voucher(12, 2, QDate(2026, 1, 7));
        f.voucher(13, 3, QDate(2026, 1, 8));
        f.machine(10, 1, {}, 1);
        f.machine(10, 2, {.etat = 6, .sortie = true, .lastEtat = 2}, 1);
        f.machine(11, 3, {.etat = 1}, 1);
        f.machine(12, 4, {.etat = 6, .sortie = true, .lastEtat = 2}, 1);
        f.machine(13, 5, {}, 1);
        db.exec(QStringLiteral("UPDATE BonEntreDetails SET bonSortie=50 WHERE Id_machine IN (2, 4);"
                               "INSERT INTO BonSortie (id_bonS, id_client, MontantTotal, versement, Valider) "
                               "VALUES (50, 2, 1000, 0, 1)"));
    }
};

TEST(Changes, EachWriteReportsWhatItWroteAndNothingWhenItWroteNothing) {
    Shop s;
    const qint64 entry = s.f.priceEntry(QStringLiteral("VIDANGE"), 100, 200, 300, 50);
    qint64 work = 0;
    struct Case {
        const char *write;
        std::function<void(Changes *)> run;
        const char *reported;
    };
    const Case cases[] = {
        {"state change", [&](Changes *c) { workshop::applyStateChange(s.db, 1, 1, workshop::etat::EnCours, kToday, kNow, c); },
         "m:1 r: c: e:"},
        {"state change to the same state",
         [&](Changes *c) { workshop::applyStateChange(s.db, 1, 1, workshop::etat::EnCours, kToday, kNow, c); }, "m: r: c: e:"},
        {"state change of a handed-back machine",
         [&](Changes *c) { workshop::applyStateChange(s.db, 1, 2, workshop::etat::EnCours, kToday, kNow, c); }, "m: r: c: e:"},
        {"work added", [&](Changes *c) { work = workshop::addWork(s.db, 1, 3, entry, kToday, kNow, c); }, "m:3 r: c: e:"},
        {"work added to a handed-back machine", [&](Changes *c) { workshop::addWork(s.db, 1, 4, entry, kToday, kNow, c); },
         "m: r: c: e:"},
        {"work amounts", [&](Changes *c) { workshop::updateWorkAmounts(s.db, 1, work, Money::fromCents(7), Money(), c); },
         "m:3 r: c: e:"},
        {"work notes", [&](Changes *c) { workshop::updateWorkDetails(s.db, 1, work, QStringLiteral("VU"), c); }, "m:3 r: c: e:"},
        {"work deleted", [&](Changes *c) { workshop::deleteWork(s.db, 1, work, c); }, "m:3 r: c: e:"},
        {"work already gone", [&](Changes *c) { workshop::deleteWork(s.db, 1, work, c); }, "m: r: c: e:"},
        {"repairer", [&](Changes *c) { workshop::setReparateur(s.db, 5, 1, c); }, "m:5 r: c: e:"},
        {"machine window closed", [&](Changes *c) { workshop::closeMachine(s.db, 5, std::nullopt, c); }, "m:5 r: c: e:"},
        {"client created",
         [&](Changes *c) {
             clients::Client k = clients::startNewClient(s.db, 1);
             k.RaisonSocial = QStringLiteral("QUATRE");
             clients::createClient(s.db, k, 1, c);
         },
         "m: r: c:4 e:"},
        {"client modified",
         [&](Changes *c) {
             clients::Client k = *clients::loadClient(s.db, 2);
             k.Ville = QStringLiteral("ORAN");
             clients::modifyClient(s.db, k, 1, c);
         },
         "m: r: c:2 e:"},
        {"client balance", [&](Changes *c) { clients::applyBalanceRule(s.db, 2, c); }, "m: r: c:2 e:"},
        {"balance of no client", [&](Changes *c) { clients::applyBalanceRule(s.db, 99, c); }, "m: r: c: e:"},
        {"reception voucher saved",
         [&](Changes *c) {
             reception::ReceptionVoucher v(s.db, 1);
             EXPECT_TRUE(v.openExisting(11));
             v.setClient(3);
             v.save(c);
         },
         "m: r:11 c: e:"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.write);
        Changes c;
        k.run(&c);
        EXPECT_EQ(text(c), QString::fromLatin1(k.reported));
        k.run(nullptr); // the out value is optional
    }
}

TEST(Changes, WorkshopRowsToRereadFollowVouchersClientsAndExitsListedAndStored) {
    Shop s;
    const storage::RowSet listed = workshop::loadAtelier(s.db, workshop::kAllView);
    // A line moved to voucher 13 since the list was read: its old voucher and its new one
    // both reach it (through the listed row, through the stored line).
    s.db.exec(QStringLiteral("UPDATE BonEntreDetails SET id_bonR=13 WHERE Id_machine=1"));
    struct Case {
        Changes changed;
        QList<qint64> rows;
    };
    const Case cases[] = {
        {{.machines = {5, 3, 5, 999}}, {3, 5, 999}},
        {{.receptions = {10}}, {1, 2}},
        {{.receptions = {13}}, {1, 5}},
        {{.clients = {1}}, {1, 2, 3}},
        {{.clients = {3}}, {1, 5}},
        {{.exits = {50}}, {2, 4}},
        {{.machines = {4}, .receptions = {11}, .exits = {50}}, {2, 3, 4}},
        {{}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(text(k.changed).toStdString());
        EXPECT_EQ(workshop::atelierRowsToReread(s.db, listed, k.changed), k.rows);
    }
}

TEST(Changes, ReceptionAndClientRowsToRereadFollowTheWrittenRows) {
    Shop s;
    const storage::RowSet listed = reception::loadReceptionList(s.db);
    // Voucher 13 passed to client 1 since the list was read: the row listed says client 3.
    s.db.exec(QStringLiteral("UPDATE BonEntre SET id_client=1 WHERE id_bonR=13"));
    struct Case {
        Changes changed;
        QList<qint64> vouchers, clients;
    };
    const Case cases[] = {
        {{.receptions = {12, 10, 12}}, {10, 12}, {1, 2}},
        {{.receptions = {13}}, {13}, {1}},
        {{.clients = {3}}, {13}, {3}},
        {{.clients = {1}}, {10, 11}, {1}},
        {{.exits = {50}}, {10, 12}, {2}},
        {{.machines = {1}}, {}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(text(k.changed).toStdString());
        EXPECT_EQ(reception::receptionRowsToReread(s.db, listed, k.changed), k.vouchers);
        EXPECT_EQ(clients::clientRowsToReread(s.db, k.changed), k.clients);
    }
}

} // namespace
