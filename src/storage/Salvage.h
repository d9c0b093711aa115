#pragma once
// Salvaging a damaged data.db: opening a private copy of it (a truncated copy padded until
// the engine opens it), copying every table row by row around the pages that can no longer
// be read, raising the ids the program and the engine number above every id kept, and
// checking the rows that lost the row they belong to. The repair (Installation.h) puts
// these together; the crash tests use the checks.
#include "storage/Sql.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace zud::storage {

// Opens `path`, a private copy of a damaged file that may be written, with its key. A copy
// cut short is zero-padded to a whole page and, when the engine says the file is shorter than
// its own header records, further until it opens (the missing pages then read as damaged).
// `padded` receives the bytes added. Throws StorageFault (French, naming `shownAs`, the file
// the copy was made from; the repair does not help) when nothing can be read: the key does
// not open the file, or its first pages are damaged.
std::unique_ptr<Connection> openDamagedCopy(const QString &path, const QString &shownAs, const QByteArray &hexKey,
                                            qint64 *padded);

// What the salvage of one table kept.
struct TableSalvage {
    QString table;
    bool found = true;        // false: the damaged file had no such table
    qint64 before = -1;       // rows in the damaged file; -1 when they could not be counted
    qint64 recovered = 0;     // rows copied into the rebuilt file
    qint64 rejected = 0;      // rows read but refused by the rebuilt file (a key already taken)
    int unreadableRanges = 0; // stretches of rows the damaged file could not give back
    qint64 fromPages = 0;     // rows of `recovered` found by reading the file page by page
    qint64 undecodable = 0;   // rows found on a page whose record could not be read whole
    // Rows lost (before - recovered); -1 when the rows before could not be counted.
    qint64 lost() const;
    // Every row of the damaged table is in the rebuilt one (as far as it can be known: a table
    // with unreadable pages and no way to count its rows is not complete).
    bool complete() const { return found && lost() == 0; }
};

// Copies the rows of `table` from `src` into the same table of `dst`, keeping their rowids
// and the columns both tables have. Reads go by rowid ranges: when a range cannot be read,
// the rows before the damaged page are kept and the reading resumes right after it, so a
// damaged page costs only the rows it held; an intact index of the table then points at
// any row the ranges stepped over. Read failures are counted, never thrown; a failure to
// write `dst`, other than a refused duplicate key, throws DbError.
TableSalvage salvageTable(Connection &src, Connection &dst, const QString &table);

// The engine's auto-numbers of a file (table -> last number given); empty when unreadable.
QHash<QString, qint64> autoNumbers(Connection &db);

// Raises the COMPTER counters and the engine's auto-numbers of `db` above every id stored in
// the tables that number or point at them (and above `floors`, the auto-numbers the damaged
// file gave), so that a new row never takes the id of a lost row that other rows still point
// at. The COMPTER row must exist.
void raiseNumbering(Connection &db, const QHash<QString, qint64> &floors = {});

// One cross-table check: rows that lost the row they belong to, or a row missing its first
// companion row.
struct ConsistencyCheck {
    QString what; // French, plural: "machines sans leur bon de réception"
    QString one;  // the same for one row: "machine sans son bon de réception"
    qint64 count = 0;
};
// Every check, always in the same order, each with its count (0 when sound).
QList<ConsistencyCheck> consistencyChecks(Connection &db);

} // namespace zud::storage
