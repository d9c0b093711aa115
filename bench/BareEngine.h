// The bare SQLCipher engine for the benchmarks: the raw C API on the program's file, with the
// program's raw key, page size, cache and journal settings, every row stepped and every column read.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

class Bare {
public:
    Bare(const QString &file, const QByteArray &hexKey) {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open");
        const QByteArray raw = "x'" + hexKey + "'";
        if (sqlite3_key(db_, raw.constData(), raw.size()) != SQLITE_OK)
            fail("key");
        exec("PRAGMA cipher_page_size = 4096;");
        stepAll("SELECT count(*) FROM sqlite_master");
        // The cache and journal settings the program uses, so the comparison is about the
        // program's own work on top of the engine.
        exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -65536; "
             "PRAGMA temp_store = MEMORY;");
    }
    ~Bare() { sqlite3_close_v2(db_); }
    Bare(const Bare &) = delete;
    Bare &operator=(const Bare &) = delete;

    void exec(const char *sql) {
        char *err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "bare: %s\n", err ? err : "?");
            sqlite3_free(err);
            std::exit(2);
        }
    }
    void exec(const QString &sql) { exec(sql.toUtf8().constData()); }

    // Prepares `sql`, binds integer parameters, steps every row and reads every column.
    qint64 stepAll(const QString &sql, const QList<qint64> &params = {}) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            fail("prepare");
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_int64(st, i + 1, params[i]);
        qint64 sum = 0;
        const int n = sqlite3_column_count(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_INTEGER) {
                    sum += sqlite3_column_int64(st, c);
                } else {
                    const unsigned char *t = sqlite3_column_text(st, c);
                    sum += sqlite3_column_bytes(st, c) + (t ? t[0] : 0);
                }
            }
        if (rc != SQLITE_DONE)
            fail("step");
        sqlite3_finalize(st);
        return sum;
    }
    qint64 scalar(const QString &sql, const QList<qint64> &params = {}) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            fail("prepare");
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_int64(st, i + 1, params[i]);
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        return v;
    }

private:
    [[noreturn]] void fail(const char *what) {
        std::fprintf(stderr, "bare %s: %s\n", what, db_ ? sqlite3_errmsg(db_) : "?");
        std::exit(2);
    }
    sqlite3 *db_ = nullptr;
};
