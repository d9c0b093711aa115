/*
 * Makes and checks encrypted backups of the open database. writeBackup takes the committed state
 * with copySnapshot into a partial file beside the target, reopens it once as a single file, runs
 * it through checkFile (via checkBackupFile) and only then publishes it over the target; every
 * failure removes the partial file. automaticBackup and manualBackup load the key from the
 * installation config, record AppDb in the settings database and hand over to writeBackup.
 * checkFile grades any file from cheap tests (existence, size, plain header) to the key trial in
 * openWithKeys and the engine's quick_check. DbErrors are caught and turned into French reasons in
 * the result.
 */
#include "backup/Backup.h"

#include "backup/BackupSettings.h"
#include "backup/FileCopy.h"
#include "storage/Faults.h"
#include "storage/InstallConfig.h"
#include "storage/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

namespace zud::backup {

namespace {

// A sound encrypted file is a whole number of pages: 8192 bytes is two pages, while 10000 bytes
// leaves 1808 over and cannot be one.
constexpr qint64 kPageSize = 4096; // the cipher page size of every file of the installation

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

FileCheck verdict(Verdict v, const QString &reason, int version = -1) {
    FileCheck c;
    c.verdict = v;
    c.reason = reason;
    c.version = version;
    return c;
}

// The mask drops the extended part of the result code, so any variant of SQLITE_NOTADB counts.
bool notADatabase(const storage::DbError &e) { return (e.code() & 0xFF) == SQLITE_NOTADB; }

// Opens `file` read-only as it stands with `key`, else `otherKey`; null with `failure` set when
// neither opens it.
std::unique_ptr<storage::Connection> openWithKeys(const QString &file, const QString &name, const QByteArray &key,
                                                  const QByteArray &otherKey, FileCheck &failure, bool &usedOther) {
    // Reset first, so that a path that ends without trying the other key never reports it as used.
    usedOther = false;
    try {
        return std::make_unique<storage::Connection>(file, key, storage::Connection::AsItStands{});
    } catch (const storage::DbError &e) {
        // Corruption means the key matched but pages are bad, so trying the other key would only
        // hide the damage.
        if ((e.code() & 0xFF) == SQLITE_CORRUPT) {
            failure = verdict(Verdict::Damaged,
                              QStringLiteral("Le fichier %1 est endommagé ou incomplet : %2").arg(name, e.message()));
            return nullptr;
        }
        // Only "not a database" hints at a wrong key; any other error (rights, locks) is reported
        // at once as unreadable.
        if (!notADatabase(e)) {
            failure = verdict(Verdict::Unreadable,
                              QStringLiteral("Le fichier %1 ne peut pas être lu : %2").arg(name, e.message()));
            return nullptr;
        }
    }
    if (!otherKey.isEmpty()) {
        // Any failure with the other key is swallowed: the size test below decides what to tell
        // the user.
        try {
            auto conn = std::make_unique<storage::Connection>(file, otherKey, storage::Connection::AsItStands{});
            usedOther = true;
            return conn;
        } catch (const storage::DbError &) {
        }
    }
    // Both keys failed. A size that is not a multiple of the page size cannot be an encrypted
    // database at all; otherwise the wording depends on whether a second key was given.
    const qint64 size = QFileInfo(file).size();
    if (size % kPageSize != 0)
        failure = verdict(Verdict::NotABackup, QStringLiteral("Le fichier %1 n'est pas une sauvegarde de Zudmantel.").arg(name));
    else if (otherKey.isEmpty())
        failure = verdict(Verdict::OtherKey,
                          QStringLiteral("La sauvegarde %1 a été faite sous une autre clé de chiffrement que celle de cette "
                                         "installation (par une autre installation), ou ce n'est pas une sauvegarde de "
                                         "Zudmantel. Pour la restaurer, donnez le code de récupération ou le fichier des "
                                         "clés de l'installation qui l'a faite.")
                              .arg(name));
    else
        failure = verdict(Verdict::OtherKey,
                          QStringLiteral("Ni la clé de cette installation ni celle qui a été donnée n'ouvrent %1 : "
                                         "vérifiez le code de récupération ou le fichier des clés (ou ce n'est pas une "
                                         "sauvegarde de Zudmantel).")
                              .arg(name));
    return nullptr;
}

// checkBackupFile, naming the file `name` in the reasons.
FileCheck checkFile(const QString &file, const QString &name, const QByteArray &key, const QByteArray &otherKey,
                    const Progress &progress) {
    const QFileInfo info(file);
    // The cheap checks run first, in this order, so that a missing, unreadable, empty or plain
    // SQLite file gets a precise reason without any decryption attempt.
    if (!info.isFile())
        return verdict(Verdict::Unreadable, QStringLiteral("Le fichier %1 est introuvable.").arg(name));
    QFile head(file);
    if (!head.open(QIODevice::ReadOnly))
        return verdict(Verdict::Unreadable,
                       QStringLiteral("Le fichier %1 ne peut pas être lu : %2").arg(name, head.errorString()));
    if (info.size() == 0)
        return verdict(Verdict::NotABackup, QStringLiteral("Le fichier %1 est vide : ce n'est pas une sauvegarde.").arg(name));
    // A plain SQLite file starts with this 16-byte header (terminator included); an encrypted one
    // does not, so it is refused without trying keys.
    if (head.read(16) == QByteArray("SQLite format 3\0", 16))
        return verdict(Verdict::NotABackup, QStringLiteral("Le fichier %1 est une base de données non chiffrée : ce "
                                                           "n'est pas une sauvegarde de Zudmantel.")
                                                .arg(name));
    head.close();

    FileCheck c;
    bool usedOther = false;
    const std::unique_ptr<storage::Connection> db = openWithKeys(file, name, key, otherKey, c, usedOther);
    if (!db)
        return c;
    bool stopped = false;
    // Asked once before the long work, so a stop answered right away ends the check before
    // quick_check starts.
    if (progress && !progress({Stage::Check, 0, 0}))
        return verdict(Verdict::Stopped, QStringLiteral("La vérification a été arrêtée."));
    try {
        const int version = storage::Schema::version(*db);
        // A newer layout is refused before its tables are listed, because mainTables only knows
        // the versions this program knows.
        if (version > storage::Schema::currentVersion)
            return verdict(Verdict::Newer,
                           QStringLiteral("La sauvegarde %1 a été faite par une version plus récente de Zudmantel "
                                          "(version %2 du fichier ; ce programme connaît la version %3) : installez la "
                                          "version la plus récente du programme pour la restaurer.")
                               .arg(name)
                               .arg(version)
                               .arg(storage::Schema::currentVersion),
                           version);
        const QStringList missing = storage::Schema::missingTables(*db, storage::Schema::mainTables(version));
        if (!missing.isEmpty())
            return verdict(Verdict::Incomplete,
                           QStringLiteral("Le fichier %1 n'est pas une sauvegarde complète de Zudmantel : il y manque "
                                          "des tables (%2).")
                               .arg(name, missing.join(QStringLiteral(", "))),
                           version);
        QStringList findings;
        {
            // While quick_check runs, the handler asks `progress`; a false answer sets `stopped`
            // and interrupts the statement, and the resulting DbError is mapped to
            // Verdict::Stopped in the catch below.
            const storage::ProgressHandler ask(*db, [&] {
                stopped = progress && !progress({Stage::Check, 0, 0});
                return !stopped;
            });
            // The argument caps the report at five problems; a clean file gives exactly one row,
            // "ok", which the comparison below requires.
            storage::Statement st = db->prepare(QStringLiteral("PRAGMA quick_check(5)"));
            while (st.step())
                findings << st.text(0);
        }
        if (findings != QStringList{QStringLiteral("ok")})
            return verdict(Verdict::Damaged,
                           QStringLiteral("Le fichier %1 est endommagé (vérification de la base de données : %2).")
                               .arg(name, findings.join(QStringLiteral(" ; "))),
                           version);
        c.verdict = Verdict::Valid;
        c.version = version;
        c.otherKey = usedOther;
        return c;
    } catch (const storage::DbError &e) {
        // `stopped` is tested as well as the error kind, so a stop by the user is never reported
        // as damage.
        if (stopped || storage::isInterruption(e))
            return verdict(Verdict::Stopped, QStringLiteral("La vérification a été arrêtée."));
        const int code = e.code() & 0xFF;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            return verdict(Verdict::Damaged,
                           QStringLiteral("Le fichier %1 est endommagé ou incomplet : %2").arg(name, e.message()));
        return verdict(Verdict::Unreadable, QStringLiteral("Le fichier %1 ne peut pas être lu : %2").arg(name, e.message()));
    }
}

// Copies the committed state of `db` into `partial`: the write-ahead journal is first written
// into the file; then, inside one read snapshot taken while the journal is empty, no writer can
// put pages into the file (they go to the journal until the snapshot ends), so the file is
// copied as it stands. False when stopped.
bool copySnapshot(storage::Connection &db, const QString &partial, const Progress &progress) {
    // A write already under way on this connection would put uncommitted pages in the copy, so the
    // backup refuses to start.
    if (db.inTransaction())
        throw storage::DbError(-1, QStringLiteral("Une écriture est en cours dans la base de données : la sauvegarde ne "
                                                  "peut pas commencer. Recommencez dans un instant."));
    const QString journal = db.path() + QStringLiteral("-wal");
    // A read transaction, ended whatever happens (it writes nothing).
    struct Snapshot {
        storage::Connection &db;
        explicit Snapshot(storage::Connection &c) : db(c) {
            db.exec(QStringLiteral("BEGIN"));
            // BEGIN alone is deferred: the read snapshot only starts with the first read, so this
            // query pins it before the journal size is looked at.
            db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        // The destructor rolls back on every exit path, the return from the copy and the throws
        // included; a rollback error is ignored since nothing was written.
        ~Snapshot() {
            try {
                db.exec(QStringLiteral("ROLLBACK"));
            } catch (const storage::DbError &) {
            }
        }
    };
    for (int attempt = 1;; ++attempt) {
        // The TRUNCATE checkpoint writes the journal's pages into the file and cuts the journal to
        // zero bytes; a size of zero once the snapshot is held means the file alone holds the
        // committed state.
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const Snapshot snapshot(db);
        if (QFileInfo(journal).size() == 0)
            // Flushed by publish, once checked: the disk writes the copy while it is checked.
            return copyFileDurably(
                db.path(), partial,
                [&progress](qint64 done, qint64 total) {
                    return !progress || progress({Stage::Copy, done, total});
                },
                Flush::ByCaller);
        // Another writer filled the journal between checkpoint and snapshot each time: five tries
        // with 100 ms waits (four waits), then the copy gives up.
        if (attempt == 5)
            throw storage::DbError(-1, QStringLiteral("La base de données est sans cesse modifiée par un autre programme : "
                                                      "la sauvegarde n'a pas pu en prendre un état complet. Recommencez "
                                                      "plus tard."));
        QThread::msleep(100);
    }
}

BackupResult failed(BackupResult r, const QString &reason) {
    r.outcome = BackupResult::Outcome::Failed;
    r.reason = reason;
    return r;
}

// describeFault turns the error into a kind (a full disk…) and a French text, both kept in the
// result.
BackupResult failed(BackupResult r, const storage::DbError &e) {
    const storage::Fault f = storage::describeFault(e);
    r.fault = f.kind;
    return failed(std::move(r), f.text);
}

} // namespace

QString FileCheck::label() const { return valid() ? validText() : invalidText(); }

FileCheck checkBackupFile(const QString &file, const QByteArray &key, const QByteArray &otherKey, const Progress &progress,
                          const QString &shownAs) {
    // The reasons name `shownAs` when given, so a check of a partial file speaks of the backup's
    // final name.
    return checkFile(file, shown(shownAs.isEmpty() ? file : shownAs), key, otherKey, progress);
}

BackupResult writeBackup(storage::Connection &db, const QByteArray &key, const QString &target, const Progress &progress) {
    BackupResult r;
    r.file = target;
    // The copy is written under a partial name and only renamed over `target` once checked, so a
    // failed or stopped copy never replaces an earlier backup.
    const QString partial = partialName(target);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        return failed(r, QStringLiteral("Le dossier %1 n'existe pas.").arg(shown(folder)));
    // QFileInfo compares the two paths; copying onto the open database itself would destroy it.
    if (QFileInfo(target) == QFileInfo(db.path()))
        return failed(
            r, QStringLiteral("Une sauvegarde ne peut pas remplacer la base de données elle-même (%1).").arg(shown(target)));
    try {
        // A partial file left by an earlier interrupted run is removed first, with its journals.
        removeWithJournals(partial);
        if (!copySnapshot(db, partial, progress)) {
            removeWithJournals(partial);
            r.outcome = BackupResult::Outcome::Stopped;
            return r;
        }
        {
            // One file, in rollback-journal mode: it opens read-only from any medium.
            const storage::Connection single(partial, key, storage::Connection::SingleFile{.flushed = false});
        }
        // The check uses only this installation's key: the copy keeps the encryption of the
        // database it came from.
        r.check = checkBackupFile(partial, key, {}, progress, target);
        if (r.check.verdict == Verdict::Stopped) {
            removeWithJournals(partial);
            r.outcome = BackupResult::Outcome::Stopped;
            return r;
        }
        if (!r.check.valid()) {
            removeWithJournals(partial);
            return failed(r, QStringLiteral("La copie ne passe pas la vérification, elle a été supprimée. %1\nLa base "
                                            "de données elle-même est peut-être endommagée : la réparation (ou "
                                            "« zudmantel-admin check ») le dira.")
                                 .arg(r.check.reason));
        }
        // Reached only once the check passed; publish flushes the partial file and renames it over
        // `target`.
        publish(partial, target);
        r.outcome = BackupResult::Outcome::Done;
        return r;
    } catch (const storage::DbError &e) {
        removeWithJournals(partial);
        return failed(r, e);
    }
}

BackupResult automaticBackup(storage::Database &database, const QDateTime &startedAt, const Progress &progress,
                             const FolderRule &rule) {
    BackupResult r;
    try {
        const Settings settings = loadSettings(database.backup());
        // Off returns before anything is recorded, so an automatic backup that is off writes
        // nothing, not even AppDb.
        if (!settings.BackupActive) {
            r.outcome = BackupResult::Outcome::Off;
            return r;
        }
        recordAppDb(database.backup(), database.mainFile());
        const QString folder = QDir::cleanPath(settings.BackupDir.trimmed());
        // The rule judges the folder as typed in the settings, while the file name below is built
        // from the cleaned path; a non-empty answer is the refusal shown to the user.
        if (const QString why = rule(settings.BackupDir); !why.isEmpty()) {
            r.outcome = BackupResult::Outcome::Refused;
            r.reason = why;
            return r;
        }
        r.file = automaticBackupName(folder, startedAt);
        // mkpath creates the missing parents too and returns true when the folder is already
        // there.
        if (!QDir().mkpath(folder))
            return failed(r, QStringLiteral("Le dossier de sauvegarde %1 n'a pas pu être créé (droits d'accès, disque "
                                            "absent ?).")
                                 .arg(shown(folder)));
        const QByteArray key = storage::InstallConfig::load(database.appPath()).mainKey;
        return writeBackup(database.main(), key, r.file, progress);
    } catch (const storage::DbError &e) {
        return failed(r, e);
    }
}

BackupResult manualBackup(storage::Database &database, const QString &chosen, const Progress &progress) {
    BackupResult r;
    // The name is set before the try, so a failure in recordAppDb or in loading the key still
    // reports which file was meant.
    r.file = manualBackupName(chosen);
    try {
        recordAppDb(database.backup(), database.mainFile());
        const QByteArray key = storage::InstallConfig::load(database.appPath()).mainKey;
        return writeBackup(database.main(), key, r.file, progress);
    } catch (const storage::DbError &e) {
        return failed(r, e);
    }
}

} // namespace zud::backup
