/*
 * Holds a query result column by column. Int columns keep 64-bit values with null flags. Text
 * columns keep one byte buffer with offsets, and Shared columns intern repeated texts so each
 * distinct text is stored once. setUp checks the statement's columns against the reader's expected
 * list, then loadMore copies rows through raw engine calls; the free helpers load per id, filter
 * ids and find sorted insert positions.
 */
#include "storage/RowSet.h"

#include <sqlite3.h>

#include <QSet>
#include <algorithm>
#include <cstring>

namespace zud::storage {

void RowSet::clear() {
    cols_.clear();
    rows_ = 0;
}

namespace {
// ASCII case-insensitive equality against a NUL-terminated name: false as soon as `b` ends early,
// and false when `b` runs past `a` (b[i] is not 0 at the end); "Id" and "id" match.
bool sameName(std::string_view a, const char *b) {
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0)
            return false;
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return b[i] == 0;
}

QString quoted(std::string_view name) {
    return QLatin1Char('"') + QString::fromUtf8(name.data(), qsizetype(name.size())) + QLatin1Char('"');
}
} // namespace

// sortUnique makes each id fetched once and in ascending order; the statement is reset and rebound
// at parameter 1 per id, and its rows are appended at the end. With no ids, or no rows for any id,
// the result has no columns.
RowSet loadForIds(Statement &st, std::span<const RowSet::Expected> columns, QList<qint64> ids) {
    sortUnique(ids);
    RowSet rows;
    for (qint64 id : ids) {
        st.reset();
        st.bindInt(1, id);
        RowSet one;
        one.load(st, columns);
        for (int r = 0; r < one.rowCount(); ++r)
            rows.insertRow(rows.rowCount(), one, r);
    }
    return rows;
}

// Result order follows `listed`, so an id appears once per matching row.
void appendListedIds(const RowSet &listed, int keyCol, const QList<qint64> &keys, int idCol, QList<qint64> &out) {
    if (keys.isEmpty())
        return;
    const QSet<qint64> keySet(keys.begin(), keys.end());
    for (int r = 0; r < listed.rowCount(); ++r)
        if (keySet.contains(listed.integer(r, keyCol)))
            out << listed.integer(r, idCol);
}

// Upper-bound search on rows sorted ascending by `col`: the first row whose value exceeds `id`, so
// a new row goes after equal ones. For values 1,3,3,7 and id 3: mid 2 holds 3 so lo=3, mid 3 holds
// 7 so hi=3, giving 3.
int insertPosition(const RowSet &rows, int col, qint64 id) {
    int lo = 0, hi = rows.rowCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (rows.integer(mid, col) <= id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Names are compared case-insensitively in order; the messages count columns from 1.
void checkColumns(const Statement &st, std::span<const RowSet::Expected> columns) {
    const int n = st.columnCount();
    const int expected = int(columns.size());
    for (int i = 0; i < std::min(n, expected); ++i) {
        const char *actual = st.rawColumnName(i);
        if (!sameName(columns[size_t(i)].name, actual ? actual : ""))
            throw ColumnMismatch(QStringLiteral("Result column %1 of the statement is \"%2\", its reader expects %3")
                                     .arg(i + 1)
                                     .arg(QString::fromUtf8(actual ? actual : ""), quoted(columns[size_t(i)].name))
                                     .toStdString());
    }
    if (n > expected)
        throw ColumnMismatch(QStringLiteral("The statement returns column \"%1\" (column %2) that its reader does not expect")
                                 .arg(st.columnName(expected))
                                 .arg(expected + 1)
                                 .toStdString());
    if (n < expected)
        throw ColumnMismatch(QStringLiteral("The statement does not return column %1 (column %2) that its reader expects")
                                 .arg(quoted(columns[size_t(n)].name))
                                 .arg(n + 1)
                                 .toStdString());
}

// Names come from the statement, kinds from the reader's list (checkColumns guarantees it has one
// entry per column). Text columns start their offsets at 0 so entry e spans offsets[e] to
// offsets[e+1].
void RowSet::setUp(const Statement &st, std::span<const Expected> columns) {
    clear();
    checkColumns(st, columns);
    const int n = st.columnCount();
    cols_.resize(n);
    for (int i = 0; i < n; ++i) {
        cols_[i].name = st.columnName(i);
        cols_[i].kind = columns[size_t(i)].kind;
        if (cols_[i].kind != Kind::Int)
            cols_[i].offsets.push_back(0);
    }
}

namespace {
// FNV-1a over the bytes.
quint32 hashOf(const char *p, qint32 size) {
    quint32 h = 2166136261u;
    for (qint32 i = 0; i < size; ++i)
        h = (h ^ quint8(p[i])) * 16777619u;
    return h;
}
} // namespace

// `table` is a power of two so masking replaces modulo. Slots hold entry index + 1, so 0 marks an
// empty slot; collisions probe linearly.
void RowSet::rehash(Column &c, size_t table) {
    c.table.assign(table, 0);
    const size_t mask = table - 1;
    const qint32 entries = qint32(c.offsets.size()) - 1;
    for (qint32 e = 0; e < entries; ++e) {
        size_t i = hashOf(c.text.constData() + c.offsets[e], c.offsets[e + 1] - c.offsets[e]) & mask;
        while (c.table[i])
            i = (i + 1) & mask;
        c.table[i] = e + 1;
    }
}

// Returns the index of the stored copy of the text. The table is kept at most half full so each
// probe reaches an empty slot. A 64-slot table doubles once offsets holds 33 values, that is 32
// entries.
qint32 RowSet::intern(Column &c, const char *p, qint32 size) {
    // Rows come in runs (a voucher's machines, a client's vouchers): the previous row's text first.
    const auto same = [&](qint32 e) {
        return c.offsets[e + 1] - c.offsets[e] == size && std::memcmp(c.text.constData() + c.offsets[e], p, size_t(size)) == 0;
    };
    if (c.last >= 0 && same(c.last))
        return c.last;
    if (c.table.empty() || size_t(c.offsets.size()) * 2 > c.table.size())
        rehash(c, std::max<size_t>(64, c.table.size() * 2));
    const size_t mask = c.table.size() - 1;
    size_t i = hashOf(p, size) & mask;
    // On a miss the loop stops on the empty slot where the new entry is recorded.
    for (; c.table[i]; i = (i + 1) & mask)
        if (same(c.table[i] - 1))
            return c.last = c.table[i] - 1;
    const qint32 e = qint32(c.offsets.size()) - 1;
    c.text.append(p, size);
    c.offsets.push_back(qint32(c.text.size()));
    c.table[i] = e + 1;
    return c.last = e;
}

void RowSet::start(Statement &st, std::span<const Expected> columns) { setUp(st, columns); }

// Copies at most maxRows rows and returns true when that limit was reached, so the caller calls
// again. It returns false once the statement has no more rows, possibly after adding some in this
// call.
bool RowSet::loadMore(Statement &st, int maxRows) {
    // The engine's calls directly: this loop copies every cell of the big lists.
    sqlite3_stmt *s = st.handle();
    const int n = int(cols_.size());
    for (int k = 0; k < maxRows; ++k) {
        if (!st.step())
            return false;
        for (int i = 0; i < n; ++i) {
            Column &c = cols_[i];
            if (c.kind == Kind::Int) {
                // A NULL integer is stored as 0 with its flag set.
                const bool null = sqlite3_column_type(s, i) == SQLITE_NULL;
                c.nulls.push_back(null ? 1 : 0);
                c.ints.push_back(null ? 0 : sqlite3_column_int64(s, i));
                continue;
            }
            // A NULL has no text (the engine gives no pointer for it).
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
            const bool null = p == nullptr;
            const qint32 size = null ? 0 : qint32(sqlite3_column_bytes(s, i));
            if (null)
                p = "";
            c.nulls.push_back(null ? 1 : 0);
            if (c.kind == Kind::Shared) {
                c.refs.push_back(intern(c, p, size));
            } else {
                c.text.append(p, size);
                c.offsets.push_back(qint32(c.text.size()));
            }
        }
        ++rows_;
    }
    return true;
}

// A limit of 1<<30 rows per call means the loop normally ends on the first call.
void RowSet::load(Statement &st, std::span<const Expected> columns) {
    setUp(st, columns);
    while (loadMore(st, 1 << 30)) {
    }
}

int RowSet::columnIndex(const QString &name) const {
    for (int i = 0; i < int(cols_.size()); ++i)
        if (cols_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Linear scan for the first non-null row holding `value`, -1 when none.
int RowSet::findInt(int col, qint64 value) const {
    const auto &v = cols_[col].ints;
    for (int r = 0; r < rows_; ++r)
        if (v[r] == value && !cols_[col].nulls[r])
            return r;
    return -1;
}

// Out-of-range rows are ignored. For a Shared column only the reference goes; its interned text
// stays.
void RowSet::removeRow(int row) {
    if (row < 0 || row >= rows_)
        return;
    for (Column &c : cols_) {
        c.nulls.erase(c.nulls.begin() + row);
        if (c.kind == Kind::Int) {
            c.ints.erase(c.ints.begin() + row);
            continue;
        }
        if (c.kind == Kind::Shared) {
            c.refs.erase(c.refs.begin() + row);
            continue;
        }
        // The row's bytes leave the buffer, so every later offset moves down by their length.
        const qint32 from = c.offsets[row], to = c.offsets[row + 1], len = to - from;
        c.text.remove(from, len);
        c.offsets.erase(c.offsets.begin() + row + 1);
        for (size_t i = row + 1; i < c.offsets.size(); ++i)
            c.offsets[i] -= len;
    }
    --rows_;
}

// An empty RowSet without columns takes its columns from `src`. A bad srcRow or a different column
// count then adds nothing, and `at` is clamped into 0..rowCount.
void RowSet::insertRow(int at, const RowSet &src, int srcRow) {
    if (cols_.empty() && rows_ == 0) {
        cols_.resize(src.cols_.size());
        for (size_t i = 0; i < cols_.size(); ++i) {
            cols_[i].name = src.cols_[i].name;
            cols_[i].kind = src.cols_[i].kind;
            if (cols_[i].kind != Kind::Int)
                cols_[i].offsets.push_back(0);
        }
    }
    if (srcRow < 0 || srcRow >= src.rows_ || src.cols_.size() != cols_.size())
        return;
    at = std::clamp(at, 0, rows_);
    for (size_t i = 0; i < cols_.size(); ++i) {
        Column &c = cols_[i];
        const Column &s = src.cols_[i];
        c.nulls.insert(c.nulls.begin() + at, s.nulls[srcRow]);
        if (c.kind == Kind::Int) {
            // An Int column fed from a text column receives 0.
            c.ints.insert(c.ints.begin() + at, s.kind == Kind::Int ? s.ints[srcRow] : 0);
            continue;
        }
        QByteArrayView piece = s.kind != Kind::Int ? src.utf8(srcRow, int(i)) : QByteArrayView();
        if (c.kind == Kind::Shared) {
            c.refs.insert(c.refs.begin() + at, intern(c, piece.data(), qint32(piece.size())));
            continue;
        }
        const qint32 len = qint32(piece.size());
        // The text goes in at the start offset of row `at`. The new end offset is start + len, and
        // all later offsets move up by len.
        if (len > 0)
            c.text.insert(c.offsets[at], piece.data(), len);
        c.offsets.insert(c.offsets.begin() + at + 1, c.offsets[at] + len);
        for (size_t k = at + 2; k < c.offsets.size(); ++k)
            c.offsets[k] += len;
    }
    ++rows_;
}

} // namespace zud::storage
