// The backup of the ten-years shop beside `cp` of the same data.db on the same disk, run in
// turn (cp, cp with the copy flushed to the disk, the program's backup, the admin tool's
// backup as a whole process), so that a drift of the machine's speed weighs on each alike.
// The program's backup is timed in its two parts: the copy (the disk's writing started block by
// block) and the rest (the check of the copy, while the disk finishes writing it; its flush and
// rename); the progress steps it reported are counted.
//
//   bench_backup DEMO_FOLDER [repetitions]
//
// The copies go to a folder beside DEMO_FOLDER (same disk), removed at the end.
#include "backup/Backup.h"
#include "storage/InstallConfig.h"
#include "storage/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace zud;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void flush(const QString &file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

[[noreturn]] void die(const char *what) {
    std::fprintf(stderr, "bench_backup: %s\n", what);
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        die("usage: bench_backup DEMO_FOLDER [repetitions]");
    const QString demo = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    const QString data = demo + "/data.db";
    if (!QFileInfo::exists(data))
        die("no data.db in the demo folder");
    QTemporaryDir out(demo + "-backup-XXXXXX");
    if (!out.isValid())
        die("cannot create the folder of the copies");
    const QString admin = QCoreApplication::applicationDirPath() + "/zudmantel-admin";
    const QByteArray key = storage::InstallConfig::load(demo).mainKey;
    storage::Connection db(data, key, false);

    std::vector<double> cp, cpFlushed, copy, check, whole, tool;
    int steps = 0;
    for (int i = 0; i < reps; ++i) {
        const QString cpFile = out.filePath("cp.db");
        auto t0 = Clock::now();
        if (!run("cp", {data, cpFile}))
            die("cp failed");
        cp.push_back(msSince(t0));
        QFile::remove(cpFile);

        t0 = Clock::now();
        if (!run("cp", {data, cpFile}))
            die("cp failed");
        flush(cpFile);
        cpFlushed.push_back(msSince(t0));
        QFile::remove(cpFile);

        const QString target = out.filePath("programme.qvd_backup");
        Clock::time_point checkStart{};
        steps = 0;
        t0 = Clock::now();
        const backup::BackupResult r = backup::writeBackup(db, key, target, [&](const backup::Step &s) {
            if (s.stage == backup::Stage::Copy)
                ++steps;
            else if (checkStart == Clock::time_point{})
                checkStart = Clock::now();
            return true;
        });
        const Clock::time_point end = Clock::now();
        if (!r.done())
            die(r.reason.toUtf8().constData());
        if (checkStart == Clock::time_point{})
            die("the check reported no progress");
        auto ms = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        copy.push_back(ms(t0, checkStart));
        check.push_back(ms(checkStart, end));
        whole.push_back(ms(t0, end));
        QFile::remove(target);

        t0 = Clock::now();
        if (!run(admin, {"backup", demo, out.filePath("outil.qvd_backup")}))
            die("zudmantel-admin backup failed");
        tool.push_back(msSince(t0));
        QFile::remove(out.filePath("outil.qvd_backup"));
    }

    const double base = median(cp);
    const double size = double(QFileInfo(data).size()) / (1024 * 1024);
    std::printf("\nBackup of the ten-years shop (%s, %.0f MiB), median of %d runs, each beside `cp` on the same "
                "disk\n\n",
                demo.toUtf8().constData(), size, reps);
    std::printf("| operation | median ms | speed against cp |\n|---|---:|---:|\n");
    auto row = [base](const char *name, const std::vector<double> &times) {
        const double m = median(times);
        std::printf("| %s | %.0f | %.2f |\n", name, m, base / m);
    };
    row("cp data.db", cp);
    row("cp data.db, then the copy flushed to the disk (fsync)", cpFlushed);
    row("backup: the copy (the part the progress bar measures)", copy);
    row("backup: the check of the copy (quick_check), then its flush and rename", check);
    row("backup: the whole (copy, check, flush, rename)", whole);
    row("zudmantel-admin backup (the whole process)", tool);
    std::printf("\nProgress steps reported during the copy: %d\n", steps);
    return 0;
}
