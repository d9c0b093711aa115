// The bare engine in a process of its own: the raw SQLCipher C API, configured single-threaded
// (no mutex at all), on one connection opened with the program's key and settings. It reads a
// list of jobs (JSON), each a series of statements with their bound values, and times each job
// `repetitions` times after one untimed run that warms the page cache, as a program's
// connection is warm once it has read. Every row is stepped and every column read.
//
//   bench_bare DATABASE HEXKEY JOBS.json [repetitions]
//
// JOBS.json: [{"name": "...", "statements": [{"sql": "...", "params": [1, "2026-01-01", null]}]}]
// Output, one line per job: name TAB median ms TAB every time, comma-separated.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

sqlite3 *g_db = nullptr;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "bench_bare %s: %s\n", what, g_db ? sqlite3_errmsg(g_db) : "?");
    std::exit(2);
}

void exec(const char *sql) {
    if (sqlite3_exec(g_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

struct Stmt {
    QByteArray sql;
    QJsonArray params;
};

long long runJob(const std::vector<Stmt> &job) {
    long long sum = 0;
    for (const Stmt &s : job) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(g_db, s.sql.constData(), int(s.sql.size()), &st, nullptr) != SQLITE_OK)
            fail("prepare");
        for (int i = 0; i < s.params.size(); ++i) {
            const QJsonValue v = s.params[i];
            if (v.isDouble())
                sqlite3_bind_int64(st, i + 1, v.toInteger());
            else if (v.isString()) {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else
                sqlite3_bind_null(st, i + 1);
        }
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
    }
    return sum;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_bare DATABASE HEXKEY JOBS.json [repetitions]\n");
        return 2;
    }
    const int reps = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    QFile file(QString::fromLocal8Bit(argv[3]));
    if (!file.open(QIODevice::ReadOnly))
        fail("jobs file");
    const QJsonArray jobs = QJsonDocument::fromJson(file.readAll()).array();

    // Single-threaded: this process has one connection used by one thread.
    if (sqlite3_config(SQLITE_CONFIG_SINGLETHREAD) != SQLITE_OK)
        fail("config");
    if (sqlite3_open_v2(argv[1], &g_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("open");
    const QByteArray raw = QByteArray("x'") + argv[2] + "'";
    if (sqlite3_key(g_db, raw.constData(), int(raw.size())) != SQLITE_OK)
        fail("key");
    // The program's settings (storage::Connection).
    exec("PRAGMA cipher_page_size = 4096;");
    exec("SELECT count(*) FROM sqlite_master;");
    exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -65536; "
         "PRAGMA temp_store = MEMORY;");

    long long check = 0;
    for (const QJsonValue &j : jobs) {
        const QJsonObject o = j.toObject();
        std::vector<Stmt> job;
        for (const QJsonValue &s : o.value(QStringLiteral("statements")).toArray())
            job.push_back({s.toObject().value(QStringLiteral("sql")).toString().toUtf8(),
                           s.toObject().value(QStringLiteral("params")).toArray()});
        check += runJob(job); // warms the cache, untimed
        std::vector<double> times;
        for (int r = 0; r < reps; ++r) {
            const auto t0 = Clock::now();
            check += runJob(job);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        std::printf("%s\t%.3f\t", o.value(QStringLiteral("name")).toString().toUtf8().constData(), median);
        for (std::size_t i = 0; i < times.size(); ++i)
            std::printf("%s%.3f", i ? "," : "", times[i]);
        std::printf("\n");
    }
    std::fprintf(stderr, "bench_bare: checksum %lld\n", check);
    sqlite3_close_v2(g_db);
    return 0;
}
