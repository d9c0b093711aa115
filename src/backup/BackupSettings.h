#pragma once
// The backup settings kept in bdd.dll (BupConfig) and the names of the files backups and
// restorations write.
#include "storage/Sql.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace zud::backup {

// Widths of the text columns of BupConfig.
namespace width {
inline constexpr int BackupDir = 255;
inline constexpr int AppDb = 255;
} // namespace width

// The row of BupConfig the settings page edits.
struct Settings {
    bool BackupActive = false; // "Sauvegarde automatique": a backup each time the program closes
    QString BackupDir;         // "Dossier de sauvegarde :"
};

// The settings of `bdd` (the defaults when BupConfig has no row).
Settings loadSettings(storage::Connection &bdd);
// Posts the settings page's edits in one transaction (the row is created when missing). A
// folder longer than its column is refused (DbError, French) rather than cut: a cut path
// names another folder.
void saveSettings(storage::Connection &bdd, const Settings &settings);
// Stores the path of the database the backup window copies into AppDb, in one transaction:
// what the backup window does each time it opens. A path longer than the column is cut there
// (the copy itself never reads AppDb: it copies the database the program has open).
void recordAppDb(storage::Connection &bdd, const QString &databaseFile);

// Backup files end with this; the restoration window offers them.
inline QString backupExtension() { return QStringLiteral(".qvd_backup"); }
// The extension the manual copy's save window gives a name typed without one.
inline QString manualExtension() { return QStringLiteral(".qvd_Backup"); }

// The automatic backup's file: `folder` (with or without its final separator), then
// "ZevS_backup_(" + date "dd-MM-yyyy" + "_" + time "hh;mm;ss" (24 hours) + ").qvd_backup".
// 15 December 2026 at 18:05:09 into /sauvegardes: /sauvegardes/ZevS_backup_(15-12-2026_18;05;09).qvd_backup
QString automaticBackupName(const QString &folder, const QDateTime &startedAt);
// The file a manual copy writes: the chosen name, ".qvd_Backup" added when it has no extension.
QString manualBackupName(const QString &chosen);
// A backup found in a folder, as the restoration window lists it.
struct BackupFile {
    QString path;
    QDateTime modified;
    qint64 size = 0;
};
// The files of `folder` whose name ends with ".qvd_backup" in any letter case (the automatic
// backups and the manual copies, ".qvd_Backup"), newest first. Partial files of a backup being
// written end otherwise and are left out. Empty when the folder does not exist.
QList<BackupFile> backupFilesIn(const QString &folder);

// The folder of the safety copies a restoration keeps: "$BcpRestore$" in the program's folder.
QString safetyCopyFolder(const QString &appPath);
// The safety copy of a restoration made at `at`:
// <program folder>/$BcpRestore$/Old$DB_(15-12-2026)_09;41;07.qvd_backup
QString safetyCopyName(const QString &appPath, const QDateTime &at);

} // namespace zud::backup
