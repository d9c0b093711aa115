#pragma once
// Thin RAII layer over the SQLCipher C API: one connection, prepared statements
// with bound parameters, and a transaction guard. Errors become DbError.
#include "storage/Changes.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zud::storage {

class DbError : public std::runtime_error {
public:
    DbError(int code, const QString &message);
    // An engine failure on `file`, with the system's error number behind it (0 when none).
    DbError(int code, const QString &message, const QString &file, int systemErrno);
    // The engine's code (extended), or -1 for the program's own refusals.
    int code() const { return code_; }
    QString message() const { return message_; }
    // The database file the failure happened on; empty when not known.
    QString file() const { return file_; }
    // errno of the failed system call (ENOSPC, EFBIG, EROFS…), 0 when none.
    int systemErrno() const { return systemErrno_; }

private:
    int code_;
    QString message_;
    QString file_;
    int systemErrno_ = 0;
};

class Connection;

class Statement {
public:
    Statement(Connection &conn, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;
    Statement(const Statement &) = delete;

    // Parameters are 1-based, as in SQL ("?" placeholders).
    Statement &bind(int index, const QVariant &value);
    Statement &bindNull(int index);
    Statement &bindInt(int index, qint64 value);
    Statement &bindText(int index, const QString &value);
    Statement &bindBlob(int index, const QByteArray &value);
    Statement &bindDate(int index, const QDate &value);
    Statement &bindTime(int index, const QTime &value);
    // Binds every value of the list, in order, from parameter 1.
    Statement &bindAll(const QVariantList &values);
    // Binds column `col` of the current row of `from` exactly as stored (type, empty blobs).
    Statement &bindColumn(int index, const Statement &from, int col);

    // Advances to the next row; false when done.
    bool step();
    // Runs a statement that returns no rows.
    void exec();
    void reset();

    int columnCount() const;
    QString columnName(int col) const;
    // The same as UTF-8, owned by the statement.
    const char *rawColumnName(int col) const;
    bool isNull(int col) const;
    qint64 integer(int col) const;
    double real(int col) const;
    QString text(int col) const;
    QByteArray blob(int col) const;
    // Raw UTF-8 text; valid until the next step/reset.
    const char *rawText(int col, int *size) const;
    QDate date(int col) const;
    QTime time(int col) const;
    QVariant value(int col) const;
    // The engine's statement, for readers that copy many rows at once (storage::RowSet).
    sqlite3_stmt *handle() const { return stmt_; }

private:
    Connection *conn_;
    sqlite3_stmt *stmt_ = nullptr;
};

class Connection {
public:
    // Opens an encrypted file with a raw 32-byte key (hex encoded, 64 chars).
    // create=false refuses a missing file. Throws DbError.
    Connection(const QString &path, const QByteArray &hexKey, bool create);
    // Opens an existing encrypted file for reading only, as it stands on disk: nothing is
    // written, no journal file (-wal, -shm) is created beside it and no lock is taken. Only
    // for a file that nothing writes while it is open and whose -wal holds nothing (its
    // content would not be seen).
    struct AsItStands {};
    Connection(const QString &path, const QByteArray &hexKey, AsItStands);
    // Opens an existing encrypted file read-write in rollback-journal mode, so that it stays
    // one file without -wal (a copy being prepared); a file in WAL mode is switched to it.
    // `flushed` false: the switch does not wait for the disk (a copy its caller flushes before
    // giving it its name); the connection's own writes afterwards are flushed as usual.
    struct SingleFile {
        bool flushed = true;
    };
    Connection(const QString &path, const QByteArray &hexKey, SingleFile);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs one or more statements without parameters.
    void exec(const QString &sql);
    Statement prepare(const QString &sql) { return Statement(*this, sql); }
    // Convenience: first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    qint64 lastInsertId() const;
    int changes() const;
    bool inTransaction() const;
    QString path() const { return path_; }
    QStringList tableNames();
    // Attaches another encrypted file (created when missing) under `alias`, with the same
    // page size and a raw key, as Connection opens one. Not inside a transaction.
    void attach(const QString &path, const QByteArray &hexKey, const QString &alias);

    // Called with what a transaction recorded (Transaction::touched) once the outermost
    // transaction has committed, when it recorded anything; never after a rollback. It runs
    // on the connection's thread with the data committed: it must not throw.
    using ChangeListener = std::function<void(const ChangeSet &)>;
    void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

    sqlite3 *handle() const { return db_; }
    [[noreturn]] void fail(int rc) const;

private:
    void open(const QByteArray &name, int flags, const QByteArray &hexKey);
    // The journal mode (WAL, DELETE) and the settings of a connection that writes; closes it
    // when they fail.
    void settle(const QString &journalMode);

    friend class Transaction;
    sqlite3 *db_ = nullptr;
    QString path_;
    std::vector<ChangeSet> recorded_; // one per open Transaction, outermost first
    ChangeListener listener_;
};

// Reads the schema of an existing encrypted file with a raw key, as it stands on disk (see
// Connection::AsItStands: nothing written, nothing created beside it), and returns the
// engine's code (0 when it reads). `lenient` accepts a file shorter than its
// header says (what a truncated file fails on). For telling why a file does not open.
int probeFile(const QString &path, const QByteArray &hexKey, bool lenient = false);
// Whether an encrypted file is cut short: not a whole number of pages, or shorter than the page
// count its header records (the engine refuses it, and reads it once that count is ignored).
// Writes nothing; a -wal beside the file takes part, as when the program opens it. An empty
// file is not "cut short": it holds nothing to read.
bool isCutShort(const QString &path, const QByteArray &hexKey);

// While it lives, `keepGoing` is asked every `instructions` engine steps of the statements of
// `conn` (a long PRAGMA, a whole-file check); when it answers false the statement stops with a
// DbError that isInterruption() recognises. For progress bars and a "Cancel" button.
class ProgressHandler {
public:
    ProgressHandler(Connection &conn, std::function<bool()> keepGoing, int instructions = 20000);
    ~ProgressHandler();
    ProgressHandler(const ProgressHandler &) = delete;
    ProgressHandler &operator=(const ProgressHandler &) = delete;

private:
    Connection &conn_;
    std::function<bool()> keepGoing_;
};
bool isInterruption(const DbError &e);
// A read statement of a connection stopped because a transaction of that connection rolled back
// meanwhile (the read must start again).
bool isAbortedByRollback(const DbError &e);

// Copies every page of `src` into `dest` through the engine's backup, `pagesPerStep` pages at
// a time, all of them from one read snapshot of `src` (another connection's writes meanwhile are
// not seen). `dest` is an empty file opened Connection::SingleFile, under its own key: the copy is
// re-encrypted with it. `progress(done, total)` in bytes after each step; when it answers false
// the copy stops and false is returned (`dest` then holds part of the pages). Throws DbError.
bool copyDatabase(Connection &src, Connection &dest, const std::function<bool(qint64, qint64)> &progress,
                  int pagesPerStep = 1024);

// Savepoint-based guard: nests freely. Rolls back unless commit() was called.
// A write records here the rows it wrote; a nested transaction passes its records to the one
// around it when it commits, the outermost hands them all to the connection's change listener,
// and a rollback drops them with the writes.
class Transaction {
public:
    explicit Transaction(Connection &conn);
    ~Transaction();
    void commit();
    // Records rows written (before commit(); after it, a programming error: std::logic_error).
    void touched(ChangeKind kind, qint64 id) { touched(kind, QList<qint64>{id}); }
    void touched(ChangeKind kind, const QList<qint64> &ids);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Connection &conn_;
    QString name_;
    std::size_t level_ = 0; // its records in conn_.recorded_
    bool done_ = false;
};

// Runs `sql` (one "?" parameter) once per key and appends the first column of every row
// it returns to `out`; the ids an action touched, gathered for a partial re-read.
void appendIntegers(Connection &db, const QString &sql, const QList<qint64> &keys, QList<qint64> &out);
// Sorts the ids and drops repeats.
void sortUnique(QList<qint64> &ids);

// Stored formats: dates ISO yyyy-MM-dd, times HH:mm:ss, booleans 0/1.
QString isoDate(const QDate &d);
QString isoTime(const QTime &t);

} // namespace zud::storage
