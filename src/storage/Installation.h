#pragma once
// Creating a new installation's files, checking them, and repairing a damaged data.db.
#include "storage/Salvage.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <utility>

namespace zud::storage {

// The MyParams setting (Title) of a new installation whose administrator chooses a password
// at the first login; its pVal is the administrator's Utilisateur_Code.
inline QString passwordToChooseParam() { return QStringLiteral("MOT_DE_PASSE_A_CHOISIR"); }
// The MyParams rows of the SMS templates a new installation starts with: Title and text
// (lines joined by CR LF), in the order of their settings page.
QList<std::pair<QString, QString>> smsTemplateRows();

// Writes data.db (every table, the first rows the program needs, an administrator
// without password, who is asked to choose one at the first login), bdd.dll (both stamped with the current layout version) and
// zudmantel.conf with fresh random keys into `folder`. Refuses when any of the three files exists. Throws DbError.
void createInstallation(const QString &folder);

struct CheckReport {
    bool ok = false;
    QString integrity;   // data.db's integrity check: "ok" or the engine's findings; empty when it did not run
    QStringList tables;  // tables found in data.db
    QStringList pending; // files at an older layout version, upgraded at the program's next opening (French)
    QString error;       // set when the files could not be read, in French
};
// Reads both files with their keys and writes nothing, in them or beside them: no upgrade,
// no copy, no -wal or -shm. A file with no journal to replay is read as it stands; one with
// a -wal left by a program that stopped without closing it is read through a private copy of
// both in a temporary folder, where the engine replays the journal. An empty or lost file, a
// wrong key, a newer file… are told as the program tells them; then the integrity check of
// data.db runs, its tables are listed, and the tables either file lacks for its version are
// named. Nothing else may write the files meanwhile: the tool holds the installation lock.
CheckReport checkInstallation(const QString &folder);

struct RepairReport {
    bool rebuilt = false;             // false: the file was sound and left untouched (no copy)
    QString integrity;                // the integrity check before the rebuild: "ok" or its first findings (or why the
                                      // engine could not read the file and only its pages were read)
    qint64 padded = 0;                // bytes of zeros added to a file cut short before reading it
    bool cutShort = false;            // data.db was shorter than its header records (padded or not)
    QList<TableSalvage> tables;       // every table of data.db, in layout order (when rebuilt)
    QList<ConsistencyCheck> problems; // the cross-table checks that found rows, after the rebuild
    QStringList restored;             // first rows written again as a new installation has them (French)
    QString safetyCopy;               // where the damaged file was kept (empty when not rebuilt)

    // Rows the rebuilt file lacks, over the tables where they could be counted (elsewhere, the
    // rows found on a page whose record could not be read whole).
    qint64 rowsLost() const;
    qint64 rowsRecovered() const;
    // Tables that lost rows (or whose loss could not be counted).
    QList<TableSalvage> damagedTables() const;
    // Nothing lost, nothing inconsistent.
    bool complete() const;
};
// Rebuilds data.db into a fresh encrypted file (same key, current layout version) and keeps
// the damaged file beside it ("data.db.endommage-…", with its -wal). The damaged file is never
// written: the rows are read from a private copy (padded when the file was cut short), table by
// table around the pages that can no longer be read (Salvage.h). A rebuilt file without an
// administrator account, a COMPTER row, a ZevConfig row (or a societe or Stylish row) gets
// them as a new installation has them; the COMPTER counters and the auto-numbers are raised
// above every id kept. data.db exists at every instant: the old file is linked (or copied)
// to its safety name, then the rebuilt one replaces it in one rename. Leftovers of an
// interrupted repair are removed first.
// A sound file (as long as its header records, integrity check "ok", every table, current
// version) is left as it is, and nothing is kept. Refuses a file written by a newer program (NewerFileError) and a file of
// which nothing can be read (DbError; nothing changed). The database must be closed.
RepairReport repairMainDatabase(const QString &folder);
// What the repair of a sound file says (nothing rebuilt, nothing copied).
QString intactDatabaseText();
// The French account of a rebuild, one line each: first the headline (never a bare
// "réparée": it says whether rows were lost, with the counts), then the tables that lost
// rows, the inconsistencies left, the first rows written again and where the damaged file is.
QStringList repairReportLines(const RepairReport &report);

// Removes what an interrupted repair may have left in `folder` (the file being rebuilt and
// the working copy); data.db and the kept damaged files are not touched.
void removeRepairLeftovers(const QString &folder);

} // namespace zud::storage
