#include "storage/PageSalvage.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>
#include <vector>

namespace zud::storage {

namespace {

// The file's page layout: 4096-byte pages (PRAGMA cipher_page_size, Sql.cpp), each ending with
// its 16-byte IV and its 20-byte HMAC-SHA1, the reserve rounded to the AES block. The first
// 16 bytes of the file are the salt, stored in clear in place of the start of the header.
constexpr int kPageSize = 4096;
constexpr int kReserve = 48;
constexpr int kIv = 16;
constexpr int kMac = 20;
constexpr int kSalt = 16;
constexpr int kUsable = kPageSize - kReserve;
constexpr unsigned char kHmacSaltMask = 0x3a;
constexpr int kHmacKeyIterations = 2;

constexpr unsigned char kTableInterior = 0x05;
constexpr unsigned char kTableLeaf = 0x0D;

quint32 be16(const unsigned char *p) { return quint32(p[0]) << 8 | p[1]; }
quint32 be32(const unsigned char *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

// Reads a varint at `p` (at most `end`); its length, 0 when it runs past `end`.
int varint(const unsigned char *p, const unsigned char *end, qint64 &out) {
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        if (i == 8) {
            v = (v << 8) | p[i];
            out = qint64(v);
            return 9;
        }
        v = (v << 7) | (p[i] & 0x7F);
        if (!(p[i] & 0x80)) {
            out = qint64(v);
            return i + 1;
        }
    }
    return 0;
}

// The encrypted file, page by page: each page is checked against its HMAC and decrypted into
// a buffer in memory. The file is mapped for reading only.
class PageReader {
public:
    PageReader(const QString &path, const QByteArray &hexKey) : file_(path) {
        const QByteArray key = QByteArray::fromHex(hexKey);
        if (key.size() != 32 || !file_.open(QIODevice::ReadOnly) || file_.size() < kPageSize)
            return;
        data_ = file_.map(0, file_.size());
        if (!data_)
            return;
        std::memcpy(key_, key.constData(), 32);
        unsigned char salt[kSalt];
        for (int i = 0; i < kSalt; ++i)
            salt[i] = data_[i] ^ kHmacSaltMask;
        cipher_ = EVP_CIPHER_CTX_new();
        mac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        macCtx_ = mac_ ? EVP_MAC_CTX_new(mac_) : nullptr;
        if (!cipher_ || !macCtx_ ||
            PKCS5_PBKDF2_HMAC_SHA1(key.constData(), 32, salt, kSalt, kHmacKeyIterations, 32, hmacKey_) != 1)
            return;
        pages_ = quint32(std::min<qint64>(file_.size() / kPageSize, 0x7FFFFFFF));
    }
    ~PageReader() {
        std::memset(key_, 0, sizeof key_);
        std::memset(hmacKey_, 0, sizeof hmacKey_);
        EVP_MAC_CTX_free(macCtx_);
        EVP_MAC_free(mac_);
        EVP_CIPHER_CTX_free(cipher_);
    }
    PageReader(const PageReader &) = delete;
    PageReader &operator=(const PageReader &) = delete;

    quint32 pageCount() const { return pages_; }

    // Page `n` (from 1), decrypted into `out` (kPageSize bytes); false when it fails its
    // check (damaged, never written, or another key's).
    bool read(quint32 n, unsigned char *out) {
        if (n < 1 || n > pages_)
            return false;
        const unsigned char *page = data_ + qint64(n - 1) * kPageSize;
        const int offset = n == 1 ? kSalt : 0;
        const int size = kPageSize - kReserve - offset;
        const unsigned char *in = page + offset;
        const unsigned char *iv = page + kPageSize - kReserve;
        unsigned char number[4] = {uchar(n), uchar(n >> 8), uchar(n >> 16), uchar(n >> 24)};
        unsigned char mac[EVP_MAX_MD_SIZE];
        size_t macLen = 0;
        char digest[] = "SHA1";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
        if (EVP_MAC_init(macCtx_, hmacKey_, 32, params) != 1 || EVP_MAC_update(macCtx_, in, size_t(size) + kIv) != 1 ||
            EVP_MAC_update(macCtx_, number, 4) != 1 || EVP_MAC_final(macCtx_, mac, &macLen, sizeof mac) != 1 || macLen < kMac ||
            std::memcmp(mac, iv + kIv, kMac) != 0)
            return false;
        int len = 0;
        if (EVP_DecryptInit_ex(cipher_, EVP_aes_256_cbc(), nullptr, key_, iv) != 1 ||
            EVP_CIPHER_CTX_set_padding(cipher_, 0) != 1 || EVP_DecryptUpdate(cipher_, out + offset, &len, in, size) != 1)
            return false;
        if (offset)
            std::memcpy(out, "SQLite format 3", 16);
        std::memset(out + kUsable, 0, kReserve);
        return true;
    }

    // Whether page `n` is all zeros as stored (never written: the padding of a file cut short).
    bool blank(quint32 n) const {
        const unsigned char *page = data_ + qint64(n - 1) * kPageSize;
        return page[0] == 0 && std::memcmp(page, page + 1, kPageSize - 1) == 0;
    }

private:
    QFile file_;
    const unsigned char *data_ = nullptr;
    quint32 pages_ = 0;
    unsigned char key_[32] = {};
    unsigned char hmacKey_[32] = {};
    EVP_CIPHER_CTX *cipher_ = nullptr;
    EVP_MAC *mac_ = nullptr;
    EVP_MAC_CTX *macCtx_ = nullptr;
};

// One value of a record.
struct Value {
    enum Kind : unsigned char { Null = 1, Int = 2, Real = 4, Text = 8, Blob = 16 } kind = Null;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes;
};

Value::Kind kindOf(qint64 serial) {
    if (serial == 0)
        return Value::Null;
    if (serial <= 6 || serial == 8 || serial == 9)
        return Value::Int;
    if (serial == 7)
        return Value::Real;
    return serial % 2 ? Value::Text : Value::Blob;
}

qint64 bodySize(qint64 serial) {
    static const int sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (serial < 10)
        return sizes[serial];
    return (serial - (serial % 2 ? 13 : 12)) / 2;
}

// The serial types of a record's header, read from the first `available` bytes of the record;
// false when the header does not read there.
bool headerTypes(const unsigned char *p, qint64 available, std::vector<qint64> &types, qint64 &headerSize) {
    types.clear();
    const int n = varint(p, p + available, headerSize);
    if (!n || headerSize < n || headerSize > available)
        return false;
    for (const unsigned char *q = p + n; q < p + headerSize;) {
        qint64 t = 0;
        const int m = varint(q, p + headerSize, t);
        if (!m || t < 0 || t == 10 || t == 11)
            return false;
        types.push_back(t);
        q += m;
    }
    return true;
}

// The serial types of a whole record of `size` bytes; false when its header does not read or
// does not describe exactly its size.
bool recordHeader(const unsigned char *p, qint64 size, std::vector<qint64> &types, qint64 &headerSize) {
    if (!headerTypes(p, size, types, headerSize))
        return false;
    qint64 body = 0;
    for (qint64 t : types)
        body += bodySize(t);
    return headerSize + body == size;
}

// The values of a whole record; false when it does not decode.
bool decodeRecord(const QByteArray &payload, std::vector<Value> &out) {
    const auto *p = reinterpret_cast<const unsigned char *>(payload.constData());
    std::vector<qint64> types;
    qint64 at = 0;
    if (!recordHeader(p, payload.size(), types, at))
        return false;
    out.assign(types.size(), Value{});
    for (size_t c = 0; c < types.size(); ++c) {
        const qint64 t = types[c];
        Value &v = out[c];
        v.kind = kindOf(t);
        const qint64 len = bodySize(t);
        if (t >= 1 && t <= 6) {
            qint64 x = (p[at] & 0x80) ? -1 : 0;
            for (qint64 k = 0; k < len; ++k)
                x = qint64(quint64(x) << 8 | p[at + k]);
            v.i = x;
        } else if (t == 7) {
            quint64 bits = 0;
            for (int k = 0; k < 8; ++k)
                bits = bits << 8 | p[at + k];
            std::memcpy(&v.d, &bits, 8);
        } else if (t == 8 || t == 9) {
            v.i = t - 8;
        } else if (t >= 12) {
            v.bytes = QByteArray(reinterpret_cast<const char *>(p + at), qsizetype(len));
        }
        at += len;
    }
    return true;
}

// A cell of a table leaf page: its rowid, its payload's size, the part stored on the page and
// the first overflow page (0 when none).
struct Cell {
    qint64 rowid = 0;
    qint64 size = 0;
    const unsigned char *local = nullptr;
    qint64 localSize = 0;
    quint32 overflow = 0;
};

// The cells of a table leaf page; false when the page's structure does not hold together.
bool leafCells(const unsigned char *page, quint32 number, std::vector<Cell> &cells) {
    cells.clear();
    const int h = number == 1 ? 100 : 0;
    const quint32 count = be16(page + h + 3);
    const unsigned char *end = page + kUsable;
    if (h + 8 + 2 * count > quint32(kUsable))
        return false;
    constexpr qint64 maxLocal = kUsable - 35;
    constexpr qint64 minLocal = (kUsable - 12) * 32 / 255 - 23;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 at = be16(page + h + 8 + 2 * i);
        if (at < h + 8 + 2 * count || at >= quint32(kUsable))
            return false;
        Cell c;
        const unsigned char *p = page + at;
        int n = varint(p, end, c.size);
        if (!n || c.size < 0)
            return false;
        p += n;
        n = varint(p, end, c.rowid);
        if (!n)
            return false;
        p += n;
        c.localSize = c.size;
        if (c.size > maxLocal) {
            const qint64 k = minLocal + (c.size - minLocal) % (kUsable - 4);
            c.localSize = k <= maxLocal ? k : minLocal;
        }
        if (p + c.localSize + (c.localSize < c.size ? 4 : 0) > end)
            return false;
        c.local = p;
        if (c.localSize < c.size)
            c.overflow = be32(p + c.localSize);
        cells.push_back(c);
    }
    return true;
}

// What the first pass keeps of each page.
struct PageInfo {
    enum Kind : unsigned char { Unread, Blank, Other, Interior, Leaf } kind = Unread;
    bool free = false;
    bool schemaLike = false; // a leaf whose every row has the shape of a schema row
    quint32 parent = 0;
    quint32 cells = 0;
    int columns = -2;                 // leaves: the records' column count (-1 when they differ, -2 no row)
    std::vector<unsigned char> kinds; // leaves: per column, every Value::Kind met
    qint64 firstRowid = 0;
    std::vector<quint32> children; // interior pages
};

struct ColumnSpec {
    QString name;
    unsigned char allowed = 0; // Value::Kind bits a stored value of the column may have
    unsigned char usual = 0;   // those it has when written by the program
    bool rowidAlias = false;
};

std::vector<ColumnSpec> columnsOf(Connection &db, const QString &table) {
    std::vector<ColumnSpec> out;
    Statement st = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    int keys = 0;
    while (st.step()) {
        ColumnSpec c;
        c.name = st.text(1);
        const QString type = st.text(2).toUpper();
        const bool key = st.integer(5) > 0;
        keys += key ? 1 : 0;
        c.rowidAlias = key && type == QStringLiteral("INTEGER");
        const unsigned char any = Value::Null | Value::Int | Value::Real | Value::Text | Value::Blob;
        if (type.contains(QStringLiteral("INT"))) {
            c.allowed = Value::Null | Value::Int | Value::Real | Value::Text;
            c.usual = Value::Null | Value::Int;
        } else if (type.contains(QStringLiteral("CHAR")) || type.contains(QStringLiteral("CLOB")) ||
                   type.contains(QStringLiteral("TEXT"))) {
            c.allowed = Value::Null | Value::Text | Value::Blob;
            c.usual = Value::Null | Value::Text;
        } else if (type.contains(QStringLiteral("REAL")) || type.contains(QStringLiteral("FLOA")) ||
                   type.contains(QStringLiteral("DOUB"))) {
            c.allowed = Value::Null | Value::Int | Value::Real | Value::Text;
            c.usual = Value::Null | Value::Int | Value::Real;
        } else {
            c.allowed = c.usual = any;
        }
        out.push_back(c);
    }
    if (keys != 1)
        for (ColumnSpec &c : out)
            c.rowidAlias = false;
    for (ColumnSpec &c : out)
        if (c.rowidAlias)
            c.allowed = c.usual = Value::Null;
    return out;
}

// How far the records of `page` are from the columns of a table: -1 when they cannot be its
// rows, else the number of columns holding a kind of value the program does not write there.
int distance(const PageInfo &page, const std::vector<ColumnSpec> &spec) {
    if (page.columns == -2)
        return 0;
    if (page.columns != int(spec.size()))
        return -1;
    int d = 0;
    for (size_t c = 0; c < spec.size(); ++c) {
        if (page.kinds[c] & ~spec[c].allowed)
            return -1;
        if (page.kinds[c] & ~spec[c].usual)
            ++d;
    }
    return d;
}

// Reads the payload of `cell` whole, following its overflow chain; false when a page of the
// chain does not read.
bool payloadOf(PageReader &reader, const Cell &cell, QByteArray &out, std::vector<unsigned char> &buffer) {
    out = QByteArray(reinterpret_cast<const char *>(cell.local), qsizetype(cell.localSize));
    quint32 next = cell.overflow;
    while (out.size() < cell.size) {
        if (next == 0 || !reader.read(next, buffer.data()))
            return false;
        const qint64 take = std::min<qint64>(kUsable - 4, cell.size - out.size());
        out.append(reinterpret_cast<const char *>(buffer.data() + 4), qsizetype(take));
        next = be32(buffer.data());
    }
    return true;
}

// The first pass: what every page is, the parent links, the shape of each leaf's records.
void scanPages(PageReader &reader, std::vector<PageInfo> &info, std::vector<std::pair<QString, quint32>> &schemaRows,
               std::vector<quint32> &schemaLeaves) {
    const quint32 count = reader.pageCount();
    info.assign(count + 1, PageInfo{});
    std::vector<unsigned char> page(kPageSize), spill(kPageSize);
    std::vector<Cell> cells;
    std::vector<qint64> types;
    for (quint32 n = 1; n <= count; ++n) {
        PageInfo &p = info[n];
        if (!reader.read(n, page.data())) {
            p.kind = reader.blank(n) ? PageInfo::Blank : PageInfo::Unread;
            continue;
        }
        p.kind = PageInfo::Other;
        const int h = n == 1 ? 100 : 0;
        if (n == 1) { // the free pages, listed from the header
            quint32 trunk = be32(page.data() + 32);
            for (quint32 guard = 0; trunk && trunk <= count && guard < count; ++guard) {
                if (!reader.read(trunk, spill.data()))
                    break;
                info[trunk].free = true;
                const quint32 leaves = std::min<quint32>(be32(spill.data() + 4), (kUsable - 8) / 4);
                for (quint32 i = 0; i < leaves; ++i)
                    if (const quint32 f = be32(spill.data() + 8 + 4 * i); f && f <= count)
                        info[f].free = true;
                trunk = be32(spill.data());
            }
        }
        if (page[h] == kTableInterior) {
            const quint32 cellCount = be16(page.data() + h + 3);
            if (h + 12 + 2 * cellCount > quint32(kUsable))
                continue;
            p.kind = PageInfo::Interior;
            for (quint32 i = 0; i < cellCount; ++i) {
                const quint32 at = be16(page.data() + h + 12 + 2 * i);
                if (at + 4 <= quint32(kUsable))
                    p.children.push_back(be32(page.data() + at));
            }
            p.children.push_back(be32(page.data() + h + 8));
        } else if (page[h] == kTableLeaf && leafCells(page.data(), n, cells)) {
            p.kind = PageInfo::Leaf;
            p.cells = quint32(cells.size());
            p.schemaLike = !cells.empty();
            for (const Cell &c : cells) {
                qint64 headerSize = 0;
                // The header is on the page for every record the program writes (the body may
                // spill over); a longer one leaves the page's shape unknown.
                const bool header = c.localSize == c.size ? recordHeader(c.local, c.size, types, headerSize)
                                                          : headerTypes(c.local, c.localSize, types, headerSize);
                if (!header) {
                    p.columns = -1;
                    p.schemaLike = false;
                    continue;
                }
                if (p.columns == -2) {
                    p.columns = int(types.size());
                    p.kinds.assign(types.size(), 0);
                    p.firstRowid = c.rowid;
                } else if (p.columns != int(types.size())) {
                    p.columns = -1;
                }
                if (p.columns >= 0)
                    for (size_t k = 0; k < types.size(); ++k)
                        p.kinds[k] |= kindOf(types[k]);
                // A schema row: type, name, table, root page, statement.
                const bool schema = types.size() == 5 && kindOf(types[0]) == Value::Text && kindOf(types[1]) == Value::Text &&
                                    kindOf(types[3]) != Value::Text && c.localSize == c.size;
                std::vector<Value> values;
                if (schema && decodeRecord(QByteArray(reinterpret_cast<const char *>(c.local), qsizetype(c.size)), values) &&
                    QSet<QByteArray>{"table", "index", "view", "trigger"}.contains(values[0].bytes)) {
                    if (values[0].bytes == "table" && values[3].kind == Value::Int)
                        schemaRows.emplace_back(QString::fromUtf8(values[1].bytes).toLower(), quint32(values[3].i));
                } else {
                    p.schemaLike = false;
                }
            }
            if (p.schemaLike)
                schemaLeaves.push_back(n);
        }
    }
    for (quint32 n = 1; n <= count; ++n)
        if (info[n].kind == PageInfo::Interior)
            for (quint32 child : info[n].children)
                if (child > 1 && child <= count && !info[child].parent)
                    info[child].parent = n;
}

// The highest page above `n` the surviving parent links reach.
quint32 topOf(const std::vector<PageInfo> &info, quint32 n) {
    for (int guard = 0; info[n].parent && guard < 64; ++guard)
        n = info[n].parent;
    return n;
}

// The rows of the whole tree under `root` when every page of it reads; -1 otherwise.
qint64 rowsOfIntactTree(const std::vector<PageInfo> &info, quint32 root) {
    qint64 rows = 0;
    std::vector<quint32> todo{root};
    for (size_t guard = 0; !todo.empty(); ++guard) {
        const quint32 n = todo.back();
        todo.pop_back();
        if (n == 0 || n >= info.size() || guard > info.size() || info[n].free)
            return -1;
        if (info[n].kind == PageInfo::Leaf)
            rows += info[n].cells;
        else if (info[n].kind == PageInfo::Interior)
            todo.insert(todo.end(), info[n].children.begin(), info[n].children.end());
        else
            return -1;
    }
    return rows;
}

std::vector<qint64> rowidsIn(Connection &db, const QString &table) {
    std::vector<qint64> ids;
    Statement st = db.prepare(QStringLiteral("SELECT rowid FROM \"%1\"").arg(table));
    while (st.step())
        ids.push_back(st.integer(0));
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

bool needsPages(const TableSalvage &t) { return !t.found || !t.complete() || t.unreadableRanges > 0; }

int storedVersion(const QString &path, const QByteArray &hexKey) {
    PageReader reader(path, hexKey);
    std::vector<unsigned char> page(kPageSize);
    if (!reader.read(1, page.data()))
        return -1;
    return int(be32(page.data() + 60));
}

bool salvagePages(const QString &path, const QByteArray &hexKey, Connection &dst, QList<TableSalvage> &tables) {
    PageReader reader(path, hexKey);
    std::vector<PageInfo> info;
    std::vector<std::pair<QString, quint32>> schemaRows;
    std::vector<quint32> schemaLeaves;
    scanPages(reader, info, schemaRows, schemaLeaves);
    bool anyRead = false;
    for (const PageInfo &p : info)
        anyRead = anyRead || p.kind >= PageInfo::Other;
    if (!anyRead)
        return false;

    // The schema rows: from the leaves under page 1 when it reads, else from every leaf that
    // has their shape. A page of the schema holds no row of a table.
    const bool firstReads = info.size() > 1 && info[1].kind != PageInfo::Unread;
    QHash<QString, quint32> roots;
    for (quint32 n : schemaLeaves) {
        if (!firstReads || topOf(info, n) == 1)
            info[n].kind = PageInfo::Other;
    }
    for (const auto &[name, root] : schemaRows)
        roots.insert(name, root);
    QHash<quint32, int> tableOfRoot; // -1: a table the pass does not fill
    for (auto it = roots.cbegin(); it != roots.cend(); ++it)
        tableOfRoot.insert(it.value(), -1);
    std::vector<std::vector<ColumnSpec>> specs;
    for (int t = 0; t < tables.size(); ++t) {
        specs.push_back(columnsOf(dst, tables[t].table));
        if (const auto it = roots.constFind(tables[t].table.toLower()); it != roots.cend()) {
            tableOfRoot.insert(it.value(), t);
            tables[t].found = true;
            // A table whose every page reads is counted from its pages.
            if (tables[t].before < 0)
                if (const qint64 rows = rowsOfIntactTree(info, it.value()); rows >= 0)
                    tables[t].before = rows;
        }
    }

    // Each leaf to its table: by its tree up to a known root page, else the leaves under one
    // surviving page, together, by the shape of their records.
    std::vector<std::vector<quint32>> leavesOf(tables.size());
    std::map<quint32, std::vector<quint32>> orphans;
    for (quint32 n = 1; n < info.size(); ++n) {
        if (info[n].kind != PageInfo::Leaf || info[n].free)
            continue;
        const quint32 top = topOf(info, n);
        if (firstReads && top == 1)
            continue; // the schema itself
        if (const auto it = tableOfRoot.constFind(top); it != tableOfRoot.cend()) {
            if (*it >= 0)
                leavesOf[*it].push_back(n);
        } else {
            orphans[top].push_back(n);
        }
    }
    std::vector<std::vector<qint64>> kept(tables.size());
    std::vector<bool> loaded(tables.size(), false);
    auto keptOf = [&](int t) -> std::vector<qint64> & {
        if (!loaded[t]) {
            kept[t] = rowidsIn(dst, tables[t].table);
            loaded[t] = true;
        }
        return kept[t];
    };
    for (const auto &[top, leaves] : orphans) {
        int best = -1, bestDistance = 0, bestClashes = 0;
        for (int t = 0; t < tables.size(); ++t) {
            if (!needsPages(tables[t]))
                continue;
            int d = 0;
            for (quint32 n : leaves) {
                const int one = distance(info[n], specs[t]);
                if (one < 0) {
                    d = -1;
                    break;
                }
                d += one;
            }
            if (d < 0)
                continue;
            // Between tables of the same shape, the one that does not hold these rowids yet.
            int clashes = 0;
            const std::vector<qint64> &ids = keptOf(t);
            for (quint32 n : leaves)
                clashes += info[n].cells && std::binary_search(ids.begin(), ids.end(), info[n].firstRowid) ? 1 : 0;
            if (best < 0 || d < bestDistance || (d == bestDistance && clashes < bestClashes)) {
                best = t;
                bestDistance = d;
                bestClashes = clashes;
            }
        }
        if (best >= 0)
            leavesOf[best].insert(leavesOf[best].end(), leaves.begin(), leaves.end());
    }

    // The rows each table lacks, from its leaves, in one transaction.
    Transaction tx(dst);
    std::vector<unsigned char> page(kPageSize), spill(kPageSize);
    std::vector<Cell> cells;
    std::vector<Value> values;
    QByteArray payload;
    for (int t = 0; t < tables.size(); ++t) {
        TableSalvage &ts = tables[t];
        if (!needsPages(ts) || leavesOf[t].empty())
            continue;
        std::sort(leavesOf[t].begin(), leavesOf[t].end());
        const std::vector<ColumnSpec> &spec = specs[t];
        std::vector<qint64> &ids = keptOf(t);
        std::unordered_set<qint64> added;
        std::map<int, std::unique_ptr<Statement>> inserts; // by the record's column count
        auto insertFor = [&](int width) -> Statement & {
            auto &st = inserts[width];
            if (!st) {
                QStringList cols{QStringLiteral("rowid")}, marks{QStringLiteral("?")};
                for (int c = 0; c < width; ++c) {
                    if (spec[c].rowidAlias)
                        continue;
                    cols << u'"' + spec[c].name + u'"';
                    marks << QStringLiteral("?");
                }
                st = std::make_unique<Statement>(
                    dst, QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                             .arg(ts.table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
            }
            return *st;
        };
        for (quint32 n : leavesOf[t]) {
            if (!reader.read(n, page.data()) || !leafCells(page.data(), n, cells))
                continue;
            for (const Cell &c : cells) {
                if (std::binary_search(ids.begin(), ids.end(), c.rowid) || added.count(c.rowid))
                    continue;
                if (!payloadOf(reader, c, payload, spill) || !decodeRecord(payload, values) || values.size() > spec.size()) {
                    ++ts.undecodable;
                    continue;
                }
                Statement &st = insertFor(int(values.size()));
                st.reset();
                st.bindInt(1, c.rowid);
                int at = 2;
                for (size_t k = 0; k < values.size(); ++k) {
                    if (spec[k].rowidAlias)
                        continue;
                    const Value &v = values[k];
                    switch (v.kind) {
                    case Value::Null:
                        st.bindNull(at);
                        break;
                    case Value::Int:
                        st.bindInt(at, v.i);
                        break;
                    case Value::Real:
                        st.bind(at, QVariant(v.d));
                        break;
                    case Value::Text: {
                        const QString text = QString::fromUtf8(v.bytes);
                        st.bindText(at, text.isNull() ? QStringLiteral("") : text); // '' is not NULL
                        break;
                    }
                    case Value::Blob:
                        st.bindBlob(at, v.bytes);
                        break;
                    }
                    ++at;
                }
                try {
                    st.exec();
                } catch (const DbError &e) {
                    if ((e.code() & 0xFF) != 19) // a key already taken
                        throw;
                    ++ts.rejected;
                    continue;
                }
                added.insert(c.rowid);
                ++ts.recovered;
                ++ts.fromPages;
                ts.found = true;
            }
        }
    }
    tx.commit();
    return true;
}

} // namespace zud::storage
