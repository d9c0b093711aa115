#pragma once
// Tables written for French spreadsheets: UTF-8 (with its byte order mark, which tells the
// spreadsheet the encoding), a header row, ";" between fields, amounts with a decimal comma
// and no grouping. No widgets here.
#include "storage/Money.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zud::statistics {

struct CsvTable {
    QStringList header;
    QList<QStringList> rows;
};

// "-1234,56"
QString csvAmount(Money m);
// The file's bytes; a field holding ";", a quote or a line break is quoted, its quotes doubled.
QByteArray csvBytes(const CsvTable &table);
// Writes the file whole or not at all; the French reason when it could not.
QString writeCsv(const QString &path, const CsvTable &table);

} // namespace zud::statistics
