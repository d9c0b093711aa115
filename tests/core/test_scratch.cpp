/*
 * These tests check how the reception and exit voucher windows' scratch tables (the Temp tables)
 * are moved into the stored voucher tables. A test fills the scratch rows, then calls
 * ReceptionScratch or ExitScratch: SaveBon(true) stores a new voucher and advances its counter,
 * while EditBon(n) followed by SaveBon(false) rewrites stored voucher n from the scratch.
 * Clear_table_BonTemp throws the scratch away without storing anything. The tests also require
 * that a failed save leaves the stored voucher, the typed scratch rows and the counter as they
 * were, and that a new voucher never reuses a stored number.
 */
#include "storage/Counters.h"
#include "storage/Scratch.h"
#include "support/Dump.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

using namespace zud::storage;
using zud::test::dump;
using zud::test::TempInstall;

namespace {

QString dumpVoucher(Connection &db, int n) {
    // Each of the four dumps is ordered by its first two columns and they are joined with "#"
    // lines, so one string comparison covers header, lines, declared faults and history.
    const QString w = QStringLiteral(" where id_bonR=%1 order by 1,2").arg(n);
    return dump(db, "select * from BonEntre" + w) + "\n#\n" + dump(db, "select * from BonEntreDetails" + w) + "\n#\n" +
           dump(db, "select * from panes_dclare" + w) + "\n#\n" + dump(db, "select * from historique_etat" + w);
}

// A scratch reception voucher N for client 1 with machines `machines`, each with one
// declared fault and its first state-history row (as the voucher window writes them).
void fillReceptionScratch(Connection &db, int n, std::initializer_list<int> machines) {
    db.exec(QStringLiteral("INSERT INTO BonEntreTemp VALUES (%1, 1, NULL, '2026-12-01', 1, '10:00:00', NULL)").arg(n));
    for (int m : machines) {
        // Every line gets the serial "SN" followed by its machine id, with state 0 and priority 1.
        db.exec(QStringLiteral("INSERT INTO BonEntreDetailsTemp (id_bonR, Id_machine, serial_n, etat_ent, Periorite) "
                               "VALUES (%1, %2, 'SN%2', 0, 1)")
                    .arg(n)
                    .arg(m));
        // .arg(n) fills %1 and .arg(m) fills %2, so the machine id goes in the first column and
        // the voucher number last.
        db.exec(QStringLiteral("INSERT INTO panes_dclareTemp VALUES (%2, 3, %1)").arg(n).arg(m));
        // The history row's own id equals the machine id, which keeps it apart from the workshop
        // history rows (ids 9 and 10) added later.
        db.exec(
            QStringLiteral("INSERT INTO historique_etatTemp VALUES (%2, %2, '2026-12-01', '10:00:00', 0, 1, %1)").arg(n).arg(m));
    }
}

// Returns the first value of the first row as an int, used for counts and for single columns
// alike.
int count(Connection &db, const char *sql) { return db.scalar(QString::fromLatin1(sql)).toInt(); }

} // namespace

TEST(ReceptionScratch, NewVoucherIsNumberedWhenSavedAndAbandonLeavesNothing) {
    TempInstall inst;
    auto &db = inst.db();
    ReceptionScratch scratch(db);
    fillReceptionScratch(db, 1, {1, 2});
    // Abandoning the scratch stores nothing and consumes no number.
    scratch.Clear_table_BonTemp();
    EXPECT_EQ(count(db, "select count(*) from BonEntre"), 0);
    EXPECT_EQ(count(db, "select count(*) from BonEntreDetailsTemp"), 0);
    EXPECT_EQ(Counters(db).current(Counter::Code_BonReception), 0);

    fillReceptionScratch(db, 1, {1, 2});
    // The first new voucher gets number 1, and the scratch tables are emptied after the save.
    EXPECT_EQ(scratch.SaveBon(true), 1);
    EXPECT_EQ(Counters(db).current(Counter::Code_BonReception), 1);
    EXPECT_EQ(count(db, "select count(*) from BonEntreDetails where id_bonR=1"), 2);
    EXPECT_EQ(count(db, "select count(*) from historique_etat where Id_bonR=1"), 2);
    EXPECT_EQ(count(db, "select count(*) from BonEntreTemp") + count(db, "select count(*) from panes_dclareTemp"), 0);
}

TEST(ReceptionScratch, ModifyingKeepsWorkshopDataAndRemovedMachineTakesOnlyItsReceptionRows) {
    TempInstall inst;
    auto &db = inst.db();
    ReceptionScratch scratch(db);
    fillReceptionScratch(db, 1, {1, 2});
    scratch.SaveBon(true);
    // Workshop life of the machines after reception.
    db.exec("UPDATE BonEntreDetails SET etat_ent=2, MontantTotal=150000, sortie=1, bonSortie=4, Sms_Sent=2, "
            "Code_barre='6000000101' WHERE Id_machine=1;"
            "INSERT INTO historique_etat VALUES (1, 9, '2026-12-02', '11:00:00', 2, 1, NULL);"
            "INSERT INTO historique_etat VALUES (2, 10, '2026-12-02', '11:00:00', 1, 1, NULL);"
            "INSERT INTO Trav_effect (Id_machine, Prix, Designation) VALUES (2, 5000, 'SOUDURE');"
            "INSERT INTO BonSortieDetails (id_bonS, Id_machine, TYPE_Details) VALUES (4, 2, 1);");

    const QString before = dumpVoucher(db, 1);
    // A round trip through the scratch with no change must leave every stored row identical,
    // including the workshop state, amount, exit link and barcode set on machine 1.
    scratch.EditBon(1);
    scratch.SaveBon(false);
    EXPECT_EQ(dumpVoucher(db, 1), before);

    scratch.EditBon(1);
    // Removing machine 2 deletes its stored line, its fault and its reception history row. The
    // workshop history, work done and exit line for it stay.
    db.exec("DELETE FROM BonEntreDetailsTemp WHERE Id_machine=2; DELETE FROM panes_dclareTemp WHERE Id_machine=2;"
            "DELETE FROM historique_etatTemp WHERE Id_machine=2;");
    scratch.SaveBon(false);
    EXPECT_EQ(count(db, "select count(*) from BonEntreDetails"), 1);
    EXPECT_EQ(count(db, "select count(*) from panes_dclare where Id_machine=2"), 0);
    EXPECT_EQ(count(db, "select count(*) from historique_etat where Id_machine=2"), 1); // the workshop entry stays
    EXPECT_EQ(count(db, "select count(*) from Trav_effect where Id_machine=2"), 1);
    EXPECT_EQ(count(db, "select count(*) from BonSortieDetails where Id_machine=2"), 1);
    EXPECT_EQ(count(db, "select MontantTotal from BonEntreDetails where Id_machine=1"), 150000);
}

TEST(ReceptionScratch, EngineErrorDuringSaveLeavesStoredVoucherAndScratchIntact) {
    TempInstall inst;
    auto &db = inst.db();
    ReceptionScratch scratch(db);
    fillReceptionScratch(db, 1, {1});
    scratch.SaveBon(true);
    const QString before = dumpVoucher(db, 1);

    scratch.EditBon(1);
    db.exec("UPDATE BonEntreDetailsTemp SET serial_n='CHANGED'");
    // The trigger makes the history insert fail partway through the save. The stored voucher must
    // be unchanged and the edited scratch line kept for another try.
    db.exec("CREATE TRIGGER fail_history BEFORE INSERT ON historique_etat BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    EXPECT_THROW(scratch.SaveBon(false), DbError);
    EXPECT_EQ(dumpVoucher(db, 1), before);
    EXPECT_EQ(count(db, "select count(*) from BonEntreDetailsTemp where serial_n='CHANGED'"), 1);

    // A new voucher that fails keeps its number unconsumed.
    scratch.Clear_table_BonTemp();
    fillReceptionScratch(db, 2, {5});
    // Voucher 2 fails on the same trigger, so the counter stays at 1.
    EXPECT_THROW(scratch.SaveBon(true), DbError);
    EXPECT_EQ(Counters(db).current(Counter::Code_BonReception), 1);
    EXPECT_EQ(count(db, "select count(*) from BonEntre where id_bonR=2"), 0);
}

TEST(ExitScratch, SaveTotalsLinesAndTakesMachinesOut) {
    TempInstall inst;
    auto &db = inst.db();
    fillReceptionScratch(db, 1, {1});
    ReceptionScratch(db).SaveBon(true);

    ExitScratch scratch(db);
    db.exec(
        "INSERT INTO BonSortieTemp (id_bonS, id_client, Date_sortie, versement, Valider) VALUES (1, 1, '2026-12-05', 20000, 0);"
        "INSERT INTO BonSortieDetailsTemp (id_bonS, id_bonR, Id_Bondetail, Id_machine, Montant, article_Qte, TYPE_Details, "
        "PrixFraisTotal) "
        "VALUES (1, 1, 1, 1, 40000, 1, 1, 3000);"
        "INSERT INTO BonSortieDetailsTemp (id_bonS, Id_Bondetail, Montant, article_Qte, TYPE_Details, AutresDesignation, "
        "PrixFraisTotal) "
        "VALUES (1, 2, 15000, 3, 0, 'CABLE', 0);");
    // Worked total: 40000 × 1 + 15000 × 3 = 85000, with fees of 3000 kept apart. The remaining
    // amount is 85000 − 20000 paid = 65000. A value of 101 means sortie = 1 and bonSortie = 1.
    EXPECT_EQ(scratch.SaveBon(true, 1), 1);
    EXPECT_EQ(count(db, "select MontantTotal from BonSortie where id_bonS=1"), 85000);
    EXPECT_EQ(count(db, "select PrixFraisTotal from BonSortie where id_bonS=1"), 3000);
    EXPECT_EQ(count(db, "select resteapayer from BonSortie where id_bonS=1"), 65000);
    EXPECT_EQ(count(db, "select sortie*100+bonSortie from BonEntreDetails where Id_machine=1"), 101);
    EXPECT_EQ(Counters(db).current(Counter::Code_BonSortie), 1);

    scratch.EditBon(1);
    db.exec("DELETE FROM BonSortieDetailsTemp");
    // Saving with every line deleted keeps the header with a total of 0, removes the stored lines
    // and clears the scratch.
    scratch.SaveBon(false, 1);
    EXPECT_EQ(count(db, "select count(*) from BonSortie"), 1);
    EXPECT_EQ(count(db, "select MontantTotal from BonSortie where id_bonS=1"), 0);
    EXPECT_EQ(count(db, "select count(*) from BonSortieDetails"), 0);
    EXPECT_EQ(count(db, "select count(*) from BonSortieTemp"), 0);
}

TEST(Scratch, ANewVoucherNeverTakesAStoredNumberWhateverTheClient) {
    TempInstall inst;
    auto &db = inst.db();
    fillReceptionScratch(db, 600, {1});
    ReceptionScratch reception(db);
    reception.SaveBon(true);
    db.exec("INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, MontantTotal, Valider) VALUES (40, 1, '2026-12-05', 0, 0)");
    // The counters lag one behind what is stored.
    db.exec("UPDATE COMPTER SET Code_BonReception=599, Code_BonSortie=39");
    const QString stored = dumpVoucher(db, 600);

    // Reception voucher 600 again, for another client.
    fillReceptionScratch(db, 600, {2});
    db.exec("UPDATE BonEntreTemp SET id_client=2");
    try {
        reception.SaveBon(true);
        FAIL() << "a second voucher 600 was saved";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("600"))) << e.message().toStdString();
    }
    EXPECT_EQ(dumpVoucher(db, 600), stored);
    EXPECT_EQ(count(db, "select count(*) from BonEntreDetailsTemp"), 1); // the typed lines are kept
    EXPECT_EQ(Counters(db).current(Counter::Code_BonReception), 599);

    ExitScratch exit(db);
    db.exec("INSERT INTO BonSortieTemp (id_bonS, id_client, Date_sortie, versement, Valider) VALUES (40, 2, '2026-12-06', 0, 0);"
            "INSERT INTO BonSortieDetailsTemp (id_bonS, id_bonR, Id_Bondetail, Id_machine, Montant, article_Qte, TYPE_Details) "
            "VALUES (40, 600, 1, 1, 40000, 1, 1);");
    // Exit 40 for client 2 must fail: the stored exit keeps client 1, machine 1 stays in, and the
    // counter stays at 39.
    EXPECT_THROW(exit.SaveBon(true, 1), DbError);
    EXPECT_EQ(count(db, "select count(*) from BonSortie"), 1);
    EXPECT_EQ(count(db, "select id_client from BonSortie where id_bonS=40"), 1);
    EXPECT_EQ(count(db, "select sortie from BonEntreDetails where Id_machine=1"), 0); // the machine is not taken out
    EXPECT_EQ(Counters(db).current(Counter::Code_BonSortie), 39);
}
