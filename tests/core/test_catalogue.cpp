/*
 * Tests the catalogue and the works price list against a temporary install. The fixture opens a
 * session as user 1 and seeds a small tree: two families, two brands under PC, one model, two
 * references and one fault. The tests cover the text rules (trimming, upper-casing, the cut to the
 * stored width, uniqueness among siblings), what add and rename store, which writes land in the
 * journal, and that refused or out-of-range writes leave the tables untouched. The journal helper
 * reads User_Historique directly, so the expected rows are checked against what was stored rather
 * than through the classes under test.
 */
#include "catalogue/Catalogue.h"
#include "catalogue/Works.h"
#include "support/Dump.h"
#include "shell/History.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

using namespace zud;
using namespace zud::catalogue;
using zud::test::TempInstall;

namespace {

class CatalogueTest : public ::testing::Test {
protected:
    // Members are built in declaration order. inst must come before session, which takes its
    // database, and session before cat and works, so reordering the fields would hand them an
    // unbuilt connection.
    CatalogueTest() : session(inst.database()), cat(session), works(session) {
        session.CurrentUser = 1;
        // The seed adds pass false as the journal flag, so every test starts with an empty
        // journal; the add and refusal tests count on this. If an add fails, the returned id stays
        // 0.
        auto add = [&](int kind, qint64 parent, const char *text) {
            qint64 id = 0;
            EXPECT_EQ(cat.add(kind, parent, QString::fromUtf8(text), false, &id), Outcome::Ok) << text;
            return id;
        };
        // Families and faults are top-level entries and take parent 0. Brands, models and
        // references hang under the id of the level above.
        pc = add(Famille, 0, "PC");
        imprimante = add(Famille, 0, "IMPRIMANTE");
        hp = add(Marque, pc, "HP");
        dell = add(Marque, pc, "DELL");
        pavilion = add(Modele, hp, "PAVILION");
        g6 = add(Reference, pavilion, "G6");
        // G7's id is not kept; only its text is used later, as the sibling in the checkText cases
        // and as the second row of the list test.
        add(Reference, pavilion, "G7");
        ecran = add(Panne, 0, "ECRAN CASSE");
    }

    // "action/object/link" of every journal entry, oldest first.
    QStringList journal() {
        QStringList out;
        // Ordering by rowid returns the entries in insertion order, so the expected lists follow
        // the order of the writes.
        storage::Statement st = inst.db().prepare("SELECT hAction, hObject, hLien FROM User_Historique ORDER BY rowid");
        while (st.step())
            out << QStringLiteral("%1/%2/%3").arg(st.integer(0)).arg(st.integer(1)).arg(st.integer(2));
        return out;
    }
    // A missing entry yields the text of a default Entry instead of dereferencing an empty
    // optional.
    QString textOf(int kind, qint64 id) { return cat.entry(kind, id).value_or(Entry{}).text; }

    TempInstall inst;
    shell::Session session;
    Catalogue cat;
    Works works;
    qint64 pc = 0, imprimante = 0, hp = 0, dell = 0, pavilion = 0, g6 = 0, ecran = 0;
};

} // namespace

// opening is the text the entry had before editing, and it only matters when isNew is false.
// Example: renaming HP to " hp" normalises to "HP", which equals the opening text, so it is Ok.
// Renaming it to "dell" gives "DELL", a sibling's text, so it is Duplicate. A new entry whose
// opening matches is still Duplicate.
TEST_F(CatalogueTest, TextCheckFollowsTheSiblingRule) {
    struct Case {
        const char *what;
        int kind;
        qint64 parent;
        const char *text;
        bool isNew;
        const char *opening;
        Outcome expected;
    };
    const Case cases[] = {
        {"new brand, same family, typed in lower case with blanks", Marque, pc, "  hp ", true, "", Outcome::Duplicate},
        {"new brand, name used under another family", Marque, imprimante, "hp ", true, "", Outcome::Ok},
        {"new brand, new name", Marque, pc, "lenovo", true, "", Outcome::Ok},
        {"renamed brand keeps its own text", Marque, pc, "HP", false, "HP", Outcome::Ok},
        {"renamed brand keeps its own text, typed differently", Marque, pc, " hp", false, "HP", Outcome::Ok},
        {"renamed brand takes a sibling's text", Marque, pc, "dell", false, "HP", Outcome::Duplicate},
        {"new entry pre-filled with an existing text", Marque, pc, "HP", true, "HP", Outcome::Duplicate},
        {"new fault handed an existing wording", Panne, 0, "Ecran casse", true, "ECRAN CASSE", Outcome::Duplicate},
        {"families are unique over the whole table", Famille, 0, "pc", true, "", Outcome::Duplicate},
        {"model text of another brand", Modele, dell, "PAVILION", true, "", Outcome::Ok},
        {"reference sibling", Reference, pavilion, "g7", true, "", Outcome::Duplicate},
        {"blanks only", Reference, pavilion, "   ", true, "", Outcome::Empty},
        {"emptied while renaming", Famille, 0, "", false, "PC", Outcome::Empty},
        {"comparison is exact: a longer text is new", Marque, pc, "HP ELITE", true, "", Outcome::Ok},
    };
    // Each case's description is streamed into the failure message, so a failing row names itself.
    for (const Case &c : cases)
        EXPECT_EQ(cat.checkText(c.kind, c.parent, QString::fromUtf8(c.text), c.isNew, QString::fromUtf8(c.opening)), c.expected)
            << c.what;
}

TEST_F(CatalogueTest, AddStoresTheNormalisedTextAndJournalsEveryLevelButFamilies) {
    qint64 id = 0;
    // The journal flag is true here. " epson stylus " is stored trimmed and upper-cased.
    ASSERT_EQ(cat.add(Marque, imprimante, " epson stylus ", true, &id), Outcome::Ok);
    EXPECT_EQ(textOf(Marque, id), "EPSON STYLUS");
    EXPECT_EQ(cat.entry(Marque, id)->parentId, imprimante);
    // The journal holds exactly one row because the fixture's seed adds wrote none.
    EXPECT_EQ(journal(), QStringList{QStringLiteral("0/6/%1").arg(id)});

    qint64 fam = 0, model = 0, ref = 0, fault = 0;
    // Upper-casing also covers accented letters. This family is added with the journal flag set,
    // yet the expected journal below has no row for it.
    ASSERT_EQ(cat.add(Famille, 0, "téléphone", true, &fam), Outcome::Ok);
    EXPECT_EQ(textOf(Famille, fam), QStringLiteral("TÉLÉPHONE"));
    ASSERT_EQ(cat.add(Modele, id, "sx", true, &model), Outcome::Ok);
    ASSERT_EQ(cat.add(Reference, model, "100", true, &ref), Outcome::Ok);
    ASSERT_EQ(cat.add(Panne, 0, "ne s'allume pas", true, &fault), Outcome::Ok);
    EXPECT_EQ(textOf(Panne, fault), "NE S'ALLUME PAS");
    // Four rows in write order, for the brand, model, reference and fault; the family added in
    // between is absent.
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("0/6/%1").arg(id), QStringLiteral("0/7/%1").arg(model),
                                      QStringLiteral("0/8/%1").arg(ref), QStringLiteral("0/4/%1").arg(fault)}));

    // An entry saved without its journal entry ("Sauvegarder | Ajouter").
    ASSERT_EQ(cat.add(Marque, imprimante, "canon", false), Outcome::Ok);
    // Still four rows: an add with the journal flag false stores the entry but writes no journal
    // row.
    EXPECT_EQ(journal().size(), 4);
}

TEST_F(CatalogueTest, RefusedChangesWriteNothing) {
    const int before = cat.entries(Marque, pc).rowCount();
    EXPECT_EQ(cat.add(Marque, pc, "hp", true), Outcome::Duplicate);
    EXPECT_EQ(cat.add(Marque, pc, "  ", true), Outcome::Empty);
    // A parent id that does not exist is refused. At 112, a model under parent 0 is refused too,
    // because only families and faults accept 0.
    EXPECT_EQ(cat.add(Marque, 9999, "asus", true), Outcome::MissingParent);
    EXPECT_EQ(cat.add(Modele, 0, "asus", true), Outcome::MissingParent);
    EXPECT_EQ(cat.entries(Marque, pc).rowCount(), before);
    // Renaming to a sibling's text is refused, and an unknown id is reported as Missing rather
    // than MissingParent.
    EXPECT_EQ(cat.rename(Marque, hp, "dell", "HP", true), Outcome::Duplicate);
    EXPECT_EQ(cat.rename(Marque, 9999, "asus", "", true), Outcome::Missing);
    EXPECT_EQ(textOf(Marque, hp), "HP");
    EXPECT_TRUE(journal().isEmpty());
    // The Marques table still holds only the two seeded brands.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM Marques").toInt(), 2);
}

TEST_F(CatalogueTest, RenameKeepsTheParentAndJournalsAsModified) {
    ASSERT_EQ(cat.rename(Marque, hp, " hewlett packard ", "HP", true), Outcome::Ok);
    EXPECT_EQ(textOf(Marque, hp), "HEWLETT PACKARD");
    EXPECT_EQ(cat.entry(Marque, hp)->parentId, pc);
    // The family rename succeeds, but the expected journal has rows only for the brand and fault
    // renames, so renamed families are not journaled either.
    ASSERT_EQ(cat.rename(Famille, pc, "ordinateur", "PC", true), Outcome::Ok);
    ASSERT_EQ(cat.rename(Panne, ecran, "ecran fissure", "ECRAN CASSE", true), Outcome::Ok);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("2/6/%1").arg(hp), QStringLiteral("2/4/%1").arg(ecran)}));
}

// A RowSet from entries carries the id in column 0 and the text in column 1. G6 was added before
// G7 and comes first.
TEST_F(CatalogueTest, ListsHoldTheEntriesOfTheirParentInKeyOrder) {
    storage::RowSet refs = cat.entries(Reference, pavilion);
    ASSERT_EQ(refs.rowCount(), 2);
    EXPECT_EQ(refs.integer(0, 0), g6);
    EXPECT_EQ(refs.text(1, 1), "G7");
    EXPECT_EQ(cat.entries(Marque, imprimante).rowCount(), 0);
    EXPECT_EQ(cat.entries(Famille, 0).rowCount(), 2);
    EXPECT_TRUE(cat.hasEntries(Modele, hp));
    EXPECT_FALSE(cat.hasEntries(Modele, dell));
    EXPECT_TRUE(cat.parentExists(Marque, imprimante));
    EXPECT_FALSE(cat.parentExists(Reference, 9999));
    // A brand with parent 0 has no existing parent, while 0 counts as an existing parent for
    // families.
    EXPECT_FALSE(cat.parentExists(Marque, 0));
    EXPECT_TRUE(cat.parentExists(Famille, 0));
}

// 30 letters are stored as 20 upper-case letters. The duplicate check compares the cut text, so 25
// letters cut to the same 20 and clash with the entry just added.
TEST_F(CatalogueTest, TextsAreCutToTheirStoredWidth) {
    qint64 id = 0;
    ASSERT_EQ(cat.add(Marque, pc, QString(30, u'a'), true, &id), Outcome::Ok);
    EXPECT_EQ(textOf(Marque, id), QString(20, u'A'));
    // Cut to the same text as an existing sibling: refused.
    EXPECT_EQ(cat.add(Marque, pc, QString(25, u'a'), true), Outcome::Duplicate);
}

// Amounts go through Money in cents: 180050 cents is kept exactly.
TEST_F(CatalogueTest, WorksKeepTheirAmountsAndAreUniqueOverTheList) {
    Work w;
    w.description = " changement ecran ";
    w.prixRev = Money::fromCents(150000);
    w.prixSoc = Money::fromCents(180050);
    w.prixFinal = Money::fromCents(200000);
    ASSERT_EQ(works.add(w, true), Outcome::Ok);
    std::optional<Work> stored = works.work(w.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->description, "CHANGEMENT ECRAN");
    EXPECT_EQ(stored->prixSoc.cents(), 180050);
    EXPECT_FALSE(stored->prixFrais.has_value()); // cost left empty
    // An empty cost reads as 0 through frais().
    EXPECT_EQ(stored->frais().cents(), 0);

    Work twin;
    twin.description = "Changement ecran";
    // The twin's description normalises to the stored one, so it is refused.
    EXPECT_EQ(works.add(twin, true), Outcome::Duplicate);
    // Checking the stored description as an edit of itself, with the same opening text, is
    // accepted.
    EXPECT_EQ(works.checkDescription("CHANGEMENT ECRAN", false, "CHANGEMENT ECRAN"), Outcome::Ok);

    stored->prixFrais = Money::fromCents(30000);
    stored->description = "changement ecran lcd";
    // modify takes the opening description so that the entry's own text is not counted as a clash.
    ASSERT_EQ(works.modify(*stored, "CHANGEMENT ECRAN", true), Outcome::Ok);
    EXPECT_EQ(works.work(w.id)->frais().cents(), 30000);
    EXPECT_EQ(works.work(w.id)->description, "CHANGEMENT ECRAN LCD");

    EXPECT_TRUE(works.remove(w.id));
    EXPECT_FALSE(works.work(w.id));
    // A second remove of the same id returns false.
    EXPECT_FALSE(works.remove(w.id));
    // Three rows in write order, with the add, modify and remove of the one work.
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("0/11/%1").arg(w.id), QStringLiteral("2/11/%1").arg(w.id),
                                      QStringLiteral("1/11/%1").arg(w.id)}));
}

TEST_F(CatalogueTest, WorkAmountsPastTheLimitOrNegativeAreRefusedAndNothingIsWritten) {
    Work w;
    w.description = "DIAGNOSTIC";
    ASSERT_EQ(works.add(w, true), Outcome::Ok);
    // The snapshot joins the whole table dump with the journal, so any stray write or journal row
    // would change it.
    const QString before = zud::test::dump(inst.db(), "SELECT * FROM Liste_traveaux") + journal().join(u' ');
    const Money over = Money::kMax + Money::fromCents(1);
    // A pointer to member loops over the three prices. Each price is tried with kMax plus one cent
    // and with -1250 cents, through both add and modify.
    for (Money Work::*price : {&Work::prixRev, &Work::prixSoc, &Work::prixFinal}) {
        for (Money m : {over, Money::fromCents(-1250)}) {
            Work added;
            added.description = "DEVIS";
            added.*price = m;
            EXPECT_THROW(works.add(added, true), AmountError);
            Work changed = w;
            changed.*price = m;
            EXPECT_THROW(works.modify(changed, "DIAGNOSTIC", true), AmountError);
        }
    }
    Work cost = w;
    cost.prixFrais = over;
    EXPECT_THROW(works.modify(cost, "DIAGNOSTIC", true), AmountError);
    EXPECT_EQ(zud::test::dump(inst.db(), "SELECT * FROM Liste_traveaux") + journal().join(u' '), before);
    // Exactly kMax is accepted for the cost and the final price, so the limit itself is inclusive.
    cost.prixFrais = cost.prixFinal = Money::kMax;
    EXPECT_EQ(works.modify(cost, "DIAGNOSTIC", true), Outcome::Ok);
}

TEST(WorkPrice, FollowsTheAccountType) {
    Work w;
    w.prixRev = Money::fromCents(100);
    w.prixSoc = Money::fromCents(200);
    w.prixFinal = Money::fromCents(300);
    w.prixFrais = Money::fromCents(50);
    // Account types 0, 1 and 2 pick prixRev, prixSoc and prixFinal. Type 3, out-of-range types and
    // negative types give no price, and prixFrais is never returned in these cases.
    const std::pair<int, std::optional<qint64>> cases[] = {
        {0, 100}, {1, 200}, {2, 300}, {3, std::nullopt}, {9999, std::nullopt}, {-1, std::nullopt}};
    for (auto [type, cents] : cases) {
        std::optional<Money> p = priceForAccountType(w, type);
        EXPECT_EQ(p.has_value(), cents.has_value()) << type;
        // Cents are compared only when both sides hold a value; the has_value check above already
        // covers the empty cases.
        if (p && cents) {
            EXPECT_EQ(p->cents(), *cents) << type;
        }
    }
}
