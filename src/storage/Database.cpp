#include "storage/Database.h"

#include "storage/Faults.h"
#include "storage/Installation.h"
#include "storage/Schema.h"
#include "storage/Upgrade.h"

#include <QDir>
#include <QFileInfo>

namespace zud::storage {

Database::Database(const QString &appPath) {
    appPath_ = QDir::cleanPath(QDir(appPath).absolutePath());
    if (!appPath_.endsWith(u'/'))
        appPath_ += u'/';
}

Database::~Database() = default;

void Database::setChangeListener(Connection::ChangeListener listener) {
    listener_ = std::move(listener);
    if (main_)
        main_->setChangeListener(listener_);
}

bool Database::mainFileExists() const { return QFileInfo::exists(mainFile()); }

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
        progress(0);
        backup_.reset();
        main_.reset();
        progress(100);
        return;
    }
    if (main_)
        return;
    if (!mainFileExists())
        throw StorageFault(Fault{FaultKind::MissingDatabase, QDir::toNativeSeparators(mainFile()),
                                 missingDatabaseOpenText(), false});
    progress(0);
    // Before anything is written: a folder or file that cannot be written is told now, and
    // leaves no journal file behind.
    checkFilesUsable(appPath_);
    const InstallConfig cfg = InstallConfig::load(appPath_);
    std::unique_ptr<Connection> main;
    try {
        main = std::make_unique<Connection>(mainFile(), cfg.mainKey, false);
    } catch (const DbError &e) {
        const Fault f = diagnoseOpenFailure(e, mainFile(), cfg.mainKey, backupFile(), cfg.backupKey);
        if (f.kind == FaultKind::Other)
            throw;
        throw StorageFault(f, e.code(), e.systemErrno());
    }
    progress(20);
    try {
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
    const QString shownBackup = QDir::toNativeSeparators(backupFile());
    if (!QFileInfo::exists(backupFile()))
        throw InstallFileError(FaultKind::MissingBackupFile, backupFile(),
                               QStringLiteral("Le fichier %1 est introuvable.\nRemettez-le en place depuis une "
                                              "sauvegarde de l'installation (la réparation de la base de données "
                                              "ne le recrée pas).")
                                   .arg(shownBackup));
    std::unique_ptr<Connection> backup;
    try {
        backup = std::make_unique<Connection>(backupFile(), cfg.backupKey, false);
        upgradeFile(*backup, cfg.backupKey, Schema::backupUpgrades());
        Schema::requireTables(*backup, Schema::backupTables(), QStringLiteral("bdd.dll"));
    } catch (const NewerFileError &) {
        throw;
    } catch (const DbError &e) {
        // A full disk, a read-only file or the file-size limit say so; anything else means
        // the file itself cannot be read.
        Fault f = describeFault(e);
        if (f.kind == FaultKind::DiskFull || f.kind == FaultKind::ReadOnly || f.kind == FaultKind::FileTooLarge) {
            f.repairHelps = false;
            throw StorageFault(f, e.code(), e.systemErrno());
        }
        throw InstallFileError(FaultKind::BackupUnreadable, backupFile(),
                               QStringLiteral("Le fichier %1 ne peut pas être lu : %2.\nRemettez-le en place depuis "
                                              "une sauvegarde de l'installation (la réparation de la base de "
                                              "données ne concerne que data.db).")
                                   .arg(shownBackup, e.message()));
    }
    main->setChangeListener(listener_);
    main_ = std::move(main);
    backup_ = std::move(backup);
    // What an interrupted repair left behind (never data.db itself) goes now.
    removeRepairLeftovers(appPath_);
    progress(100);
}

} // namespace zud::storage
