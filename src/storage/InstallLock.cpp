/*
 * Guards an installation folder with a QLockFile named zudmantel.lock and turns a refused lock
 * into French messages. tryLock records why it failed: either another process holds the lock, with
 * its name, process number and host when these can be read, or the lock file could not be created,
 * with a read-only folder or a full disk named when that can be told. Both refusal texts are built
 * from those fields, so they mean something only after a failed tryLock. lockForMaintenance
 * combines creating the folder, taking the lock and throwing the tool's refusal into one call.
 * heldByThisProcess reads the lock's details without taking the lock.
 */
#include "storage/InstallLock.h"

#include "storage/Faults.h"
#include "storage/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStorageInfo>
#include <QSysInfo>

#include <unistd.h>

namespace zud::storage {

// folder_ is the absolute folder with native separators, for messages; path_ is the lock file's
// absolute path.
InstallLock::InstallLock(const QString &folder)
    : folder_(QDir::toNativeSeparators(QDir(folder).absolutePath())), path_(QDir(folder).absoluteFilePath(fileName())),
      file_(std::make_unique<QLockFile>(path_)) {
    // The program holds the lock for hours: only a holder that no longer runs makes it
    // stale, never its age.
    file_->setStaleLockTime(0);
}

InstallLock::~InstallLock() = default; // QLockFile unlocks

bool InstallLock::tryLock() {
    // The state of any earlier attempt is cleared first, so the texts describe only this one.
    holder_.clear();
    cannotWrite_ = false;
    heldByAnother_ = false;
    if (file_->tryLock(0))
        return true;
    // Only LockFailedError means a holder exists; any other error means the lock file could not be
    // written.
    heldByAnother_ = file_->error() == QLockFile::LockFailedError;
    qint64 pid = 0;
    QString host, app;
    // If the holder's details cannot be read, holder_ stays empty and the texts say "un autre
    // programme".
    if (file_->error() == QLockFile::LockFailedError && file_->getLockInfo(&pid, &host, &app)) {
        // For example, app "zudmantel" with process 1234 gives "zudmantel (processus 1234)"; from
        // another computer it gives "zudmantel (processus 1234, poste PC2)".
        holder_ = QStringLiteral("%1 (processus %2").arg(app.isEmpty() ? QStringLiteral("?") : app).arg(pid);
        if (!host.isEmpty() && host != QSysInfo::machineHostName())
            holder_ += QStringLiteral(", poste %1").arg(host);
        holder_ += u')';
    } else if (file_->error() != QLockFile::LockFailedError) {
        cannotWrite_ = true;
        // Why: a folder that cannot be written, or a disk with no room left.
        const QString dir = QDir(folder_).absolutePath();
        // The write test on the folder comes first, so a read-only folder is reported as such even
        // when its disk is also full.
        if (::access(QFile::encodeName(dir).constData(), W_OK) != 0)
            cannotWriteWhy_ = faultText(FaultKind::ReadOnly, dir);
        else if (const QStorageInfo disk(dir); disk.isValid() && disk.bytesAvailable() < 64 * 1024)
            cannotWriteWhy_ = faultText(FaultKind::DiskFull, path_);
    }
    return false;
}

bool InstallLock::isLocked() const { return file_->isLocked(); }

QString InstallLock::holder() const { return holder_; }

// The most specific reason wins: a known cause of the write failure, then a generic write failure,
// then the holder.
QString InstallLock::toolRefusalText() const {
    if (cannotWrite_ && !cannotWriteWhy_.isEmpty())
        return QStringLiteral("Impossible de créer le verrou %1.\n%2").arg(QDir::toNativeSeparators(path_), cannotWriteWhy_);
    if (cannotWrite_)
        return QStringLiteral("Impossible de créer le verrou %1 (droits d'accès au dossier ?). Rien n'a été modifié.")
            .arg(QDir::toNativeSeparators(path_));
    const QString who = holder_.isEmpty() ? QStringLiteral("un autre programme") : holder_;
    return QStringLiteral("Le dossier %1 est en cours d'utilisation par %2 : fermez Zudmantel sur ce dossier "
                          "(ou attendez la fin de l'autre opération), puis recommencez. Rien n'a été modifié.")
        .arg(folder_, who);
}

// Light markup for the message box, which shows every other character as written.
QString InstallLock::programRefusalText() const {
    // cannotWriteWhy_ is plain text, so its line breaks become <br> for the markup message box.
    if (cannotWrite_ && !cannotWriteWhy_.isEmpty())
        return QStringLiteral("<b>Zudmantel ne peut pas démarrer.</b><br>") +
               QString(cannotWriteWhy_).replace(u'\n', QStringLiteral("<br>"));
    if (cannotWrite_)
        return QStringLiteral("<b>Zudmantel ne peut pas démarrer.</b><br>Impossible de créer le verrou %1 : "
                              "vérifiez les droits d'accès au dossier du programme.")
            .arg(QDir::toNativeSeparators(path_));
    const QString who = holder_.isEmpty() ? QStringLiteral("un autre programme") : holder_;
    return QStringLiteral("<b>Zudmantel ne peut pas démarrer.</b><br>La base de données de ce dossier est en cours "
                          "d'utilisation par %1.<br>Attendez la fin de cette opération, puis relancez Zudmantel.")
        .arg(who);
}

// Only the lock's details are read; the lock is neither taken nor changed. An empty host is
// accepted, so a matching process number alone is enough then.
bool InstallLock::heldByThisProcess(const QString &folder) {
    QLockFile probe(QDir(folder).absoluteFilePath(fileName()));
    qint64 pid = 0;
    QString host, app;
    return probe.getLockInfo(&pid, &host, &app) && pid == QCoreApplication::applicationPid() &&
           (host.isEmpty() || host == QSysInfo::machineHostName());
}

std::unique_ptr<InstallLock> lockForMaintenance(const QString &folder, bool createFolder) {
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QDir(folder).exists()) {
        if (!createFolder)
            throw DbError(-1, QStringLiteral("Le dossier %1 n'existe pas").arg(shown));
        // mkpath also creates any missing parent folders.
        if (!QDir().mkpath(folder))
            throw DbError(-1, QStringLiteral("Impossible de créer le dossier %1").arg(shown));
    }
    auto lock = std::make_unique<InstallLock>(folder);
    if (!lock->tryLock())
        throw DbError(-1, lock->toolRefusalText());
    // The caller owns the lock, and destroying the pointer releases it.
    return lock;
}

} // namespace zud::storage
