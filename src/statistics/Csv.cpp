/*
 * Turns a CsvTable into the bytes of a semicolon-separated file and writes it to disk in one step.
 * csvBytes writes the UTF-8 byte order mark first, then the header, then each row as one line
 * ending in CRLF, quoting a field only when it needs it. writeCsv writes those bytes through
 * QSaveFile.
 */
#include "statistics/Csv.h"

#include <QSaveFile>

namespace zud::statistics {

// Every '.' in the plain amount text is replaced by ','.
QString csvAmount(Money m) { return m.toPlainString().replace(QLatin1Char('.'), QLatin1Char(',')); }

namespace {
// A field with none of ';', '"', CR or LF is returned unchanged. Otherwise it is quoted with its
// quotes doubled, so a"b;c becomes "a""b;c".
QString field(QString f) {
    if (!f.contains(QLatin1Char(';')) && !f.contains(QLatin1Char('"')) && !f.contains(QLatin1Char('\n')) &&
        !f.contains(QLatin1Char('\r')))
        return f;
    return QLatin1Char('"') + f.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
void line(QByteArray &out, const QStringList &fields) {
    QStringList quoted;
    for (const QString &f : fields)
        quoted << field(f);
    out += quoted.join(QLatin1Char(';')).toUtf8();
    // Every line ends in CRLF, the last one included.
    out += "\r\n";
}
} // namespace

QByteArray csvBytes(const CsvTable &table) {
    QByteArray out("\xEF\xBB\xBF");
    line(out, table.header);
    for (const QStringList &row : table.rows)
        line(out, row);
    return out;
}

QString writeCsv(const QString &path, const CsvTable &table) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Le fichier « %1 » n'a pas pu être créé : %2").arg(path, file.errorString());
    const QByteArray bytes = csvBytes(table);
    // A short write and a failed commit both report the write error; an empty string means
    // success.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Le fichier « %1 » n'a pas pu être écrit : %2").arg(path, file.errorString());
    return {};
}

} // namespace zud::statistics
