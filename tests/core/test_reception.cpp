/*
 * Tests the reception voucher editor, the reception list and its search filters, and the catalogue
 * and remark lookups. Each test runs on a temporary install that Fixture fills with a user, two
 * clients, one family-to-reference catalogue chain and two faults. A ReceptionVoucher is started
 * or opened; its machine lines are added, modified or removed in Temp tables, and save() writes
 * them to the real tables. cancel() drops that work but keeps the machine and history numbers
 * already taken. dumpAll snapshots the voucher tables and the counters as text, so a test can
 * prove that a save without edits changed no row.
 */
#include "reception/ReceptionList.h"
#include "reception/ReceptionLookups.h"
#include "reception/ReceptionVoucher.h"
#include "storage/Counters.h"
#include "support/Dump.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

using namespace zud::reception;
using namespace zud::storage;
using zud::test::dump;
using zud::test::TempInstall;

namespace {

const QDate kToday(2026, 12, 16);
const QTime kNow(10, 30, 0);

// Each table is ordered by its first two columns, and the tables are separated by '#' lines.
// COMPTER is included so that consumed counter values show in the snapshot.
QString dumpAll(Connection &db) {
    QString out;
    for (const char *t : {"BonEntre", "BonEntreDetails", "panes_dclare", "historique_etat", "Trav_effect", "COMPTER"})
        out += dump(db, QStringLiteral("select * from %1 order by 1, 2").arg(QString::fromLatin1(t))) + "\n#\n";
    return out;
}

qint64 scalar(Connection &db, const QString &sql) { return db.scalar(sql).toLongLong(); }

struct Fixture {
    TempInstall inst;
    Connection &db = inst.db();
    Fixture() {
        // ZevConfig sets default family 1 and default repairer 2, which newLine picks up through
        // readLineDefaults.
        db.exec("INSERT INTO Utilisateurs (Utilisateur_Code, FullName) VALUES (2, 'KARIM');"
                "INSERT INTO Clients (id_client, RaisonSocial, Telephone, Ville, Region, Adresse) VALUES "
                "(5, 'BENALI AHMED', '0550123456', 'ORAN', 'OUEST', 'RUE 1'), (6, 'SARL ZED', '021', 'ALGER', 'CENTRE', 'BD 2');"
                "INSERT INTO familles (id_famille, famille) VALUES (1, 'TELEVISEUR'), (2, 'LAVE LINGE');"
                "INSERT INTO Marques (id_famille, id_marque, marque) VALUES (1, 10, 'SAMSUNG');"
                "INSERT INTO Models (id_marque, id_model, Model_ent) VALUES (10, 20, 'UE40');"
                "INSERT INTO References_list (id_model, id_reference, Reference_ent) VALUES (20, 30, 'X1');"
                "INSERT INTO Liste_panes (id_panes, Pane_ent) VALUES (1, 'NE S''ALLUME PAS'), (2, 'PAS DE SON');"
                "UPDATE ZevConfig SET BonR_Def_famille=1, DefReparateur=2;");
    }
    // Only the fault id and its text are set; the first two fields are left at 0.
    FaultList faults(std::initializer_list<std::pair<int, const char *>> list) {
        FaultList f;
        for (auto [id, t] : list)
            f.add({0, 0, id, QString::fromUtf8(t)});
        return f;
    }
    // A saved voucher for client 5 with `n` machines (each with fault 1), voucher number returned.
    qint64 savedVoucher(int n) {
        ReceptionVoucher v(db, 1);
        // A fixed random source makes each machine's barcode predictable.
        v.setRandomSource([] { return 42; });
        v.startNew(kToday, kNow);
        v.setClient(5);
        for (int i = 0; i < n; ++i) {
            MachineLine l = v.newLine(readLineDefaults(db));
            l.id_marque = 10, l.id_model = 20, l.Id_reference = 30, l.serial_n = QStringLiteral("SN%1").arg(i);
            v.addLine(l, faults({{1, "NE S'ALLUME PAS"}}), kToday, kNow);
        }
        return v.save();
    }
    // The current value of the counter, not the next one to be handed out.
    qint64 counter(Counter c) { return Counters(db).current(c); }
};

} // namespace

TEST(ReceptionVoucher, CancelledNewVoucherKeepsItsNumberButConsumesMachineAndHistoryNumbers) {
    Fixture f;
    ReceptionVoucher v(f.db, 1);
    // The first voucher gets number 1; the two blank lines take machine numbers 1 and 2 and
    // history ids 1 and 2.
    EXPECT_EQ(v.startNew(kToday, kNow), 1);
    for (int i = 0; i < 2; ++i)
        v.addLine(v.newLine({}), {}, kToday, kNow);
    EXPECT_EQ(v.lineCount(), 2);
    v.cancel();
    // After cancel the voucher counter is still 0, so voucher number 1 is free again, while the
    // machine and history counters stay at 2.
    EXPECT_EQ(f.counter(Counter::Code_BonReception), 0);
    EXPECT_EQ(f.counter(Counter::Code_Machine), 2);
    EXPECT_EQ(f.counter(Counter::Id_historique), 2);
    EXPECT_EQ(scalar(f.db, "select count(*) from BonEntreDetails") + scalar(f.db, "select count(*) from BonEntreDetailsTemp") +
                  scalar(f.db, "select count(*) from historique_etatTemp"),
              0);
    // The next voucher takes the same number; its first machine the next machine number.
    EXPECT_EQ(v.startNew(kToday, kNow), 1);
    EXPECT_EQ(v.newLine({}).Id_machine, 3);
}

TEST(ReceptionVoucher, AddedLineCarriesDefaultsBarcodeFaultsAndFirstHistoryRowAndSaveJournals) {
    Fixture f;
    ReceptionVoucher v(f.db, 1);
    v.setRandomSource([] { return 42; });
    v.startNew(kToday, kNow);
    // The counters are set to 16 and 99, so the next machine is 17 and its first history row is
    // 100.
    f.db.exec("UPDATE COMPTER SET Code_Machine = 16, Id_historique = 99");
    MachineLine l = v.newLine(readLineDefaults(f.db));
    EXPECT_EQ(l.Id_machine, 17);
    EXPECT_EQ(l.Id_famille, 1);
    EXPECT_EQ(l.Famille, "TELEVISEUR");
    EXPECT_EQ(l.Reparateur, 2);
    EXPECT_EQ(l.Code_barre, "6000004217");
    v.addLine(l, f.faults({{2, "PAS DE SON"}, {1, "NE S'ALLUME PAS"}}), kToday, kNow);

    EXPECT_EQ(dump(f.db, "select id_bonR, Id_machine, Id_famille, id_marque, Id_reference, sortie, etat_ent, Reparateur, "
                         "Periorite, LastModifdata, LastTravauxModif, mPannes, Code_barre from BonEntreDetailsTemp"),
              "1|17|1|0|0|0|0|2|<null>|2026-12-16|2026-12-16| -PAS DE SON -NE S'ALLUME PAS|6000004217");
    EXPECT_EQ(dump(f.db, "select * from historique_etatTemp"), "17|100|2026-12-16|10:30:00|0|1|1");
    // One fault row per declared fault, in the order given.
    EXPECT_EQ(dump(f.db, "select Id_machine, id_pane, Id_bonR from panes_dclareTemp order by rowid"), "17|2|1\n17|1|1");

    // Saving needs a client; a refused save writes nothing.
    EXPECT_THROW(v.save(), DbError);
    EXPECT_EQ(scalar(f.db, "select count(*) from BonEntre"), 0);
    v.setClient(5);
    // The voucher counter only reaches 1 on save, and save returns that number.
    EXPECT_EQ(v.save(), 1);
    EXPECT_EQ(f.counter(Counter::Code_BonReception), 1);
    EXPECT_EQ(dump(f.db, "select id_bonR, id_client, Date_entre, Time_ent, Utilisateur_Code from BonEntre"),
              "1|5|2026-12-16|10:30:00|1");
    EXPECT_EQ(scalar(f.db, "select count(*) from historique_etat where Id_bonR=1 and etat=0"), 1);
    EXPECT_EQ(dump(f.db, "select hUtilisateur, hAction, hObject, hLien from User_Historique"), "1|3|1|1");
    // After the save the Temp tables for the voucher and its faults are empty.
    EXPECT_EQ(scalar(f.db, "select count(*) from BonEntreTemp") + scalar(f.db, "select count(*) from panes_dclareTemp"), 0);
}

TEST(ReceptionVoucher, ModifyAndSaveWithoutChangeLeavesEveryRowIdenticalAndKeepsWorkshopData) {
    Fixture f;
    const qint64 N = f.savedVoucher(2);
    // Workshop columns (state, amounts, SMS count, previous state, exit date) and a later history
    // row are written directly, as the workshop would write them.
    f.db.exec("UPDATE BonEntreDetails SET etat_ent=2, MontantTotal=150000, PrixFraisTotal=2000, Sms_Sent=3, "
              "LastEtat_ent=1, Date_sortie='2026-12-20' WHERE Id_machine=1;"
              "INSERT INTO historique_etat VALUES (1, 9, '2026-12-17', '11:00:00', 2, 1, NULL);");
    const QString before = dumpAll(f.db);
    ReceptionVoucher v(f.db, 1);
    ASSERT_TRUE(v.openExisting(N));
    EXPECT_EQ(v.save(), N);
    // Opening the voucher and saving it unchanged leaves every dumped row and counter identical.
    EXPECT_EQ(dumpAll(f.db), before);
    EXPECT_EQ(dump(f.db, "select hAction, hObject, hLien from User_Historique order by rowid desc limit 1"), "2|1|1");

    // Editing a line's identity keeps the workshop's columns of that line.
    ASSERT_TRUE(v.openExisting(N));
    MachineLine l = *v.line(1);
    l.serial_n = QStringLiteral("NEW");
    l.Periorite = 1;
    // Modifying with a date three days later sets LastModifdata to 2026-12-19 but leaves
    // LastTravauxModif at 2026-12-16. The workshop columns and the barcode are kept.
    EXPECT_EQ(v.modifyLine(l, f.faults({{2, "PAS DE SON"}}), kToday.addDays(3)), LineRefusal::None);
    v.save();
    EXPECT_EQ(dump(f.db,
                   "select serial_n, Periorite, etat_ent, MontantTotal, PrixFraisTotal, Sms_Sent, LastEtat_ent, "
                   "Date_sortie, Code_barre, LastModifdata, LastTravauxModif, mPannes from BonEntreDetails where Id_machine=1"),
              "NEW|1|2|150000|2000|3|1|2026-12-20|6000000421|2026-12-19|2026-12-16| -PAS DE SON");
    // The later history row written above survives next to the reception row.
    EXPECT_EQ(scalar(f.db, "select count(*) from historique_etat where Id_machine=1"), 2);
}

TEST(ReceptionVoucher, LineOnExitVoucherIsLockedWhileDateAndClientStillChange) {
    Fixture f;
    const qint64 N = f.savedVoucher(2);
    // Machine 2 is placed on exit voucher 4, which locks its line.
    f.db.exec("UPDATE BonEntreDetails SET sortie=1, bonSortie=4 WHERE Id_machine=2");
    ReceptionVoucher v(f.db, 1);
    ASSERT_TRUE(v.openExisting(N));
    MachineLine l = *v.line(2);
    l.serial_n = QStringLiteral("CHANGED");
    // Modifying or removing a locked line is refused with Exited, and an unknown line with NoLine.
    // The voucher's date and client can still change and be saved.
    EXPECT_EQ(v.modifyLine(l, {}), LineRefusal::Exited);
    EXPECT_EQ(v.removeLine(2), LineRefusal::Exited);
    EXPECT_EQ(v.removeLine(99), LineRefusal::NoLine);
    v.setDate(QDate(2026, 12, 1));
    v.setClient(6);
    v.save();
    EXPECT_EQ(dump(f.db, "select id_client, Date_entre from BonEntre"), "6|2026-12-01");
    EXPECT_EQ(dump(f.db, "select serial_n, sortie, bonSortie, mPannes from BonEntreDetails where Id_machine=2"),
              "SN1|1|4| -NE S'ALLUME PAS");
    EXPECT_EQ(scalar(f.db, "select count(*) from panes_dclare where Id_machine=2"), 1);
}

TEST(ReceptionVoucher, RemovedLineTakesItsFaultsAndReceptionHistoryRowOnly) {
    Fixture f;
    const qint64 N = f.savedVoucher(2);
    // A history row 9 with no voucher number and a work row are added for machine 1.
    f.db.exec("INSERT INTO historique_etat VALUES (1, 9, '2026-12-17', '11:00:00', 1, 1, NULL);"
              "INSERT INTO Trav_effect (Id_machine, Prix, Designation) VALUES (1, 5000, 'SOUDURE');");
    ReceptionVoucher v(f.db, 1);
    ASSERT_TRUE(v.openExisting(N));
    EXPECT_EQ(v.removeLine(1), LineRefusal::None);
    EXPECT_EQ(v.lineCount(), 1);
    v.save();
    EXPECT_EQ(dump(f.db, "select Id_machine from BonEntreDetails"), "2");
    EXPECT_EQ(dump(f.db, "select Id_machine from panes_dclare"), "2");
    // Only machine 1's reception history row, the one with Id_bonR 1, goes. Row 9, with a null
    // Id_bonR, stays, and "2|2|1" is machine 2's reception row.
    EXPECT_EQ(dump(f.db, "select Id_machine, Id_historique, Id_bonR from historique_etat order by 1, 2"), "1|9|<null>\n2|2|1");
    EXPECT_EQ(scalar(f.db, "select count(*) from Trav_effect where Id_machine=1"), 1);
}

TEST(ReceptionVoucher, DeclaredFaultsAreUniqueAndAnEmptyListClearsThem) {
    Fixture f;
    FaultList list;
    EXPECT_TRUE(list.add({7, 1, 1, QStringLiteral("A")}));
    EXPECT_TRUE(list.add({7, 1, 2, QStringLiteral("B")}));
    // Adding the same fault entry a second time is refused, so the list keeps two entries.
    EXPECT_FALSE(list.add({7, 1, 1, QStringLiteral("A")}));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.mPannes(), " -A -B");

    const qint64 N = f.savedVoucher(1);
    ReceptionVoucher v(f.db, 1);
    v.openExisting(N);
    FaultList loaded;
    // LoadPannes(1) reads the stored faults of machine 1.
    loaded.assign(v.LoadPannes(1));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.rows()[0].panne, "NE S'ALLUME PAS");
    loaded.clear();
    // Modifying with an empty list clears both mPannes and the stored fault rows.
    v.modifyLine(*v.line(1), loaded);
    EXPECT_EQ(v.line(1)->mPannes, "");
    EXPECT_TRUE(v.LoadPannes(1).empty());
}

TEST(ReceptionVoucher, BarcodeIsComputedOn64Bits) {
    struct Case {
        int r;
        qint64 machine;
        const char *barcode;
    } cases[] = {
        {42, 17, "6000004217"},
        {0, 5, "6000000005"},          // "05" reads as 5
        {998, 1234567, "69981234567"}, // above 2^31
        {7, 99999999, "6799999999"},
    };
    // The random part and the machine number must both come out whole, including results that
    // exceed 32 bits.
    for (const Case &c : cases)
        EXPECT_EQ(machineBarcode(c.r, c.machine), c.barcode) << c.r << " " << c.machine;
}

TEST(ReceptionList, SearchModesFilterLoadedRows) {
    Fixture f;
    // Voucher 5 belongs to client 6 and is dated the 25th; all the others belong to client 5 and
    // are dated the 10th.
    for (int id : {5, 12, 112, 120, 121, 212})
        f.db.exec(QStringLiteral("INSERT INTO BonEntre (id_bonR, id_client, Date_entre, Utilisateur_Code) "
                                 "VALUES (%1, %2, '2026-12-%3', 1)")
                      .arg(id)
                      .arg(id == 5 ? 6 : 5)
                      .arg(id == 5 ? 25 : 10));
    RowSet rows = loadReceptionList(f.db);
    ASSERT_EQ(rows.rowCount(), 6);
    // Row 0 is voucher 5; user 1's name is shown as ADMINISTRATEUR.
    EXPECT_EQ(rows.text(0, rows.columnIndex("client")), "SARL ZED");
    EXPECT_EQ(rows.text(0, rows.columnIndex("User_txt")), "ADMINISTRATEUR");
    const int cId = rows.columnIndex("id_bonR");

    struct Case {
        ListSearchMode mode;
        bool motEntier;
        const char *text;
        std::vector<qint64> found;
    } cases[] = {
        {ListSearchMode::NBon, false, "12", {12, 112, 120, 121, 212}},
        {ListSearchMode::NBon, true, "12", {12}},
        {ListSearchMode::Tous, false, "ZED", {5}},
        {ListSearchMode::Tous, true, "ZED", {5}},
        {ListSearchMode::Tous, false, "0550", {12, 112, 120, 121, 212}},
        {ListSearchMode::Tous, false, "25/12", {5}},
        {ListSearchMode::DateBon, false, "10/12/2026", {12, 112, 120, 121, 212}},
        {ListSearchMode::DateBon, true, "2026-12", {}}, // the stored form is not what the list shows
        {ListSearchMode::Tous, false, "XYZ'", {}},
    };
    // NBon matches part of the number unless whole-word is set, which needs the exact number. Tous
    // searches the client name, the phone and the displayed date. DateBon matches the displayed
    // dd/MM/yyyy form, not the stored one. A quote in the text is just text and finds nothing.
    for (const Case &c : cases) {
        RowFilter filter = receptionListFilter(rows, c.mode, c.motEntier, QString::fromUtf8(c.text));
        ASSERT_TRUE(filter);
        std::vector<qint64> found;
        for (int r = 0; r < rows.rowCount(); ++r)
            if (filter(rows, r))
                found.push_back(rows.integer(r, cId));
        EXPECT_EQ(found, c.found) << c.text << " mode " << int(c.mode) << " mot entier " << c.motEntier;
    }
    // For empty text the filter is empty (false), not a filter that matches every row.
    EXPECT_FALSE(receptionListFilter(rows, ListSearchMode::NBon, true, QString()));
}

TEST(ReceptionList, EarlierMachinesAreTheClientsHandedBackOrCancelledOnes) {
    Fixture f;
    f.savedVoucher(3);
    // Machines 1 and 3 are set to states 6 and 7; machine 2 keeps state 0 and is left out of the
    // list.
    f.db.exec("UPDATE BonEntreDetails SET etat_ent=6 WHERE Id_machine=1; UPDATE BonEntreDetails SET etat_ent=7, "
              "Code_barre='6000000003' WHERE Id_machine=3;");
    RowSet rows;
    // Client 0 gives -1, client 6 has no such machines and gives 0, and client 5 has two.
    EXPECT_EQ(Get_Clientmachines(f.db, 0, rows), -1);
    EXPECT_EQ(Get_Clientmachines(f.db, 6, rows), 0);
    ASSERT_EQ(Get_Clientmachines(f.db, 5, rows), 2);
    EXPECT_EQ(rows.text(0, rows.columnIndex("DesignationSQL")), "SAMSUNG UE40 X1");
    // The list's columns are named by position (qm::): each name is where its column is.
    const char *names[] = {
        "id_client",     "RaisonSocial",  "Telephone",        "ville",      "Adresse",    "Region",        "id_bonR",
        "Date_entre",    "Time_ent",      "Utilisateur_Code", "Id_machine", "Id_famille", "id_marque",     "id_model",
        "Id_reference",  "serial_n",      "etat_ent",         "Periorite",  "sortie",     "remarques",     "Code_barre",
        "mPannes",       "LastModifdata", "LastTravauxModif", "marque",     "Model_ent",  "Reference_ent", "famille",
        "DesignationSQL"};
    ASSERT_EQ(int(std::size(names)), qm::Count);
    for (int c = 0; c < qm::Count; ++c)
        EXPECT_EQ(rows.columnIndex(QString::fromLatin1(names[c])), c) << names[c];
    const int cM = rows.columnIndex("Id_machine");
    struct Case {
        MachineSearchMode mode;
        bool motEntier;
        const char *text;
        std::vector<qint64> found;
    } cases[] = {
        {MachineSearchMode::CodeBarre, false, "600000000", {3}},
        {MachineSearchMode::CodeBarre, true, "600000000", {}},
        {MachineSearchMode::CodeBarre, true, "6000000003", {3}},
        {MachineSearchMode::NMachine, true, "1", {1}},
        {MachineSearchMode::Tous, false, "SN2", {3}},
        {MachineSearchMode::Tous, false, "samsung", {3, 1}},
        {MachineSearchMode::DateBon, false, "16/12", {3, 1}},
    };
    // Code-barre matches part of the code unless whole-word is set, which needs the full code.
    // Lower-case text matches upper-case data. Machine 3 comes before machine 1 in the list.
    for (const Case &c : cases) {
        RowFilter filter = clientMachinesFilter(rows, c.mode, c.motEntier, QString::fromUtf8(c.text));
        std::vector<qint64> found;
        for (int r = 0; r < rows.rowCount(); ++r)
            if (filter(rows, r))
                found.push_back(rows.integer(r, cM));
        EXPECT_EQ(found, c.found) << c.text;
    }
}

TEST(ReceptionLookups, CatalogueLevelsFollowTheirParentAndRemarksAreListedOnce) {
    Fixture f;
    // A brand is added under family 2, and one remark is inserted twice.
    f.db.exec("INSERT INTO Marques (id_famille, id_marque, marque) VALUES (2, 11, 'LG');"
              "INSERT INTO Remarques VALUES ('SANS CABLE'), ('RAYURES'), ('SANS CABLE');");
    auto texts = [](const std::vector<PickEntry> &e) {
        QStringList t;
        for (const auto &x : e)
            t << x.text;
        return t.join(u',');
    };
    // Families are sorted by name, and each lower level lists only the children of the given
    // parent id. readyRemarks lists each remark once, in the order first inserted.
    EXPECT_EQ(texts(catalogueEntries(f.db, CatalogueLevel::Famille, 0)), "LAVE LINGE,TELEVISEUR");
    EXPECT_EQ(texts(catalogueEntries(f.db, CatalogueLevel::Marque, 2)), "LG");
    EXPECT_EQ(texts(catalogueEntries(f.db, CatalogueLevel::Reference, 20)), "X1");
    EXPECT_EQ(readyRemarks(f.db), QStringList({"SANS CABLE", "RAYURES"}));
}
