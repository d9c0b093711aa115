// The program's list kit: the per-column filter row of every list (here inside a
// FilteredGrid) and the empty-list text.
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/ListColumns.h"
#include "support/TempInstall.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace zud;
using Kind = storage::RowSet::Kind;

namespace {

struct Grid {
    test::TempInstall inst;
    ui::FilteredGrid grid{QStringLiteral("Grid_Test")};
    Grid() {
        storage::Statement st = inst.db().prepare(QStringLiteral(
            "SELECT 1 AS id, 'Hélène Dupré' AS nom, 'BÉJAÏA' AS ville, 120 AS n UNION ALL SELECT 2, 'HELENE MARTIN', 'Oran', 7 "
            "UNION ALL SELECT 3, 'Karim', 'Bejaia', 12 UNION ALL SELECT 4, 'Ça marche', 'ALGER', NULL"));
        storage::RowSet rows;
        static constexpr auto columns = storage::columnList<4>(
            {{"id", Kind::Int}, {"nom", Kind::Text}, {"ville", Kind::Text}, {"n", Kind::Int}});
        rows.load(st, columns);
        grid.setColumns({ui::textColumn(QStringLiteral("Nom"), 1), ui::textColumn(QStringLiteral("Ville"), 2),
                         ui::numberColumn(QStringLiteral("N°"), 3)});
        grid.setRows(std::move(rows), 0);
        grid.resize(600, 300);
        grid.show();
    }
    QList<qint64> shown() const {
        QList<qint64> ids;
        for (int r = 0; r < grid.visibleCount(); ++r)
            ids << grid.model()->idAt(r);
        return ids;
    }
    QLineEdit *box(int c) const { return grid.filterRow()->box(c); }
};

// Types `text` into `box` key by key, accented letters included (as a French keyboard sends them).
void type(QLineEdit *box, const QString &text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

} // namespace

TEST(ColumnFilterRow, FiltersEachColumnByItsShownTextIgnoringCaseAndAccents) {
    Grid g;
    g.grid.setFilterRowVisible(true);
    const struct {
        int column;
        const char *typed;
        QList<qint64> shown;
    } cases[] = {
        {0, "helene", {1, 2}},                     // accents in the cell, none typed
        {0, "hélène dup", {1}},                    // accents typed, the cell has them
        {0, "MARTIN", {2}},     {0, "ca m", {4}},  // a cedilla is an accent too
        {1, "béjaïa", {1, 3}},                     // accents typed, the cell has none
        {1, "ej", {1, 3}},      {2, "12", {1, 3}}, // a number by its decimal text
        {2, "0", {1}},          {1, "zz", {}},
    };
    for (const auto &c : cases) {
        QLineEdit *box = g.box(c.column);
        box->clear();
        type(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.typed).toUpper()) << c.typed;
        EXPECT_EQ(g.shown(), c.shown) << c.typed;
        box->clear();
    }
    // Boxes add up, and narrow the list's own search.
    g.grid.setSearch([](const storage::RowSet &rs, int r) { return rs.integer(r, 0) != 3; });
    type(g.box(1), QStringLiteral("bejaia"));
    EXPECT_EQ(g.shown(), QList<qint64>{1});
    type(g.box(0), QStringLiteral("karim"));
    EXPECT_EQ(g.shown(), QList<qint64>{});
    // Hiding the row empties its boxes: only the search is left.
    g.grid.setFilterRowVisible(false);
    EXPECT_TRUE(g.box(0)->text().isEmpty());
    EXPECT_TRUE(g.box(1)->text().isEmpty());
    EXPECT_EQ(g.shown(), (QList<qint64>{1, 2, 4}));
}

TEST(EmptyListText, ShowsExactlyWhileTheListHasNoRow) {
    Grid g;
    g.grid.view()->setEmptyText(QStringLiteral("<Liste est vide>"));
    auto *empty = g.grid.view()->viewport()->findChild<QLabel *>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("<Liste est vide>"));
    EXPECT_FALSE(empty->isVisible());
    g.grid.setSearch([](const storage::RowSet &, int) { return false; }); // filtered to nothing
    EXPECT_TRUE(empty->isVisible());
    g.grid.setSearch(nullptr);
    EXPECT_FALSE(empty->isVisible());
    g.grid.setRows(storage::RowSet(), 0); // no rows loaded
    EXPECT_TRUE(empty->isVisible());
}
