#pragma once
// Reading a written PDF back with poppler's tools (pdftotext, pdfinfo, pdftoppm).
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zud::test {

// The standard output of `program`; a text saying it failed when it did.
inline QString runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of page `page` (from 1), laid out as on the page.
inline QString pdfText(const QString &pdf, int page) {
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                                 QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

} // namespace zud::test
