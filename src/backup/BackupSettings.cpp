/*
 * Reads and writes the single settings row of BupConfig and builds the paths backups and
 * restorations write. Both writers look for an existing row first and either update it or insert
 * one, so they share the same row whichever runs first. The name builders end in the shared backup
 * extension, so backupFilesIn lists their files.
 */
#include "backup/BackupSettings.h"

#include "storage/TextWidth.h"

#include <QDir>
#include <QFileInfo>

namespace zud::backup {

namespace {

// Decides between UPDATE and INSERT for both writers; the UPDATEs carry no WHERE clause, so they
// change every row there is.
bool hasRow(storage::Connection &bdd) { return bdd.scalar(QStringLiteral("SELECT count(*) FROM BupConfig")).toLongLong() > 0; }

// The folder as a path ending with one separator.
QString asFolder(const QString &folder) {
    // cleanPath drops a trailing separator except on a root, so "C:/save/" and "C:/save" both give
    // "C:/save/", and "/" stays "/".
    QString f = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    return f.endsWith(u'/') ? f : f + u'/';
}

} // namespace

Settings loadSettings(storage::Connection &bdd) {
    Settings s;
    storage::Statement st = bdd.prepare(QStringLiteral("SELECT BackupActive, BackupDir FROM BupConfig LIMIT 1"));
    if (st.step()) {
        s.BackupActive = st.integer(0) != 0;
        s.BackupDir = st.text(1);
    }
    return s;
}

void saveSettings(storage::Connection &bdd, const Settings &settings) {
    // The length is checked before the transaction opens, so a refused folder leaves BupConfig
    // untouched.
    if (settings.BackupDir.size() > width::BackupDir)
        throw storage::DbError(-1, QStringLiteral("Le chemin du dossier de sauvegarde est trop long (%1 caractères au "
                                                  "plus) : choisissez un dossier au chemin plus court.")
                                       .arg(width::BackupDir));
    storage::Transaction tx(bdd);
    const QString sql = hasRow(bdd) ? QStringLiteral("UPDATE BupConfig SET BackupActive = ?, BackupDir = ?")
                                    : QStringLiteral("INSERT INTO BupConfig (BackupActive, BackupDir, BackupStrat) "
                                                     "VALUES (?, ?, 0)");
    storage::Statement st = bdd.prepare(sql);
    st.bindInt(1, settings.BackupActive ? 1 : 0).bindText(2, settings.BackupDir);
    st.exec();
    tx.commit();
}

void recordAppDb(storage::Connection &bdd, const QString &databaseFile) {
    storage::Transaction tx(bdd);
    // A row inserted here starts with automatic backup off and an empty folder; only AppDb is
    // filled.
    const QString sql = hasRow(bdd) ? QStringLiteral("UPDATE BupConfig SET AppDb = ?")
                                    : QStringLiteral("INSERT INTO BupConfig (BackupActive, BackupStrat, BackupDir, AppDb) "
                                                     "VALUES (0, 0, '', ?)");
    storage::Statement st = bdd.prepare(sql);
    // fitWidth cuts a path longer than 255 characters to fit the column rather than refusing it.
    st.bindText(1, storage::fitWidth(QDir::toNativeSeparators(databaseFile), width::AppDb));
    st.exec();
    tx.commit();
}

QString automaticBackupName(const QString &folder, const QDateTime &startedAt) {
    return asFolder(folder) +
           QStringLiteral("ZevS_backup_(%1_%2)")
               .arg(startedAt.toString(QStringLiteral("dd-MM-yyyy")), startedAt.toString(QStringLiteral("HH;mm;ss"))) +
           backupExtension();
}

QString manualBackupName(const QString &chosen) {
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + manualExtension() : chosen;
}

QList<BackupFile> backupFilesIn(const QString &folder) {
    QList<BackupFile> files;
    if (folder.trimmed().isEmpty())
        return files;
    // QDir::Time sorts newest first; the suffix is then tested again without regard to letter case
    // before an entry is kept.
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*") + backupExtension()},
                                                             QDir::Files | QDir::Readable, QDir::Time);
    for (const QFileInfo &f : entries)
        if (f.fileName().endsWith(backupExtension(), Qt::CaseInsensitive))
            files.append({f.absoluteFilePath(), f.lastModified(), f.size()});
    return files;
}

QString safetyCopyFolder(const QString &appPath) { return asFolder(appPath) + QStringLiteral("$BcpRestore$"); }

QString safetyCopyName(const QString &appPath, const QDateTime &at) {
    // safetyCopyFolder ends without a separator, hence the leading "/" here.
    return safetyCopyFolder(appPath) +
           QStringLiteral("/Old$DB_(%1)_%2")
               .arg(at.toString(QStringLiteral("dd-MM-yyyy")), at.toString(QStringLiteral("HH;mm;ss"))) +
           backupExtension();
}

} // namespace zud::backup
