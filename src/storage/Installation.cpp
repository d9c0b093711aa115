#include "storage/Installation.h"
#include "shell/ui/Palette.h"

#include "storage/Database.h"
#include "storage/InstallConfig.h"
#include "storage/Schema.h"
#include "storage/Sql.h"
#include "storage/Upgrade.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zud::storage {

namespace {

const char *kPermissionColumns =
    "Client_Ajouter, Client_Supprimer, Client_Modifier, Vers_Ajouter, Vers_Modifier, Vers_Suppr, "
    "ATL_ChangerReparateur, ATL_AjouterUnTrav, ATL_SupprTravaill, ATL_ChangerEtat, BonR_Ajouter, "
    "BonR_Modifier, BonR_Supprimer, BonR_Imprimer, BonS_Ajouter, BonS_Modifier, BonS_Supprimer, "
    "BonS_Imprimer, BonS_validerNonV, Statistiques, Configurations, Admin, ATL_ModifierTrav";

void seedMain(Connection &db) {
    Transaction tx(db);
    db.exec(QStringLiteral(
        "INSERT INTO COMPTER (code_user, code_client, Code_BonReception, Code_BonSortie, Code_Machine, "
        "Id_historique, bonS_details) VALUES (1, 0, 0, 0, 0, 0, 0);"
        "INSERT INTO ZevConfig (ZevDBVersion, Clients_def_TypeCli, BonR_Def_famille, Style_MenuHome, "
        "Home_List_active, DefReparateur) VALUES (1, 2, 0, 0, 0, 0);"
        "INSERT INTO societe (raisonsocial, InfoLine1, InfoLine2, InfoLine3, CondiLine1, CondiLine2, CondiLine3, "
        "CondiLine4) VALUES ('MON ATELIER', '', '', '', '', '', '', '');"
        "INSERT INTO Utilisateurs (Utilisateur_Code, UtilisateurNom, FullName, Password, Adresse, Telephone, "
        "Autorisations, Fixer, Stylish_ID, ProfitPercentage) "
        "VALUES (1, 'ADMIN', 'ADMINISTRATEUR', '', '', '', 1, 1, 1, 0);"));
    Statement firstLogin(db, QStringLiteral("INSERT INTO MyParams (Title, pVal) VALUES (?, '1')"));
    firstLogin.bindText(1, passwordToChooseParam());
    firstLogin.exec();
    // The first theme is the program's built-in palette.
    const ui::Palette builtIn;
    Statement theme(db, QStringLiteral("INSERT INTO Stylish (ThColor1, ThColor2, ThColor3, ThColor4, ThColor5, ThColor6) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"));
    theme.bindText(1, builtIn.accent);
    theme.bindText(2, builtIn.accentHover);
    theme.bindText(3, builtIn.window);
    theme.bindText(4, builtIn.surface);
    theme.bindText(5, builtIn.text);
    theme.bindText(6, builtIn.header);
    theme.exec();
    QString ones = QStringLiteral("1");
    for (int i = 1; i < 23; ++i)
        ones += QStringLiteral(", 1");
    db.exec(QStringLiteral("INSERT INTO User_Autorisations (Utilisateur_Code, %1) VALUES (1, %2)")
                .arg(QLatin1String(kPermissionColumns), ones));
    tx.commit();
}

// "ok", or the engine's findings one per line.
QString integrityOf(Connection &db) {
    Statement st = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (st.step())
        lines << st.text(0);
    return lines.join(u'\n');
}

QString withSlash(const QString &folder) {
    QString p = QDir(folder).absolutePath();
    return p.endsWith(u'/') ? p : p + u'/';
}

} // namespace

void createInstallation(const QString &folder) {
    const QString dir = withSlash(folder);
    if (!QDir().mkpath(dir))
        throw DbError(-1, QStringLiteral("Impossible de créer le dossier %1").arg(dir));
    for (const QString &name : {QStringLiteral("data.db"), QStringLiteral("bdd.dll"), InstallConfig::fileName()})
        if (QFileInfo::exists(dir + name))
            throw DbError(-1, QStringLiteral("%1 existe déjà : rien n'a été écrit").arg(dir + name));
    const InstallConfig cfg = InstallConfig::generate();
    try {
        {
            Connection main(dir + QStringLiteral("data.db"), cfg.mainKey, true);
            Schema::createMain(main);
            seedMain(main);
            main.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        {
            Connection backup(dir + QStringLiteral("bdd.dll"), cfg.backupKey, true);
            Schema::createBackup(backup);
            Statement st = backup.prepare(QStringLiteral(
                "INSERT INTO BupConfig (BackupActive, BackupStrat, BackupDir, AppDb) VALUES (0, 0, '', ?)"));
            st.bindText(1, dir + QStringLiteral("data.db"));
            st.exec();
            backup.exec(QStringLiteral("INSERT INTO Days_e VALUES (0,0,0,0,0,0,0)"));
        }
        cfg.save(dir);
    } catch (...) {
        for (const QString &name : {QStringLiteral("data.db"), QStringLiteral("bdd.dll")}) {
            QFile::remove(dir + name);
            QFile::remove(dir + name + QStringLiteral("-wal"));
            QFile::remove(dir + name + QStringLiteral("-shm"));
        }
        throw;
    }
}

CheckReport checkInstallation(const QString &folder) {
    CheckReport r;
    const QString dir = withSlash(folder);
    try {
        if (!QFileInfo::exists(dir + QStringLiteral("data.db")))
            throw DbError(-1, missingDatabaseOpenText());
        const InstallConfig cfg = InstallConfig::load(dir);
        Connection main(dir + QStringLiteral("data.db"), cfg.mainKey, false);
        refuseNewerFile(main);
        r.integrity = integrityOf(main);
        // A damaged file is only reported: the repair, not an upgrade, is what it needs.
        auto note = [&r](const QString &file, const UpgradeReport &u) {
            if (!u.copy.isEmpty())
                r.upgrades << upgradeText(file, u);
        };
        if (r.integrity == QStringLiteral("ok"))
            note(QStringLiteral("data.db"), upgradeFile(main, cfg.mainKey, Schema::mainUpgrades()));
        r.tables = main.tableNames();
        QStringList missing = Schema::missingTables(main, Schema::mainTables());
        Connection backup(dir + QStringLiteral("bdd.dll"), cfg.backupKey, false);
        note(QStringLiteral("bdd.dll"), upgradeFile(backup, cfg.backupKey, Schema::backupUpgrades()));
        missing += Schema::missingTables(backup, Schema::backupTables());
        if (!missing.isEmpty())
            r.error = QStringLiteral("Tables manquantes : %1").arg(missing.join(QStringLiteral(", ")));
        r.ok = r.integrity == QStringLiteral("ok") && missing.isEmpty();
    } catch (const DbError &e) {
        r.error = e.message();
    }
    return r;
}

QString intactDatabaseText() {
    return QStringLiteral("La base de données est intacte : aucune réparation n'est nécessaire.");
}

RepairReport repairMainDatabase(const QString &folder) {
    RepairReport report;
    const QString dir = withSlash(folder);
    const QString path = dir + QStringLiteral("data.db");
    const QString fresh = dir + QStringLiteral("data.db.reconstruction");
    if (!QFileInfo::exists(path))
        throw DbError(-1, missingDatabaseOpenText());
    const InstallConfig cfg = InstallConfig::load(dir);
    {
        // Rebuilt at this program's version, a newer file would lose its newer layout.
        Connection src(path, cfg.mainKey, false);
        refuseNewerFile(src);
        // A sound file (every page checks, every table is there, current layout) is left
        // as it is: no rebuild, no copy.
        try {
            report.integrity = integrityOf(src);
            if (report.integrity == QStringLiteral("ok") && Schema::version(src) == Schema::currentVersion &&
                Schema::missingTables(src, Schema::mainTables()).isEmpty())
                return report;
        } catch (const DbError &) {
        }
    }
    report.rebuilt = true;
    QFile::remove(fresh);
    {
        Connection target(fresh, cfg.mainKey, true);
        Schema::createMain(target);
        target.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    {
        Connection src(path, cfg.mainKey, false);
        try {
            report.integrity = integrityOf(src);
        } catch (const DbError &e) {
            report.integrity = e.message();
        }
        src.attach(fresh, cfg.mainKey, QStringLiteral("fresh"));
        for (const QString &table : Schema::mainTables()) {
            try {
                Transaction tx(src);
                src.exec(QStringLiteral("INSERT INTO fresh.%1 SELECT * FROM main.%1").arg(table));
                tx.commit();
            } catch (const DbError &) {
                // Damaged pages: save what can still be read, row by row.
                report.lostTables << table;
                QList<qint64> rowids;
                try {
                    Statement ids = src.prepare(QStringLiteral("SELECT rowid FROM main.%1").arg(table));
                    while (ids.step())
                        rowids << ids.integer(0);
                } catch (const DbError &) {
                }
                Transaction tx(src);
                for (qint64 id : rowids) {
                    try {
                        Statement one = src.prepare(
                            QStringLiteral("INSERT INTO fresh.%1 SELECT * FROM main.%1 WHERE rowid=?").arg(table));
                        one.bindInt(1, id);
                        one.exec();
                    } catch (const DbError &) {
                    }
                }
                tx.commit();
            }
        }
        try {
            src.exec(QStringLiteral("DELETE FROM fresh.sqlite_sequence; "
                                    "INSERT INTO fresh.sqlite_sequence SELECT * FROM main.sqlite_sequence"));
        } catch (const DbError &) {
        }
        src.exec(QStringLiteral("DETACH DATABASE fresh"));
        src.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    report.safetyCopy = path + QStringLiteral(".endommage-") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(path, report.safetyCopy))
        throw DbError(-1, QStringLiteral("Impossible de mettre de côté %1").arg(path));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    if (!QFile::rename(fresh, path)) {
        QFile::rename(report.safetyCopy, path);
        throw DbError(-1, QStringLiteral("Impossible de remplacer %1").arg(path));
    }
    return report;
}

} // namespace zud::storage
