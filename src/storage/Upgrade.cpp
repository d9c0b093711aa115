/*
 * Brings an encrypted database file up to a target schema version. upgradeFile refuses a file
 * newer than the target, then keeps an encrypted copy of it through keepCopy. It then runs, inside
 * one Transaction, each step above the file's version and at most the target, and finally records
 * the target version, so a failure rolls every step back. keepCopy exports to a ".partiel" file,
 * reopens it to check its version, and renames it only then. When an upgrade fails, the first copy
 * taken at that version is the one kept.
 */
#include "storage/Upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zud::storage {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Removes the file and its -wal, -shm and -journal files together, so leftovers of an interrupted
// attempt cannot mix with a new file of that name.
void removeWithJournals(const QString &path) {
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// An encrypted copy of the whole file, taken in one read transaction (so no other
// connection's writes can tear it), stamped with the version it was taken at and
// checked to open with the key before it gets its final name.
QString copyBase(const QString &path, int version) { return path + QStringLiteral(".avant-mise-a-jour-v%1").arg(version); }

QString keepCopy(Connection &db, const QByteArray &hexKey, int version) {
    const QString base = copyBase(db.path(), version);
    QString copy = base;
    // When the base name is taken, tries "-2", "-3" and so on, so copies from repeated attempts
    // never overwrite one another.
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = base + QStringLiteral("-%1").arg(n);
    const QString partial = copy + QStringLiteral(".partiel");
    // A partial copy left by an interrupted attempt is removed first; attach then creates the file
    // afresh.
    removeWithJournals(partial);
    try {
        db.attach(partial, hexKey, QStringLiteral("copie"));
        try {
            db.scalar(QStringLiteral("SELECT sqlcipher_export('copie')"));
            // The export does not carry the version over.
            db.exec(QStringLiteral("PRAGMA copie.user_version = %1").arg(version));
        } catch (...) {
            // Detaches before rethrowing, so the connection is not left with the partial file
            // attached under "copie".
            db.exec(QStringLiteral("DETACH DATABASE copie"));
            throw;
        }
        db.exec(QStringLiteral("DETACH DATABASE copie"));
        {
            // Scoped so that the checking connection is closed before the rename; a copy whose
            // version does not read back is refused.
            Connection check(partial, hexKey, false);
            if (Schema::version(check) != version)
                throw DbError(-1, QStringLiteral("la copie ne relit pas la version %1").arg(version));
        }
        if (!QFile::rename(partial, copy))
            throw DbError(-1, QStringLiteral("impossible de nommer la copie %1").arg(shown(copy)));
    } catch (const DbError &e) {
        removeWithJournals(partial);
        throw DbError(e.code(), QStringLiteral("Impossible de garder une copie de %1 avant de le mettre à jour : %2. "
                                               "Le fichier n'a pas été modifié.")
                                    .arg(shown(db.path()), e.message()));
    }
    return copy;
}

} // namespace

void refuseNewerFile(Connection &db, int target) {
    const int found = Schema::version(db);
    if (found > target)
        throw NewerFileError(-1, QStringLiteral("Le fichier %1 a été écrit par une version plus récente de Zudmantel "
                                                "(version %2 du fichier ; ce programme connaît la version %3). "
                                                "Installez la version la plus récente du programme pour l'ouvrir. "
                                                "Le fichier n'a pas été modifié.")
                                     .arg(shown(db.path()), QString::number(found), QString::number(target)));
}

UpgradeReport upgradeFile(Connection &db, const QByteArray &hexKey, const UpgradeSteps &steps, int target) {
    refuseNewerFile(db, target);
    UpgradeReport report;
    report.from = report.to = Schema::version(db);
    // A file already at the target gets no copy and no transaction.
    if (report.from == target)
        return report;
    report.copy = keepCopy(db, hexKey, report.from);
    QString failedStep = QStringLiteral("ouverture de la transaction");
    try {
        Transaction tx(db);
        for (const UpgradeStep &step : steps) {
            // With a file at 3 and a target of 5, only the steps to 4 and 5 run, in the order of
            // `steps`.
            if (step.to <= report.from || step.to > target)
                continue;
            // failedStep names the phase that was under way, for the error message.
            failedStep = step.what;
            step.run(db);
        }
        failedStep = QStringLiteral("enregistrement de la version %1").arg(target);
        Schema::setVersion(db, target);
        tx.commit();
    } catch (const std::exception &e) {
        // A DbError supplies its own message; any other exception supplies what() in the local
        // encoding.
        const QString why = dynamic_cast<const DbError *>(&e) ? static_cast<const DbError &>(e).message()
                                                              : QString::fromLocal8Bit(e.what());
        // The file is as it was: one copy of it is enough, however often the upgrade is tried
        // again (at every start). The first attempt's is kept, a later one's goes.
        const QString first = copyBase(db.path(), report.from);
        // Example: a retry took "…-v3-2" while "…-v3" exists from the first attempt; "-2" is
        // deleted and the message names "…-v3".
        if (report.copy != first && QFileInfo::exists(first)) {
            removeWithJournals(report.copy);
            report.copy = first;
        }
        throw DbError(-1, QStringLiteral("La mise à jour de %1 de la version %2 à la version %3 a échoué "
                                         "(%4) : %5. Le fichier n'a pas été modifié : il reste en version %2. "
                                         "Une copie en a été gardée : %6.")
                              .arg(shown(db.path()), QString::number(report.from), QString::number(target), failedStep, why,
                                   shown(report.copy)));
    }
    // Reached only after commit, so `to` reports the target only once it is stored.
    report.to = target;
    return report;
}

// Only builds the message for a file that the next open will upgrade; it touches no file.
QString pendingUpgradeText(const QString &file, int version, int target) {
    return QStringLiteral("%1 est en version %2 : Zudmantel le mettra à jour à la version %3 à sa prochaine ouverture, "
                          "en gardant une copie de l'ancien fichier.")
        .arg(file, QString::number(version), QString::number(target));
}

} // namespace zud::storage
