/*
 * Tests the workshop rules against a fresh database per test: state changes and their history, the
 * workshop list views, works and their prices, machine totals and amount limits, a repairer's task
 * counters, the search modes and the remarks list. Each test builds a Shop, adds machines through
 * the fixture, calls the workshop functions and then checks both their return values and the rows
 * they wrote, counted with plain SQL. Write tests also confirm that a refused or throwing call
 * leaves the tables as they were. Time-dependent calls pass an explicit date and time, so the
 * stored dates can be compared with literals.
 */
#include "shell/History.h"
#include "storage/Counters.h"
#include "support/Dump.h"
#include "support/TempInstall.h"
#include "support/WorkshopFixture.h"
#include "workshop/MachineStates.h"
#include "workshop/WorkshopLists.h"
#include "workshop/Works.h"

#include <gtest/gtest.h>
#include <functional>

using namespace zud;
using namespace zud::workshop;
using zud::test::MachineRow;
using zud::test::TempInstall;
using zud::test::WorkshopFixture;

namespace {

// Per-test shop with client 1, catalogue entry 1 and reception voucher 10 belonging to client 1.
// Members initialise in declaration order, so inst exists before db binds to it and db before the
// fixture takes it.
struct Shop {
    TempInstall inst;
    storage::Connection &db = inst.db();
    WorkshopFixture f{db};
    Shop() {
        f.client(1, QStringLiteral("SARL L'ATELIER"), 2, QStringLiteral("0550123456"), QStringLiteral("ORAN"));
        f.catalogue(1, QStringLiteral("BOSCH"), QStringLiteral("GSB"), QStringLiteral("13RE"));
        f.voucher(10, 1);
    }
    // Runs a one-value query and returns it as an integer; used both for counts and for reading a
    // single stored column.
    qint64 n(const char *sql, const QVariantList &p = {}) { return f.count(QString::fromUtf8(sql), p); }
};

// Collects the Id_machine of every row and sorts it, so comparisons do not depend on the order
// loadAtelier returns rows in.
QList<qint64> ids(const storage::RowSet &rs) {
    QList<qint64> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.integer(r, ac::Id_machine);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// checkStateChange classifies each request. The same state gives a message, a machine on an exit
// voucher gives OnExitVoucher, 5 and Sortie are not selectable targets, and a voucher without that
// machine gives NoMachine. An allowed change gives a confirmation question and a "from => to"
// line.
TEST(StateChange, RuleGivesTheProgramsTextsAndRefusesWhatItMustNot) {
    Shop s;
    // The trailing 1 on machines 1 and 3 links catalogue entry 1, whose designation appears in the
    // Allowed questions. Machine 2 is on an exit voucher.
    s.f.machine(10, 1, {.etat = etat::Repare}, 1);
    s.f.machine(10, 2, {.etat = etat::EnCours, .sortie = true});
    s.f.machine(10, 3, {.etat = etat::NonRepare}, 1);
    // An empty expected text means that field of the result must be empty.
    struct Case {
        qint64 bon, machine;
        int target;
        StateChangeCheck::Kind kind;
        const char *message, *question, *object;
    };
    const Case cases[] = {
        {10, 1, etat::Repare, StateChangeCheck::SameState, "La machine est déja REPARE", "", ""},
        {10, 3, etat::NonRepare, StateChangeCheck::SameState, "La machine est déja NON REPARE", "", ""},
        {10, 2, etat::Repare, StateChangeCheck::OnExitVoucher, "", "", ""},
        {10, 1, 5, StateChangeCheck::NotAState, "", "", ""},
        {10, 1, etat::Sortie, StateChangeCheck::NotAState, "", "", ""},
        {11, 1, etat::EnCours, StateChangeCheck::NoMachine, "", "", ""},
        {10, 1, etat::Annule, StateChangeCheck::Allowed, "",
         "Etes vous sûr de changer l'etat de la Machine : [ BOSCH GSB 13RE ] N° BON : 10", "REPARE => ANNULE"},
        {10, 3, etat::EnAttente, StateChangeCheck::Allowed, "",
         "Etes vous sûr de changer l'etat de la Machine : [ BOSCH GSB 13RE ] N° BON : 10", "NON REPARE => EN ATTENTE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("machine %1 -> %2").arg(c.machine).arg(c.target).toStdString());
        const StateChangeCheck r = checkStateChange(s.db, c.bon, c.machine, c.target);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.question, QString::fromUtf8(c.question));
        EXPECT_EQ(r.objectLine, QString::fromUtf8(c.object));
    }
    // What the rule refuses, the writer refuses too: nothing is written.
    const qint64 before = s.n("select count(*) from historique_etat");
    // applyStateChange takes the user, the machine and the target, with no voucher. It returns 0
    // for the same refusals the rule gives: same state, machine on an exit voucher, and a value
    // that is not a state.
    EXPECT_EQ(applyStateChange(s.db, 1, 1, etat::Repare), 0);
    EXPECT_EQ(applyStateChange(s.db, 1, 2, etat::Repare), 0);
    EXPECT_EQ(applyStateChange(s.db, 1, 1, 5), 0);
    // Refusals write no history row and no journal entry, and leave machine 2 in its state.
    EXPECT_EQ(s.n("select count(*) from historique_etat"), before);
    EXPECT_EQ(s.n("select count(*) from User_Historique"), 0);
    EXPECT_EQ(s.n("select etat_ent from BonEntreDetails where Id_machine=2"), etat::EnCours);
}

// Two changes on the same day each take the next Id_historique from the counter, so the shared
// counter ends on the second id. Both rows carry the given date and user with no voucher, the
// machine row takes the date as LastTravauxModif, and each change is journalled once.
TEST(StateChange, TwoChangesInADayWriteConsecutiveHistoryRowsAndJournalEntries) {
    Shop s;
    s.f.machine(10, 1);
    // A fixed day and explicit times make the stored dates comparable with the literals below.
    const QDate day(2026, 12, 16);
    const qint64 first = applyStateChange(s.db, 1, 1, etat::EnCours, day, QTime(10, 0));
    const qint64 second = applyStateChange(s.db, 1, 1, etat::Repare, day, QTime(11, 0));
    ASSERT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(storage::Counters(s.db).current(storage::Counter::Id_historique), second);
    EXPECT_EQ(s.n("select count(*) from historique_etat where Id_machine=1 and date_entre='2026-12-16' "
                  "and Id_bonR is null and ID_User=1"),
              2);
    EXPECT_EQ(s.n("select etat from historique_etat where Id_historique=?", {second}), etat::Repare);
    EXPECT_EQ(s.n("select count(*) from BonEntreDetails where Id_machine=1 and etat_ent=2 "
                  "and LastTravauxModif='2026-12-16'"),
              1);
    EXPECT_EQ(s.n("select count(*) from User_Historique where hAction=6 and hObject=14 and hLien=1"), 2);
}

// Machine i+1 is created in states[i], so views 0–4, 6 and 7 each return exactly the machine made
// in that state. View 5 returns the machines of states 0–4, and -1 returns all. The state-6
// machine is created on an exit voucher.
TEST(WorkshopList, ViewsSelectByStateAndCancelledMachineLeavesAndReturns) {
    Shop s;
    const int states[] = {0, 1, 2, 3, 4, 6, 7};
    for (int i = 0; i < 7; ++i)
        s.f.machine(10, i + 1, {.etat = states[i], .sortie = states[i] == 6});
    struct Case {
        int view;
        QList<qint64> ids;
    };
    const Case cases[] = {
        {0, {1}}, {1, {2}}, {2, {3}}, {3, {4}}, {4, {5}}, {5, {1, 2, 3, 4, 5}}, {6, {6}}, {7, {7}}, {-1, {1, 2, 3, 4, 5, 6, 7}}};
    for (const Case &c : cases)
        EXPECT_EQ(ids(loadAtelier(s.db, c.view)), c.ids) << "view " << c.view;

    // Cancelling machine 3 moves it out of view 5 into view 7 beside machine 7.
    ASSERT_GT(applyStateChange(s.db, 1, 3, etat::Annule), 0);
    EXPECT_EQ(ids(loadAtelier(s.db, 5)), (QList<qint64>{1, 2, 4, 5}));
    EXPECT_EQ(ids(loadAtelier(s.db, 7)), (QList<qint64>{3, 7}));
    // Setting it back to EnAttente returns it to view 5.
    ASSERT_GT(applyStateChange(s.db, 1, 3, etat::EnAttente), 0);
    EXPECT_EQ(ids(loadAtelier(s.db, 5)), (QList<qint64>{1, 2, 3, 4, 5}));
    // Lists machine 3's history states in insertion order, so the two changes appear after the
    // first row.
    EXPECT_EQ(s.db.scalar(QStringLiteral("select group_concat(etat, ',') from (select etat from historique_etat "
                                         "where Id_machine=3 order by Id_historique)"))
                  .toString(),
              QStringLiteral("0,7,0"));

    // The row carries what the list shows.
    const storage::RowSet rs = loadAtelier(s.db, -1);
    // The row for machine 1 in the unfiltered list; the columns below are the ones the list
    // displays.
    const int r = rs.findInt(ac::Id_machine, 1);
    EXPECT_EQ(rs.text(r, ac::DesignationSQL), QStringLiteral("  ")); // no catalogue on these machines
    EXPECT_EQ(rs.text(r, ac::RaisonSocial), QStringLiteral("SARL L'ATELIER"));
    EXPECT_EQ(rs.text(r, ac::reparateurTXT), QStringLiteral("ADMINISTRATEUR"));
}

// A work copies the price that matches the client's account type: types 0, 1 and 2 pick the first,
// second and third price. Type 3, type 9 and a voucher whose client has no row get no price. The
// cost is copied in every case, the designation is cut to 40 characters, and each add dates the
// machine and writes one journal entry.
TEST(Works, PriceFollowsTheAccountTypeAndTheCostIsAlwaysCopied) {
    Shop s;
    // Arguments are the designation (60 characters, to check the cut), the prices for types 0, 1
    // and 2, and the cost, all in cents.
    const qint64 entry = s.f.priceEntry(QString(60, u'X'), 100000, 120000, 150000, 30000);
    struct Case {
        int typeClient; // -1: no client row
        std::optional<qint64> prix;
    };
    const Case cases[] = {{0, 100000}, {1, 120000}, {2, 150000}, {3, std::nullopt}, {9, std::nullopt}, {-1, std::nullopt}};
    // Ids from 101 up keep each case's client, voucher and machine apart from the shop's own
    // voucher 10 and client 1.
    qint64 id = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typeClient);
        ++id;
        // With -1 no client row is made, but the voucher still names client id.
        if (c.typeClient >= 0)
            s.f.client(id, QStringLiteral("C%1").arg(id), c.typeClient);
        s.f.voucher(id, id);
        s.f.machine(id, id);
        const qint64 w = addWork(s.db, 1, id, entry, QDate(2026, 12, 16), QTime(9, 0));
        ASSERT_GT(w, 0);
        const auto works = loadWorks(s.db, id);
        ASSERT_EQ(works.size(), 1);
        EXPECT_EQ(works[0].prix.has_value(), c.prix.has_value());
        if (c.prix) {
            EXPECT_EQ(works[0].prix->cents(), *c.prix);
        }
        EXPECT_EQ(works[0].frais.cents(), 30000);
        EXPECT_EQ(works[0].designation, QString(40, u'X'));
        EXPECT_EQ(s.n("select count(*) from BonEntreDetails where Id_machine=? and LastTravauxModif='2026-12-16'", {id}), 1);
    }
    // Six cases, six adds, six journal entries of the same kind.
    EXPECT_EQ(s.n("select count(*) from User_Historique where hAction=0 and hObject=12"), 6);

    // A machine on an exit voucher takes no work.
    s.f.machine(10, 50, {.sortie = true});
    // addWork returns 0 for a machine on an exit voucher and writes no work row.
    EXPECT_EQ(addWork(s.db, 1, 50, entry), 0);
    EXPECT_EQ(s.n("select count(*) from Trav_effect where Id_machine=50"), 0);
}

// Adding works leaves the stored totals at 0. closeMachine sums prices and costs: 150000 + 250000
// = 400000 and 30000 + 0 = 30000. Edits and deletes are journalled but leave the stored totals
// alone until the next close. That close also stores the repairer given as its third argument.
TEST(Works, TotalsAreStoredOnCloseOnlyAndEveryChangeIsJournalled) {
    Shop s;
    s.f.machine(10, 1);
    const qint64 a = s.f.priceEntry(QStringLiteral("CHANGEMENT CHARBONS"), 0, 0, 150000, 30000);
    const qint64 b = s.f.priceEntry(QStringLiteral("NETTOYAGE"), 0, 0, 250000, 0);
    const qint64 wa = addWork(s.db, 1, 1, a);
    addWork(s.db, 1, 1, b);
    EXPECT_EQ(s.n("select MontantTotal from BonEntreDetails where Id_machine=1"), 0);

    Totals t = closeMachine(s.db, 1);
    EXPECT_EQ(t.montant.cents(), 400000);
    EXPECT_EQ(s.n("select MontantTotal from BonEntreDetails where Id_machine=1"), 400000);
    EXPECT_EQ(s.n("select PrixFraisTotal from BonEntreDetails where Id_machine=1"), 30000);

    // Arguments are user, work, new price and new cost.
    updateWorkAmounts(s.db, 1, wa, Money::fromCents(160000), Money::fromCents(35000));
    updateWorkDetails(s.db, 1, wa, QStringLiteral("Charbons d'origine"));
    EXPECT_EQ(s.n("select count(*) from User_Historique where hAction=2 and hObject=12 and hLien=1"), 2);
    ASSERT_TRUE(deleteWork(s.db, 1, wa));
    // Deleting the same work again finds nothing and returns false.
    EXPECT_FALSE(deleteWork(s.db, 1, wa));
    EXPECT_EQ(s.n("select count(*) from User_Historique where hAction=1 and hObject=12 and hLien=1"), 1);
    EXPECT_EQ(s.n("select MontantTotal from BonEntreDetails where Id_machine=1"), 400000);

    s.f.user(2, QStringLiteral("KARIM"));
    // After deleting wa only NETTOYAGE remains: total 250000 and cost 0.
    t = closeMachine(s.db, 1, 2);
    EXPECT_EQ(t.montant.cents(), 250000);
    EXPECT_EQ(s.n("select MontantTotal from BonEntreDetails where Id_machine=1"), 250000);
    EXPECT_EQ(s.n("select PrixFraisTotal from BonEntreDetails where Id_machine=1"), 0);
    EXPECT_EQ(s.n("select Reparateur from BonEntreDetails where Id_machine=1"), 2);
}

// Each out-of-range write throws AmountError before anything is stored. The snapshot covers the
// work rows, the journal count and the machine's date and total. The add cases use the next day,
// so even a partial write would change LastTravauxModif and show in the snapshot.
TEST(Works, AmountsPastTheLimitOrNegativeAreRefusedAndNothingIsWritten) {
    Shop s;
    s.f.machine(10, 1);
    const QDate day(2026, 12, 16);
    const QTime at(10, 0);
    // kMaxCents/2 + 1 twice exceeds kMaxCents. For a limit of 10 this is 6, and 6 + 6 = 12 > 10,
    // so adding a second "half" must be refused.
    const qint64 half = s.f.priceEntry(QStringLiteral("MOTEUR"), 0, 0, Money::kMaxCents / 2 + 1, 1000);
    const qint64 small = s.f.priceEntry(QStringLiteral("NETTOYAGE"), 0, 0, 1000, 0);
    // A price list written before the limit.
    const qint64 over = s.f.priceEntry(QStringLiteral("HORS LIMITE"), 0, 0, Money::kMaxCents + 1, 0);
    const qint64 w = addWork(s.db, 1, 1, half, day, at), w2 = addWork(s.db, 1, 1, small, day, at);
    ASSERT_GT(w, 0);
    ASSERT_GT(w2, 0);
    auto stored = [&] {
        return test::dump(s.db, "select * from Trav_effect order by 1") +
               test::dump(s.db, "select count(*) from User_Historique") +
               test::dump(s.db, "select LastTravauxModif, MontantTotal from BonEntreDetails");
    };
    const QString before = stored();
    // max + one is one cent past the limit; -one is a negative amount.
    const Money max = Money::kMax, one = Money::fromCents(1);
    struct Case {
        const char *what;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"a price past the limit", [&] { updateWorkAmounts(s.db, 1, w2, max + one, Money()); }},
        {"a negative price", [&] { updateWorkAmounts(s.db, 1, w2, -one, Money()); }},
        {"a cost past the limit", [&] { updateWorkAmounts(s.db, 1, w2, std::nullopt, max + one); }},
        {"a negative cost", [&] { updateWorkAmounts(s.db, 1, w2, Money(), -one); }},
        {"a price-list entry past the limit", [&] { addWork(s.db, 1, 1, over, day.addDays(1), at); }},
        {"a work bringing the machine's total past the limit", [&] { addWork(s.db, 1, 1, half, day.addDays(1), at); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.write(), AmountError);
        EXPECT_EQ(stored(), before);
    }
    // Price and cost of max - 1000 each, plus the 1000 price of w2, total exactly max. The limit
    // itself is accepted.
    const Money thousand = Money::fromCents(1000);
    updateWorkAmounts(s.db, 1, w, max - thousand, max - thousand);
    EXPECT_EQ(closeMachine(s.db, 1).montant, max);
}

// Repairer 2 has 120 machines alternating states 0 and 1, plus special cases. mesTaches is 122, so
// two of the special machines count as tasks besides the 120. The list from loadMesTaches has the
// same number of rows as that counter.
TEST(Tasks, CountersAndBadgeOfTheLoggedInRepairer) {
    Shop s;
    s.f.user(2, QStringLiteral("KARIM"));
    qint64 id = 0;
    for (int i = 0; i < 120; ++i)
        s.f.machine(10, ++id, {.etat = i % 2, .reparateur = 2});
    s.f.machine(10, ++id, {.etat = etat::EnAttente, .reparateur = 1});                             // someone else's
    s.f.machine(10, ++id, {.etat = etat::Repare, .reparateur = 2});                                // repaired
    s.f.machine(10, ++id, {.etat = etat::Sortie, .reparateur = 2, .sortie = true, .lastEtat = 2}); // handed back
    s.f.machine(10, ++id, {.etat = etat::EnCours, .reparateur = 2, .sortie = true});               // on an exit voucher
    s.f.machine(10, ++id, {.etat = etat::EnCours, .reparateur = 2, .lastEtat = 2});                // brought back since
    s.f.machine(10, ++id, {.etat = etat::Sortie, .reparateur = 2, .sortie = true, .lastEtat = 3});
    s.f.machine(10, ++id, {.etat = etat::Endommage, .reparateur = 2});

    const TaskCounters c = loadTaskCounters(s.db, 2);
    EXPECT_EQ(c.mesTaches, 122);
    EXPECT_EQ(c.repare, 2);
    EXPECT_EQ(c.nonRepare, 1);
    EXPECT_EQ(c.endommage, 1);
    EXPECT_EQ(loadMesTaches(s.db, 2).rowCount(), 122);
    // Repairer 1 has only the one waiting machine.
    EXPECT_EQ(loadTaskCounters(s.db, 1).mesTaches, 1);
    // The badge shows the count up to 99, "+99" from 100 on, and nothing for 0.
    EXPECT_EQ(badgeText(c.mesTaches), QStringLiteral("+99"));
    const std::pair<qint64, const char *> badges[] = {{0, ""}, {1, "1"}, {99, "99"}, {100, "+99"}};
    for (const auto &[n, text] : badges)
        EXPECT_EQ(badgeText(n), QString::fromLatin1(text)) << n;
}

// atelierSearch builds a row predicate over the loaded RowSet instead of re-querying. The word
// flag requires a whole-field match: "123" hits "0000123" only without it, and NBon "007" still
// matches voucher 7. Letter case is ignored, the voucher date matches as shown, and "%" or "'" are
// taken literally.
TEST(WorkshopSearch, ModesFilterTheLoadedRows) {
    Shop s;
    s.f.client(2, QStringLiteral("BENALI"), 2, QStringLiteral("0661987654"), QStringLiteral("ALGER"));
    s.f.voucher(17, 2, QDate(2026, 3, 5));
    s.f.voucher(7, 2, QDate(2026, 4, 1));
    s.f.machine(10, 1, {.codeBarre = QStringLiteral("0000123"), .mPannes = QStringLiteral("NE DEMARRE PAS")}, 1);
    s.f.machine(17, 2, {.codeBarre = QStringLiteral("123"), .serial = QStringLiteral("SN-77")});
    s.f.machine(7, 3, {.codeBarre = QStringLiteral("999")});
    const storage::RowSet rs = loadAtelier(s.db, -1);
    // Runs a mode over the rows loaded once above and returns the sorted machine ids it keeps.
    auto hits = [&](SearchMode m, const char *text, bool word) {
        auto pred = atelierSearch(m, QString::fromUtf8(text), word);
        QList<qint64> out;
        // An empty predicate, as for Tous with no text, keeps every row.
        for (int r = 0; r < rs.rowCount(); ++r)
            if (!pred || pred(rs, r))
                out << rs.integer(r, ac::Id_machine);
        std::sort(out.begin(), out.end());
        return out;
    };
    using L = QList<qint64>;
    struct Case {
        SearchMode mode;
        const char *text;
        bool word;
        L expected;
    };
    const Case cases[] = {
        {SearchMode::Tous, "", false, {1, 2, 3}},
        {SearchMode::Tous, "DEMARRE", false, {1}},  // declared faults memo
        {SearchMode::Tous, "98765", false, {2, 3}}, // client phone
        {SearchMode::Tous, "gsb", false, {1}},      // designation, letters without regard to case
        {SearchMode::Tous, "05/03", false, {2}},    // voucher date as shown
        {SearchMode::Tous, "L'ATELIER", true, {1}}, // quote taken literally
        {SearchMode::Client, "BENALI", false, {2, 3}},
        {SearchMode::Client, "SARL", true, {}},
        {SearchMode::Client, "sarl l'atelier", true, {1}},
        {SearchMode::Designation, "BOSCH GSB 13RE", true, {1}},
        {SearchMode::CodeBarre, "123", false, {1, 2}},
        {SearchMode::CodeBarre, "123", true, {2}},
        {SearchMode::CodeBarre, "12A", false, {}},
        {SearchMode::NBon, "7", false, {2, 3}},
        {SearchMode::NBon, "7", true, {3}},
        {SearchMode::NBon, "007", true, {3}},
        {SearchMode::CodeMachine, "2", true, {2}},
        {SearchMode::DateDuBon, "2026-04", false, {3}},
        {SearchMode::Tous, "%", false, {}}, // no wildcard in typed text
    };
    // A failure names the mode by its caption, the text and the word flag.
    for (const Case &c : cases)
        EXPECT_EQ(hits(c.mode, c.text, c.word), c.expected)
            << searchModeCaption(c.mode).toStdString() << " '" << c.text << "' " << c.word;
}

// addRemark trims the text, stores it in capitals, cuts it to kRemarkWidth characters and returns
// 0 for blank text. updateRemark refuses empty text and keeps the old value.
TEST(Remarks, StoredTrimmedInCapitalsAndCut) {
    Shop s;
    EXPECT_EQ(addRemark(s.db, QStringLiteral("   ")), 0);
    // Two spaces, "sans chargeur ", then 50 x's. After trimming and capitals it starts "SANS
    // CHARGEUR X", and the x's run past the width so the cut shows.
    const qint64 id = addRemark(s.db, QStringLiteral("  sans chargeur ") + QString(50, u'x'));
    ASSERT_GT(id, 0);
    auto list = loadRemarks(s.db);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].text.size(), kRemarkWidth);
    EXPECT_TRUE(list[0].text.startsWith(QStringLiteral("SANS CHARGEUR X")));
    EXPECT_TRUE(updateRemark(s.db, id, QStringLiteral("rayure")));
    EXPECT_FALSE(updateRemark(s.db, id, QString()));
    EXPECT_EQ(loadRemarks(s.db)[0].text, QStringLiteral("RAYURE"));
    deleteRemark(s.db, id);
    EXPECT_TRUE(loadRemarks(s.db).isEmpty());
}
