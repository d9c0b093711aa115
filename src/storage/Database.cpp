/*
 * Opens and closes the installation's two database files, data.db and bdd.dll, and turns their
 * failures into faults with French text. DbRUN(true) first checks the folder, then opens data.db
 * with the key from InstallConfig, requires at least one table, upgrades it and checks its tables,
 * and then does the same for bdd.dll. Both connections are kept in local pointers and stored in
 * main_ and backup_ only after both have passed every check, so a throw leaves the Database
 * closed. The change listener is stored so that a connection opened later receives it. Progress is
 * reported at 0, 20, 70 and 100.
 */
#include "storage/Database.h"

#include "storage/Faults.h"
#include "storage/InstallLock.h"
#include "storage/Installation.h"
#include "storage/Schema.h"
#include "storage/Upgrade.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace zud::storage {

QStringList installationFileNames() {
    QStringList names;
    // Two database files times four suffixes give eight names; the key file and the lock make ten.
    for (const char *file : {"data.db", "bdd.dll"})
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            names << QLatin1String(file) + QLatin1String(suffix);
    return names << InstallConfig::fileName() << InstallLock::fileName();
}

InstallFileError unreadableBackupFile(const QString &path, const QString &why, const QString &engine) {
    QString text = QStringLiteral("Le fichier %1 ne peut pas être lu. %2\nRemettez-le en place depuis une sauvegarde de "
                                  "l'installation (la réparation de la base de données ne concerne que data.db).")
                       .arg(QDir::toNativeSeparators(path), why);
    if (!engine.isEmpty())
        text += QStringLiteral("\n(détail technique : %1)").arg(engine);
    return InstallFileError(FaultKind::BackupUnreadable, path, text);
}

InstallFileError unreadableBackupFile(const QString &path, const DbError &e) {
    const QString why = engineFailureText(e.code());
    // When the code has a French explanation, it becomes the sentence and the engine's text
    // becomes the technical detail; otherwise the engine's text itself is the sentence.
    return unreadableBackupFile(path, why.isEmpty() ? e.message() : why, why.isEmpty() ? QString() : e.message());
}

InstallFileError missingBackupFile(const QString &path) {
    return InstallFileError(FaultKind::MissingBackupFile, path,
                            QStringLiteral("Le fichier %1 est introuvable.\nRemettez-le en place depuis une sauvegarde "
                                           "de l'installation (la réparation de la base de données ne le recrée pas).")
                                .arg(QDir::toNativeSeparators(path)));
}

// Any table at all is enough here; the expected tables are checked later by Schema::requireTables.
void requireSomeTable(Connection &db, bool backupFile) {
    if (!db.tableNames().isEmpty())
        return;
    if (backupFile)
        throw unreadableBackupFile(db.path(), QFileInfo(db.path()).size() == 0
                                                  ? QStringLiteral("Il est vide (0 octet).")
                                                  : QStringLiteral("Il ne contient aucune table : son contenu a été perdu."));
    // A data.db with no table is reported as lost content under the corrupt code, the same fault
    // checkFilesUsable uses for an empty data.db.
    throw StorageFault(lostContentFault(db.path()), SQLITE_CORRUPT);
}

Database::Database(const QString &appPath) {
    // Cleaned and absolute with exactly one trailing '/', so that mainFile() and backupFile() can
    // append a bare file name; "/opt/zud/." becomes "/opt/zud/".
    appPath_ = QDir::cleanPath(QDir(appPath).absolutePath());
    if (!appPath_.endsWith(u'/'))
        appPath_ += u'/';
}

Database::~Database() = default;

void Database::setChangeListener(Connection::ChangeListener listener) {
    listener_ = std::move(listener);
    // When already open, the listener takes effect at once; otherwise DbRUN applies it when it
    // opens data.db.
    if (main_)
        main_->setChangeListener(listener_);
}

bool Database::mainFileExists() const { return QFileInfo::exists(mainFile()); }

// NOLINTNEXTLINE(bugprone-exception-escape): a method named main, not the program's entry point
Connection &Database::main() {
    if (!main_)
        throw DbError(-1, QStringLiteral("La base de données n'est pas ouverte"));
    return *main_;
}

Connection &Database::backup() {
    if (!backup_)
        throw DbError(-1, QStringLiteral("La base de sauvegarde n'est pas ouverte"));
    return *backup_;
}

void Database::DbRUN(bool active) {
    auto progress = [this](int p) {
        if (progress_)
            progress_(p);
    };
    if (!active) {
        // bdd.dll is released before data.db.
        progress(0);
        backup_.reset();
        main_.reset();
        progress(100);
        return;
    }
    // Opening while already open does nothing and reports no progress.
    if (main_)
        return;
    if (!mainFileExists())
        throw StorageFault(
            Fault{FaultKind::MissingDatabase, QDir::toNativeSeparators(mainFile()), missingDatabaseOpenText(), false});
    progress(0);
    // Before anything is written: a folder or file that cannot be written is told now, and
    // leaves no journal file behind.
    checkFilesUsable(appPath_);
    if (QFileInfo(backupFile()).exists() && QFileInfo(backupFile()).size() == 0) // opening it would write into it
        throw unreadableBackupFile(backupFile(), QStringLiteral("Il est vide (0 octet)."));
    const InstallConfig cfg = InstallConfig::load(appPath_);
    // Kept local until bdd.dll has also been checked, so a later failure closes this connection
    // instead of leaving it half-installed.
    std::unique_ptr<Connection> main;
    try {
        main = std::make_unique<Connection>(mainFile(), cfg.mainKey, false);
    } catch (const DbError &e) {
        const Fault f = diagnoseOpenFailure(e, mainFile(), cfg.mainKey, backupFile(), cfg.backupKey);
        // A failure with no specific diagnosis goes up as the engine's own DbError.
        if (f.kind == FaultKind::Other)
            throw;
        throw StorageFault(f, e.code(), e.systemErrno());
    }
    progress(20);
    try {
        requireSomeTable(*main, false); // nothing to upgrade, nothing worth a copy
        upgradeFile(*main, cfg.mainKey, Schema::mainUpgrades());
        Schema::requireTables(*main, Schema::mainTables(), QStringLiteral("data.db"));
    } catch (const StorageFault &) {
        throw;
    } catch (const NewerFileError &) {
        throw;
    } catch (const DbError &e) {
        const Fault f = describeFault(e);
        if (f.kind == FaultKind::Other)
            throw;
        throw StorageFault(f, e.code(), e.systemErrno());
    }
    progress(70);
    // bdd.dll is not what the repair rebuilds: its failures name it and say what to do.
    if (!QFileInfo::exists(backupFile()))
        throw missingBackupFile(backupFile());
    std::unique_ptr<Connection> backup;
    try {
        backup = std::make_unique<Connection>(backupFile(), cfg.backupKey, false);
        requireSomeTable(*backup, true);
        upgradeFile(*backup, cfg.backupKey, Schema::backupUpgrades());
        Schema::requireTables(*backup, Schema::backupTables(), QStringLiteral("bdd.dll"));
    } catch (const NewerFileError &) {
        throw;
    } catch (const InstallFileError &) {
        throw;
    } catch (const DbError &e) {
        // A full disk, a read-only file or the file-size limit say so; anything else means
        // the file itself cannot be read.
        Fault f = describeFault(e);
        // These three are about the disk or the system, not the file, so repair is marked as not
        // helping and the fault keeps its kind; every other failure is reported as an unreadable
        // bdd.dll.
        if (f.kind == FaultKind::DiskFull || f.kind == FaultKind::ReadOnly || f.kind == FaultKind::FileTooLarge) {
            f.repairHelps = false;
            throw StorageFault(f, e.code(), e.systemErrno());
        }
        throw unreadableBackupFile(backupFile(), e);
    }
    // The listener is attached before the connection becomes reachable through main().
    main->setChangeListener(listener_);
    main_ = std::move(main);
    backup_ = std::move(backup);
    // What an interrupted repair left behind (never data.db itself) goes now.
    removeRepairLeftovers(appPath_);
    progress(100);
}

std::unique_ptr<Connection> Database::openReader() const {
    if (!main_)
        throw DbError(-1, QStringLiteral("La base de données n'est pas ouverte."));
    // The key is read from the configuration again on each call.
    return std::make_unique<Connection>(mainFile(), InstallConfig::load(appPath_).mainKey, false);
}

} // namespace zud::storage
