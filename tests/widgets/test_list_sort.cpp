// The list kit's columns: sorting by a click on a column title (every list over a RowSetModel),
// columns widened to their content, and the whole text of a cut cell as its tip.
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/ListColumns.h"
#include "support/TempInstall.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace zud;
using Kind = storage::RowSet::Kind;

namespace {

constexpr auto columns = storage::columnList<4>({{"id", Kind::Int}, {"nom", Kind::Text}, {"jour", Kind::Text}, {"n", Kind::Int}});

// Accents and letter case in the names, dates whose dd/MM/yyyy text is not in date order,
// equal dates, an empty date, equal numbers and an empty one.
const char *const fiveRows =
    "SELECT 1 AS id, 'Zoé' AS nom, '2024-01-05' AS jour, 120 AS n UNION ALL SELECT 2, 'émile', '2023-12-20', 7 "
    "UNION ALL SELECT 3, 'ADAM', '2024-01-05', NULL UNION ALL SELECT 4, 'Eric', '', 12 "
    "UNION ALL SELECT 5, 'bernard', '2023-02-11', 120";

struct Grid {
    test::TempInstall inst;
    ui::FilteredGrid grid{QStringLiteral("Grid_Test")};
    Grid() {
        grid.setColumns({ui::textColumn(QStringLiteral("Nom"), 1), ui::dateColumn(QStringLiteral("Date"), 2),
                         ui::numberColumn(QStringLiteral("N°"), 3)});
        grid.setRows(load(fiveRows), 0);
        grid.resize(700, 300);
        grid.show();
    }
    storage::RowSet load(const char *sql) {
        storage::Statement st = inst.db().prepare(QString::fromUtf8(sql));
        storage::RowSet rows;
        rows.load(st, columns);
        return rows;
    }
    QHeaderView *header() const { return grid.view()->horizontalHeader(); }
    void clickTitle(int c) {
        QHeaderView *h = header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    }
    QList<qint64> shown() const {
        QList<qint64> ids;
        for (int r = 0; r < grid.visibleCount(); ++r)
            ids << grid.model()->idAt(r);
        return ids;
    }
};

} // namespace

TEST(ListSort, AClickOnATitleSortsAscendingThenDescendingByValue) {
    const struct {
        int column;
        QList<qint64> ascending, descending;
    } cases[] = {
        {0, {3, 5, 2, 4, 1}, {1, 4, 2, 5, 3}}, // letters without case or accents: ADAM bernard émile Eric Zoé
        {1, {4, 5, 2, 1, 3}, {1, 3, 2, 5, 4}}, // dates by date (empty first); equal dates keep their order
        {2, {3, 2, 4, 1, 5}, {1, 5, 4, 2, 3}}, // numbers by value: 7 before 12 before 120, empty first
    };
    for (const auto &c : cases) {
        Grid g;
        EXPECT_EQ(g.shown(), (QList<qint64>{1, 2, 3, 4, 5})) << "no sort before a click";
        EXPECT_EQ(g.header()->sortIndicatorSection(), -1);
        g.clickTitle(c.column);
        EXPECT_EQ(g.shown(), c.ascending) << c.column;
        EXPECT_EQ(g.header()->sortIndicatorSection(), c.column);
        EXPECT_EQ(g.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        EXPECT_TRUE(g.header()->isSortIndicatorShown());
        g.clickTitle(c.column);
        EXPECT_EQ(g.shown(), c.descending) << c.column;
        EXPECT_EQ(g.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        g.clickTitle(c.column);
        EXPECT_EQ(g.shown(), c.ascending) << c.column;
    }
}

TEST(ListSort, TheSortHoldsThroughSearchesReloadsAndRereadRowsAndKeepsTheCurrentRow) {
    Grid g;
    ASSERT_TRUE(g.grid.locate(2));
    g.clickTitle(0);
    EXPECT_EQ(g.grid.currentId(), 2);
    EXPECT_EQ(g.grid.view()->currentIndex().row(), 2);

    // A search shows its rows in the chosen order, and so does clearing it.
    g.grid.setSearch([](const storage::RowSet &rs, int r) { return rs.integer(r, 0) != 5; });
    EXPECT_EQ(g.shown(), (QList<qint64>{3, 2, 4, 1}));
    EXPECT_EQ(g.grid.currentId(), 2);
    g.grid.setSearch(nullptr);
    EXPECT_EQ(g.shown(), (QList<qint64>{3, 5, 2, 4, 1}));

    // A reload brings new rows: they are shown in the chosen order, the indicator stays.
    g.clickTitle(0); // descending
    g.grid.setRows(g.load((std::string(fiveRows) + " UNION ALL SELECT 6, 'Claire', '2020-01-01', 1").c_str()), 0);
    EXPECT_EQ(g.shown(), (QList<qint64>{1, 4, 2, 6, 5, 3}));
    EXPECT_EQ(g.header()->sortIndicatorSection(), 0);
    EXPECT_EQ(g.header()->sortIndicatorOrder(), Qt::DescendingOrder);

    // A few rows re-read in place (one renamed, one gone) take their place in the order.
    const storage::RowSet fresh = g.load("SELECT 3 AS id, 'Yves' AS nom, '' AS jour, NULL AS n");
    g.grid.editRows([&](storage::RowSet &rows) {
        rows.removeRow(rows.findInt(0, 3));
        rows.removeRow(rows.findInt(0, 6));
        rows.insertRow(rows.rowCount(), fresh, 0);
    });
    EXPECT_EQ(g.shown(), (QList<qint64>{1, 3, 4, 2, 5}));

    // Back to the loaded order through the model.
    g.grid.model()->sort(-1);
    EXPECT_EQ(g.shown(), (QList<qint64>{1, 2, 4, 5, 3}));
}

TEST(ListColumns, WidenToTheirContentAndTitleUpToACapButNotOverTheUsersWidth) {
    Grid g;
    QTableView *v = g.grid.view();
    v->setColumnWidth(0, 30);
    v->setColumnWidth(1, 20);
    v->setColumnWidth(2, 20);
    const QString longName = QStringLiteral("ORDINATEUR PORTABLE HP PAVILION 15");
    const QString huge = QString(300, QLatin1Char('W'));
    // The long texts are far down a long list: the fit samples the whole list, not its first rows only.
    const std::string sql = "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000) "
                            "SELECT i AS id, CASE i WHEN 3000 THEN '" +
                            longName.toStdString() + "' ELSE 'A' END AS nom, '2024-01-01' AS jour, i AS n FROM k";
    g.grid.setRows(g.load(sql.c_str()), 0);
    const QModelIndex last = g.grid.model()->index(2999, 0);
    EXPECT_GE(v->columnWidth(0), v->sizeHintForIndex(last).width()) << "the longest text fits";
    EXPECT_GE(v->columnWidth(1), g.header()->sectionSizeHint(1)) << "the title fits";
    EXPECT_TRUE(ui::cutCellText(v, last).isEmpty());

    // A text longer than the cap stays cut, and its cell tells it whole.
    g.grid.setRows(g.load(("SELECT 1 AS id, '" + huge.toStdString() + "' AS nom, '' AS jour, 1 AS n").c_str()), 0);
    EXPECT_EQ(v->columnWidth(0), 360);
    EXPECT_EQ(ui::cutCellText(v, g.grid.model()->index(0, 0)), huge);
    EXPECT_TRUE(ui::cutCellText(v, g.grid.model()->index(0, 2)).isEmpty()); // "1" fits

    // A column the user narrowed (dragging the edge of its title) keeps his width through reloads.
    QHeaderView *h = g.header();
    const QPoint edge(h->sectionViewportPosition(0) + h->sectionSize(0) - 1, h->height() / 2);
    const QPoint to(h->sectionViewportPosition(0) + 80 - 1, h->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, edge, h->viewport()->mapToGlobal(edge), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent move(QEvent::MouseMove, to, h->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, to, h->viewport()->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(h->viewport(), &press);
    QApplication::sendEvent(h->viewport(), &move);
    QApplication::sendEvent(h->viewport(), &release);
    ASSERT_EQ(v->columnWidth(0), 80);
    g.grid.setRows(g.load(fiveRows), 0);
    g.grid.setRows(g.load(("SELECT 1 AS id, '" + huge.toStdString() + "' AS nom, '' AS jour, 1 AS n").c_str()), 0);
    EXPECT_EQ(v->columnWidth(0), 80);
}
