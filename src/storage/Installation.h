#pragma once
// Creating a new installation's files, checking them, and repairing a damaged data.db.
#include <QString>
#include <QStringList>

namespace zud::storage {

// The MyParams setting (Title) of a new installation whose administrator chooses a password
// at the first login; its pVal is the administrator's Utilisateur_Code.
inline QString passwordToChooseParam() { return QStringLiteral("MOT_DE_PASSE_A_CHOISIR"); }

// Writes data.db (every table, the first rows the program needs, an administrator
// without password, who is asked to choose one at the first login), bdd.dll (both stamped with the current layout version) and zudmantel.conf with fresh random keys into `folder`.
// Refuses when any of the three files exists. Throws DbError.
void createInstallation(const QString &folder);

struct CheckReport {
    bool ok = false;
    QString integrity;    // "ok" or the engine's findings
    QStringList tables;   // tables found in data.db
    QStringList upgrades; // files brought to the current version by this check (upgradeText)
    QString error;        // set when the files could not be read
};
// Opens both files with their keys as the program does (a newer file is refused, an
// older one is upgraded when data.db passes its integrity check), runs the integrity
// check and lists the tables.
CheckReport checkInstallation(const QString &folder);

struct RepairReport {
    bool rebuilt = false;   // false: the file was sound and left untouched (no copy)
    QString integrity;      // result of the integrity check before the rebuild
    QStringList lostTables; // tables whose rows could only be partly recovered
    QString safetyCopy;     // where the damaged file was kept (empty when not rebuilt)
};
// Rebuilds data.db into a fresh encrypted file (same key, current layout version), row by
// row where a table is damaged, and keeps the old file beside it. A sound file (integrity
// check "ok", every table, current version) is left as it is, and nothing is copied.
// Refuses a file written by a newer program (NewerFileError). The database must be closed.
RepairReport repairMainDatabase(const QString &folder);
// What the repair of a sound file says (nothing rebuilt, nothing copied).
QString intactDatabaseText();

} // namespace zud::storage
