#include "backup/Restore.h"

#include "backup/BackupSettings.h"
#include "backup/FileCopy.h"
#include "backup/InstallHold.h"
#include "storage/Faults.h"
#include "storage/InstallConfig.h"
#include "storage/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sqlite3.h>

#include <unistd.h>

namespace zud::backup {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

const QStringList kJournals = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

void removeJournals(const QString &path) {
    for (const QString &suffix : kJournals)
        QFile::remove(path + suffix);
}

// `base`, or "<name>-2.qvd_backup", "-3"… when a file has that name.
QString unusedName(const QString &base) {
    const QFileInfo info(base);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = info.path() + u'/' + info.completeBaseName() + QStringLiteral("-%1.").arg(n) + info.suffix();
    return name;
}

bool renameFile(const QString &from, const QString &to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// `to` as a second name of `from` where the file system allows it, a flushed copy otherwise.
void linkOrCopy(const QString &from, const QString &to, const ByteProgress &progress) {
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        if (progress)
            progress(1, 1);
        syncFolder(QFileInfo(to).absolutePath());
        return;
    }
    const QString partial = partialName(to);
    if (!copyFileDurably(from, partial, progress))
        return;
    publish(partial, to);
}

// Keeps `data` as `safety`, with its journal when it still holds changes the file lacks.
void keepSafetyCopy(const QString &data, const QString &safety, const Progress &progress) {
    linkOrCopy(data, safety, [&progress](qint64 done, qint64 total) {
        if (progress)
            progress({Stage::SafetyCopy, done, total});
        return true; // too late to stop
    });
    const QString journal = data + QStringLiteral("-wal");
    if (QFileInfo(journal).size() > 0 && !QFile::copy(journal, safety + QStringLiteral("-wal")))
        throw storage::DbError(-1, QStringLiteral("Impossible de copier %1").arg(shown(journal)));
}

// Puts the file kept as `safety` back as `data` (with the journal kept beside it).
void putBack(const QString &safety, const QString &data) {
    const QString back = data + QStringLiteral(".retour");
    removeWithJournals(back);
    linkOrCopy(safety, back, {});
    removeJournals(data);
    if (QFileInfo::exists(safety + QStringLiteral("-wal")))
        QFile::copy(safety + QStringLiteral("-wal"), data + QStringLiteral("-wal"));
    if (!renameFile(back, data))
        throw storage::DbError(-1, QStringLiteral("Impossible de remettre %1 en place").arg(shown(data)), data, errno);
    syncFolder(QFileInfo(data).absolutePath());
}

// Re-encrypts the checked copy `temp` (a backup of another installation, under `otherKey`)
// with this installation's `key`. False when stopped.
bool reencrypt(const QString &temp, const QByteArray &otherKey, const QByteArray &key, const Progress &progress) {
    const QString keyed = temp + QStringLiteral("-cle");
    removeWithJournals(keyed);
    {
        QFile empty(keyed);
        if (!empty.open(QIODevice::WriteOnly))
            throw storage::DbError(-1, QStringLiteral("Impossible de créer %1 : %2").arg(shown(keyed), empty.errorString()),
                                   keyed, 0);
    }
    {
        storage::Connection from(temp, otherKey, storage::Connection::SingleFile{});
        storage::Connection to(keyed, key, storage::Connection::SingleFile{});
        const bool copied = storage::copyDatabase(from, to, [&progress](qint64 done, qint64 total) {
            return !progress || progress({Stage::Convert, done, total});
        });
        if (!copied) {
            removeWithJournals(keyed);
            return false;
        }
    }
    syncFile(keyed);
    if (!renameFile(keyed, temp))
        throw storage::DbError(-1, QStringLiteral("Impossible de nommer %1").arg(shown(temp)), temp, errno);
    return true;
}

// Whether `data` is used by no other connection, of this program or another: its journal is
// then written into it and removed (leaving the journal mode takes the file for itself alone),
// so that the safety copy holds every change and no connection of the replaced file can later
// remove a journal by the name the restored file's journal will have. A file that does not open
// (a damaged one) counts as alone: its journal is kept beside its safety copy.
bool alone(const QString &data, const QByteArray &key) {
    try {
        storage::Connection current(data, key, false);
        return current.scalar(QStringLiteral("PRAGMA journal_mode = DELETE"))
                   .toString()
                   .compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
    } catch (const storage::DbError &e) {
        const int code = e.code() & 0xFF;
        return code != SQLITE_BUSY && code != SQLITE_LOCKED;
    }
}

RestoreResult outcome(RestoreResult r, RestoreResult::Outcome o, const QString &reason = {}) {
    r.outcome = o;
    r.reason = reason;
    return r;
}

QString faultReason(const storage::DbError &e) { return storage::describeFault(e).text; }

QString untouched() { return QStringLiteral("La base de données en service n'a pas été modifiée."); }

} // namespace

std::unique_ptr<storage::InstallLock> holdInstallLock(const QString &folder) {
    if (storage::InstallLock::heldByThisProcess(folder))
        return nullptr;
    auto lock = std::make_unique<storage::InstallLock>(folder);
    if (!lock->tryLock())
        throw storage::DbError(-1, lock->toolRefusalText());
    return lock;
}

RestoreResult DoRestoreDB(storage::Database &database, const RestoreRequest &request) {
    using Outcome = RestoreResult::Outcome;
    RestoreResult r;
    const QString app = database.appPath();
    const QString data = database.mainFile();
    const QString temp = data + QStringLiteral(".restauration");
    // The restoration's own temporary files never outlive it.
    struct Cleanup {
        QString temp;
        ~Cleanup() {
            removeWithJournals(temp);
            removeWithJournals(temp + QStringLiteral("-cle"));
        }
    } cleanup{temp};

    std::unique_ptr<storage::InstallLock> lock;
    QByteArray key;
    try {
        lock = holdInstallLock(app);
        key = storage::InstallConfig::load(app).mainKey;
    } catch (const storage::DbError &e) {
        return outcome(r, Outcome::Failed, faultReason(e));
    }
    if (QFileInfo(request.file) == QFileInfo(data))
        return outcome(r, Outcome::Failed,
                       QStringLiteral("Le fichier choisi est la base de données en service : choisissez une sauvegarde."));

    // The chosen file, copied beside data.db and checked there: what is checked is what will
    // be put in place, whatever happens to the chosen file meanwhile.
    try {
        removeWithJournals(temp);
        const bool copied = copyFileDurably(request.file, temp, [&request](qint64 done, qint64 total) {
            return !request.progress || request.progress({Stage::Copy, done, total});
        });
        if (!copied)
            return outcome(r, Outcome::Stopped);
        r.check = checkBackupFile(temp, key, request.otherKey, request.progress, request.file);
        if (r.check.verdict == Verdict::Stopped)
            return outcome(r, Outcome::Stopped);
        if (!r.check.valid())
            return outcome(r, Outcome::Refused, r.check.reason);
        if (r.check.otherKey) {
            if (!reencrypt(temp, request.otherKey, key, request.progress))
                return outcome(r, Outcome::Stopped);
            r.notes << QStringLiteral("La sauvegarde venait d'une autre installation : elle est maintenant chiffrée avec "
                                      "la clé de celle-ci.");
        }
    } catch (const storage::DbError &e) {
        return outcome(r, Outcome::Failed, faultReason(e) + u'\n' + untouched());
    }

    // From here on nothing is stopped: the database is closed, kept, replaced and opened.
    const bool wasOpen = database.isOpen();
    database.DbRUN(false);
    auto reopen = [&] {
        if (wasOpen)
            database.DbRUN(true);
    };
    if (QFileInfo::exists(data) && !alone(data, key)) {
        reopen();
        return outcome(r, Outcome::Failed,
                       QStringLiteral("La base de données est encore utilisée (un calcul des statistiques, une "
                                      "sauvegarde en cours…) : attendez qu'il se termine, puis recommencez.\n%1")
                           .arg(untouched()));
    }
    try {
        if (QFileInfo::exists(data)) {
            if (!QDir().mkpath(safetyCopyFolder(app)))
                throw storage::DbError(-1, QStringLiteral("Impossible de créer le dossier %1").arg(shown(safetyCopyFolder(app))));
            r.safetyCopy = unusedName(safetyCopyName(app, request.at));
            keepSafetyCopy(data, r.safetyCopy, request.progress);
        }
    } catch (const storage::DbError &e) {
        if (!r.safetyCopy.isEmpty())
            removeWithJournals(r.safetyCopy);
        r.safetyCopy.clear();
        reopen();
        return outcome(r, Outcome::Failed,
                       QStringLiteral("La copie de sécurité de la base de données n'a pas pu être faite : %1\n%2")
                           .arg(faultReason(e), untouched()));
    }
    removeJournals(data);
    if (!renameFile(temp, data)) {
        const int error = errno;
        reopen();
        return outcome(r, Outcome::Failed,
                       QStringLiteral("Impossible de mettre la sauvegarde à la place de %1 (erreur système %2).\n%3")
                           .arg(shown(data))
                           .arg(error)
                           .arg(untouched()));
    }
    syncFolder(app);

    if (request.progress)
        request.progress({Stage::Open, 0, 0});
    try {
        database.DbRUN(true);
        if (!wasOpen)
            database.DbRUN(false);
    } catch (const storage::DbError &e) {
        const QString why = faultReason(e);
        database.DbRUN(false);
        if (r.safetyCopy.isEmpty())
            return outcome(r, Outcome::Failed, QStringLiteral("La sauvegarde mise en place ne s'ouvre pas : %1").arg(why));
        try {
            putBack(r.safetyCopy, data);
        } catch (const storage::DbError &back) {
            return outcome(r, Outcome::Failed,
                           QStringLiteral("La sauvegarde mise en place ne s'ouvre pas : %1\nLa base de données d'avant "
                                          "n'a pas pu être remise en place (%2) : elle est gardée dans %3.")
                               .arg(why, back.message(), shown(r.safetyCopy)));
        }
        reopen();
        return outcome(r, Outcome::Failed,
                       QStringLiteral("La sauvegarde mise en place ne s'ouvre pas : %1\nLa base de données d'avant a été "
                                      "remise en place.")
                           .arg(why));
    }
    if (r.check.version < storage::Schema::currentVersion)
        r.notes << QStringLiteral("La sauvegarde, faite par une version précédente de Zudmantel (version %1 du fichier), a "
                                  "été mise à jour à la version %2 ; une copie d'avant la mise à jour est gardée à côté "
                                  "de data.db (data.db.avant-mise-a-jour-v%1).")
                       .arg(r.check.version)
                       .arg(storage::Schema::currentVersion);
    return outcome(r, Outcome::Restored);
}

} // namespace zud::backup
