/*
 * Runs a program to its end over QProcess, and runs a function in a forked child that writes its
 * result back through a pipe. The parent reads the pipe to end of file before reaping the child.
 */
#include "support/Processes.h"

#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

namespace zud::test {

ToolRun runProgram(const QString &program, const QStringList &args, const QByteArray &input) {
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    ToolRun r;
    // A failed start, a hang-free crash or a signal leaves code at -1 and out and err empty.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray runInChild(const std::function<QByteArray()> &fn, int *signal) {
    int report[2];
    if (pipe(report) != 0)
        return "pipe impossible";
    const pid_t child = fork();
    if (child < 0)
        return "fork impossible";
    if (child == 0) {
        close(report[0]);
        const QByteArray out = fn();
        (void)!write(report[1], out.constData(), size_t(out.size()));
        _exit(0);
    }
    close(report[1]);
    QByteArray got;
    char buf[4096];
    // The loop stops at end of file, once the child's write end closes at its exit; the parent
    // closed its own write end first, or read would never see end of file.
    for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;)
        got.append(buf, n);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (signal)
        *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return got;
}

} // namespace zud::test
