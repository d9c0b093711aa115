// Every search compares letters without regard to case or accents and phone numbers by their
// digits: the folding itself, then each list's search over a shop where one client is
// "DUPONT HÉLÈNE", phone "06 12 34 56 78".
#include "clients/Clients.h"
#include "demo/DemoData.h"
#include "reception/ReceptionList.h"
#include "reception/ReceptionLookups.h"
#include "storage/TextFold.h"
#include "support/TempInstall.h"
#include "workshop/WorkshopLists.h"

#include <gtest/gtest.h>

using namespace zud;

// Each case is checked three ways: the QString fold, the UTF-8 byte fold, which must give the same
// bytes, and foldedContains, which must find a text's folded form inside its raw UTF-8. That third
// check only passes if the raw side is folded before comparing. Ligatures and ß become two
// letters, so folding can lengthen a text ("Straße", 6 letters, gives "STRASSE", 7). Digits,
// apostrophes and slashes pass through unchanged, and an empty text stays empty.
TEST(TextFold, DropsCaseAccentsAndSpellsOutLigatures) {
    const struct {
        const char *text, *folded;
    } cases[] = {
        {"helene", "HELENE"},
        {"Hélène", "HELENE"},
        {"DUPONT HÉLÈNE", "DUPONT HELENE"},
        {"ça", "CA"},
        {"Œuvre", "OEUVRE"},
        {"cœur", "COEUR"},
        {"Lætitia", "LAETITIA"},
        {"Straße", "STRASSE"},
        {"Ñandú ÂÎÔÛ Ëï", "NANDU AIOU EI"},
        {"L'ATELIER 12/05", "L'ATELIER 12/05"},
        {"", ""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(storage::foldText(text), QString::fromUtf8(c.folded)) << c.text;
        EXPECT_EQ(storage::foldUtf8(text.toUtf8()), QByteArray(c.folded)) << c.text;
        EXPECT_TRUE(storage::foldedContains(text.toUtf8(), storage::foldText(text).toUtf8())) << c.text;
    }
    // foldedEquals compares the whole texts, so one extra trailing letter fails even though
    // "HELENE" is contained in "HELENES".
    EXPECT_TRUE(storage::foldedEquals("Hélène", "HELENE"));
    EXPECT_FALSE(storage::foldedEquals("Hélènes", "HELENE"));
}

// Only digits count on both sides. "+213 550" gives 213550, which lies inside 00213550123. "0613"
// fails because the digits must run together, and 0612… never holds 0613. "06 AB" is not found
// even in itself.
TEST(TextFold, PhoneNumbersCompareByDigits) {
    const struct {
        const char *typed, *stored;
        bool found;
    } cases[] = {
        {"0612345678", "06 12 34 56 78", true}, {"06 12", "0612345678", true},     {"06.12.34", "06-12-34-56", true},
        {"+213 550", "00213550123", true},      {"0613", "06 12 34 56 78", false}, {"06 AB", "06 AB", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(storage::phoneContains(c.stored, storage::phoneNeedle(QString::fromUtf8(c.typed))), c.found)
            << c.typed << " in " << c.stored;
    EXPECT_TRUE(storage::phoneNeedle(QStringLiteral("HELENE")).isEmpty());
    EXPECT_TRUE(storage::phoneNeedle(QStringLiteral("12/05")).isEmpty()); // a date, not a phone number
}

namespace {

// The fixture generates demo data at a 0.02 scale for a fixed date, then renames one existing
// client, so every list below can be searched for a known name and phone.
class ShopSearch : public ::testing::Test {
protected:
    void SetUp() override {
        demo::generate(inst.db(), 0.02, QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        // The client of the newest reception voucher is taken, so the same client has rows in the
        // voucher and workshop lists as well as in the clients table.
        helene = inst.db().scalar(QStringLiteral("SELECT id_client FROM BonEntre ORDER BY id_bonR DESC LIMIT 1")).toLongLong();
        storage::Statement st = inst.db().prepare(
            QStringLiteral("UPDATE Clients SET RaisonSocial = ?, Nom = ?, Telephone = ? WHERE id_client = ?"));
        st.bindText(1, QStringLiteral("DUPONT HÉLÈNE"));
        st.bindText(2, QStringLiteral("DUPONT"));
        st.bindText(3, QStringLiteral("06 12 34 56 78"));
        st.bindInt(4, helene);
        // The four values are bound by position, in the order of the question marks, and a single
        // step runs the update.
        st.step();
    }
    test::TempInstall inst;
    qint64 helene = 0;
};

// Typed texts that find the client, in every list, and texts that must not.
const struct {
    const char *typed;
    bool found;
    bool phone; // only searches that look into the phone number find it
} kTyped[] = {
    {"helene", true, false}, {"HÉLÈNE", true, false},    {"dupont helene", true, false},
    {"Hélene", true, false}, {"0612345678", true, true}, {"06 12 34", true, true},
    {"06.12", true, true},   {"HELENA", false, false},   {"0699999999", false, true},
};

} // namespace

TEST_F(ShopSearch, EverySearchFindsTheClientWithoutAccentsOrSpaces) {
    const storage::RowSet clientRows = clients::loadClientRows(inst.db());
    const clients::ClientSearch selection(clientRows, clients::ClientSearch::Fields::Selection);
    const clients::ClientSearch page(clientRows, clients::ClientSearch::Fields::List);
    const storage::RowSet vouchers = reception::loadReceptionList(inst.db());
    const storage::RowSet machines = workshop::loadAtelier(inst.db(), workshop::kAllView);
    const workshop::AtelierSearchText copy(machines);

    // finds scans every row and succeeds on the first row that carries the client's id in idCol
    // and passes accept. A client with several rows counts as found if any one of them matches.
    auto finds = [](const storage::RowSet &rows, int idCol, qint64 id, const std::function<bool(int)> &accept) {
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.integer(r, idCol) == id && accept(r))
                return true;
        return false;
    };
    for (const auto &k : kTyped) {
        SCOPED_TRACE(k.typed);
        const QString typed = QString::fromUtf8(k.typed);
        // One needle is built per typed text and shared by both client searches, selection and
        // page.
        const storage::SearchNeedle needle(typed);
        EXPECT_EQ(finds(clientRows, clients::col::id_client, helene, [&](int r) { return selection.matchesText(r, needle); }),
                  k.found);
        EXPECT_EQ(
            finds(clientRows, clients::col::id_client, helene, [&](int r) { return page.accepts(r, clients::kViewAll, needle); }),
            k.found && !k.phone); // the page's search box does not look into phones
        const auto voucherFilter = reception::receptionListFilter(vouchers, reception::ListSearchMode::Tous, false, typed);
        EXPECT_EQ(finds(vouchers, reception::rl::id_client, helene, [&](int r) { return voucherFilter(vouchers, r); }), k.found);
        // The workshop search runs twice, once field by field without an index and once over the
        // prebuilt folded copy. Both must give the same answer for every typed text.
        for (const workshop::AtelierSearchText *index : {(const workshop::AtelierSearchText *)nullptr, &copy}) {
            const auto machineFilter = workshop::atelierSearch(workshop::SearchMode::Tous, typed, false, index);
            EXPECT_EQ(finds(machines, workshop::ac::id_client, helene, [&](int r) { return machineFilter(machines, r); }),
                      k.found)
                << (index ? "folded copy" : "field by field");
        }
        // Phone texts are skipped here: the client-mode search is checked against the name alone,
        // and TextMatcher is only given the stored name.
        if (!k.phone) {
            const auto byClient = workshop::atelierSearch(workshop::SearchMode::Client, typed, false);
            EXPECT_EQ(finds(machines, workshop::ac::id_client, helene, [&](int r) { return byClient(machines, r); }), k.found);
            EXPECT_EQ(reception::TextMatcher(typed).in(QStringLiteral("DUPONT HÉLÈNE")), k.found);
        }
    }
    // Whole-word client search: the whole name, accents ignored.
    const auto whole = workshop::atelierSearch(workshop::SearchMode::Client, QStringLiteral("DUPONT HELENE"), true);
    // The typed name has no accents while the stored "DUPONT HÉLÈNE" has them, so this match shows
    // that whole-word comparison folds accents too.
    EXPECT_TRUE(finds(machines, workshop::ac::id_client, helene, [&](int r) { return whole(machines, r); }));
}
