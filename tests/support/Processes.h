#pragma once
// Other processes in tests: a program run to its end (the real admin tool), and code run in a
// child process, where a file-size limit, a mount or an abrupt end stay.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace zud::test {

struct ToolRun {
    int code = -1; // the exit code; -1 when the program did not end normally
    QString out, err;
};
// Runs `program` with `args`, `input` on its standard input, and waits for its end.
ToolRun runProgram(const QString &program, const QStringList &args, const QByteArray &input = {});

// Runs `fn` in a child process (forked) and returns what it returned. `signal`, when given,
// receives the signal that ended the child (0 when it ended normally).
QByteArray runInChild(const std::function<QByteArray()> &fn, int *signal = nullptr);

} // namespace zud::test
