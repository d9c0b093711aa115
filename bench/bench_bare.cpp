// The bare engine in a process of its own (bench/BareEngine.h, bareInOwnProcess): the engine
// configured single-threaded (no mutex at all), one connection opened as the program opens its
// own (Bare), the key read from the folder's zudmantel.conf. It reads a list of jobs (JSON) on
// its standard input, each a series of statements with their bound values, and times each job
// `repetitions` times, after one untimed run that warms the connection's cache with "warm", or
// straight after opening with "cold". Every row is stepped and every column read.
//
//   bench_bare FOLDER repetitions warm|cold < JOBS.json
//
// JOBS.json: [{"name": "...", "statements": [{"sql": "...", "params": [1, "2026-01-01", null]}]}]
// Output, one line per job: name TAB every time in ms, comma-separated.
#include "storage/InstallConfig.h"

#include "BareEngine.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

struct Statement {
    QString sql;
    QVariantList params;
};

qint64 runJob(Bare &bare, const std::vector<Statement> &job) {
    qint64 sum = 0;
    for (const Statement &s : job)
        sum += bare.stepAll(s.sql, s.params);
    return sum;
}

} // namespace

int main(int argc, char **argv) {
    // Before anything reaches the engine: this process has one connection used by one thread.
    if (sqlite3_config(SQLITE_CONFIG_SINGLETHREAD) != SQLITE_OK) {
        std::fprintf(stderr, "bench_bare: single-threaded engine refused\n");
        return 2;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_bare FOLDER repetitions warm|cold < JOBS.json\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int reps = std::max(1, std::atoi(argv[2]));
    const bool warm = std::strcmp(argv[3], "warm") == 0;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_bare: no jobs\n");
        return 2;
    }
    const QJsonArray jobs = QJsonDocument::fromJson(in.readAll()).array();

    const zud::storage::InstallConfig keys = zud::storage::InstallConfig::load(folder + u'/');
    Bare bare(folder + QStringLiteral("/data.db"), keys.mainKey);
    qint64 check = 0;
    for (const QJsonValue &j : jobs) {
        const QJsonObject o = j.toObject();
        std::vector<Statement> job;
        for (const QJsonValue &s : o.value(QStringLiteral("statements")).toArray())
            job.push_back({s.toObject().value(QStringLiteral("sql")).toString(),
                           s.toObject().value(QStringLiteral("params")).toArray().toVariantList()});
        if (warm)
            check += runJob(bare, job);
        std::printf("%s\t", o.value(QStringLiteral("name")).toString().toUtf8().constData());
        for (int r = 0; r < reps; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            check += runJob(bare, job);
            std::printf("%s%.4f", r ? "," : "",
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::printf("\n");
    }
    std::fprintf(stderr, "bench_bare: checksum %lld\n", static_cast<long long>(check));
    return 0;
}
