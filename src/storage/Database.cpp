#include "storage/Database.h"

#include "storage/Schema.h"

#include <QDir>
#include <QFileInfo>

namespace zud::storage {

Database::Database(const QString &appPath) {
    appPath_ = QDir::cleanPath(QDir(appPath).absolutePath());
    if (!appPath_.endsWith(u'/'))
        appPath_ += u'/';
}

Database::~Database() = default;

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
        throw DbError(-1, missingDatabaseOpenText());
    progress(0);
    const InstallConfig cfg = InstallConfig::load(appPath_);
    auto main = std::make_unique<Connection>(mainFile(), cfg.mainKey, false);
    progress(20);
    if (QStringList missing = Schema::missingTables(*main, Schema::mainTables()); !missing.isEmpty())
        throw DbError(-1, QStringLiteral("Table introuvable dans data.db : %1").arg(missing.join(QStringLiteral(", "))));
    progress(70);
    auto backup = std::make_unique<Connection>(backupFile(), cfg.backupKey, false);
    if (QStringList missing = Schema::missingTables(*backup, Schema::backupTables()); !missing.isEmpty())
        throw DbError(-1, QStringLiteral("Table introuvable dans bdd.dll : %1").arg(missing.join(QStringLiteral(", "))));
    main_ = std::move(main);
    backup_ = std::move(backup);
    progress(100);
}

} // namespace zud::storage
