/*
 * Exercises exit vouchers end to end against a temporary install: building a voucher's lines in a
 * scratch copy, saving it with its counters and journal entry, validating and devalidating it
 * against the client's account and the machines' states, and listing, searching and picking saved
 * vouchers and machines. Each test builds its own Shop, whose constructor writes two clients, two
 * reception vouchers and five machines, so no test sees another's rows. Many checks dump every
 * table a delivery action may write before and after a call and require the two texts to be equal.
 * That is how a refusal or an engine error is shown to leave nothing written. Amounts are given in
 * cents through da.
 */
#include "clients/Clients.h"
#include "delivery/ExitLists.h"
#include "delivery/ExitVoucher.h"
#include "shell/History.h"
#include "storage/Counters.h"
#include "support/CommittedChanges.h"
#include "support/Dump.h"
#include "support/TempInstall.h"
#include "support/WorkshopFixture.h"

#include <gtest/gtest.h>
#include <functional>

using namespace zud;
using namespace zud::delivery;
using storage::Counter;
using storage::Counters;
using storage::DbError;
using storage::RowSet;
using zud::test::dump;
using zud::test::MachineRow;
using zud::test::TempInstall;
using zud::test::WorkshopFixture;

namespace {

// Fixed date and time given to every startNew, so stored dates and times can be compared as
// literal text, such as 10:30:00 in the payment row written on validation.
const QDate kToday(2026, 12, 16);
const QTime kNow(10, 30, 0);
// Every amount in these tests is in cents and is stored as that integer: da(5000) is read back as
// versement 5000, and the voucher total 7100 is 4000 + 2500 + 300 × 2.
Money da(qint64 cents) { return Money::fromCents(cents); }

// Client 5 has machines 101 (repaired, 4000, costs 300), 102 (not repairable, 2500), 103
// (cancelled) and 104 (under repair) on reception voucher 10; client 6 has machine 201.
struct Shop {
    // Declared first because members are built in declaration order: the install, and the
    // connection db refers to, must exist before the fixture writes through it.
    TempInstall inst;
    storage::Connection &db = inst.db();
    WorkshopFixture f{db};
    // States used below: 2 for 101 and 201, 3 for 102, 7 for 103, 1 for 104. Validation records 2
    // and 3 in LastEtat_ent when it moves 101 and 102 to 6, and the picker views select on these
    // values.
    Shop() {
        f.user(2, QStringLiteral("KARIM"));
        f.client(5, QStringLiteral("BENALI HÉLÈNE"), 2, QStringLiteral("0550 12 34 56"), QStringLiteral("ORAN"));
        f.client(6, QStringLiteral("SARL ZED"), 1, QStringLiteral("021 44 55 66"), QStringLiteral("ALGER"));
        f.catalogue(1, QStringLiteral("SAMSUNG"), QStringLiteral("UE40"), QStringLiteral("X1"));
        f.voucher(10, 5, QDate(2026, 11, 2));
        f.voucher(11, 6, QDate(2026, 11, 3));
        f.machine(10, 101, {.etat = 2, .codeBarre = QStringLiteral("6000000101"), .serial = QStringLiteral("SN-A")}, 1);
        f.machine(10, 102, {.etat = 3, .codeBarre = QStringLiteral("6000000102")}, 1);
        f.machine(10, 103, {.etat = 7});
        f.machine(10, 104, {.etat = 1});
        f.machine(11, 201, {.etat = 2});
        db.exec("UPDATE BonEntreDetails SET MontantTotal=4000, PrixFraisTotal=300, LastTravauxModif='2026-12-01' "
                "WHERE Id_machine=101;"
                "UPDATE BonEntreDetails SET MontantTotal=2500, PrixFraisTotal=0, LastTravauxModif='2026-12-03' "
                "WHERE Id_machine=102;");
    }
    // Returns the single integer of a query, so it serves both count(*) checks and one-column
    // reads such as versement.
    qint64 n(const char *sql, const QVariantList &p = {}) { return f.count(QString::fromUtf8(sql), p); }
    // Everything a delivery action may write, as text.
    QString stored() {
        QString out;
        // Tables are dumped in a fixed order, each followed by a # line, so a change in any one of
        // them, including one more journal row counted in User_Historique, makes two snapshots
        // differ.
        for (const char *sql :
             {"select * from BonSortie order by 1", "select * from BonSortieDetails order by Id_Bondetail",
              "select Id_machine, sortie, bonSortie, etat_ent, LastEtat_ent, Date_sortie from BonEntreDetails order by 1",
              "select * from VersementListe order by 1", "select id_client, TotalVente, Versment from Clients order by 1",
              "select * from COMPTER", "select count(*) from User_Historique"})
            out += dump(db, QString::fromLatin1(sql)) + QStringLiteral("\n#\n");
        return out;
    }
    // Voucher 1 of client 5: machines 101 and 102, "CABLE HDMI" 300 × 2, payment `paid`, saved.
    qint64 savedVoucher(Money paid = da(5000)) {
        // Built for user 1. On a fresh Shop the counter is at 0, so the returned number is 1,
        // which callers keep as N.
        ExitVoucher v(db, 1);
        v.startNew(kToday, kNow);
        v.setClient(5);
        v.addMachineLine(101);
        v.addMachineLine(102);
        v.addFreeLine(QStringLiteral("CABLE HDMI"), da(300), 2);
        v.setPayment(paid);
        return v.save();
    }
    // Finds the scratch line id carrying a machine in the open voucher, or 0 when no line carries
    // it.
    qint64 lineOf(ExitVoucher &v, qint64 machine) {
        for (const ExitLine &l : v.lines())
            if (l.Id_machine == machine)
                return l.Id_Bondetail;
        return 0;
    }
};

// Sorted so comparisons ignore the row order that loadExitList or loadPickerMachines chose.
QList<qint64> column(const RowSet &rs, int c) {
    QList<qint64> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.integer(r, c);
    std::sort(out.begin(), out.end());
    return out;
}

// Collects, sorted, the ids of rows the search filter accepts; idColumn says where the id sits in
// that list's rows.
QList<qint64> passing(const RowSet &rs, const RowFilter &f, int idColumn) {
    QList<qint64> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        if (f(rs, r))
            out << rs.integer(r, idColumn);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ExitVoucher, SaveTotalsTheLinesTakesTheMachinesOutAndJournals) {
    Shop s;
    ExitVoucher v(s.db, 2);
    // On a fresh install the number offered is 1. startNew only shows it: the counter check
    // further down stays at 0 until the save.
    EXPECT_EQ(v.startNew(kToday, kNow), 1);
    EXPECT_FALSE(v.addMachineLine(101)) << "no client chosen yet";
    EXPECT_TRUE(v.setClient(5));
    EXPECT_TRUE(v.addMachineLine(101));
    EXPECT_TRUE(v.addMachineLine(102));
    // Surrounding spaces are trimmed: the line reads * CABLE HDMI and the stored AutresDesignation
    // is CABLE HDMI.
    EXPECT_TRUE(v.addFreeLine(QStringLiteral("  CABLE HDMI  "), da(300), 2));
    // Refusals: the client once there are lines, a machine twice, another client's machine,
    // a machine that does not exist, an empty designation, a quantity below 1.
    EXPECT_FALSE(v.setClient(6));
    EXPECT_FALSE(v.addMachineLine(101));
    EXPECT_FALSE(v.addMachineLine(201));
    EXPECT_FALSE(v.addMachineLine(999));
    EXPECT_FALSE(v.addFreeLine(QStringLiteral("   "), da(100), 1));
    EXPECT_FALSE(v.addFreeLine(QStringLiteral("PILES"), da(100), 0));
    EXPECT_EQ(v.header().id_client, 5);

    // Lines come back in the order they were added: the two machines, then the free line.
    const std::vector<ExitLine> lines = v.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].designation, QStringLiteral("FAMILLE 1 SAMSUNG UE40 X1"));
    EXPECT_EQ(lines[0].Montant, da(4000));
    EXPECT_EQ(lines[0].PrixFraisTotal, da(300));
    EXPECT_EQ(lines[0].id_bonR, 10);
    EXPECT_EQ(lines[2].designation, QStringLiteral("* CABLE HDMI"));
    // A free line's total is price times quantity: 300 × 2 = 600.
    EXPECT_EQ(lines[2].total(), da(600));
    EXPECT_FALSE(v.setLineQuantity(lines[0].Id_Bondetail, 2)) << "a machine line has no quantity";
    // 7100 = 4000 + 2500 + 600. Machine 101's 300 of costs is not added to it; it is kept in
    // PrixFraisTotal, as the stored header below shows.
    EXPECT_EQ(v.total(), da(7100));
    EXPECT_EQ(v.machinesOnVoucher(), (QList<qint64>{101, 102}));
    EXPECT_EQ(Counters(s.db).current(Counter::Code_BonSortie), 0) << "the number is consumed by the save";

    v.setPayment(da(5000));
    // Started just before the save, so it records only what this save commits.
    test::CommittedChanges changed(s.db);
    EXPECT_EQ(v.save(), 1);
    // Both totals are read in one query by packing them: 7100 × 10000 + 300 = 71000300.
    EXPECT_EQ(s.n("select MontantTotal*10000 + PrixFraisTotal from BonSortie where id_bonS=1"), 7100 * 10000 + 300);
    EXPECT_EQ(s.n("select versement from BonSortie where id_bonS=1"), 5000);
    EXPECT_EQ(s.n("select Utilisateur_Code from BonSortie where id_bonS=1"), 2);
    // A saved voucher starts unvalidated, with Valider 0.
    EXPECT_EQ(s.n("select Valider from BonSortie where id_bonS=1"), 0);
    // Machines on the voucher get sortie 1 and bonSortie 1 and keep their state. 104, never added,
    // stays at 0 and 0.
    EXPECT_EQ(dump(s.db, "select Id_machine, sortie, bonSortie, etat_ent from BonEntreDetails where Id_machine in (101,102,104)"),
              QStringLiteral("101|1|1|2\n102|1|1|3\n104|0|0|1"));
    // A free line is stored with -1 in every machine and catalogue column, -2 as its reception
    // voucher, and the trimmed text.
    EXPECT_EQ(dump(s.db, "select id_bonR, Id_machine, Id_famille, id_marque, Id_reference, id_model, AutresDesignation "
                         "from BonSortieDetails where TYPE_Details=0"),
              QStringLiteral("-2|-1|-1|-1|-1|-1|CABLE HDMI"));
    // Saving a new voucher journals action 3 on object 2, linked to voucher 1, by the voucher's
    // user 2.
    EXPECT_EQ(s.n("select count(*) from User_Historique where hAction=3 and hObject=2 and hLien=1 and hUtilisateur=2"), 1);
    // Both scratch tables are emptied once the save commits.
    EXPECT_EQ(s.n("select count(*) from BonSortieTemp") + s.n("select count(*) from BonSortieDetailsTemp"), 0);
    EXPECT_EQ(Counters(s.db).current(Counter::Code_BonSortie), 1);
    // Three line numbers were taken, one for each line.
    EXPECT_EQ(Counters(s.db).current(Counter::bonS_details), 3);
    EXPECT_EQ(changed.texts(), QStringList{QStringLiteral("exits:1 machines:101,102")});

    // Modifying it again: its number and its lines' numbers stay, journal 2/2.
    ASSERT_TRUE(v.openExisting(1));
    EXPECT_FALSE(v.isNew());
    // The free line goes from 300 to 350 at quantity 2: 4000 + 2500 + 700 = 7200.
    v.setLinePrice(v.lines()[2].Id_Bondetail, da(350));
    EXPECT_EQ(v.save(), 1);
    EXPECT_EQ(s.n("select MontantTotal from BonSortie where id_bonS=1"), 7200);
    EXPECT_EQ(s.n("select count(*) from BonSortie"), 1);
    EXPECT_EQ(dump(s.db, "select Id_Bondetail from BonSortieDetails order by 1"), QStringLiteral("1\n2\n3"));
    EXPECT_EQ(s.n("select count(*) from User_Historique where hAction=2 and hObject=2 and hLien=1"), 1);

    // A number with no voucher is refused, and BonSortieTemp is left empty.
    EXPECT_FALSE(v.openExisting(77));
    EXPECT_EQ(s.n("select count(*) from BonSortieTemp"), 0);
}

TEST(ExitVoucher, AFreeLinesDesignationIsCutToItsColumnByTheWrite) {
    Shop s;
    ExitVoucher v(s.db, 1);
    v.startNew(kToday, kNow);
    v.setClient(5);
    // 30 A plus 50 É is 80 characters. The stored text keeps 50 characters, 30 A and 20 É, so the
    // cut counts characters, not UTF-8 bytes.
    ASSERT_TRUE(v.addFreeLine(QString(30, u'A') + QString(50, u'É'), da(100), 1));
    EXPECT_EQ(v.lines().at(0).AutresDesignation, QString(30, u'A') + QString(20, u'É'));
}

TEST(ExitVoucher, AmountsAndQuantitiesPastTheLimitAreRefusedAndNothingIsWritten) {
    Shop s;
    ExitVoucher v(s.db, 1);
    v.startNew(kToday, kNow);
    v.setClient(5);
    ASSERT_TRUE(v.addFreeLine(QStringLiteral("CABLE"), da(300), 2));
    // Half the cent limit: one more such line, or this line at quantity 3, goes past the limit.
    ASSERT_TRUE(v.addFreeLine(QStringLiteral("ECRAN"), da(Money::kMaxCents / 2), 1));
    const qint64 cable = v.lines().at(0).Id_Bondetail, ecran = v.lines().at(1).Id_Bondetail;
    // Machine 101 now carries the whole limit, so adding it to a voucher that already has lines
    // goes past.
    s.db.exec(QStringLiteral("UPDATE BonEntreDetails SET MontantTotal=%1 WHERE Id_machine=101").arg(Money::kMaxCents));
    // The scratch copy and the counters are what each refused write must leave as they were.
    auto scratch = [&] {
        return dump(s.db, "select * from BonSortieTemp") + dump(s.db, "select * from BonSortieDetailsTemp order by 3") +
               dump(s.db, "select * from COMPTER");
    };
    const QString before = scratch();
    const Money max = Money::kMax;
    struct Case {
        const char *what;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"a price far past the limit, times a quantity past it",
         [&] { v.addFreeLine(QStringLiteral("TV"), da(9'999'999'999'999'999), 99'999); }},
        {"a price past the limit", [&] { v.addFreeLine(QStringLiteral("TV"), max + da(1), 1); }},
        {"a negative price", [&] { v.addFreeLine(QStringLiteral("TV"), da(-1250), 1); }},
        {"a quantity past the limit", [&] { v.addFreeLine(QStringLiteral("TV"), da(100), Money::kMaxQuantity + 1); }},
        {"a line totalling past the limit", [&] { v.addFreeLine(QStringLiteral("TV"), max, 2); }},
        {"a line bringing the voucher past the limit", [&] { v.addFreeLine(QStringLiteral("TV"), da(Money::kMaxCents / 2), 1); }},
        {"a machine bringing the voucher past the limit", [&] { v.addMachineLine(101); }},
        {"a price past the limit on a line", [&] { v.setLinePrice(cable, max + da(1)); }},
        {"a price bringing the voucher past the limit", [&] { v.setLinePrice(cable, max); }},
        {"a negative price on a line", [&] { v.setLinePrice(cable, da(-1)); }},
        {"a quantity bringing the voucher past the limit", [&] { v.setLineQuantity(ecran, 3); }},
        {"a quantity past the limit on a line", [&] { v.setLineQuantity(cable, Money::kMaxQuantity + 1); }},
        {"a payment past the limit", [&] { v.setPayment(max + da(1)); }},
        {"a negative payment", [&] { v.setPayment(da(-1)); }},
    };
    // Each case must throw AmountError, leave no transaction open, and leave the scratch tables
    // and counters exactly as before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.write(), AmountError);
        EXPECT_FALSE(s.db.inTransaction());
        EXPECT_EQ(scratch(), before);
    }
    // Up to the limit itself it is written and saved.
    v.setLinePrice(cable, da(1));
    v.setLineQuantity(cable, 1);
    v.setLineQuantity(ecran, 2);
    EXPECT_EQ(v.total(), max);
    v.setPayment(max);
    EXPECT_EQ(v.save(), 1);
    EXPECT_EQ(s.n("select versement from BonSortie"), Money::kMaxCents);
}

TEST(ExitVoucher, LinesWrittenPastTheLimitBeforeItCannotBeSaved) {
    Shop s;
    ExitVoucher v(s.db, 1);
    v.startNew(kToday, kNow);
    v.setClient(5);
    v.addFreeLine(QStringLiteral("TV"), da(100), 1);
    // A line as a file written without the limit may hold: its total is past 64 bits.
    s.db.exec("UPDATE BonSortieDetailsTemp SET Montant=9999999999999999, article_Qte=99999");
    // Snapshot of every stored table. Neither the refused total nor the refused save may change
    // it.
    const QString before = s.stored();
    EXPECT_THROW(v.total(), AmountError);
    EXPECT_THROW(v.save(), AmountError);
    EXPECT_EQ(s.stored(), before);
    // This total fits in 64 bits but is still refused as past the limit, and nothing is written
    // either.
    s.db.exec("UPDATE BonSortieDetailsTemp SET Montant=99999999999, article_Qte=1");
    EXPECT_THROW(v.save(), AmountError);
    EXPECT_EQ(s.stored(), before);
}

TEST(ExitVoucher, SaveNeedsAClientAndAFreeNumber) {
    Shop s;
    ExitVoucher v(s.db, 1);
    v.startNew(kToday, kNow);
    v.addFreeLine(QStringLiteral("PILES"), da(100), 1);
    // The refusal's message; empty when the voucher was saved.
    auto refusal = [](ExitVoucher &voucher) {
        try {
            voucher.save();
            return QString();
        } catch (const DbError &e) {
            return e.message();
        }
    };
    const QString before = s.stored();
    // A voucher with lines but no client is refused with a DbError carrying the saveWithoutClient
    // text.
    EXPECT_EQ(refusal(v), text::saveWithoutClient());
    EXPECT_EQ(s.stored(), before);

    // A new voucher without a line: refused, nothing written, its number still free.
    ExitVoucher empty(s.db, 1);
    const qint64 number = empty.startNew(kToday, kNow);
    empty.setClient(5);
    EXPECT_EQ(refusal(empty), text::emptyVoucher());
    EXPECT_EQ(s.stored(), before);
    // peekNext still gives the number startNew showed, so a refused save consumes no number.
    EXPECT_EQ(Counters(s.db).peekNext(Counter::Code_BonSortie), number);

    // A counter lagging behind the stored vouchers: number 1 is taken, the save is refused.
    s.savedVoucher();
    // Rewinding the counter makes startNew offer 1 again, a number savedVoucher has already
    // stored.
    s.db.exec("UPDATE COMPTER SET Code_BonSortie=0");
    ExitVoucher again(s.db, 1);
    EXPECT_EQ(again.startNew(kToday, kNow), 1);
    again.setClient(5);
    again.addMachineLine(104);
    const QString stored = s.stored();
    EXPECT_THROW(again.save(), DbError);
    EXPECT_EQ(s.stored(), stored) << "nothing written: machine 104 stays in the workshop";
    EXPECT_EQ(again.lineCount(), 1) << "the typed lines are kept";

    // A machine that went on another voucher meanwhile is not taken from it.
    s.db.exec(
        "UPDATE COMPTER SET Code_BonSortie=1; UPDATE BonSortieTemp SET id_bonS=2; UPDATE BonSortieDetailsTemp SET id_bonS=2;"
        "UPDATE BonEntreDetails SET sortie=1, bonSortie=9 WHERE Id_machine=104");
    const QString elsewhere = s.stored();
    EXPECT_THROW(again.save(), DbError);
    EXPECT_EQ(s.stored(), elsewhere);
}

TEST(ExitVoucher, StartForAMachineRefusesAMissingMachineOrOneAlreadyOnAVoucher) {
    Shop s;
    s.savedVoucher();
    ExitVoucher v(s.db, 1);
    v.startNew(kToday, kNow);
    v.setClient(6);
    v.addMachineLine(201);
    // Scratch lines of the open voucher for client 6, compared again after the two refusals.
    const QString scratch = dump(s.db, "select * from BonSortieDetailsTemp");
    EXPECT_EQ(v.startForMachine(999, kToday, kNow), StartRefusal::NoMachine);
    // 101 is on saved voucher 1.
    EXPECT_EQ(v.startForMachine(101, kToday, kNow), StartRefusal::AlreadyOnVoucher);
    EXPECT_EQ(dump(s.db, "select * from BonSortieDetailsTemp"), scratch) << "a refusal writes nothing";

    // 104 is free, so the voucher restarts for its client 5 with that machine only; the line for
    // 201 is no longer on it.
    EXPECT_EQ(v.startForMachine(104, kToday, kNow), StartRefusal::None);
    EXPECT_EQ(v.header().id_client, 5);
    EXPECT_EQ(v.machinesOnVoucher(), QList<qint64>{104});
    EXPECT_EQ(text::alreadyOnVoucher(), QStringLiteral("Bon de sortie déja créé"));
}

TEST(ExitVoucher, AMachineTakenOffASavedVoucherStaysOnItUntilTheSave) {
    Shop s;
    const qint64 N = s.savedVoucher();
    const QString stored = s.stored();

    ExitVoucher v(s.db, 1);
    ASSERT_TRUE(v.openExisting(N));
    // Removing 101 from a saved voucher lists it in savedToRestore while its stored rows stay as
    // they are.
    v.removeLine(s.lineOf(v, 101));
    EXPECT_EQ(v.savedToRestore(), QList<qint64>{101});
    EXPECT_EQ(s.stored(), stored) << "removing a line writes only the scratch copy";
    // The picker offers it back while this run lasts.
    RowSet rows;
    // Passing savedToRestore lets the picker offer 101 although its stored row still says it is
    // out. 102, still on the voucher, is excluded, and 103 is cancelled.
    loadPickerMachines(s.db, 5, PickerView::Workshop, v.machinesOnVoucher(), v.savedToRestore(), rows);
    EXPECT_EQ(column(rows, pk::Id_machine), (QList<qint64>{101, 104}));
    v.cancel();
    EXPECT_EQ(s.stored(), stored) << "cancelling keeps the machine on the voucher";

    // Taken off and put back in the same run: still on the voucher.
    ASSERT_TRUE(v.openExisting(N));
    v.removeLine(s.lineOf(v, 101));
    // Adding back a machine listed in savedToRestore takes it off that list.
    EXPECT_TRUE(v.addMachineLine(101));
    EXPECT_TRUE(v.savedToRestore().isEmpty());
    v.save();
    // sortie 1 and bonSortie 1 pack to 1 × 100 + 1 = 101.
    EXPECT_EQ(s.n("select sortie*100 + bonSortie from BonEntreDetails where Id_machine=101"), 101);

    // Taken off and saved: free again, bonSortie -1.
    ASSERT_TRUE(v.openExisting(N));
    v.removeLine(s.lineOf(v, 101));
    test::CommittedChanges changed(s.db);
    v.save();
    EXPECT_EQ(dump(s.db, "select sortie, bonSortie from BonEntreDetails where Id_machine=101"), QStringLiteral("0|-1"));
    // 2500 + 600 once machine 101's 4000 is gone.
    EXPECT_EQ(s.n("select MontantTotal from BonSortie where id_bonS=1"), 3100);
    // The change report names 101, the machine freed, with 102 still on the voucher.
    EXPECT_EQ(changed.texts(), QStringList{QStringLiteral("exits:1 machines:101,102")});

    // Removing a free line deletes it; an emptied voucher is saved with a total of 0.
    ASSERT_TRUE(v.openExisting(N));
    for (const ExitLine &l : v.lines())
        v.removeLine(l.Id_Bondetail);
    v.save();
    EXPECT_EQ(s.n("select count(*) from BonSortieDetails"), 0);
    EXPECT_EQ(s.n("select MontantTotal from BonSortie where id_bonS=1"), 0);
    // Machine 102 is freed the same way 101 was.
    EXPECT_EQ(dump(s.db, "select sortie, bonSortie from BonEntreDetails where Id_machine=102"), QStringLiteral("0|-1"));
}

TEST(Validation, ValidateDevalidateValidateFollowsTheBalanceRule) {
    Shop s;
    const qint64 N = s.savedVoucher(da(5000));
    // The voucher's date, as set in the window, is the payment's and the machines' exit date.
    {
        ExitVoucher v(s.db, 1);
        v.openExisting(N);
        v.setDate(QDate(2026, 12, 14));
        v.save();
    }
    test::CommittedChanges changed(s.db);
    // Before validation nothing from this voucher is on the client's account, so the payment read
    // is 0.
    EXPECT_EQ(exitVoucherPayment(s.db, N), da(0));
    // Validated by user 2, who is recorded on the payment row and in the journal.
    EXPECT_EQ(toggleValidation(s.db, N, 2), Toggle::Validated);
    EXPECT_TRUE(exitVoucherValidated(s.db, N));
    EXPECT_EQ(exitVoucherPayment(s.db, N), da(5000)) << "what devalidating takes off the account";
    std::optional<clients::Client> c = clients::loadClient(s.db, 5);
    // Validation adds the voucher total 7100 as sales and its 5000 as payment; Solde is their
    // difference, 2100.
    EXPECT_EQ(c->TotalVente, da(7100));
    EXPECT_EQ(c->Versment, da(5000));
    EXPECT_EQ(c->Solde(), da(2100));
    // The payment row takes the voucher's date set above and kNow's time, and its text names
    // voucher 1.
    EXPECT_EQ(dump(s.db, "select Id_Client, date_ent, Time_ent, id_BonS, Details_ent, Montant, pSupprimer, Utilisateur "
                         "from VersementListe"),
              QStringLiteral("5|2026-12-14|10:30:00|1|Versement du bon = 1|5000|0|2"));
    // Both machines go to state 6, dated with the voucher's date, and LastEtat_ent keeps their
    // former states 2 and 3.
    EXPECT_EQ(dump(s.db, "select Id_machine, sortie, Date_sortie, etat_ent, LastEtat_ent from BonEntreDetails "
                         "where Id_machine in (101, 102)"),
              QStringLiteral("101|1|2026-12-14|6|2\n102|1|2026-12-14|6|3"));
    EXPECT_EQ(s.n("select count(*) from User_Historique where hAction=4 and hObject=2 and hLien=1 and hUtilisateur=2"), 1);
    EXPECT_EQ(changed.texts(), QStringList{QStringLiteral("client totals:5 exits:1 machines:101,102")});
    EXPECT_EQ(clients::clientRowsToReread(s.db, changed.all()), QList<qint64>{5}) << "the client list shows the new totals";

    // Devalidating takes back exactly what validation added and deletes the payment row. The
    // machines return to their former states and stay out, with sortie 1.
    EXPECT_EQ(toggleValidation(s.db, N, 1), Toggle::Devalidated);
    c = clients::loadClient(s.db, 5);
    EXPECT_EQ(c->TotalVente, da(0));
    EXPECT_EQ(c->Versment, da(0));
    EXPECT_EQ(c->Solde(), da(0));
    EXPECT_EQ(s.n("select count(*) from VersementListe"), 0);
    EXPECT_EQ(dump(s.db, "select Id_machine, sortie, etat_ent from BonEntreDetails where Id_machine in (101, 102)"),
              QStringLiteral("101|1|2\n102|1|3"));
    EXPECT_EQ(s.n("select count(*) from User_Historique where hAction=5 and hObject=2 and hLien=1"), 1);

    // Validating again moves the machines to 6 once more, with LastEtat_ent still 2 and 3.
    EXPECT_EQ(toggleValidation(s.db, N, 1), Toggle::Validated);
    EXPECT_EQ(s.n("select count(*) from VersementListe where id_BonS=1"), 1);
    EXPECT_EQ(dump(s.db, "select Id_machine, etat_ent, LastEtat_ent from BonEntreDetails where Id_machine in (101, 102)"),
              QStringLiteral("101|6|2\n102|6|3"));
    // Unknown voucher 42: the toggle gives NotFound and the client lookup gives 0.
    EXPECT_EQ(toggleValidation(s.db, 42, 1), Toggle::NotFound);
    EXPECT_EQ(exitVoucherClient(s.db, N), 5);
    EXPECT_EQ(exitVoucherClient(s.db, 42), 0);
}

TEST(Validation, AMachineAlreadyHandedBackKeepsTheStateItHadBefore) {
    Shop s;
    const qint64 N = s.savedVoucher();
    // Machine 101 is in state 6 already (left on an earlier validation), repaired before that.
    s.db.exec("UPDATE BonEntreDetails SET etat_ent=6, LastEtat_ent=2 WHERE Id_machine=101;"
              "UPDATE BonEntreDetails SET etat_ent=1, LastEtat_ent=0 WHERE Id_machine=102");
    // 101, already in state 6, keeps LastEtat_ent 2 rather than recording 6. 102 goes from 1 to 6
    // and records 1.
    toggleValidation(s.db, N, 1);
    EXPECT_EQ(dump(s.db, "select Id_machine, etat_ent, LastEtat_ent from BonEntreDetails where Id_machine in (101, 102)"),
              QStringLiteral("101|6|2\n102|6|1"));
    s.db.exec("UPDATE BonEntreDetails SET etat_ent=3 WHERE Id_machine=102"); // moved while validated
    // Devalidating sends 101 from 6 back to its LastEtat_ent 2, and leaves 102 at the state 3 it
    // was moved to meanwhile.
    toggleValidation(s.db, N, 1);
    EXPECT_EQ(dump(s.db, "select Id_machine, etat_ent from BonEntreDetails where Id_machine in (101, 102)"),
              QStringLiteral("101|2\n102|3"));
}

TEST(Validation, APaymentOfZeroAndFreeLinesOnly) {
    Shop s;
    ExitVoucher v(s.db, 1);
    v.startNew(kToday, kNow);
    v.setClient(6);
    v.addFreeLine(QStringLiteral("DIAGNOSTIC"), da(1500), 1);
    // A voucher with a single free line and no payment set.
    const qint64 N = v.save();
    const QString machines = dump(s.db, "select * from BonEntreDetails order by Id_machine");
    EXPECT_EQ(toggleValidation(s.db, N, 1), Toggle::Validated);
    // A zero payment still gets its own row on validation.
    EXPECT_EQ(dump(s.db, "select Montant, Details_ent from VersementListe"), QStringLiteral("0|Versement du bon = 1"));
    // Client 6's balance is the whole 1500, since nothing was paid.
    EXPECT_EQ(clients::loadClient(s.db, 6)->Solde(), da(1500));
    // The payment read here is 0, and the confirmation text depends on it.
    EXPECT_EQ(text::confirmDevalidate(N, exitVoucherPayment(s.db, N)),
              QStringLiteral("Dévalider le bon N° 1 ? Aucun versement de ce bon n'est enregistré sur le compte du client."));
    EXPECT_EQ(toggleValidation(s.db, N, 1), Toggle::Devalidated);
    EXPECT_EQ(dump(s.db, "select * from BonEntreDetails order by Id_machine"), machines) << "free lines touch no machine";
}

TEST(Validation, AValidatedVoucherIsReadOnly) {
    Shop s;
    const qint64 N = s.savedVoucher();
    toggleValidation(s.db, N, 1);
    const QString stored = s.stored();
    ExitVoucher v(s.db, 1);
    ASSERT_TRUE(v.openExisting(N));
    EXPECT_TRUE(v.isValidated());
    // Edits to a validated voucher are accepted in the scratch copy. The save returns the same
    // number, writes nothing and reports no change.
    v.setPayment(da(1));
    v.removeLine(s.lineOf(v, 101));
    test::CommittedChanges changed(s.db);
    EXPECT_EQ(v.save(), N);
    EXPECT_EQ(s.stored(), stored);
    EXPECT_TRUE(changed.texts().isEmpty());

    // A draft copy of a voucher validated since it was opened is not saved over it.
    toggleValidation(s.db, N, 1);
    ASSERT_TRUE(v.openExisting(N));
    toggleValidation(s.db, N, 1);
    const QString validated = s.stored();
    EXPECT_THROW(v.save(), DbError);
    EXPECT_EQ(s.stored(), validated);
}

TEST(Transactions, AnEngineErrorLeavesEverythingAsItWas) {
    Shop s;
    // Saving: the last statement of the save fails.
    ExitVoucher v(s.db, 1);
    v.startNew(kToday, kNow);
    v.setClient(5);
    v.addMachineLine(101);
    const QString before = s.stored();
    // The trigger aborts any insert into BonSortieDetails, the save's last statement. The rollback
    // must undo every write made before it.
    s.db.exec("CREATE TEMP TRIGGER fail_lines BEFORE INSERT ON BonSortieDetails BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    EXPECT_THROW(v.save(), DbError);
    EXPECT_EQ(s.stored(), before);
    // The scratch lines survive the failure, so the same voucher saves once the trigger is
    // dropped.
    EXPECT_EQ(v.lineCount(), 1);
    s.db.exec("DROP TRIGGER fail_lines");
    EXPECT_EQ(v.save(), 1);

    // Validating and devalidating: the machines' step, after the payment and the totals, fails.
    const QString saved = s.stored();
    // Machines are updated after the payment and the totals, so this failure checks that those
    // earlier writes are undone too.
    s.db.exec(
        "CREATE TEMP TRIGGER fail_machines BEFORE UPDATE ON BonEntreDetails BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    EXPECT_THROW(toggleValidation(s.db, 1, 1), DbError);
    EXPECT_EQ(s.stored(), saved);
    s.db.exec("DROP TRIGGER fail_machines");
    toggleValidation(s.db, 1, 1);
    const QString validated = s.stored();
    // Same failure while devalidating the validated voucher; the account and the machines must
    // stay validated.
    s.db.exec(
        "CREATE TEMP TRIGGER fail_machines BEFORE UPDATE ON BonEntreDetails BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    EXPECT_THROW(toggleValidation(s.db, 1, 1), DbError);
    EXPECT_EQ(s.stored(), validated);
}

TEST(ExitList, RowsColumnsAndTheirReread) {
    Shop s;
    s.savedVoucher(da(5000));
    // Voucher 2 has a client that does not exist and a stored resteapayer unrelated to its
    // amounts.
    s.db.exec("INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, Time_ent, MontantTotal, versement, resteapayer, "
              "Utilisateur_Code, Valider) VALUES (2, 99, '2026-12-05', '09:00:00', 1000, 0, 123456, 2, 1)");
    RowSet rows = loadExitList(s.db);
    ASSERT_EQ(rows.rowCount(), 2);
    // 7100 total with 5000 paid leaves 2100.
    EXPECT_EQ(rows.integer(0, xl::resteapayer), 2100);
    EXPECT_EQ(rows.text(0, xl::client), QStringLiteral("BENALI HÉLÈNE"));
    // 1000 total with 0 paid.
    EXPECT_EQ(rows.integer(1, xl::resteapayer), 1000) << "computed, whatever is stored";
    EXPECT_TRUE(rows.text(1, xl::client).isEmpty()) << "a voucher whose client is gone is still listed";
    EXPECT_EQ(rows.text(1, xl::User_txt), QStringLiteral("KARIM"));

    // Client 5 changed, and exit vouchers 7 and 2. Voucher 1 is reread through its client, and 7
    // is returned although it is not listed.
    const shell::Changes changed{{shell::kind::Clients, {5}}, {shell::kind::Exits, {7, 2}}};
    EXPECT_EQ(exitRowsToReread(s.db, rows, changed), (QList<qint64>{1, 2, 7}));
    // Duplicate and unknown numbers collapse: only vouchers 1 and 2 exist.
    EXPECT_EQ(column(loadExitVouchers(s.db, {2, 7, 1, 2}), xl::id_bonS), (QList<qint64>{1, 2}));
    // Tried with 0 and 3 on the two listed vouchers, giving the first and the last slot.
    EXPECT_EQ(exitInsertPosition(rows, 0), 0);
    EXPECT_EQ(exitInsertPosition(rows, 3), 2);
}

TEST(ExitList, SearchModes) {
    Shop s;
    s.f.client(7, QStringLiteral("MOHAMED"), 2, QStringLiteral("0661"), QStringLiteral("BLIDA"));
    // Client 7 gets a region and an address containing 12, so searches can reach it through those
    // columns.
    s.db.exec("UPDATE Clients SET Region='SUD', Adresse='CITE 12' WHERE id_client=7");
    // Numbers 1, 12, 40 and 112 make 12 a whole voucher number only once and a part of one in 112.
    s.db.exec("INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, MontantTotal, versement, Valider) VALUES "
              "(1, 5, '2026-11-02', 0, 0, 0), (12, 6, '2026-11-03', 0, 0, 0), (112, 7, '2026-10-01', 0, 0, 0), "
              "(40, 6, '2026-12-05', 0, 0, 0)");
    const RowSet rows = loadExitList(s.db);
    struct Case {
        ExitSearchMode mode;
        bool motEntier;
        const char *text;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {ExitSearchMode::Tous, false, "12", {1, 12, 40, 112}}, // phone, number, shown date 05/12/2026, address
        {ExitSearchMode::Tous, true, "12", {1, 12, 40, 112}},  // "Mot entier" means nothing here
        {ExitSearchMode::Tous, false, "helene", {1}},          // accents and case ignored
        {ExitSearchMode::Tous, false, "0550123", {1}},         // a phone by its digits
        {ExitSearchMode::Tous, false, "alger", {12, 40}},      // town
        {ExitSearchMode::Tous, false, "sud", {112}},           // region
        {ExitSearchMode::NBon, false, "12", {12, 112}},
        {ExitSearchMode::NBon, true, "12", {12}},
        {ExitSearchMode::NBon, true, "1 2", {}},
        {ExitSearchMode::DateBon, false, "/11/", {1, 12}},
        {ExitSearchMode::DateBon, false, "2026-11", {}}, // the shown date, not the stored one
        {ExitSearchMode::Tous, false, "ZZZ", {}},
    };
    for (const Case &c : cases) {
        const RowFilter f = exitListFilter(rows, c.mode, c.motEntier, QString::fromUtf8(c.text));
        ASSERT_TRUE(f) << c.text;
        EXPECT_EQ(passing(rows, f, xl::id_bonS), c.expected) << int(c.mode) << " " << c.text;
    }
    // An empty search text gives no filter at all, rather than one that passes every row.
    EXPECT_FALSE(exitListFilter(rows, ExitSearchMode::Tous, false, QString()));
}

TEST(Picker, ViewsExclusionsAndSearch) {
    Shop s;
    s.f.machine(10, 105, {.etat = 2, .sortie = true}); // on another voucher
    s.f.machine(10, 106, {.etat = 6, .sortie = true}); // handed back
    RowSet rows;
    struct Case {
        PickerView view;
        QList<qint64> excluded, restorable, expected;
    };
    const Case cases[] = {
        {PickerView::Workshop, {}, {}, {101, 102, 104}}, // no cancelled, no handed back, no other client
        {PickerView::All, {}, {}, {101, 102, 103, 104}}, // cancelled machines under "all"
        {PickerView::EnCours, {}, {}, {104}},
        {PickerView::Repare, {101}, {}, {}},
        {PickerView::Repare, {}, {105}, {101, 105}}, // taken off this voucher in this run
    };
    for (const Case &c : cases) {
        // The returned count equals the number of rows loaded.
        EXPECT_EQ(loadPickerMachines(s.db, 5, c.view, c.excluded, c.restorable, rows), c.expected.size());
        EXPECT_EQ(column(rows, pk::Id_machine), c.expected) << int(c.view);
    }
    // Newest work first, with the client's columns and the designation in every view.
    loadPickerMachines(s.db, 5, PickerView::All, {}, {}, rows);
    EXPECT_EQ(rows.integer(0, pk::Id_machine), 102);
    EXPECT_EQ(rows.text(0, pk::DesignationSQL), QStringLiteral("SAMSUNG UE40 X1"));
    EXPECT_EQ(rows.text(0, pk::ville), QStringLiteral("ORAN"));

    struct Search {
        PickerSearchMode mode;
        bool motEntier;
        const char *text;
        QList<qint64> expected;
    };
    // With Mot entier, CodeBarre needs the whole barcode and NBon the whole voucher number: 10
    // matches reception voucher 10, and 1 matches none.
    const Search searches[] = {
        {PickerSearchMode::Tous, false, "samsung", {101, 102}},
        {PickerSearchMode::Tous, false, "sn-a", {101}},
        {PickerSearchMode::Tous, false, "0550 12", {101, 102, 103, 104}},
        {PickerSearchMode::Tous, false, "oran", {101, 102, 103, 104}},
        {PickerSearchMode::CodeBarre, false, "0101", {101}},
        {PickerSearchMode::CodeBarre, true, "0101", {}},
        {PickerSearchMode::CodeBarre, true, "6000000102", {102}},
        {PickerSearchMode::NBon, true, "10", {101, 102, 103, 104}},
        {PickerSearchMode::NBon, true, "1", {}},
        {PickerSearchMode::DateBon, false, "02/11", {101, 102, 103, 104}},
    };
    for (const Search &c : searches) {
        const RowFilter f = pickerFilter(rows, c.mode, c.motEntier, QString::fromUtf8(c.text));
        ASSERT_TRUE(f) << c.text;
        EXPECT_EQ(passing(rows, f, pk::Id_machine), c.expected) << int(c.mode) << " " << c.text;
    }
    // An empty search text gives no filter, as with the exit list.
    EXPECT_FALSE(pickerFilter(rows, PickerSearchMode::Tous, false, QString()));
}
