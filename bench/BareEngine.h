// The bare SQLCipher engine for the benchmarks: the raw C API on the program's file, every row
// stepped and every column read, on a connection opened exactly as the program opens its own
// (storage::Connection: SQLITE_OPEN_NOMUTEX, the raw key, the page size, the schema read, the
// journal, synchronous, cache and temp-store pragmas), so that a comparison is about the
// program's own work on top of the engine.
//
// `Bare` is such a connection in the calling process. `bareInOwnProcess` runs statements through
// one in a process of its own (bench_bare, the engine configured single-threaded there): the
// baseline of the list loads and statistics pages, untouched by the program's memory, threads
// and page cache.
#pragma once

#include "storage/Sql.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <vector>

class Bare {
public:
    Bare(const QString &file, const QByteArray &hexKey) : conn_(open(file, hexKey)) {}
    Bare(const Bare &) = delete;
    Bare &operator=(const Bare &) = delete;

    void exec(const char *sql) {
        char *err = nullptr;
        if (sqlite3_exec(db(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "bare: %s\n", err ? err : "?");
            sqlite3_free(err);
            std::exit(2);
        }
    }
    void exec(const QString &sql) { exec(sql.toUtf8().constData()); }

    // Prepares `sql`, binds the parameters (integers, texts, nulls), steps every row and reads
    // every column; gives a checksum of what it read.
    qint64 stepAll(const QString &sql, const QVariantList &params = {}) {
        sqlite3_stmt *st = prepare(sql, params);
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
    qint64 scalar(const QString &sql, const QVariantList &params = {}) {
        sqlite3_stmt *st = prepare(sql, params);
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        return v;
    }

private:
    static std::unique_ptr<zud::storage::Connection> open(const QString &file, const QByteArray &hexKey) {
        try {
            return std::make_unique<zud::storage::Connection>(file, hexKey, false);
        } catch (const zud::storage::DbError &e) {
            std::fprintf(stderr, "bare open: %s\n", e.what());
            std::exit(2);
        }
    }
    sqlite3 *db() const { return conn_->handle(); }
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &params) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db(), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            fail("prepare");
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params[i];
            if (v.isNull()) {
                sqlite3_bind_null(st, i + 1);
            } else if (v.typeId() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            }
        }
        return st;
    }
    [[noreturn]] void fail(const char *what) const {
        std::fprintf(stderr, "bare %s: %s\n", what, sqlite3_errmsg(db()));
        std::exit(2);
    }
    std::unique_ptr<zud::storage::Connection> conn_;
};

// A job for bareInOwnProcess: `statements` run in turn, each {"sql", "params"} (params: numbers,
// texts, nulls), timed together.
inline QJsonObject bareJob(const QString &name, const QJsonArray &statements) {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("statements"), statements}};
}
inline QJsonObject bareJob(const QString &name, const QString &sql) {
    return bareJob(name, QJsonArray{QJsonObject{{QStringLiteral("sql"), sql}, {QStringLiteral("params"), QJsonArray{}}}});
}

// Runs `jobs` through the bare engine in a process of its own (bench_bare, beside this program)
// on FOLDER/data.db with the key of FOLDER/zudmantel.conf: each job `reps` times, after one
// untimed run that warms the connection's cache when `warm` (a program's connection is warm once
// it has read), or straight after opening when not (a first visit in a fresh process). Gives
// each job's milliseconds by name; stops the benchmark when the process fails.
inline std::map<QString, std::vector<double>> bareInOwnProcess(const QString &folder, const QJsonArray &jobs, int reps,
                                                               bool warm) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare"),
            {folder, QString::number(reps), warm ? QStringLiteral("warm") : QStringLiteral("cold")});
    p.write(QJsonDocument(jobs).toJson(QJsonDocument::Compact));
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_bare failed (exit %d)\n", p.exitCode());
        std::exit(2);
    }
    std::map<QString, std::vector<double>> out;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 2)
            continue;
        std::vector<double> &times = out[QString::fromUtf8(parts[0])];
        for (const QByteArray &t : parts[1].split(','))
            times.push_back(t.toDouble());
    }
    for (const QJsonValue &j : jobs)
        if (out[j.toObject().value(QStringLiteral("name")).toString()].size() != size_t(reps)) {
            std::fprintf(stderr, "bench_bare gave no time for %s\n",
                         j.toObject().value(QStringLiteral("name")).toString().toUtf8().constData());
            std::exit(2);
        }
    return out;
}

// One statement's milliseconds through the bare engine in a process of its own, one timed run.
inline double bareInOwnProcess(const QString &folder, const QString &sql, bool warm) {
    return bareInOwnProcess(folder, {bareJob(QStringLiteral("sql"), sql)}, 1, warm).begin()->second.front();
}
