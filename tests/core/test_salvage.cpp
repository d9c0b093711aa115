// The repair of a damaged data.db on a generated shop: a random damaged page keeps every row
// that can still be read, a file cut short is padded and read, an empty file becomes a new
// installation's database, a file nothing can be read from is refused untouched, the numbering
// is raised above the ids lost rows leave behind, and an interrupted repair's leftovers go.
// ZUD_LONG=1 (scripts/test --long) damages many more pages; ZUD_SALVAGE_SCALE and
// ZUD_SALVAGE_RUNS set the shop's size and the number of pages for the figures of
// docs/reliability.md. Each run prints its seed and page.
#include "demo/DemoData.h"
#include "shell/Plural.h"
#include "storage/Counters.h"
#include "storage/Database.h"
#include "storage/Faults.h"
#include "storage/InstallConfig.h"
#include "storage/Installation.h"
#include "storage/PageSalvage.h"
#include "storage/Schema.h"
#include "storage/Sql.h"
#include "support/Dump.h"
#include "support/ShopChecks.h"
#include "support/TempInstall.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <random>

using namespace zud;
using namespace zud::storage;
using zud::test::TempInstall;

namespace {

const QDate kToday(2024, 3, 15);
constexpr qint64 kPage = 4096;

using Rows = std::map<qint64, QString>; // rowid -> the row's cells
using Tables = std::map<QString, Rows>;

QString rowText(const Statement &st) {
    QStringList cells;
    for (int i = 1; i < st.columnCount(); ++i) {
        const QVariant v = st.value(i);
        cells << (v.isValid() ? QString::fromLatin1(v.typeName()) + u':' + v.toString() : QStringLiteral("<null>"));
    }
    return cells.join(u'|');
}

Tables allRows(Connection &db) {
    Tables out;
    for (const QString &table : Schema::mainTables()) {
        Statement st = db.prepare(QStringLiteral("SELECT rowid, * FROM %1").arg(table));
        Rows &rows = out[table];
        while (st.step())
            rows[st.integer(0)] = rowText(st);
    }
    return out;
}

// The rows of `original` that a damaged file still gives, each read on its own.
Tables readableRows(Connection &damaged, const Tables &original) {
    Tables out;
    for (const auto &[table, rows] : original) {
        Rows &kept = out[table];
        const QString sql = QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(table);
        auto st = std::make_unique<Statement>(damaged, sql);
        for (const auto &[id, text] : rows) {
            try {
                st->reset();
                st->bindInt(1, id);
                if (st->step())
                    kept[id] = rowText(*st);
            } catch (const DbError &) {
                st = std::make_unique<Statement>(damaged, sql); // a failed read ends its statement
            }
        }
    }
    return out;
}

QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

void copyShop(const QString &from, const QString &to) {
    for (const QString &name : {QStringLiteral("data.db"), QStringLiteral("bdd.dll"), InstallConfig::fileName()})
        ASSERT_TRUE(QFile::copy(from + u'/' + name, to + u'/' + name)) << name.toStdString();
}

double envNumber(const char *name, double fallback) {
    bool ok = false;
    const double v = qEnvironmentVariable(name).toDouble(&ok);
    return ok && v > 0 ? v : fallback;
}

bool longRun() { return qEnvironmentVariableIntValue("ZUD_LONG") > 0; }

// A generated shop, made once for the whole program, with its rows before any damage.
struct Shop {
    QTemporaryDir dir;
    Tables rows;
    qint64 size = 0;
    Shop() {
        createInstallation(dir.path());
        Database db(dir.path());
        db.DbRUN(true);
        demo::generate(db.main(), envNumber("ZUD_SALVAGE_SCALE", 0.05), QDateTime(kToday, QTime(12, 0)));
        rows = allRows(db.main());
        db.DbRUN(false);
        size = QFileInfo(dir.path() + "/data.db").size();
    }
    QString folder() const { return dir.path(); }
    qint64 rowCount(const QString &table) const { return qint64(rows.at(table).size()); }
};

const Shop &shop() {
    static const Shop s;
    return s;
}

// Compares two tables of rows by rowid, naming the first difference.
std::string difference(const Rows &expected, const Rows &actual) {
    for (const auto &[id, text] : expected) {
        auto it = actual.find(id);
        if (it == actual.end())
            return "rowid " + std::to_string(id) + " missing";
        if (it->second != text)
            return "rowid " + std::to_string(id) + " differs";
    }
    for (const auto &[id, text] : actual)
        if (!expected.count(id))
            return "rowid " + std::to_string(id) + " not expected";
    return {};
}

// Whether every row of `part` is in `whole`, unchanged; the first one that is not, named.
std::string notWithin(const Rows &part, const Rows &whole) {
    for (const auto &[id, text] : part) {
        auto it = whole.find(id);
        if (it == whole.end() || it->second != text)
            return "rowid " + std::to_string(id) + (it == whole.end() ? " missing" : " differs");
    }
    return {};
}

// The repaired folder opens as the program opens it and holds exactly `expected` (or, not
// `exact`, at least `expected` and nothing but the shop's own rows); its rows are returned.
Tables expectKept(const QString &folder, const Tables &expected, const RepairReport &r, bool exact = true) {
    Database db(folder);
    EXPECT_NO_THROW(db.DbRUN(true));
    if (!db.isOpen())
        return {};
    const Tables kept = allRows(db.main());
    for (const auto &[table, rows] : expected) {
        SCOPED_TRACE(table.toStdString());
        if (exact) {
            EXPECT_EQ(difference(rows, kept.at(table)), "") << "expected " << rows.size() << ", kept " << kept.at(table).size();
        } else {
            EXPECT_EQ(notWithin(rows, kept.at(table)), "");
            EXPECT_EQ(notWithin(kept.at(table), shop().rows.at(table)), "");
        }
    }
    for (const TableSalvage &t : r.tables) {
        SCOPED_TRACE(t.table.toStdString());
        EXPECT_EQ(t.recovered, qint64(kept.at(t.table).size()));
        if (t.before >= 0) {
            EXPECT_EQ(t.before, shop().rowCount(t.table));
            EXPECT_EQ(t.lost(), t.before - t.recovered);
        }
    }
    EXPECT_EQ(test::faultText(test::integrityFaults(db.main())), "");
    EXPECT_EQ(test::faultText(test::numberingFaults(db.main())), "");
    EXPECT_GE(db.main().scalar("SELECT count(*) FROM Utilisateurs WHERE Autorisations <> 0").toInt(), 1);
    return kept;
}

} // namespace

// One random page of a generated shop overwritten, then repaired: the rebuilt file holds
// exactly the rows that can still be read one by one (none of them altered), the report's
// counts match, the headline says what was lost and the damaged file is kept as it was.
TEST(Salvage, ADamagedPageCostsOnlyTheRowsItHeld) {
    const Shop &s = shop();
    const int runs = int(envNumber("ZUD_SALVAGE_RUNS", longRun() ? 60 : 6));
    const qint64 pages = s.size / kPage;
    ASSERT_GT(pages, 50);
    int withLoss = 0;
    for (int run = 0; run < runs; ++run) {
        const unsigned seed = 1600 + run;
        std::mt19937 rng(seed);
        const qint64 page = 2 + qint64(rng() % quint32(pages - 1)); // the first page has its own test
        SCOPED_TRACE("seed " + std::to_string(seed) + ", page " + std::to_string(page));
        QTemporaryDir dir;
        copyShop(s.folder(), dir.path());
        const QString path = dir.path() + "/data.db";
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray junk(kPage, '\0');
            for (char &c : junk)
                c = char(rng());
            f.seek((page - 1) * kPage);
            f.write(junk);
        }
        const QByteArray damaged = bytesOf(path);
        Tables readable;
        {
            QTemporaryDir probe;
            QFile::copy(path, probe.path() + "/data.db");
            try {
                Connection c(probe.path() + "/data.db", InstallConfig::load(dir.path() + "/").mainKey, false);
                readable = readableRows(c, s.rows);
            } catch (const DbError &) {
                // A page of the schema: the engine reads nothing, the pages still do.
                for (const auto &[table, rows] : s.rows)
                    readable[table];
            }
        }
        const RepairReport r = repairMainDatabase(dir.path());
        if (!r.rebuilt) { // a page no table needs: the file checked sound
            EXPECT_EQ(readable, s.rows);
            continue;
        }
        // Every row that reads one by one is kept, and the rows of intact pages behind a
        // damaged interior page too: at least the readable rows, nothing altered.
        const Tables kept = expectKept(dir.path(), readable, r, false);
        qint64 lost = 0;
        QStringList figures;
        for (const auto &[table, rows] : kept) {
            const qint64 before = s.rowCount(table);
            lost += before - qint64(rows.size());
            if (qint64(rows.size()) < before)
                figures << QStringLiteral("%1 %2/%3 (%4 readable)")
                               .arg(table)
                               .arg(rows.size())
                               .arg(before)
                               .arg(readable[table].size());
        }
        std::printf("seed %u page %lld/%lld: %s\n", seed, page, pages,
                    figures.isEmpty() ? "no row lost" : qPrintable(figures.join(QStringLiteral(", "))));
        EXPECT_EQ(bytesOf(r.safetyCopy), damaged);
        // The report: each table that lost rows with its counts, or "nombre inconnu" when nothing
        // could count them (a damaged page of a table without an index); "sans perte" only when
        // every table was counted whole.
        const QStringList lines = repairReportLines(r);
        const QString text = lines.join(u'\n') + u'\n';
        const QLocale fr(QLocale::French);
        EXPECT_FALSE(text.contains(QStringLiteral("réparée")));
        qint64 counted = 0;
        for (const TableSalvage &t : r.damagedTables()) {
            const QString head = text.contains(QStringLiteral("(%1) : ").arg(t.table)) ? QStringLiteral("(%1) : ").arg(t.table)
                                                                                       : QStringLiteral("\n%1 : ").arg(t.table);
            if (t.before >= 0) {
                counted += t.lost();
                EXPECT_TRUE(text.contains(head + QStringLiteral("%1 sur %2, %3\n")
                                                     .arg(shell::counted(t.recovered, "ligne récupérée", "lignes récupérées"),
                                                          fr.toString(t.before), shell::counted(t.lost(), "perdue"))))
                    << qPrintable(text);
            } else {
                EXPECT_TRUE(text.contains(
                    head + (t.recovered > 0 ? shell::counted(t.recovered, "ligne récupérée", "lignes récupérées") + " ; "
                                            : QStringLiteral("aucune ligne n'a pu être lue"))))
                    << qPrintable(text);
                EXPECT_TRUE(text.contains(QStringLiteral("inconnu)"))) << qPrintable(text);
            }
        }
        EXPECT_LE(counted, lost);
        if (lost > 0)
            ++withLoss;
        if (counted > 0) {
            EXPECT_TRUE(lines.first().contains(QStringLiteral("des données sont perdues"))) << qPrintable(lines.first());
        }
        if (r.damagedTables().isEmpty()) {
            EXPECT_EQ(lost, 0);
            EXPECT_TRUE(lines.first().contains(QStringLiteral("sans perte"))) << qPrintable(lines.first());
        }
    }
    std::printf("%d of %d damaged pages cost rows\n", withLoss, runs);
}

namespace {

const QByteArray kKey("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

// A table of wide rows (four to a page) with an index: sparse rowids around a stretch of
// close ones that fits one page.
QString wideTable(const QString &folder) {
    QString path = folder + "/wide.db";
    Connection db(path, kKey, true);
    db.exec("CREATE TABLE T (n INTEGER, payload TEXT); CREATE INDEX T_n ON T(n)");
    Transaction tx(db);
    Statement st = db.prepare("INSERT INTO T (rowid, n, payload) VALUES (?, ?, ?)");
    qint64 rowid = 0;
    for (int n = 0; n < 120; ++n) {
        rowid += n >= 60 && n < 64 ? 1 : 5000;
        st.reset();
        st.bindInt(1, rowid).bindInt(2, n).bindText(3, QString(900, QChar(u'A' + n % 26)));
        st.exec();
    }
    tx.commit();
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return path;
}

void overwritePages(const QString &path, const QList<qint64> &pages) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    for (qint64 page : pages) {
        f.seek((page - 1) * kPage);
        f.write(QByteArray(kPage, '\x77'));
    }
}

// Salvages table T of `damaged` into a fresh file; the rows kept, and what can be read row by row.
struct WideSalvage {
    TableSalvage report;
    Rows kept, readable;
};
WideSalvage salvageWide(const QString &damaged, const Rows &original) {
    WideSalvage out;
    Connection src(damaged, kKey, false);
    out.readable = readableRows(src, {{QStringLiteral("T"), original}}).at(QStringLiteral("T"));
    QTemporaryDir dir;
    Connection dst(dir.path() + "/fresh.db", kKey, true);
    dst.exec("CREATE TABLE T (n INTEGER, payload TEXT)");
    out.report = salvageTable(src, dst, QStringLiteral("T"));
    Statement st = dst.prepare("SELECT rowid, * FROM T");
    while (st.step())
        out.kept[st.integer(0)] = rowText(st);
    return out;
}

} // namespace

// Two damaged pages with a page of close rowids between them, far from where the reading
// failed: the rows between are kept (the table's index points at them). A damaged root page
// loses the whole table, and the index still counts its rows.
// The report's counts agree with their nouns ("1 ligne récupérée", "2 lignes perdues").
TEST(Salvage, TheReportsCountsAgreeWithTheirNouns) {
    RepairReport r;
    r.rebuilt = true;
    r.safetyCopy = QStringLiteral("data.db.endommage");
    r.tables = {{QStringLiteral("BonSortie"), true, 2, 1}, {QStringLiteral("Clients"), true, 5, 5}};
    r.problems = {{QStringLiteral("machines sans leur bon de réception"), QStringLiteral("machine sans son bon de réception"), 1},
                  {QStringLiteral("travaux sans leur machine"), QStringLiteral("travail sans sa machine"), 3}};
    const QStringList lines = repairReportLines(r);
    EXPECT_EQ(lines.value(0), QStringLiteral("La base de données a été reconstruite, mais des données sont perdues : 6 lignes "
                                             "récupérées, 1 ligne perdue dans 1 table."));
    EXPECT_EQ(lines.value(1), QStringLiteral("Bons de sortie (BonSortie) : 1 ligne récupérée sur 2, 1 perdue"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Incohérences laissées par les lignes perdues : 1 machine sans son bon de "
                                              "réception, 3 travaux sans leur machine.")))
        << qPrintable(lines.join(u'\n'));

    // A table nothing could count: the rows found but unreadable are lost all the same.
    RepairReport uncounted;
    uncounted.rebuilt = true;
    uncounted.tables = {{QStringLiteral("Remarques"), true, -1, 7}};
    uncounted.tables.first().undecodable = 2;
    const QStringList some = repairReportLines(uncounted);
    EXPECT_EQ(some.value(0), QStringLiteral("La base de données a été reconstruite, mais des données sont perdues : 7 lignes "
                                            "récupérées, au moins 2 lignes perdues dans 1 table."));
    EXPECT_EQ(some.value(1), QStringLiteral("Remarques : 7 lignes récupérées ; au moins 2 perdues ; des pages illisibles ont "
                                            "pu contenir d'autres lignes (nombre inconnu)"));

    RepairReport whole;
    whole.rebuilt = true;
    whole.tables = {{QStringLiteral("Clients"), true, 1, 1}};
    EXPECT_EQ(repairReportLines(whole).value(0),
              QStringLiteral("La base de données a été reconstruite sans perte : sa seule ligne a été récupérée."));
}

TEST(Salvage, RowsBetweenDamagedPagesAreKeptAndLostRowsCounted) {
    QTemporaryDir dir;
    const QString path = wideTable(dir.path());
    Rows original;
    qint64 root = 0;
    {
        Connection db(path, kKey, false);
        Statement st = db.prepare("SELECT rowid, * FROM T");
        while (st.step())
            original[st.integer(0)] = rowText(st);
        root = db.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'T'").toLongLong();
    }
    // Which rows each page holds: damage it alone and see which rows no longer read.
    const qint64 pages = QFileInfo(path).size() / kPage;
    std::map<qint64, qint64> pageOf; // rowid -> its page
    for (qint64 page = 2; page <= pages; ++page) {
        QTemporaryDir probe;
        QFile::copy(path, probe.path() + "/p.db");
        overwritePages(probe.path() + "/p.db", {page});
        Connection c(probe.path() + "/p.db", kKey, false);
        const Rows readable = readableRows(c, {{QStringLiteral("T"), original}}).at(QStringLiteral("T"));
        if (readable.size() + 20 < original.size())
            continue; // an inner page of the table
        for (const auto &[id, text] : original)
            if (!readable.count(id))
                pageOf[id] = page;
    }
    // The close rowids (the 61st to the 64th row) share a page; damage its neighbours.
    auto nth = [&original](int n) { return std::next(original.begin(), n)->first; };
    const qint64 island = pageOf.at(nth(61));
    qint64 before = 0, after = 0;
    for (const auto &[id, page] : pageOf) {
        if (id < nth(60) && page != island)
            before = page;
        if (id > nth(64) && page != island && !after)
            after = page;
    }
    ASSERT_TRUE(before && after && before != after);

    struct Case {
        const char *what;
        QList<qint64> pages;
    } cases[] = {{"two pages around close rows", {before, after}}, {"the root page", {root}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work;
        QFile::copy(path, work.path() + "/d.db");
        overwritePages(work.path() + "/d.db", c.pages);
        const WideSalvage w = salvageWide(work.path() + "/d.db", original);
        EXPECT_EQ(difference(w.readable, w.kept), "");
        EXPECT_EQ(w.report.before, qint64(original.size()));
        EXPECT_EQ(w.report.recovered, qint64(w.kept.size()));
        EXPECT_EQ(w.report.lost(), qint64(original.size() - w.kept.size()));
        EXPECT_GT(w.report.unreadableRanges, 0);
        EXPECT_LT(w.kept.size(), original.size());
    }
}

// A table without an index: the rowid ranges alone must find every row. Each page of the table
// damaged in turn (a leaf page costs only its rows, the root page the whole table): the rows that
// still read one by one are all kept, the first row after the damaged page included.
TEST(Salvage, WithoutAnIndexTheRowidRangesKeepEveryReadableRow) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/plain.db";
    {
        Connection db(path, kKey, true);
        db.exec("CREATE TABLE T (n INTEGER, payload TEXT)");
        Transaction tx(db);
        Statement st = db.prepare("INSERT INTO T (n, payload) VALUES (?, ?)");
        for (int n = 0; n < 60; ++n) {
            st.reset();
            st.bindInt(1, n).bindText(2, QString(300, QChar(u'a' + n % 26)));
            st.exec();
        }
        tx.commit();
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    Rows original;
    {
        Connection db(path, kKey, false);
        Statement st = db.prepare("SELECT rowid, * FROM T");
        while (st.step())
            original[st.integer(0)] = rowText(st);
    }
    int leaves = 0;
    for (qint64 page = 2; page <= QFileInfo(path).size() / kPage; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        QTemporaryDir work;
        QFile::copy(path, work.path() + "/d.db");
        overwritePages(work.path() + "/d.db", {page});
        const WideSalvage w = salvageWide(work.path() + "/d.db", original);
        EXPECT_EQ(difference(w.readable, w.kept), "");
        EXPECT_EQ(w.report.recovered, qint64(w.kept.size()));
        if (!w.readable.empty() && w.readable.size() < original.size())
            ++leaves;
    }
    EXPECT_GE(leaves, 4); // the rows fill several leaf pages, each damaged once
}

// A file cut short (the end of a copy that ran out of space): the repair pads it and keeps
// every row the remaining pages hold, as reading a zero-padded copy shows.
TEST(Salvage, AFileCutShortIsPaddedAndRead) {
    const Shop &s = shop();
    struct Case {
        const char *what;
        qint64 size;
    } cases[] = {
        {"last page", s.size - kPage},
        {"within a page", s.size - 1000},
        {"last quarter", (s.size * 3 / 4) / kPage * kPage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        copyShop(s.folder(), dir.path());
        const QString path = dir.path() + "/data.db";
        ASSERT_TRUE(QFile::resize(path, c.size));
        Tables readable;
        {
            QTemporaryDir probe;
            QFile::copy(path, probe.path() + "/data.db");
            ASSERT_TRUE(QFile::resize(probe.path() + "/data.db", s.size));
            Connection padded(probe.path() + "/data.db", InstallConfig::load(dir.path() + "/").mainKey, false);
            readable = readableRows(padded, s.rows);
        }
        const RepairReport r = repairMainDatabase(dir.path());
        EXPECT_TRUE(r.rebuilt);
        EXPECT_GT(r.padded, 0);
        EXPECT_EQ(QFileInfo(r.safetyCopy).size(), c.size); // kept as it was found
        EXPECT_TRUE(repairReportLines(r).join(u'\n').contains(QStringLiteral("Le fichier était incomplet")));
        expectKept(dir.path(), readable, r);
    }
}

// A file cut short of its last pages while they were free (a table dropped, rows deleted), with
// or without a -wal beside it that holds the freeing: the start-up calls it truncated whenever it
// refuses it, and the repair never calls it intact: it rebuilds it whole, with every row.
TEST(Salvage, AFileCutShortOfItsFreePagesIsRebuiltWhole) {
    const Shop &s = shop();
    for (const bool withWal : {false, true}) {
        SCOPED_TRACE(withWal ? "with its -wal" : "alone");
        QTemporaryDir dir;
        copyShop(s.folder(), dir.path());
        const QString path = dir.path() + "/data.db";
        {
            Database db(dir.path());
            db.DbRUN(true);
            Connection &c = db.main();
            c.exec("CREATE TABLE Brouillon (texte TEXT)");
            {
                Transaction tx(c);
                for (int i = 0; i < 200; ++i)
                    c.scalar("INSERT INTO Brouillon VALUES (?)", {QString(1000, QChar(u'x'))});
                tx.commit();
            }
            c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            c.exec("DROP TABLE Brouillon"); // its 50 pages, the file's last, are now free
            if (withWal) {                  // the program killed before writing the change into the file
                ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
                ASSERT_TRUE(QFile::copy(path, path + ".tue") && QFile::copy(path + "-wal", path + ".tue-wal"));
            } else {
                c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            }
        }
        if (withWal) {
            ASSERT_TRUE(QFile::remove(path) && QFile::rename(path + ".tue", path));
            ASSERT_TRUE(QFile::rename(path + ".tue-wal", path + "-wal"));
        }
        const qint64 whole = QFileInfo(path).size();
        ASSERT_TRUE(QFile::resize(path, whole - 20 * kPage));
        const QByteArray cut = bytesOf(path);
        {
            QTemporaryDir start;
            copyShop(dir.path(), start.path());
            if (withWal) {
                ASSERT_TRUE(QFile::copy(path + "-wal", start.path() + "/data.db-wal"));
            }
            // Alone, the file is refused as truncated; its -wal lets the engine read it (the
            // program then writes the file's end back at its next checkpoint).
            Database db(start.path());
            bool refused = false;
            try {
                db.DbRUN(true);
            } catch (const DbError &e) {
                refused = true;
                EXPECT_EQ(describeFault(e).kind, FaultKind::Truncated) << qPrintable(e.message());
            }
            EXPECT_EQ(refused, !withWal);
        }
        const RepairReport r = repairMainDatabase(dir.path());
        EXPECT_TRUE(r.rebuilt);
        EXPECT_TRUE(r.cutShort);
        EXPECT_TRUE(bytesOf(r.safetyCopy) == cut); // kept as it was found
        const QString text = repairReportLines(r).join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("reconstruite sans perte"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("mais sa partie manquante ne contenait aucune ligne"))) << qPrintable(text);
        expectKept(dir.path(), s.rows, r);
        Database db(dir.path());
        db.DbRUN(true);
        EXPECT_EQ(QFileInfo(path).size(), db.main().scalar("PRAGMA page_count").toLongLong() * kPage);
    }
}

// An empty data.db ends as a new installation's database, not as tables nobody can log into.
TEST(Salvage, AnEmptyFileBecomesANewInstallationsDatabase) {
    TempInstall fresh(true); // as the creation tool leaves it
    TempInstall inst;
    inst.database().DbRUN(false);
    ASSERT_TRUE(QFile::resize(inst.folder() + "data.db", 0));
    const RepairReport r = repairMainDatabase(inst.folder());
    EXPECT_TRUE(r.rebuilt);
    EXPECT_EQ(r.rowsRecovered(), 0);
    const QStringList lines = repairReportLines(r);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Aucune table n'a pu être lue dans data.db")))
        << qPrintable(lines.first());
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("le compte administrateur ADMIN (n° 1, sans mot de passe")));
    ASSERT_NO_THROW(inst.database().DbRUN(true));
    for (const char *table : {"COMPTER", "ZevConfig", "societe", "Stylish", "Utilisateurs", "User_Autorisations", "MyParams"}) {
        SCOPED_TRACE(table);
        const QString sql = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table));
        EXPECT_EQ(test::dump(inst.db(), sql), test::dump(fresh.db(), sql));
    }
}

// A file of which nothing can be read (its first bytes damaged, a scrap of a file, a key that
// is not its own) is refused, and the folder is left exactly as it was.
TEST(Salvage, AFileNothingCanBeReadFromIsRefusedUntouched) {
    TempInstall other;
    struct Case {
        const char *what;
        std::function<void(const QString &folder)> damage;
    } cases[] = {
        {"the start of the file (the salt every page's key is made with)",
         [](const QString &folder) {
             QFile f(folder + "data.db");
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(2000, '\x5A'));
         }},
        {"scrap", [](const QString &folder) { ASSERT_TRUE(QFile::resize(folder + "data.db", 100)); }},
        {"another installation's key",
         [&other](const QString &folder) {
             QFile::remove(folder + InstallConfig::fileName());
             ASSERT_TRUE(QFile::copy(other.folder() + InstallConfig::fileName(), folder + InstallConfig::fileName()));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempInstall inst;
        inst.database().DbRUN(false);
        c.damage(inst.folder());
        const QStringList before = filesIn(inst.folder());
        const QByteArray data = bytesOf(inst.folder() + "data.db");
        try {
            repairMainDatabase(inst.folder());
            ADD_FAILURE() << "repaired";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Aucune donnée ne peut être lue dans ") +
                                               QDir::toNativeSeparators(inst.folder() + "data.db")))
                << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QStringLiteral("Rien n'a été modifié.")));
        }
        EXPECT_EQ(filesIn(inst.folder()), before);
        EXPECT_EQ(bytesOf(inst.folder() + "data.db"), data);
    }
}

namespace {

// A table deep enough to have interior pages under its root: 1,300 rows of 900 bytes (four to
// a leaf page) with far-apart rowids (long keys in the interior pages), an index on n, and one
// row of 10,000 bytes that spills over onto overflow pages.
struct DeepTable {
    QTemporaryDir dir;
    QString path;
    Rows rows;
    qint64 bigRow = 0, root = 0, pages = 0;
    std::map<qint64, std::set<qint64>> lostWith; // page -> the rows that no longer read when it alone is damaged

    DeepTable() : path(dir.path() + "/deep.db") {
        {
            Connection db(path, kKey, true);
            db.exec("CREATE TABLE T (n INTEGER, payload TEXT); CREATE INDEX T_n ON T(n)");
            Transaction tx(db);
            Statement st = db.prepare("INSERT INTO T (rowid, n, payload) VALUES (?, ?, ?)");
            for (int n = 0; n < 1300; ++n) {
                st.reset();
                const bool big = n == 700;
                st.bindInt(1, (qint64(n) + 1) << 40).bindInt(2, n).bindText(3, QString(big ? 10000 : 900, QChar(u'a' + n % 26)));
                st.exec();
            }
            tx.commit();
            db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            root = db.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'T'").toLongLong();
            Statement all = db.prepare("SELECT rowid, * FROM T");
            while (all.step())
                rows[all.integer(0)] = rowText(all);
        }
        bigRow = qint64(701) << 40;
        pages = QFileInfo(path).size() / kPage;
        // Which rows live on which page, as the engine shows it: each page damaged alone.
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite))
            return;
        for (qint64 page = 2; page <= pages; ++page) {
            f.seek((page - 1) * kPage);
            const QByteArray original = f.read(kPage);
            f.seek((page - 1) * kPage);
            f.write(QByteArray(kPage, '\x77'));
            f.flush();
            {
                Connection c(path, kKey, Connection::AsItStands{});
                const QString sql = QStringLiteral("SELECT length(payload) FROM T WHERE rowid = ?");
                auto st = std::make_unique<Statement>(c, sql);
                for (const auto &[id, text] : rows) {
                    try {
                        st->reset();
                        st->bindInt(1, id);
                        if (st->step())
                            continue;
                    } catch (const DbError &) {
                        st = std::make_unique<Statement>(c, sql); // a failed read ends its statement
                    }
                    lostWith[page].insert(id);
                }
            }
            f.seek((page - 1) * kPage);
            f.write(original);
            f.flush();
        }
    }

    // A page that holds rows: the rows a damaged leaf page costs (at most four, or the big
    // row alone for its overflow pages); more than that is an interior page's subtree.
    bool holdsRows(qint64 page) const {
        auto it = lostWith.find(page);
        return it != lostWith.end() && it->second.size() <= 4;
    }
};

// What the two passes keep of table T of a damaged copy, as the repair runs them.
struct PagePass {
    TableSalvage report;
    Rows kept;
};
PagePass keepRows(const QString &damaged) {
    PagePass out;
    QTemporaryDir dir;
    const QString copy = dir.path() + "/copy.db";
    QFile::copy(damaged, copy);
    qint64 padded = 0;
    auto src = openDamagedCopy(copy, damaged, kKey, &padded);
    Connection dst(dir.path() + "/fresh.db", kKey, true);
    dst.exec("CREATE TABLE T (n INTEGER, payload TEXT)");
    Transaction tx(dst);
    QList<TableSalvage> tables{salvageTable(*src, dst, QStringLiteral("T"))};
    src.reset();
    EXPECT_TRUE(salvagePages(copy, kKey, dst, tables));
    tx.commit();
    out.report = tables.first();
    Statement st = dst.prepare("SELECT rowid, * FROM T");
    while (st.step())
        out.kept[st.integer(0)] = rowText(st);
    return out;
}

} // namespace

// Rows behind a damaged interior page, behind a damaged root page, in the first half of a file
// cut in half: the repair keeps every row whose page is intact, as the engine placed them
// (each page damaged alone shows which rows it holds); a damaged overflow page costs only the
// row it carried, counted as lost.
TEST(Salvage, EveryRowOnAnIntactPageIsKept) {
    const DeepTable t;
    ASSERT_GT(t.pages, 300);
    qint64 interior = 0, overflow = 0;
    for (const auto &[page, lost] : t.lostWith) {
        if (!interior && page != t.root && lost.size() > 4 && lost.size() < t.rows.size())
            interior = page;
        if (lost == std::set<qint64>{t.bigRow})
            overflow = page;
    }
    ASSERT_TRUE(interior && overflow);
    EXPECT_EQ(t.lostWith.at(t.root).size(), t.rows.size());
    const qint64 half = t.pages / 2;
    struct Case {
        const char *what;
        QList<qint64> pages; // damaged
        qint64 cut = 0;      // pages left when the file is cut
    } cases[] = {
        {"an interior page", {interior}},
        {"the root page", {t.root}},
        {"an overflow page", {overflow}},
        {"the file cut in half", {}, half},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work;
        const QString path = work.path() + "/d.db";
        QFile::copy(t.path, path);
        overwritePages(path, c.pages);
        if (c.cut) {
            ASSERT_TRUE(QFile::resize(path, c.cut * kPage));
        }
        // The rows on intact pages: every row but those of the pages damaged or cut off.
        Rows expected = t.rows;
        for (const auto &[page, lost] : t.lostWith)
            if (t.holdsRows(page) && (c.pages.contains(page) || (c.cut && page > c.cut)))
                for (qint64 id : lost)
                    expected.erase(id);
        const PagePass p = keepRows(path);
        EXPECT_EQ(difference(expected, p.kept), "") << "expected " << expected.size() << ", kept " << p.kept.size();
        EXPECT_EQ(p.report.recovered, qint64(p.kept.size()));
        if (c.pages == QList<qint64>{overflow}) {
            EXPECT_EQ(p.report.undecodable, 1);
            EXPECT_EQ(p.report.lost(), 1);
        }
    }
}

namespace {

// Every file under `folders` (recursively) that holds `text` as it is stored in the clear.
QStringList filesHolding(const QStringList &folders, const QByteArray &text) {
    QStringList out;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
                out << f.fileName();
        }
    }
    return out;
}

} // namespace

// A damaged first page (the schema and the file's header) or a damaged root page of a big table
// holds no row: the repair keeps every row of the shop, the rebuilt file passes the integrity
// check and opens in the program, and no decrypted byte reaches the disk meanwhile (a client's
// name is looked for in the folder and the temporary folder, during the repair and after).
TEST(Salvage, ADamagedSchemaOrRootPageCostsNoRow) {
    const Shop &s = shop();
    QByteArray name;
    {
        Connection db(s.folder() + "/data.db", InstallConfig::load(s.folder() + "/").mainKey, false);
        name = db.scalar("SELECT Nom FROM Clients WHERE length(Nom) >= 6 ORDER BY id_client DESC LIMIT 1").toString().toUtf8();
    }
    ASSERT_GE(name.size(), 6);
    struct Case {
        const char *what;
        QString table; // whose root page is damaged; none: the first page
    } cases[] = {{"the first page", {}}, {"the root page of User_Historique", QStringLiteral("User_Historique")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir, temp;
        copyShop(s.folder(), dir.path());
        const QString path = dir.path() + "/data.db";
        qint64 offset = 100; // past the salt, which the file keeps in the clear
        if (!c.table.isEmpty()) {
            Connection db(path, InstallConfig::load(dir.path() + "/").mainKey, false);
            offset = (db.scalar("SELECT rootpage FROM sqlite_master WHERE name = ?", {c.table}).toLongLong() - 1) * kPage;
        }
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(offset);
            f.write(QByteArray(3000, '\x5A'));
        }
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toUtf8());
        const QStringList folders{dir.path(), temp.path()};
        std::atomic<bool> done{false};
        QStringList seen;
        std::thread watch([&] {
            while (!done && seen.isEmpty())
                seen = filesHolding(folders, name);
        });
        RepairReport r;
        try {
            r = repairMainDatabase(dir.path());
        } catch (const DbError &e) {
            ADD_FAILURE() << qPrintable(e.message());
        }
        done = true;
        watch.join();
        qputenv("TMPDIR", oldTemp);
        EXPECT_EQ(seen, QStringList());
        EXPECT_EQ(filesHolding(folders, name), QStringList());
        ASSERT_TRUE(r.rebuilt);
        expectKept(dir.path(), s.rows, r);
        const QString text = repairReportLines(r).join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("reconstruite sans perte"))) << qPrintable(text);
    }
}

// Lost rows leave ids behind in the rows that pointed at them: the COMPTER counters and the
// auto-numbers rise above those too, and the report names the orphans.
TEST(Salvage, NumberingRisesAboveTheIdsLostRowsLeaveBehind) {
    QTemporaryDir dir;
    copyShop(shop().folder(), dir.path());
    qint64 lastMachine = 0, lastFamily = 0, orphanStates = 0;
    {
        Database db(dir.path());
        db.DbRUN(true);
        Connection &c = db.main();
        lastMachine = c.scalar("SELECT max(Id_machine) FROM BonEntreDetails").toLongLong();
        lastFamily = c.scalar("SELECT max(Id_famille) FROM BonEntreDetails").toLongLong();
        orphanStates = c.scalar("SELECT count(*) FROM historique_etat WHERE Id_machine = ?", {lastMachine}).toLongLong();
        // As if their pages were lost: the counter row, the last machine, the family machines use.
        c.exec("DELETE FROM COMPTER");
        c.scalar("DELETE FROM BonEntreDetails WHERE Id_machine = ?", {lastMachine});
        c.scalar("DELETE FROM familles WHERE id_famille = ?", {lastFamily});
        c.exec("DELETE FROM sqlite_sequence WHERE name = 'familles'");
        c.exec("DROP TABLE depenses"); // needs the rebuild
        db.DbRUN(false);
    }
    const RepairReport r = repairMainDatabase(dir.path());
    ASSERT_TRUE(r.rebuilt);
    EXPECT_TRUE(r.restored.contains(QStringLiteral("le compteur des numéros (COMPTER)")));
    bool named = false;
    for (const ConsistencyCheck &c : r.problems)
        named = named || (c.what == QStringLiteral("lignes d'historique des états sans leur machine") && c.count == orphanStates);
    EXPECT_TRUE(named);
    Database db(dir.path());
    db.DbRUN(true);
    EXPECT_EQ(test::faultText(test::numberingFaults(db.main())), "");
    EXPECT_EQ(Counters(db.main()).peekNext(Counter::Code_Machine), lastMachine + 1);
    db.main().exec("INSERT INTO familles (famille) VALUES ('NOUVELLE')");
    EXPECT_GT(db.main().scalar("SELECT id_famille FROM familles WHERE famille = 'NOUVELLE'").toLongLong(), lastFamily);
}

// What an interrupted repair leaves (the file being rebuilt, the working copy) goes at the
// next start of the program and at the next repair; the kept damaged files stay.
TEST(Salvage, AnInterruptedRepairsLeftoversAreCleanedAtTheNextRun) {
    TempInstall inst;
    const QStringList leftovers = {"data.db.reconstruction", "data.db.reconstruction-journal", "data.db.sauvetage",
                                   "data.db.sauvetage-wal"};
    auto leave = [&inst](const QStringList &names) {
        for (const QString &name : names) {
            QFile f(inst.folder() + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("partial");
        }
    };
    inst.database().DbRUN(false);
    leave(leftovers + QStringList{"data.db.endommage-20240101-101010"});
    inst.database().DbRUN(true);
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFile::exists(inst.folder() + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(inst.folder() + "data.db.endommage-20240101-101010"));

    inst.database().DbRUN(false);
    leave(leftovers);
    EXPECT_FALSE(repairMainDatabase(inst.folder()).rebuilt); // sound: nothing else done
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFile::exists(inst.folder() + name)) << name.toStdString();
}
