// What the writes record on their transaction, how a transaction hands it on (once, when the
// outermost one commits; never after a rollback), and which list rows those ids touch: the
// halves of a partial re-read, checked without any display.
#include "catalogue/Catalogue.h"
#include "catalogue/Works.h"
#include "clients/Clients.h"
#include "delivery/ExitLists.h"
#include "delivery/ExitVoucher.h"
#include "payments/Payments.h"
#include "reception/ReceptionList.h"
#include "reception/ReceptionVoucher.h"
#include "shell/Users.h"
#include "storage/Counters.h"
#include "support/CommittedChanges.h"
#include "support/TempInstall.h"
#include "support/WorkshopFixture.h"
#include "workshop/MachineStates.h"
#include "workshop/WorkshopLists.h"
#include "workshop/Works.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zud;
using shell::Changes;
using zud::test::CommittedChanges;
using zud::test::MachineRow;
using zud::test::TempInstall;
using zud::test::WorkshopFixture;
namespace kind = shell::kind;

namespace {

// A fixed date and time keep the writes that stamp them independent of the clock.
const QDate kToday(2026, 3, 2);
const QTime kNow(11, 15, 0);

// Clients 1..3; vouchers 10 (client 1: machines 1, 2), 11 (client 1: machine 3), 12 (client 2:
// machine 4, handed back on exit voucher 50 with machine 2), 13 (client 3: machine 5, repaired
// by user 2). Every machine is of catalogue chain 1 but machine 3, of chain 2.
struct Shop {
    TempInstall inst;
    // db is bound to inst's connection. It and f are declared after inst, so they are built after
    // it.
    storage::Connection &db = inst.db();
    WorkshopFixture f{db};
    Shop() {
        f.client(1, QStringLiteral("UN"), clients::kClientFinale);
        f.client(2, QStringLiteral("DEUX"), clients::kRevendeur);
        f.client(3, QStringLiteral("TROIS"), clients::kSociete);
        // The counters are advanced past the three inserted clients; otherwise the new client
        // would not get id 4, as the cases expect.
        for (int i = 0; i < 3; ++i)
            storage::Counters(db).advance(storage::Counter::code_client);
        f.catalogue(1, QStringLiteral("BOSCH"), QStringLiteral("GSB"), QStringLiteral("13RE"));
        f.catalogue(2, QStringLiteral("MAKITA"), QStringLiteral("HR"), QStringLiteral("2470"));
        f.user(2, QStringLiteral("SAMIR"));
        // Advanced past the seeded user, so the user added in the cases gets id 3.
        storage::Counters(db).advance(storage::Counter::code_user);
        f.voucher(10, 1, QDate(2026, 1, 5));
        f.voucher(11, 1, QDate(2026, 1, 6));
        f.voucher(12, 2, QDate(2026, 1, 7));
        f.voucher(13, 3, QDate(2026, 1, 8));
        f.machine(10, 1, {}, 1);
        // Machines 2 and 4 are in state 6 and marked as out, standing for machines already handed
        // back; the writes to them are expected to record nothing.
        f.machine(10, 2, {.etat = 6, .sortie = true, .lastEtat = 2}, 1);
        f.machine(11, 3, {.etat = 1}, 2);
        f.machine(12, 4, {.etat = 6, .sortie = true, .lastEtat = 2}, 1);
        f.machine(13, 5, {.reparateur = 2}, 1);
        // Voucher 50 is inserted with Valider set to 1, so toggleValidation devalidates it. Both
        // machine lines point at it.
        db.exec(QStringLiteral("UPDATE BonEntreDetails SET bonSortie=50 WHERE Id_machine IN (2, 4);"
                               "INSERT INTO BonSortie (id_bonS, id_client, MontantTotal, versement, Valider) "
                               "VALUES (50, 2, 1000, 0, 1);"
                               "INSERT INTO BonSortieDetails (id_bonS, Id_machine, TYPE_Details) VALUES (50, 2, %1), "
                               "(50, 4, %1)")
                    .arg(delivery::lineType::Machine));
    }
};

TEST(Changes, TheOutermostCommitHandsOnWhatItsTransactionsKept) {
    TempInstall inst;
    storage::Connection &db = inst.db();
    CommittedChanges d(db);
    // Two change kinds, so the merged text shows per-kind grouping.
    const storage::ChangeKind a{"a"}, b{"b"};
    {
        storage::Transaction outer(db);
        outer.touched(a, 1);
        {
            storage::Transaction kept(db);
            kept.touched(a, 2);
            kept.touched(b, {5, 6});
            // The committed inner transaction hands its ids to the enclosing one, not to the
            // listener.
            kept.commit();
        }
        {
            // Leaving scope without commit rolls back, and id 7 is dropped.
            storage::Transaction dropped(db); // rolled back
            dropped.touched(b, 7);
        }
        {
            // The inner commit merges id 9 into this transaction, and this transaction's rollback
            // then drops both 8 and 9.
            storage::Transaction dropped(db); // rolled back, with what a committed inner one gave it
            dropped.touched(b, 8);
            storage::Transaction inner(db);
            inner.touched(a, 9);
            inner.commit();
        }
        EXPECT_TRUE(d.texts().isEmpty()) << "nothing before the outermost commit";
        outer.commit();
    }
    // Only ids 1, 2, 5 and 6 reach the listener, in one batch, grouped by kind.
    EXPECT_EQ(d.texts(), QStringList{QStringLiteral("a:1,2 b:5,6")});

    d.clear();
    {
        // Without an outer commit, the inner transaction's committed id 2 is discarded with it.
        storage::Transaction outer(db); // rolled back: its committed inner one goes with it
        outer.touched(a, 1);
        storage::Transaction inner(db);
        inner.touched(b, 2);
        inner.commit();
    }
    // Committing a transaction that recorded nothing hands nothing on.
    storage::Transaction quiet(db); // recorded nothing
    quiet.commit();
    EXPECT_TRUE(d.texts().isEmpty());
}

TEST(Changes, AWriteTheEngineRefusesHandsOnNothing) {
    Shop s;
    // Running the rule first lines client 2's totals up with the store, so the later devalidation
    // is what moves them.
    clients::applyBalanceRule(s.db, 2); // the validated voucher's total: devalidating moves it
    CommittedChanges d(s.db);
    // Each write fails after recording what it had written: the payment before the client's
    // totals; the exit voucher and the totals (committed by the balance rule's own nested
    // transaction) before its machines.
    s.db.exec(QStringLiteral("CREATE TEMP TRIGGER totals_refused BEFORE UPDATE ON Clients "
                             "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
    // The trigger aborts any Clients update, so the payment write throws after it has already
    // recorded its own row.
    EXPECT_THROW(payments::addPayment(s.db, 3, {Money::fromCents(500), {}}, kToday, kNow, 1), storage::DbError);
    s.db.exec(QStringLiteral("DROP TRIGGER totals_refused;"
                             "CREATE TEMP TRIGGER machines_refused BEFORE UPDATE ON BonEntreDetails "
                             "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
    // The totals commit inside the balance rule's nested transaction, but the outer one rolls back
    // when the machine update is refused.
    EXPECT_THROW(delivery::toggleValidation(s.db, 50, 1), storage::DbError);
    EXPECT_TRUE(d.texts().isEmpty());
    // No transaction is left open after the throws.
    EXPECT_FALSE(s.db.inTransaction());

    s.db.exec(QStringLiteral("DROP TRIGGER machines_refused"));
    // With the trigger gone, the same toggle succeeds and hands on all three kinds in one batch.
    EXPECT_EQ(delivery::toggleValidation(s.db, 50, 1), delivery::Toggle::Devalidated);
    EXPECT_EQ(d.texts(), QStringList{QStringLiteral("client totals:2 exits:50 machines:2,4")});
}

TEST(Changes, EachWriteRecordsWhatItWroteAndNothingWhenItWroteNothing) {
    Shop s;
    shell::Session session(s.inst.database());
    session.CurrentUser = 1;
    const qint64 entry = s.f.priceEntry(QStringLiteral("VIDANGE"), 100, 200, 300, 50);
    qint64 work = 0;
    qint64 payment = 0;
    struct Case {
        const char *write;
        std::function<void()> run;
        QString recorded; // empty when nothing was handed on
    };
    // The cases run in order on one shop and share state. work and payment are set by earlier
    // cases and used by later ones, and each repeat case relies on the one before having already
    // applied.
    const Case cases[] = {
        {"state change", [&] { workshop::applyStateChange(s.db, 1, 1, workshop::etat::EnCours, kToday, kNow); }, "machines:1"},
        {"state change to the same state", [&] { workshop::applyStateChange(s.db, 1, 1, workshop::etat::EnCours, kToday, kNow); },
         ""},
        {"state change of a handed-back machine",
         [&] { workshop::applyStateChange(s.db, 1, 2, workshop::etat::EnCours, kToday, kNow); }, ""},
        {"work added", [&] { work = workshop::addWork(s.db, 1, 3, entry, kToday, kNow); }, "machines:3"},
        {"work added to a handed-back machine", [&] { workshop::addWork(s.db, 1, 4, entry, kToday, kNow); }, ""},
        {"work amounts", [&] { workshop::updateWorkAmounts(s.db, 1, work, Money::fromCents(7), Money()); }, "machines:3"},
        {"work notes", [&] { workshop::updateWorkDetails(s.db, 1, work, QStringLiteral("VU")); }, "machines:3"},
        {"work deleted", [&] { workshop::deleteWork(s.db, 1, work); }, "machines:3"},
        {"work already gone", [&] { workshop::deleteWork(s.db, 1, work); }, ""},
        {"repairer", [&] { workshop::setReparateur(s.db, 5, 1); }, "machines:5"},
        {"machine window closed", [&] { workshop::closeMachine(s.db, 5, std::nullopt); }, "machines:5"},
        {"client created",
         [&] {
             clients::Client k = clients::startNewClient(s.db, 1);
             k.RaisonSocial = QStringLiteral("QUATRE");
             clients::createClient(s.db, k, 1);
         },
         "clients:4"},
        {"client modified",
         [&] {
             clients::Client k = *clients::loadClient(s.db, 2);
             k.Ville = QStringLiteral("ORAN");
             clients::modifyClient(s.db, k, 1);
         },
         "clients:2"},
        {"client totals that move", [&] { clients::applyBalanceRule(s.db, 2); }, "client totals:2"},
        {"client totals already right", [&] { clients::applyBalanceRule(s.db, 2); }, ""},
        {"totals of no client", [&] { clients::applyBalanceRule(s.db, 99); }, ""},
        {"payment added",
         [&] {
             payment = payments::addPayment(s.db, 3, {Money::fromCents(500), {}}, kToday, kNow, 1).Id_versement;
         },
         QStringLiteral("client totals:3 payments:1")},
        {"payment modified, same amount",
         [&] {
             payments::modifyPayment(s.db, payment, {Money::fromCents(500), QStringLiteral("CHEQUE")}, kToday, kNow, 1);
         },
         QStringLiteral("payments:1")},
        {"payment deleted", [&] { payments::deletePayment(s.db, payment, 1); }, QStringLiteral("client totals:3 payments:1")},
        {"payment already gone", [&] { payments::deletePayment(s.db, payment, 1); }, ""},
        {"reception voucher saved",
         [&] {
             reception::ReceptionVoucher v(s.db, 1);
             EXPECT_TRUE(v.openExisting(11));
             v.setClient(3);
             v.save();
         },
         "receptions:11"},
        {"exit voucher devalidated", [&] { delivery::toggleValidation(s.db, 50, 1); }, "client totals:2 exits:50 machines:2,4"},
        {"exit voucher gone", [&] { delivery::toggleValidation(s.db, 51, 1); }, ""},
        {"user added",
         [&] {
             shell::UserRecord u;
             u.UtilisateurNom = u.FullName = QStringLiteral("NADIA");
             shell::addUser(s.db, u, {}, {});
         },
         "users:3"},
        {"user modified",
         [&] {
             shell::UserRecord u = shell::loadUser(s.db, 2);
             u.FullName = QStringLiteral("SAMIR B");
             shell::updateUser(s.db, u, {}, {});
         },
         "users:2"},
        {"catalogue entry added",
         [&] { catalogue::Catalogue(session).add(catalogue::Marque, 1, QStringLiteral("DEWALT"), true); }, "marques:3"},
        {"catalogue entry renamed",
         [&] { catalogue::Catalogue(session).rename(catalogue::Modele, 2, QStringLiteral("HR2"), QStringLiteral("HR"), true); },
         "models:2"},
        {"catalogue entry refused",
         [&] { catalogue::Catalogue(session).add(catalogue::Marque, 1, QStringLiteral("BOSCH"), true); }, ""},
        {"price list entry removed", [&] { catalogue::Works(session).remove(entry); },
         QStringLiteral("price list of works:%1").arg(entry)},
    };
    // A fresh listener per case captures only that case's writes. An empty expected text means
    // nothing was handed on.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.write);
        CommittedChanges d(s.db);
        k.run();
        EXPECT_EQ(d.texts().join(u'|'), k.recorded);
    }
}

TEST(Changes, WorkshopRowsToRereadFollowWhatShowsOnTheRowsListedAndStored) {
    Shop s;
    // The list is read before the update below, so its rows still show machine 1 on voucher 10.
    const storage::RowSet listed = workshop::loadAtelier(s.db, workshop::kAllView);
    // A line moved to voucher 13 since the list was read: its old voucher and its new one
    // both reach it (through the listed row, through the stored line).
    s.db.exec(QStringLiteral("UPDATE BonEntreDetails SET id_bonR=13 WHERE Id_machine=1"));
    struct Case {
        Changes changed;
        QList<qint64> rows;
    };
    // Ids are deduplicated and sorted, and an unlisted machine id such as 999 is still returned.
    // Receptions 13 reaches machine 1 through the stored line and machine 5 through the listed
    // row. Clients 3 reaches machine 1 because its stored voucher is now 13. A kind the list does
    // not show yields nothing.
    const Case cases[] = {
        {{{kind::Machines, {5, 3, 5, 999}}}, {3, 5, 999}},
        {{{kind::Receptions, {10}}}, {1, 2}},
        {{{kind::Receptions, {13}}}, {1, 5}},
        {{{kind::Clients, {1}}}, {1, 2, 3}},
        {{{kind::Clients, {3}}}, {1, 5}},
        {{{kind::ClientTotals, {1}}}, {}}, // the workshop list shows no totals
        {{{kind::Exits, {50}}}, {2, 4}},
        {{{kind::Machines, {4}}, {kind::Receptions, {11}}, {kind::Exits, {50}}}, {2, 3, 4}},
        {{{kind::Users, {2}}}, {5}},              // the repairer's name
        {{{kind::Users, {3}}}, {}},               // a user who repairs nothing
        {{{catalogue::kind::Marques, {2}}}, {3}}, // the catalogue's texts
        {{{catalogue::kind::Familles, {1}}, {catalogue::kind::References, {2}}}, {1, 2, 3, 4, 5}},
        {{{catalogue::kind::Models, {7}}}, {}}, // an entry no machine names yet
        {{{catalogue::kind::Pannes, {1}}, {storage::ChangeKind("kind of another subsystem"), {3}}}, {}},
        {{}, {}},
    };
    // The changes text is traced, so a failing case shows which set of changes it was.
    for (const Case &k : cases) {
        SCOPED_TRACE(test::changesText(k.changed).toStdString());
        EXPECT_EQ(workshop::atelierRowsToReread(s.db, listed, k.changed), k.rows);
    }
}

TEST(Changes, ReceptionExitAndClientRowsToRereadFollowTheWrittenRows) {
    Shop s;
    const storage::RowSet receptions = reception::loadReceptionList(s.db);
    // Exit voucher 51 is for client 3, written by user 2, and is inserted before the exit list is
    // read so that it appears there.
    s.db.exec(QStringLiteral("INSERT INTO BonSortie (id_bonS, id_client, Utilisateur_Code) VALUES (51, 3, 2)"));
    const storage::RowSet exits = delivery::loadExitList(s.db);
    // Voucher 13 passed to client 1 since the list was read: the row listed says client 3.
    s.db.exec(QStringLiteral("UPDATE BonEntre SET id_client=1 WHERE id_bonR=13"));
    struct Case {
        Changes changed;
        QList<qint64> vouchers, exitVouchers, clients;
    };
    // Unlike the workshop list, a client change reaches reception rows only through the listed
    // client: client 1 reaches vouchers 10 and 11 but not 13. The client list follows the store,
    // so voucher 13 maps to client 1. Exit 50 reaches vouchers 10 and 12 through its machines 2
    // and 4. User 1 reaches all four reception vouchers, and user 2 reaches only exit 51.
    const Case cases[] = {
        {{{kind::Receptions, {12, 10, 12}}}, {10, 12}, {}, {1, 2}},
        {{{kind::Receptions, {13}}}, {13}, {}, {1}},
        {{{kind::Clients, {3}}}, {13}, {51}, {3}},
        {{{kind::Clients, {1}}}, {10, 11}, {}, {1}},
        {{{kind::ClientTotals, {2}}}, {}, {}, {2}}, // only the client list shows them
        {{{kind::Exits, {50}}}, {10, 12}, {50}, {2}},
        {{{kind::Machines, {1}}}, {}, {}, {}},
        {{{kind::Users, {1}}}, {10, 11, 12, 13}, {}, {}}, // who wrote the voucher
        {{{kind::Users, {2}}}, {}, {51}, {}},
    };
    // Each case checks all three lists against the same changes, so a kind shown by one list but
    // not another is checked both ways.
    for (const Case &k : cases) {
        SCOPED_TRACE(test::changesText(k.changed).toStdString());
        EXPECT_EQ(reception::receptionRowsToReread(s.db, receptions, k.changed), k.vouchers);
        EXPECT_EQ(delivery::exitRowsToReread(s.db, exits, k.changed), k.exitVouchers);
        EXPECT_EQ(clients::clientRowsToReread(s.db, k.changed), k.clients);
    }
}

} // namespace
