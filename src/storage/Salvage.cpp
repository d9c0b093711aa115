/*
 * Rebuilds what a damaged database still holds. openDamagedCopy pads a private working copy until
 * the engine accepts it. salvageTable then copies one table at a time from that copy into the
 * rebuilt file through TableCopier, which reads by rowid ranges, probes past damaged stretches and
 * finally asks an intact index for any row the ranges skipped. raiseNumbering then lifts the
 * COMPTER counters and sqlite_sequence above every id stored in the listed columns, starting from
 * the given floors, and consistencyChecks counts rows whose parent row is gone. Read failures on
 * the damaged side are counted; write failures on the rebuilt side other than constraint refusals
 * propagate.
 */
#include "storage/Salvage.h"

#include "storage/Faults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace zud::storage {

namespace {

// Size the copy is rounded up to, with zero bytes. For example, 10,000 bytes gives 10,000 % 4096 =
// 1,808, so 2,288 bytes are added and the copy becomes 12,288 bytes.
constexpr qint64 kPage = 4096;
// Both codes are compared with the low byte of the error code, so extended codes that share this
// primary code match as well.
constexpr int kCorrupt = 11;    // the engine's "database disk image is malformed"
constexpr int kConstraint = 19; // a key or NOT NULL refused

// Turns a name into an SQL identifier. Each embedded double quote is doubled, then the whole is
// wrapped in double quotes, so a"b becomes "a""b".
QString quoted(const QString &name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// ------------------------------------------------------------------ opening

bool resizeFile(const QString &path, qint64 size) {
    // Opens read-write without truncating and sets the length; false when either step fails.
    // Growing a file fills the new bytes with zeros.
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.resize(size);
}

} // namespace

// `padded` is cleared first and set only when an open succeeds. The padding grows in two stages:
// first to a whole page, then by a doubling run of extra pages while the engine reports
// corruption.
std::unique_ptr<Connection> openDamagedCopy(const QString &path, const QString &shownAs, const QByteArray &hexKey,
                                            qint64 *padded) {
    const qint64 original = QFileInfo(path).size();
    qint64 size = original;
    *padded = 0;
    // Only a size that is not a page multiple is touched here; a copy that is already a whole
    // number of pages goes straight to the open loop.
    if (size % kPage != 0) {
        size += kPage - size % kPage;
        if (!resizeFile(path, size))
            throw DbError(-1, QStringLiteral("Impossible de compléter la copie de travail %1").arg(path));
    }
    // The engine refuses a file shorter than the page count its header records. That count is
    // encrypted with the rest of the first page, so the copy grows until it opens: each step
    // doubles the pages added, up to 64 times the size found (or 256 MiB for a small file).
    const qint64 limit = std::max(size * 64, qint64(256) << 20);
    // Bytes added beyond the rounded size. Each retry resizes to size + added, so the file grows
    // to the new total rather than adding to the previous step.
    qint64 added = 0;
    for (;;) {
        try {
            // A successful open ends the loop; the padding reported is the rounded size plus the
            // extra pages minus the size first found.
            auto db = std::make_unique<Connection>(path, hexKey, false);
            *padded = size + added - original;
            return db;
        } catch (const DbError &e) {
            // Only a corruption code on a non-empty file is treated as a copy that is too short.
            // Any other error, or an empty file, goes straight to the fault.
            const bool tooShort = (e.code() & 0xFF) == kCorrupt && original > 0;
            // The extra bytes go 4,096, then 8,192, then 16,384, and so on. For a 12,288-byte copy
            // the limit is max(786,432, 268,435,456), so growth stops before the file would pass
            // 256 MiB.
            const qint64 next = added == 0 ? kPage : added * 2;
            if (!tooShort || size + next > limit) {
                Fault f;
                f.kind = FaultKind::Damaged;
                f.file = QDir::toNativeSeparators(shownAs);
                f.text = QStringLiteral("Aucune donnée ne peut être lue dans %1 : la clé de l'installation ne "
                                        "l'ouvre pas, ou le début du fichier est endommagé. Rien n'a été modifié.\n"
                                        "Vérifiez que la clé (zudmantel.conf) est bien celle de cette installation, "
                                        "sinon restaurez une sauvegarde.")
                             .arg(f.file);
                // The code and errno of the last failed open travel with the fault, so the caller
                // sees the engine's own reason.
                throw StorageFault(f, e.code(), e.systemErrno());
            }
            added = next;
            if (!resizeFile(path, size + added))
                throw DbError(-1, QStringLiteral("Impossible de compléter la copie de travail %1").arg(path));
        }
    }
}

// -1 passes on an uncounted table. Otherwise the difference is clamped at 0: before 100 and
// recovered 103 gives 0, not -3.
qint64 TableSalvage::lost() const {
    if (before < 0)
        return -1;
    return std::max<qint64>(0, before - recovered);
}

namespace {

// ------------------------------------------------------------------ copying

constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
// Together with kLowest this is the whole rowid range, so the first scan also covers negative
// rowids.
constexpr qint64 kHighest = std::numeric_limits<qint64>::max();
// Rowids probed one by one after a failed read before the probes start to gallop: one
// damaged leaf page holds a few dozen rows.
constexpr int kStepByStep = 512;

// Prepares SELECT * without stepping it, only to read the result column names in stored order.
QStringList columnsOf(Connection &db, const QString &table) {
    Statement st = db.prepare(QStringLiteral("SELECT * FROM %1").arg(quoted(table)));
    QStringList out;
    for (int i = 0; i < st.columnCount(); ++i)
        out << st.columnName(i);
    return out;
}

// Case-insensitive match on sqlite_master, as the engine matches identifiers. A table named
// Clients is found for "clients".
bool hasTable(Connection &db, const QString &table) {
    Statement st = db.prepare(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
    st.bindText(1, table);
    return st.step() && st.integer(0) > 0;
}

// Copies rows of one table from the damaged copy to the rebuilt file. Every read is its
// own statement: after a failed page the engine refuses every read until the statement's
// read transaction ends. The copy is private and nothing writes it, so each read sees the
// same state: together they read one snapshot of the damaged file.
class TableCopier {
public:
    // Column 0 of the SELECT is rowid, followed by the shared columns. width_ counts both, so
    // copyRow binds the rowid too and the rebuilt table keeps the original rowids. insert_ is
    // prepared once on the destination and reset for each row.
    TableCopier(Connection &src, Connection &dst, const QString &table, const QStringList &columns)
        : src_(src), insert_(dst, insertSql(table, columns)) {
        QStringList cols{QStringLiteral("rowid")};
        for (const QString &c : columns)
            cols << quoted(c);
        select_ = QStringLiteral("SELECT %1 FROM %2 WHERE rowid >= ? AND rowid <= ? ORDER BY rowid")
                      .arg(cols.join(QStringLiteral(", ")), quoted(table));
        width_ = int(columns.size()) + 1;
    }

    // Copies the rows of [from, to] in rowid order. True when the range was read to its end;
    // false when a read failed, `next` being the lowest rowid not read.
    bool scan(qint64 from, qint64 to, qint64 &next) {
        // next starts at from, so a read that fails before any row is returned reports the start
        // of the range.
        next = from;
        Statement st(src_, select_);
        st.bindInt(1, from).bindInt(2, to);
        for (;;) {
            bool row = false;
            try {
                // A throw here means a damaged page was reached. Returning false leaves next at
                // the rowid just after the last row copied.
                row = st.step();
            } catch (const DbError &) {
                return false;
            }
            if (!row)
                return true;
            const qint64 id = st.integer(0);
            copyRow(st, id);
            // Stopping at to also keeps id + 1 from overflowing when id is the highest possible
            // rowid.
            if (id >= to)
                return true;
            next = id + 1;
        }
    }

    // Whether the first row at or after `at` (up to `to`) can be read, or there is none.
    bool readable(qint64 at, qint64 to) {
        // Only the first step is tried. A query that finds no row also counts as readable, so
        // probing past the last row succeeds.
        Statement st(src_, select_);
        st.bindInt(1, at).bindInt(2, to);
        try {
            st.step();
            return true;
        } catch (const DbError &) {
            return false;
        }
    }

    // After a failed read at `failed`: the lowest rowid above it from which reading works
    // again, or none when the rest of the table cannot be read.
    std::optional<qint64> nextReadable(qint64 failed, qint64 to) {
        // Probes are held in __int128 so that bad + step cannot overflow when the gallop nears the
        // top of the qint64 range. The loop keeps two facts: a read starting at bad fails, and
        // good, once set, reads.
        __int128 bad = failed, step = 1;
        std::optional<__int128> good;
        for (int probes = 0; !good; ++probes) {
            // The probes reached the end of the range without a readable position, so nothing
            // after the failure can be read.
            if (bad >= to)
                return std::nullopt;
            // Capped at to, so the last probe is exactly the range end. The first 512 probes move
            // one rowid at a time; after that the step doubles on each probe.
            const __int128 x = std::min<__int128>(bad + step, to);
            if (readable(qint64(x), to))
                good = x;
            else
                bad = x;
            if (probes >= kStepByStep)
                step *= 2;
        }
        // Narrow (bad, good] down to the first rowid that reads.
        while (*good - bad > 1) {
            const __int128 mid = bad + (*good - bad) / 2;
            if (readable(qint64(mid), to))
                good = mid;
            else
                bad = mid;
        }
        return qint64(*good);
    }

    // Copies the row `id` when it can be read and was not copied yet.
    void copyOne(qint64 id) {
        // Reads exactly rowid id. An absent row or a read error is ignored without a trace; only a
        // row that reads is copied.
        Statement st(src_, select_);
        st.bindInt(1, id).bindInt(2, id);
        try {
            if (!st.step())
                return;
        } catch (const DbError &) {
            return;
        }
        copyRow(st, id);
    }

    // Binary search, so sortCopied must run after the last scan and before the first lookup.
    bool copied(qint64 id) const { return std::binary_search(copied_.begin(), copied_.end(), id); }
    void sortCopied() { std::sort(copied_.begin(), copied_.end()); }
    qint64 recovered() const { return recovered_; }
    qint64 rejected() const { return rejected_; }

private:
    static QString insertSql(const QString &table, const QStringList &columns) {
        QStringList cols{QStringLiteral("rowid")}, marks{QStringLiteral("?")};
        for (const QString &c : columns) {
            cols << quoted(c);
            marks << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    // On a constraint refusal the row is counted as rejected and is not added to copied_. Any
    // other write error leaves salvageTable as a DbError.
    void copyRow(const Statement &from, qint64 id) {
        insert_.reset();
        for (int i = 0; i < width_; ++i)
            insert_.bindColumn(i + 1, from, i);
        try {
            insert_.exec();
        } catch (const DbError &e) {
            if ((e.code() & 0xFF) != kConstraint)
                throw;
            ++rejected_;
            return;
        }
        ++recovered_;
        copied_.push_back(id);
    }

    Connection &src_;
    Statement insert_;
    QString select_;
    int width_ = 0;
    std::vector<qint64> copied_;
    qint64 recovered_ = 0, rejected_ = 0;
};

// Every rowid of `table` as one of its indexes lists them (reading the index only), from the
// first index that reads whole; none when no index does.
std::optional<std::vector<qint64>> rowidsFromAnIndex(Connection &src, const QString &table) {
    // Only indexes whose sql is not null are tried, that is, indexes made by CREATE INDEX. The
    // automatic ones behind PRIMARY KEY or UNIQUE constraints have no sql. Any failure while
    // listing gives none.
    QStringList indexes;
    try {
        Statement st = src.prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?) AND sql IS NOT NULL"));
        st.bindText(1, table);
        while (st.step())
            indexes << st.text(0);
    } catch (const DbError &) {
        return std::nullopt;
    }
    for (const QString &index : indexes) {
        try {
            // INDEXED BY forces this index, and every index entry holds the rowid, so the listing
            // can be served from the index alone. A read error in the middle discards this list
            // and tries the next index.
            Statement st = src.prepare(QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(quoted(table), quoted(index)));
            std::vector<qint64> ids;
            while (st.step())
                ids.push_back(st.integer(0));
            return ids;
        } catch (const DbError &) {
        }
    }
    return std::nullopt;
}

} // namespace

// A table missing from the damaged file, or a lookup that fails, gives found false and before 0.
// lost() is then 0, but complete() is false.
TableSalvage salvageTable(Connection &src, Connection &dst, const QString &table) {
    TableSalvage r;
    r.table = table;
    bool present = false;
    try {
        present = hasTable(src, table);
    } catch (const DbError &) {
    }
    if (!present) {
        r.found = false;
        r.before = 0;
        return r;
    }
    // Keeps the damaged table's columns, in its order and spelling, that the rebuilt table also
    // has, compared case-insensitively. Columns present only in the rebuilt table are left to
    // their defaults.
    const QStringList wanted = columnsOf(dst, table);
    QStringList columns;
    for (const QString &c : columnsOf(src, table))
        if (wanted.contains(c, Qt::CaseInsensitive))
            columns << c;
    try {
        // The count may itself hit a damaged page; -1 marks it as unknown until a later step can
        // supply a value.
        r.before = src.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table))).toLongLong();
    } catch (const DbError &) {
        r.before = -1;
    }

    TableCopier copier(src, dst, table, columns);
    // Each pass scans from pos to the end. On failure it counts one unreadable range and resumes
    // where reading works again; it stops at the end or when nothing further reads.
    qint64 pos = kLowest;
    for (;;) {
        qint64 next = pos;
        if (copier.scan(pos, kHighest, next))
            break;
        ++r.unreadableRanges;
        const std::optional<qint64> resume = copier.nextReadable(next, kHighest);
        if (!resume)
            break;
        pos = *resume;
    }
    // The index is consulted only when some range failed. A clean scan cannot have skipped a row.
    if (r.unreadableRanges > 0) {
        // Rows the ranges stepped over (between two damaged pages far apart): an index that
        // still reads lists every row of the table, each one missing is tried on its own.
        if (const auto all = rowidsFromAnIndex(src, table)) {
            // When the count failed, the index's row list stands in for it.
            if (r.before < 0)
                r.before = qint64(all->size());
            copier.sortCopied();
            // The missing ids are gathered before any is copied, because copyOne appends to
            // copied_ and would break its order during the binary searches.
            std::vector<qint64> missing;
            for (qint64 id : *all)
                if (!copier.copied(id))
                    missing.push_back(id);
            for (qint64 id : missing)
                copier.copyOne(id);
        }
    } else if (r.before < 0) {
        // Every page of the table read: nothing was left behind.
        r.before = copier.recovered() + copier.rejected();
    }
    r.recovered = copier.recovered();
    r.rejected = copier.rejected();
    return r;
}

// ------------------------------------------------------------------ numbering

QHash<QString, qint64> autoNumbers(Connection &db) {
    // On any failure the partial result is dropped, so the hash is either complete or empty. A
    // file without sqlite_sequence also gives an empty hash.
    QHash<QString, qint64> out;
    try {
        Statement st = db.prepare(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        while (st.step())
            out.insert(st.text(0), st.integer(1));
    } catch (const DbError &) {
        out.clear();
    }
    return out;
}

namespace {

// One column that holds an id: the table name and the column name.
struct Ref {
    const char *table;
    const char *column;
};

// One numbering and every column holding its ids. raiseNumbering raises the numbering to the
// largest value found in those columns.
struct Numbering {
    const char *name; // a COMPTER column, or the table whose auto-number it is
    std::vector<Ref> refs;
};

// The ids the program numbers from COMPTER, with every column that holds one.
const std::vector<Numbering> &compterNumbering() {
    // Each name is a column of the COMPTER table.
    static const std::vector<Numbering> list = {
        {"code_user",
         {{"Utilisateurs", "Utilisateur_Code"},
          {"User_Autorisations", "Utilisateur_Code"},
          {"BonEntreDetails", "Reparateur"},
          {"historique_etat", "ID_User"},
          {"User_Historique", "hUtilisateur"},
          {"BonEntre", "Utilisateur_Code"},
          {"BonSortie", "Utilisateur_Code"},
          {"MyParams", "user_id"}}},
        {"code_client",
         {{"Clients", "id_client"},
          {"ClientsDeleted", "id_client"},
          {"BonEntre", "id_client"},
          {"BonSortie", "id_client"},
          {"VersementListe", "Id_Client"},
          {"BonEntreTemp", "id_client"},
          {"BonSortieTemp", "id_client"}}},
        {"Code_BonReception",
         {{"BonEntre", "id_bonR"},
          {"BonEntreDetails", "id_bonR"},
          {"panes_dclare", "Id_bonR"},
          {"historique_etat", "Id_bonR"},
          {"BonSortieDetails", "id_bonR"},
          {"BonEntreTemp", "id_bonR"},
          {"BonEntreDetailsTemp", "id_bonR"},
          {"panes_dclareTemp", "Id_bonR"},
          {"historique_etatTemp", "Id_bonR"},
          {"BonSortieDetailsTemp", "id_bonR"}}},
        {"Code_Machine",
         {{"BonEntreDetails", "Id_machine"},
          {"panes_dclare", "Id_machine"},
          {"historique_etat", "Id_machine"},
          {"Trav_effect", "Id_machine"},
          {"BonSortieDetails", "Id_machine"},
          {"BonEntreDetailsTemp", "Id_machine"},
          {"panes_dclareTemp", "Id_machine"},
          {"historique_etatTemp", "Id_machine"},
          {"BonSortieDetailsTemp", "Id_machine"}}},
        {"Code_BonSortie",
         {{"BonSortie", "id_bonS"},
          {"BonSortieDetails", "id_bonS"},
          {"VersementListe", "id_BonS"},
          {"BonEntreDetails", "bonSortie"},
          {"BonSortieTemp", "id_bonS"},
          {"BonSortieDetailsTemp", "id_bonS"}}},
        {"bonS_details", {{"BonSortieDetails", "Id_Bondetail"}, {"BonSortieDetailsTemp", "Id_Bondetail"}}},
        {"Id_historique", {{"historique_etat", "Id_historique"}, {"historique_etatTemp", "Id_historique"}}},
    };
    return list;
}

// The engine's auto-numbers, with every column that points at one.
const std::vector<Numbering> &autoNumbering() {
    // Each name is a key of sqlite_sequence, that is, the table whose AUTOINCREMENT column it
    // numbers.
    static const std::vector<Numbering> list = {
        {"familles",
         {{"familles", "id_famille"},
          {"Marques", "id_famille"},
          {"BonEntreDetails", "Id_famille"},
          {"BonEntreDetailsTemp", "Id_famille"},
          {"BonSortieDetails", "Id_famille"},
          {"BonSortieDetailsTemp", "Id_famille"},
          {"ZevConfig", "BonR_Def_famille"}}},
        {"Marques",
         {{"Marques", "id_marque"},
          {"Models", "id_marque"},
          {"BonEntreDetails", "id_marque"},
          {"BonEntreDetailsTemp", "id_marque"},
          {"BonSortieDetails", "id_marque"},
          {"BonSortieDetailsTemp", "id_marque"}}},
        {"Models",
         {{"Models", "id_model"},
          {"References_list", "id_model"},
          {"BonEntreDetails", "id_model"},
          {"BonEntreDetailsTemp", "id_model"},
          {"BonSortieDetails", "id_model"},
          {"BonSortieDetailsTemp", "id_model"}}},
        {"References_list",
         {{"References_list", "id_reference"},
          {"BonEntreDetails", "Id_reference"},
          {"BonEntreDetailsTemp", "Id_reference"},
          {"BonSortieDetails", "Id_reference"},
          {"BonSortieDetailsTemp", "Id_reference"}}},
        {"Liste_panes", {{"Liste_panes", "id_panes"}, {"panes_dclare", "id_pane"}, {"panes_dclareTemp", "id_pane"}}},
        {"Liste_traveaux", {{"Liste_traveaux", "id_trave"}}},
        {"Stylish", {{"Stylish", "Stylish_ID"}, {"Utilisateurs", "Stylish_ID"}}},
        {"Trav_effect", {{"Trav_effect", "id_trav_effct"}}},
        {"VersementListe", {{"VersementListe", "Id_versement"}}},
        {"depenses", {{"depenses", "id_depense"}}},
        {"Stock_Articles", {{"Stock_Articles", "ID"}}},
        {"VFamilles", {{"VFamilles", "Id_vfamille"}, {"Articles", "Id_Vfamille"}}},
    };
    return list;
}

// Builds one query that takes the maximum of each column's maximum. coalesce gives 0 when every
// table is empty or holds only NULLs. Per-column maxima of 12, NULL and 40 give 40.
qint64 highestOf(Connection &db, const std::vector<Ref> &refs) {
    QStringList parts;
    for (const Ref &r : refs)
        parts << QStringLiteral("SELECT max(%1) AS m FROM %2").arg(QLatin1String(r.column), QLatin1String(r.table));
    return db.scalar(QStringLiteral("SELECT coalesce(max(m), 0) FROM (%1) AS ids").arg(parts.join(QStringLiteral(" UNION ALL "))))
        .toLongLong();
}

} // namespace

// Both kinds of counter change inside one transaction, so they are raised together or not at all.
void raiseNumbering(Connection &db, const QHash<QString, qint64> &floors) {
    Transaction tx(db);
    for (const Numbering &n : compterNumbering()) {
        const qint64 top = highestOf(db, n.refs);
        // The WHERE clause only raises a counter, on every COMPTER row. A counter of 50 with a top
        // of 40 is left alone; a counter of NULL or 30 becomes 40.
        Statement up = db.prepare(
            QStringLiteral("UPDATE COMPTER SET %1 = ? WHERE coalesce(%1, 0) < ?").arg(QLatin1String(n.name)));
        up.bindInt(1, top).bindInt(2, top);
        up.exec();
    }
    // Starting from floors keeps any table that appears in floors but not in autoNumbering, so its
    // own number is still written back.
    QHash<QString, qint64> tops = floors;
    for (const Numbering &n : autoNumbering()) {
        const QString name = QLatin1String(n.name);
        // The floor is 0 when the table is absent from floors.
        tops[name] = std::max(tops.value(name), highestOf(db, n.refs));
    }
    for (auto it = tops.cbegin(); it != tops.cend(); ++it) {
        // Non-positive values and tables the rebuilt file lacks are skipped, so no sqlite_sequence
        // row is written for a table that does not exist.
        if (it.value() <= 0 || !hasTable(db, it.key()))
            continue;
        Statement has = db.prepare(QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = ?"));
        has.bindText(1, it.key());
        const bool known = has.step() && has.integer(0) > 0;
        // An existing entry is only raised (seq < ?), never lowered; a missing entry is inserted.
        // Both statements take seq first and name second, so one pair of bindings serves both.
        Statement st = db.prepare(known ? QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?")
                                        : QStringLiteral("INSERT INTO sqlite_sequence (seq, name) VALUES (?, ?)"));
        st.bindInt(1, it.value()).bindText(2, it.key());
        if (known)
            st.bindInt(3, it.value());
        st.exec();
    }
    tx.commit();
}

// ------------------------------------------------------------------ checks

QList<ConsistencyCheck> consistencyChecks(Connection &db) {
    // what is the plural label, one the singular label, and sql a count query whose result is the
    // check's count.
    struct Check {
        const char *what, *one;
        const char *sql;
    };
    // Each query counts rows with no matching row in the other table. The two checks on bonSortie
    // and id_BonS count only references greater than 0, so rows holding 0 or NULL there are never
    // reported.
    static const Check checks[] = {
        {"machines sans leur bon de réception", "machine sans son bon de réception",
         "SELECT count(*) FROM BonEntreDetails d WHERE NOT EXISTS (SELECT 1 FROM BonEntre b WHERE b.id_bonR = d.id_bonR)"},
        {"bons de réception sans machine", "bon de réception sans machine",
         "SELECT count(*) FROM BonEntre b WHERE NOT EXISTS (SELECT 1 FROM BonEntreDetails d WHERE d.id_bonR = b.id_bonR)"},
        {"bons de réception sans leur client", "bon de réception sans son client",
         "SELECT count(*) FROM BonEntre b WHERE NOT EXISTS (SELECT 1 FROM Clients c WHERE c.id_client = b.id_client)"},
        {"machines sans leur premier état", "machine sans son premier état",
         "SELECT count(*) FROM BonEntreDetails d WHERE NOT EXISTS "
         "(SELECT 1 FROM historique_etat h WHERE h.Id_machine = d.Id_machine AND h.etat = 0)"},
        {"pannes déclarées sans leur machine", "panne déclarée sans sa machine",
         "SELECT count(*) FROM panes_dclare p WHERE NOT EXISTS "
         "(SELECT 1 FROM BonEntreDetails d WHERE d.Id_machine = p.Id_machine)"},
        {"lignes d'historique des états sans leur machine", "ligne d'historique des états sans sa machine",
         "SELECT count(*) FROM historique_etat h WHERE NOT EXISTS "
         "(SELECT 1 FROM BonEntreDetails d WHERE d.Id_machine = h.Id_machine)"},
        {"travaux sans leur machine", "travail sans sa machine",
         "SELECT count(*) FROM Trav_effect t WHERE NOT EXISTS "
         "(SELECT 1 FROM BonEntreDetails d WHERE d.Id_machine = t.Id_machine)"},
        {"machines sur un bon de sortie absent", "machine sur un bon de sortie absent",
         "SELECT count(*) FROM BonEntreDetails d WHERE d.bonSortie > 0 AND NOT EXISTS "
         "(SELECT 1 FROM BonSortie s WHERE s.id_bonS = d.bonSortie)"},
        {"lignes de bon de sortie sans leur bon", "ligne de bon de sortie sans son bon",
         "SELECT count(*) FROM BonSortieDetails l WHERE NOT EXISTS (SELECT 1 FROM BonSortie s WHERE s.id_bonS = l.id_bonS)"},
        {"bons de sortie sans ligne", "bon de sortie sans ligne",
         "SELECT count(*) FROM BonSortie s WHERE NOT EXISTS (SELECT 1 FROM BonSortieDetails l WHERE l.id_bonS = s.id_bonS)"},
        {"bons de sortie sans leur client", "bon de sortie sans son client",
         "SELECT count(*) FROM BonSortie s WHERE NOT EXISTS (SELECT 1 FROM Clients c WHERE c.id_client = s.id_client)"},
        {"versements sans leur client", "versement sans son client",
         "SELECT count(*) FROM VersementListe v WHERE NOT EXISTS (SELECT 1 FROM Clients c WHERE c.id_client = v.Id_Client)"},
        {"versements d'un bon de sortie absent", "versement d'un bon de sortie absent",
         "SELECT count(*) FROM VersementListe v WHERE v.id_BonS > 0 AND NOT EXISTS "
         "(SELECT 1 FROM BonSortie s WHERE s.id_bonS = v.id_BonS)"},
    };
    QList<ConsistencyCheck> out;
    for (const Check &c : checks)
        out.append({QString::fromUtf8(c.what), QString::fromUtf8(c.one), db.scalar(QString::fromUtf8(c.sql)).toLongLong()});
    return out;
}

} // namespace zud::storage
