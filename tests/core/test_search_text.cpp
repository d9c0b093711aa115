// The workshop "TOUS" search through its folded copy of the fields finds exactly the rows
// the field-by-field test finds, typed text after typed text (the copy narrows a search
// that extends the previous text to the rows that matched it), whether made at once or
// following the rows as they are read.
#include "demo/DemoData.h"
#include "storage/Sql.h"
#include "support/TempInstall.h"
#include "workshop/WorkshopLists.h"

#include <gtest/gtest.h>

using namespace zud;
using workshop::SearchMode;

namespace {

std::vector<int> byFields(const storage::RowSet &rows, const QString &text) {
    const auto accept = workshop::atelierSearch(SearchMode::Tous, text, false);
    std::vector<int> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (!accept || accept(rows, r))
            out.push_back(r);
    return out;
}

std::vector<int> byCopy(const storage::RowSet &rows, const workshop::AtelierSearchText &copy, const QString &text) {
    const auto accept = workshop::atelierSearch(SearchMode::Tous, text, false, &copy);
    std::vector<int> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (!accept || accept(rows, r))
            out.push_back(r);
    return out;
}

TEST(AtelierSearchText, FindsWhatTheFieldByFieldSearchFinds) {
    test::TempInstall inst;
    demo::generate(inst.db(), 0.2, QDateTime(QDate(2026, 6, 1), QTime(12, 0))); // enough rows to be scanned in parts
    inst.db().exec(QStringLiteral("UPDATE Clients SET RaisonSocial = 'Le Petit Atelier' WHERE id_client = 3"));
    const storage::RowSet rows = workshop::loadAtelier(inst.db(), workshop::kAllView);
    ASSERT_GT(rows.rowCount(), 4096);
    const workshop::AtelierSearchText copy(rows);
    // In this order: texts that extend the previous one, others that do not, case, digits
    // of numbers and dates in both forms, nothing found, empty.
    struct Case {
        const char *text;
        bool found;
    };
    const Case cases[] = {{"A", true},     {"AT", true},     {"atel", true},    {"ATELIER", true}, {"petit a", true},
                          {"0", true},     {"05", true},     {"055", true},     {"2026", true},    {"/20", true},
                          {"/2026", true}, {"-0", true},     {"1", true},       {"12", true},      {"123", true},
                          {"É", true},     {"ZZZZQ", false}, {"ZZZZQX", false}, {"", true},        {"R", true}};
    for (const Case &k : cases) {
        const QString text = QString::fromUtf8(k.text);
        SCOPED_TRACE(k.text);
        const std::vector<int> expected = byFields(rows, text);
        EXPECT_EQ(byCopy(rows, copy, text), expected);
        EXPECT_EQ(!expected.empty(), k.found);
    }
}

// A list read in slices: the copy follows the rows read so far, and a text typed between two
// slices (typing on or not) finds, in the rows read, what the field-by-field test finds.
TEST(AtelierSearchText, FollowsTheRowsAsTheyAreRead) {
    test::TempInstall inst;
    demo::generate(inst.db(), 0.05, QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    storage::Statement st(inst.db(), workshop::atelierSql(workshop::kAllView));
    storage::RowSet rows;
    rows.start(st, workshop::ac::columns);
    workshop::AtelierSearchText copy;
    const char *typed[] = {"A", "AR", "ar", "0", "05", "R", "RUE", "É", "2026", "/20", "M", "MA", "MAR"};
    int slices = 0;
    for (bool more = true; more; ++slices) {
        more = rows.loadMore(st, 53);
        copy.extend(rows);
        ASSERT_EQ(copy.rowCount(), rows.rowCount());
        const QString text = QString::fromUtf8(typed[slices % std::size(typed)]);
        SCOPED_TRACE(text.toStdString() + " after " + std::to_string(rows.rowCount()) + " rows");
        EXPECT_EQ(byCopy(rows, copy, text), byFields(rows, text));
    }
    EXPECT_GT(slices, int(std::size(typed)));
    // Once every row is in, the same as a copy made at once.
    const workshop::AtelierSearchText whole(rows);
    for (const char *t : typed)
        EXPECT_EQ(byCopy(rows, copy, QString::fromUtf8(t)), byCopy(rows, whole, QString::fromUtf8(t))) << t;
}

} // namespace
