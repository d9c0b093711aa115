/*
 * Wraps the SQLite engine and its encryption extension: Connection opens and keys one file,
 * Statement prepares, binds and reads one query, and Transaction nests savepoints on a Connection.
 * Engine errors become DbError with the extended result code, message, file and system errno, so
 * callers compare `code & 0xFF` with primary codes. A Connection keeps a stack of change sets that
 * its Transactions share: each Transaction owns one level, merges it into its parent on commit,
 * and the outermost hands a non-empty set to the connection's listener. Helpers probe files for
 * damage, copy a whole database step by step and let long statements be interrupted.
 */
#include "storage/Sql.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <QStringList>
#include <atomic>
#include <sqlite3.h>

namespace zud::storage {

DbError::DbError(int code, const QString &message) : std::runtime_error(message.toStdString()), code_(code), message_(message) {}

DbError::DbError(int code, const QString &message, const QString &file, int systemErrno)
    : std::runtime_error(message.toStdString()), code_(code), message_(message), file_(file), systemErrno_(systemErrno) {}

// An invalid date or time gives a null QString, which bindText stores as NULL.
QString isoDate(const QDate &d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }
QString isoTime(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }

// ---------------------------------------------------------------- Connection

namespace {

// The engine's name of a file read as it stands: a URI with the "immutable" flag, which
// reads the file alone, without locks or journal files.
QByteArray asItStandsUri(const QString &path) {
    // The absolute path is percent-encoded with '/' kept, so a space becomes %20 and a '?' or '#'
    // in a file name is not read as part of the URI.
    return "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1";
}

} // namespace

Connection::Connection(const QString &path, const QByteArray &hexKey, bool create) : path_(path) {
    if (!create && !QFileInfo::exists(path))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("Fichier introuvable : %1").arg(path));
    open(path.toUtf8(), SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), hexKey);
    // WAL is set only after open has checked the key, since every statement fails on a wrong key.
    settle(QStringLiteral("WAL"));
}

Connection::Connection(const QString &path, const QByteArray &hexKey, AsItStands) : path_(path) {
    if (!QFileInfo::exists(path))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("Fichier introuvable : %1").arg(path));
    open(asItStandsUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, hexKey);
}

void Connection::open(const QByteArray &name, int flags, const QByteArray &hexKey) {
    // The engine may return a handle even when opening fails; it carries the error message and
    // must still be closed.
    int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        const int sysErrno = db_ ? sqlite3_system_errno(db_) : 0;
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(rc, msg, path_, sysErrno);
    }
    // Extended codes make every later DbError carry them; the busy timeout waits up to 5000 ms for
    // another connection's lock before failing with SQLITE_BUSY.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    // A raw key (x'...') skips the key derivation: the key file already holds 256 random bits.
    QByteArray rawKey = "x'" + hexKey + "'";
    // The key is only recorded here, so a wrong key still passes this call.
    rc = sqlite3_key(db_, rawKey.constData(), rawKey.size());
    if (rc != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(rc, QStringLiteral("Clé de chiffrement refusée"));
    }
    try {
        // The page size is set before the first read, matching the 4096-byte pages that isCutShort
        // and attach also assume.
        exec(QStringLiteral("PRAGMA cipher_page_size = 4096;"));
        // Reading the schema is the first real access: a wrong key or a damaged file fails here.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (...) {
        // Any failure after the handle exists closes it, so a constructor that throws leaves no
        // open handle.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Connection::Connection(const QString &path, const QByteArray &hexKey, SingleFile) : path_(path) {
    if (!QFileInfo::exists(path))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("Fichier introuvable : %1").arg(path));
    open(path.toUtf8(), SQLITE_OPEN_READWRITE, hexKey);
    // DELETE journal mode keeps the database in one file, without -wal and -shm files beside it.
    settle(QStringLiteral("DELETE"));
}

void Connection::settle(const QString &journalMode) {
    try {
        // A negative cache_size counts KiB, so -65536 gives a 64 MiB page cache; synchronous FULL
        // syncs the file at every commit.
        exec(QStringLiteral("PRAGMA journal_mode = %1; PRAGMA synchronous = FULL; "
                            "PRAGMA cache_size = -65536; PRAGMA temp_store = MEMORY;")
                 .arg(journalMode));
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Connection::~Connection() {
    if (db_)
        sqlite3_close_v2(db_);
}

void Connection::fail(int rc) const {
    // Message and errno are read from the handle, so this must run right after the failing call,
    // before another call on the connection replaces them.
    throw DbError(rc, QString::fromUtf8(sqlite3_errmsg(db_)), path_, sqlite3_system_errno(db_));
}

void Connection::exec(const QString &sql) {
    char *err = nullptr;
    int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The text allocated by sqlite3_exec is preferred and must be released with sqlite3_free.
        QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_free(err);
        throw DbError(rc, msg, path_, sqlite3_system_errno(db_));
    }
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params) {
    Statement st(*this, sql);
    st.bindAll(params);
    // No row and a NULL first column both give an invalid QVariant, so callers cannot tell them
    // apart.
    if (!st.step())
        return {};
    return st.value(0);
}

qint64 Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Connection::changes() const { return sqlite3_changes(db_); }
// Autocommit off means a BEGIN or SAVEPOINT is open on this connection.
bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

QStringList Connection::tableNames() {
    QStringList names;
    Statement st(*this, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    while (st.step())
        names << st.text(0);
    return names;
}

void Connection::attach(const QString &path, const QByteArray &hexKey, const QString &alias) {
    // An attached file inherits the open flags, without "create" for an existing file:
    // an empty file is an empty database.
    if (QFile empty(path); !empty.exists() && !empty.open(QIODevice::WriteOnly))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("Impossible de créer %1 : %2").arg(path, empty.errorString()));
    // Makes the file attached below use 4096-byte pages, like the main file.
    exec(QStringLiteral("PRAGMA cipher_default_page_size = 4096"));
    // The alias cannot be a bound parameter, so it is pasted into the SQL; the path and the raw
    // key are bound.
    Statement st(*this, QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(alias));
    st.bindText(1, path).bindText(2, QStringLiteral("x'%1'").arg(QString::fromLatin1(hexKey)));
    st.exec();
}

int probeFile(const QString &path, const QByteArray &hexKey, bool lenient) {
    sqlite3 *db = nullptr;
    // Opens a separate handle on the immutable URI, so probing takes no locks and creates no
    // journal files.
    int rc = sqlite3_open_v2(asItStandsUri(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        const QByteArray rawKey = "x'" + hexKey + "'";
        rc = sqlite3_key(db, rawKey.constData(), rawKey.size());
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA cipher_page_size = 4096;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && lenient)
        rc = sqlite3_exec(db, "PRAGMA writable_schema = ON;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    // Closing a null handle does nothing, so every early-failure path ends here too; the first
    // failing code is returned.
    sqlite3_close(db);
    return rc;
}

bool isCutShort(const QString &path, const QByteArray &hexKey) {
    constexpr qint64 kPage = 4096;
    // A missing or empty file gives size 0 and counts as not cut short.
    const qint64 size = QFileInfo(path).size();
    if (size <= 0)
        return false;
    // A size that is not a whole number of pages means cut short: 3 pages plus 100 bytes is 12388
    // bytes, and 12388 % 4096 = 100.
    if (size % kPage != 0)
        return true;
    // Otherwise the file is cut short only when the strict read reports corruption (extended code
    // masked to its primary byte) and the lenient read succeeds; the lenient probe runs only after
    // a strict failure.
    return (probeFile(path, hexKey) & 0xFF) == SQLITE_CORRUPT && probeFile(path, hexKey, true) == SQLITE_OK;
}

// ----------------------------------------------------------------- Statement

Statement::Statement(Connection &conn, const QString &sql) : conn_(&conn) {
    QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(conn.handle(), utf8.constData(), utf8.size(), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        conn.fail(rc);
}

Statement::~Statement() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement &&other) noexcept : conn_(other.conn_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement &Statement::bindNull(int index) {
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK)
        conn_->fail(rc);
    return *this;
}

Statement &Statement::bindInt(int index, qint64 value) {
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK)
        throw DbError(rc, QStringLiteral("bind %1 of: %2").arg(index).arg(QString::fromUtf8(sqlite3_sql(stmt_))));
    return *this;
}

Statement &Statement::bindText(int index, const QString &value) {
    // A null QString binds NULL while an empty one binds empty text.
    if (value.isNull())
        return bindNull(index);
    QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, since the local UTF-8 buffer dies on
    // return.
    int rc = sqlite3_bind_text(stmt_, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        conn_->fail(rc);
    return *this;
}

Statement &Statement::bindBlob(int index, const QByteArray &value) {
    if (value.isNull())
        return bindNull(index);
    int rc = sqlite3_bind_blob(stmt_, index, value.constData(), value.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        conn_->fail(rc);
    return *this;
}

Statement &Statement::bindDate(int index, const QDate &value) {
    return value.isValid() ? bindText(index, isoDate(value)) : bindNull(index);
}

Statement &Statement::bindTime(int index, const QTime &value) {
    return value.isValid() ? bindText(index, isoTime(value)) : bindNull(index);
}

Statement &Statement::bind(int index, const QVariant &value) {
    // Invalid and null variants both bind NULL; a bool becomes 1 or 0.
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return bindInt(index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return bindInt(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        int rc = sqlite3_bind_double(stmt_, index, value.toDouble());
        if (rc != SQLITE_OK)
            conn_->fail(rc);
        return *this;
    }
    case QMetaType::QDate:
        return bindDate(index, value.toDate());
    case QMetaType::QTime:
        return bindTime(index, value.toTime());
    case QMetaType::QByteArray:
        return bindBlob(index, value.toByteArray());
    default:
        return bindText(index, value.toString());
    }
}

Statement &Statement::bindAll(const QVariantList &values) {
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

Statement &Statement::bindColumn(int index, const Statement &from, int col) {
    // Copies the value of the current row of `from`, type included, so `from` must be on a row.
    int rc = sqlite3_bind_value(stmt_, index, sqlite3_column_value(from.stmt_, col));
    if (rc != SQLITE_OK)
        conn_->fail(rc);
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    conn_->fail(rc);
}

void Statement::exec() {
    while (step()) {
    }
}

void Statement::reset() {
    // Clearing the bindings too means any parameter not bound again reads as NULL on the next run.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }
QString Statement::columnName(int col) const { return QString::fromUtf8(sqlite3_column_name(stmt_, col)); }
const char *Statement::rawColumnName(int col) const { return sqlite3_column_name(stmt_, col); }
bool Statement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
qint64 Statement::integer(int col) const { return sqlite3_column_int64(stmt_, col); }
double Statement::real(int col) const { return sqlite3_column_double(stmt_, col); }

QString Statement::text(int col) const {
    // A NULL column gives a null pointer and so a null QString, while empty text gives an empty
    // one; the byte count is read after the text call.
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, col));
    if (!p)
        return {};
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, col));
}

const char *Statement::rawText(int col, int *size) const {
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, col));
    *size = p ? sqlite3_column_bytes(stmt_, col) : 0;
    return p ? p : "";
}

QByteArray Statement::blob(int col) const {
    const void *p = sqlite3_column_blob(stmt_, col);
    if (!p)
        return {};
    return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(stmt_, col));
}

QDate Statement::date(int col) const {
    int n = 0;
    const char *p = rawText(col, &n);
    return n ? QDate::fromString(QString::fromLatin1(p, n), Qt::ISODate) : QDate();
}

QTime Statement::time(int col) const {
    int n = 0;
    const char *p = rawText(col, &n);
    return n ? QTime::fromString(QString::fromLatin1(p, n), QStringLiteral("HH:mm:ss")) : QTime();
}

QVariant Statement::value(int col) const {
    // The variant follows the type of the value in this row, not the declared column type, so one
    // column may yield different types from row to row.
    switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(integer(col));
    case SQLITE_FLOAT:
        return real(col);
    case SQLITE_TEXT:
        return text(col);
    case SQLITE_BLOB:
        return blob(col);
    default:
        return {};
    }
}

void appendIntegers(Connection &db, const QString &sql, const QList<qint64> &keys, QList<qint64> &out) {
    if (keys.isEmpty())
        return;
    // One prepared statement serves every key: before each key, reset rewinds it and clears the
    // binding, then every row's first column is appended, duplicates included.
    Statement st = db.prepare(sql);
    for (qint64 k : keys) {
        st.reset();
        st.bindInt(1, k);
        while (st.step())
            out << st.integer(0);
    }
}

void sortUnique(QList<qint64> &ids) {
    // Sorting puts equal ids side by side for std::unique: [3,1,3] becomes [1,3,3], then [1,3].
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// ---------------------------------------------------------- progress, backup

namespace {
int askProgress(void *handler) {
    const auto *keepGoing = static_cast<const std::function<bool()> *>(handler);
    // A nonzero return makes the engine abandon the running statement, which then fails with
    // SQLITE_INTERRUPT, the case isInterruption recognises.
    return (*keepGoing)() ? 0 : 1;
}
} // namespace

ProgressHandler::ProgressHandler(Connection &conn, std::function<bool()> keepGoing, int instructions)
    : conn_(conn), keepGoing_(std::move(keepGoing)) {
    // The handler receives the address of the member keepGoing_, valid only while this object
    // lives; the destructor unregisters it. The engine calls it about every `instructions` virtual
    // machine steps.
    sqlite3_progress_handler(conn_.handle(), instructions, askProgress, &keepGoing_);
}

ProgressHandler::~ProgressHandler() { sqlite3_progress_handler(conn_.handle(), 0, nullptr, nullptr); }

bool isInterruption(const DbError &e) { return (e.code() & 0xFF) == SQLITE_INTERRUPT; }

bool copyDatabase(Connection &src, Connection &dest, const std::function<bool(qint64, qint64)> &progress, int pagesPerStep) {
    // One read snapshot for every step: otherwise a write by another connection between two
    // steps would start the copy over.
    struct Snapshot {
        Connection &db;
        bool began;
        // BEGIN is issued only when no transaction is open; an open one already holds its snapshot
        // and is left for its owner to end.
        explicit Snapshot(Connection &c) : db(c), began(!c.inTransaction()) {
            if (began)
                db.exec(QStringLiteral("BEGIN"));
            // A deferred BEGIN takes no read lock until something is read; this read fixes the
            // snapshot before the first backup step.
            db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        ~Snapshot() {
            // Only reads ran, so rolling back loses nothing; the raw call cannot throw from a
            // destructor.
            if (began)
                sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } snapshot(src);
    sqlite3_backup *backup = sqlite3_backup_init(dest.handle(), "main", src.handle(), "main");
    if (!backup)
        dest.fail(sqlite3_errcode(dest.handle()));
    // The page size turns page counts into bytes: 1000 pages with 600 remaining report 400 × 4096
    // = 1638400 of 4096000 bytes.
    const qint64 pageSize = src.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    int rc = SQLITE_OK;
    bool stopped = false;
    // BUSY and LOCKED keep the loop going, so a lock held elsewhere is retried on the next step.
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        const qint64 total = sqlite3_backup_pagecount(backup);
        const qint64 done = total - sqlite3_backup_remaining(backup);
        // Progress is asked after each unfinished step and a false answer stops the copy; on
        // completion a last call reports total of total and its answer is ignored.
        if (rc != SQLITE_DONE && progress && !progress(done * pageSize, total * pageSize)) {
            stopped = true;
            break;
        }
        if (rc == SQLITE_DONE && progress)
            progress(total * pageSize, total * pageSize);
    }
    sqlite3_backup_finish(backup);
    if (stopped)
        return false;
    if (rc != SQLITE_DONE) {
        // A read that fails names the source; anything else (a full disk…) the copy.
        const int sysErrno = sqlite3_system_errno(dest.handle());
        const bool readFault = (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
        throw DbError(rc, QString::fromUtf8(sqlite3_errstr(rc)), readFault ? src.path() : dest.path(), sysErrno);
    }
    return true;
}

// --------------------------------------------------------------- Transaction

namespace {
std::atomic<int> savepointCounter{0};
}

Transaction::Transaction(Connection &conn) : conn_(conn) {
    // The process-wide atomic counter gives each savepoint its own name, so nested transactions
    // never release each other's.
    name_ = QStringLiteral("zsp%1").arg(++savepointCounter);
    conn_.exec(QStringLiteral("SAVEPOINT ") + name_);
    level_ = conn_.recorded_.size();
    // level_ is this transaction's index in the change-set stack; the empty set pushed here
    // collects what touched() records.
    conn_.recorded_.emplace_back();
}

Transaction::~Transaction() {
    if (done_)
        return;
    // Resizing to level_ drops this level's set along with the writes being rolled back.
    conn_.recorded_.resize(level_); // what it recorded goes with its writes
    try {
        // ROLLBACK TO undoes the writes but leaves the savepoint open; RELEASE then closes it,
        // ending the whole transaction when this was the outermost one.
        conn_.exec(QStringLiteral("ROLLBACK TO ") + name_ + QStringLiteral("; RELEASE ") + name_);
    } catch (...) {
        // The engine already rolled the whole transaction back (e.g. after SQLITE_FULL).
    }
}

void Transaction::touched(ChangeKind kind, const QList<qint64> &ids) {
    if (done_)
        throw std::logic_error("Transaction::touched after commit");
    conn_.recorded_[level_].add(kind, ids);
}

void Transaction::commit() {
    // If RELEASE throws, done_ stays false and the destructor rolls back instead.
    conn_.exec(QStringLiteral("RELEASE ") + name_);
    done_ = true;
    ChangeSet mine = std::move(conn_.recorded_[level_]);
    conn_.recorded_.resize(level_);
    // A nested commit passes its changes to the enclosing level, so they are announced only if the
    // outer one commits too; the outermost announces a non-empty set after the data is committed.
    if (level_ > 0)
        conn_.recorded_[level_ - 1].merge(mine);
    else if (!mine.isEmpty() && conn_.listener_)
        conn_.listener_(mine);
}

} // namespace zud::storage
