#include "storage/Installation.h"
#include "storage/Palette.h"

#include "storage/Database.h"
#include "storage/InstallConfig.h"
#include "storage/Schema.h"
#include "storage/Sql.h"
#include "storage/Upgrade.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace zud::storage {

namespace {

const char *kPermissionColumns =
    "Client_Ajouter, Client_Supprimer, Client_Modifier, Vers_Ajouter, Vers_Modifier, Vers_Suppr, "
    "ATL_ChangerReparateur, ATL_AjouterUnTrav, ATL_SupprTravaill, ATL_ChangerEtat, BonR_Ajouter, "
    "BonR_Modifier, BonR_Supprimer, BonR_Imprimer, BonS_Ajouter, BonS_Modifier, BonS_Supprimer, "
    "BonS_Imprimer, BonS_validerNonV, Statistiques, Configurations, Admin, ATL_ModifierTrav";

// The first rows of a new installation, one table each: the creation tool writes them all,
// the repair those a rebuilt file lacks.
void seedCompter(Connection &db) {
    db.exec(QStringLiteral(
        "INSERT INTO COMPTER (code_user, code_client, Code_BonReception, Code_BonSortie, Code_Machine, "
        "Id_historique, bonS_details) VALUES (1, 0, 0, 0, 0, 0, 0)"));
}

void seedZevConfig(Connection &db) {
    db.exec(QStringLiteral("INSERT INTO ZevConfig (ZevDBVersion, Clients_def_TypeCli, BonR_Def_famille, "
                           "Style_MenuHome, Home_List_active, DefReparateur) VALUES (1, 2, 0, 0, 0, 0)"));
}

void seedSociete(Connection &db) {
    db.exec(QStringLiteral("INSERT INTO societe (raisonsocial, InfoLine1, InfoLine2, InfoLine3, CondiLine1, "
                           "CondiLine2, CondiLine3, CondiLine4) VALUES ('MON ATELIER', '', '', '', '', '', '', '')"));
}

// The first theme is the program's built-in palette.
void seedStylish(Connection &db) {
    const Palette builtIn;
    Statement theme(db, QStringLiteral("INSERT INTO Stylish (ThColor1, ThColor2, ThColor3, ThColor4, ThColor5, ThColor6) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"));
    theme.bindText(1, builtIn.accent);
    theme.bindText(2, builtIn.accentHover);
    theme.bindText(3, builtIn.window);
    theme.bindText(4, builtIn.surface);
    theme.bindText(5, builtIn.text);
    theme.bindText(6, builtIn.header);
    theme.exec();
}

// The administrator account, without password (it chooses one at its first login), with
// every permission.
void seedAdministrator(Connection &db, qint64 code) {
    Statement user(db, QStringLiteral("INSERT INTO Utilisateurs (Utilisateur_Code, UtilisateurNom, FullName, Password, "
                                      "Adresse, Telephone, Autorisations, Fixer, Stylish_ID, ProfitPercentage) "
                                      "VALUES (?, 'ADMIN', 'ADMINISTRATEUR', '', '', '', 1, 1, 1, 0)"));
    user.bindInt(1, code);
    user.exec();
    Statement drop(db, QStringLiteral("DELETE FROM User_Autorisations WHERE Utilisateur_Code = ?"));
    drop.bindInt(1, code);
    drop.exec();
    QString ones = QStringLiteral("1");
    for (int i = 1; i < 23; ++i)
        ones += QStringLiteral(", 1");
    Statement rights(db, QStringLiteral("INSERT INTO User_Autorisations (Utilisateur_Code, %1) VALUES (?, %2)")
                             .arg(QLatin1String(kPermissionColumns), ones));
    rights.bindInt(1, code);
    rights.exec();
    Statement before(db, QStringLiteral("DELETE FROM MyParams WHERE Title = ?"));
    before.bindText(1, passwordToChooseParam());
    before.exec();
    Statement firstLogin(db, QStringLiteral("INSERT INTO MyParams (Title, pVal) VALUES (?, ?)"));
    firstLogin.bindText(1, passwordToChooseParam()).bindText(2, QString::number(code));
    firstLogin.exec();
}

void seedMain(Connection &db) {
    Transaction tx(db);
    seedCompter(db);
    seedZevConfig(db);
    seedSociete(db);
    seedAdministrator(db, 1);
    seedStylish(db);
    tx.commit();
}

bool isEmpty(Connection &db, const QString &table) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong() == 0;
}

// Writes the first rows a rebuilt file lacks; returns what was written, in French.
QStringList restoreFirstRows(Connection &db) {
    struct FirstRow {
        const char *table;
        void (*seed)(Connection &);
        const char *what;
    };
    static const FirstRow firstRows[] = {
        {"COMPTER", seedCompter, "le compteur des numéros (COMPTER)"},
        {"ZevConfig", seedZevConfig, "les réglages par défaut (ZevConfig)"},
        {"societe", seedSociete, "l'identité de l'atelier (societe)"},
        {"Stylish", seedStylish, "le thème de couleurs (Stylish)"},
    };
    QStringList restored;
    for (const FirstRow &f : firstRows) {
        if (isEmpty(db, QLatin1String(f.table))) {
            f.seed(db);
            restored << QString::fromUtf8(f.what);
        }
    }
    if (db.scalar(QStringLiteral("SELECT count(*) FROM Utilisateurs WHERE coalesce(Autorisations, 0) <> 0")).toLongLong() ==
        0) {
        // Code 1 as in a new installation, unless a kept account already has it.
        qint64 code = 1;
        if (db.scalar(QStringLiteral("SELECT count(*) FROM Utilisateurs WHERE Utilisateur_Code = 1")).toLongLong() > 0)
            code = db.scalar(QStringLiteral("SELECT max(Utilisateur_Code) FROM Utilisateurs")).toLongLong() + 1;
        seedAdministrator(db, code);
        restored << QStringLiteral("le compte administrateur ADMIN (n° %1, sans mot de passe : il en choisira un à "
                                   "la première connexion)")
                        .arg(code);
    }
    return restored;
}

// "ok", or the engine's findings one per line (at most `findings` of them).
QString integrityOf(Connection &db, int findings = 100) {
    Statement st = db.prepare(QStringLiteral("PRAGMA integrity_check(%1)").arg(findings));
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

namespace {

const QStringList kFileSuffixes = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

void removeDatabaseFiles(const QString &path) {
    for (const QString &suffix : kFileSuffixes)
        QFile::remove(path + suffix);
}

QString freshName(const QString &dir) { return dir + QStringLiteral("data.db.reconstruction"); }
QString workingCopyName(const QString &dir) { return dir + QStringLiteral("data.db.sauvetage"); }

// Copies a database file with its journal (a -wal holds committed changes not yet in the file).
void copyDatabaseFile(const QString &from, const QString &to) {
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        if (!QFileInfo::exists(from + suffix))
            continue;
        QFile::remove(to + suffix);
        if (!QFile::copy(from + suffix, to + suffix))
            throw DbError(-1, QStringLiteral("Impossible de copier %1 vers %2 (disque plein ?). Rien n'a été modifié.")
                                  .arg(from + suffix, to + suffix));
    }
}

// A name of the form "<base>", "<base>-2", "<base>-3"… that no file has yet.
QString unusedName(const QString &base) {
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral("-wal")); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

// Makes the damaged file reachable under `safety` too, without moving it: a second name for
// the same file when the file system has them, a copy otherwise; its -wal is copied.
void keepDamagedFile(const QString &path, const QString &safety) {
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(safety).constData()) != 0 &&
        !QFile::copy(path, safety))
        throw DbError(-1, QStringLiteral("Impossible de mettre de côté %1 (disque plein ?) : data.db n'a pas été "
                                         "remplacé.")
                              .arg(path));
    const QString wal = path + QStringLiteral("-wal");
    if (QFileInfo::exists(wal) && !QFile::copy(wal, safety + QStringLiteral("-wal")))
        throw DbError(-1, QStringLiteral("Impossible de mettre de côté %1 (disque plein ?) : data.db n'a pas été "
                                         "remplacé.")
                              .arg(wal));
}

// Makes the renames of a folder durable.
void syncFolder(const QString &dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void removeRepairLeftovers(const QString &folder) {
    const QString dir = withSlash(folder);
    removeDatabaseFiles(freshName(dir));
    removeDatabaseFiles(workingCopyName(dir));
}

qint64 RepairReport::rowsLost() const {
    qint64 n = 0;
    for (const TableSalvage &t : tables)
        n += std::max<qint64>(0, t.lost());
    return n;
}

qint64 RepairReport::rowsRecovered() const {
    qint64 n = 0;
    for (const TableSalvage &t : tables)
        n += t.recovered;
    return n;
}

QList<TableSalvage> RepairReport::damagedTables() const {
    QList<TableSalvage> out;
    for (const TableSalvage &t : tables)
        if (t.found && !t.complete())
            out << t;
    return out;
}

bool RepairReport::complete() const { return damagedTables().isEmpty() && problems.isEmpty(); }

RepairReport repairMainDatabase(const QString &folder) {
    RepairReport report;
    const QString dir = withSlash(folder);
    const QString path = dir + QStringLiteral("data.db");
    const QString fresh = freshName(dir);
    const QString copy = workingCopyName(dir);
    if (!QFileInfo::exists(path))
        throw DbError(-1, missingDatabaseOpenText());
    const InstallConfig cfg = InstallConfig::load(dir);
    removeRepairLeftovers(dir);

    // Everything is read from a private copy: the damaged file itself is never written.
    struct Cleanup {
        QString copy, fresh;
        bool keepFresh = false;
        ~Cleanup() {
            removeDatabaseFiles(copy);
            if (!keepFresh)
                removeDatabaseFiles(fresh);
        }
    } cleanup{copy, fresh};
    copyDatabaseFile(path, copy);
    {
        std::unique_ptr<Connection> src = openDamagedCopy(copy, path, cfg.mainKey, &report.padded);
        // Rebuilt at this program's version, a newer file would lose its newer layout.
        refuseNewerFile(*src);
        try {
            // The first findings: after a damaged page the engine repeats that it cannot read.
            report.integrity = integrityOf(*src, 3);
        } catch (const DbError &e) {
            report.integrity = e.message();
        }
        // A sound file (every page checks, every table is there, current layout) is left as
        // it is: no rebuild, no copy.
        bool sound = false;
        try {
            sound = report.padded == 0 && report.integrity == QStringLiteral("ok") &&
                    Schema::version(*src) == Schema::currentVersion &&
                    Schema::missingTables(*src, Schema::mainTables()).isEmpty();
        } catch (const DbError &) {
        }
        if (sound)
            return report;
        report.rebuilt = true;

        Connection target(fresh, cfg.mainKey, true);
        target.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        {
            // The tables (with their keys, which refuse a duplicate row) first; the other
            // indexes are built once the rows are in, which is quicker than row by row.
            Transaction tx(target);
            QStringList indexes;
            for (const QString &sql : Schema::mainStatements()) {
                if (sql.startsWith(QLatin1String("CREATE INDEX")))
                    indexes << sql;
                else
                    target.exec(sql);
            }
            for (const QString &table : Schema::mainTables())
                report.tables << salvageTable(*src, target, table);
            for (const QString &sql : indexes)
                target.exec(sql);
            Schema::setVersion(target, Schema::currentVersion);
            // The engine's statistics, when the damaged file had them, so queries keep their plans.
            if (src->tableNames().contains(QStringLiteral("sqlite_stat1")))
                target.exec(QStringLiteral("ANALYZE"));
            report.restored = restoreFirstRows(target);
            raiseNumbering(target, autoNumbers(*src));
            tx.commit();
        }
        for (const ConsistencyCheck &c : consistencyChecks(target))
            if (c.count > 0)
                report.problems << c;
    }

    // data.db stays in place until the rebuilt file replaces it in one rename: first the
    // damaged file gets its second name, then its -wal (kept with it) and -shm go, since
    // they must never meet the new file.
    report.safetyCopy = unusedName(path + QStringLiteral(".endommage-") +
                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    keepDamagedFile(path, report.safetyCopy);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0)
        throw DbError(-1, QStringLiteral("Impossible de remplacer %1 par le fichier reconstruit. L'ancien fichier est "
                                         "conservé : %2")
                              .arg(path, report.safetyCopy));
    cleanup.keepFresh = true;
    syncFolder(dir);
    return report;
}

namespace {

QString countText(qint64 n) { return QLocale(QLocale::French).toString(n); }

// What a table holds, in the shop's words, with its name for whoever restores a backup.
QString tableTitle(const QString &table) {
    static const QHash<QString, QString> titles = {
        {QStringLiteral("Clients"), QStringLiteral("Clients")},
        {QStringLiteral("ClientsDeleted"), QStringLiteral("Clients supprimés")},
        {QStringLiteral("BonEntre"), QStringLiteral("Bons de réception")},
        {QStringLiteral("BonEntreDetails"), QStringLiteral("Machines")},
        {QStringLiteral("panes_dclare"), QStringLiteral("Pannes déclarées")},
        {QStringLiteral("historique_etat"), QStringLiteral("Historique des états")},
        {QStringLiteral("Trav_effect"), QStringLiteral("Travaux")},
        {QStringLiteral("Remarques"), QStringLiteral("Remarques")},
        {QStringLiteral("BonSortie"), QStringLiteral("Bons de sortie")},
        {QStringLiteral("BonSortieDetails"), QStringLiteral("Lignes des bons de sortie")},
        {QStringLiteral("VersementListe"), QStringLiteral("Versements")},
        {QStringLiteral("depenses"), QStringLiteral("Dépenses")},
        {QStringLiteral("User_Historique"), QStringLiteral("Historique des actions")},
        {QStringLiteral("COMPTER"), QStringLiteral("Compteurs des numéros")},
        {QStringLiteral("familles"), QStringLiteral("Familles")},
        {QStringLiteral("Marques"), QStringLiteral("Marques")},
        {QStringLiteral("Models"), QStringLiteral("Modèles")},
        {QStringLiteral("References_list"), QStringLiteral("Références")},
        {QStringLiteral("Liste_panes"), QStringLiteral("Liste des pannes")},
        {QStringLiteral("Liste_traveaux"), QStringLiteral("Liste des travaux")},
        {QStringLiteral("Utilisateurs"), QStringLiteral("Utilisateurs")},
        {QStringLiteral("User_Autorisations"), QStringLiteral("Droits des utilisateurs")},
        {QStringLiteral("MyParams"), QStringLiteral("Paramètres")},
        {QStringLiteral("ZevConfig"), QStringLiteral("Réglages")},
        {QStringLiteral("societe"), QStringLiteral("Identité de l'atelier")},
        {QStringLiteral("Stylish"), QStringLiteral("Thèmes")},
    };
    const QString title = titles.value(table);
    return title.isEmpty() || title == table ? table : QStringLiteral("%1 (%2)").arg(title, table);
}

QString tableLine(const TableSalvage &t) {
    if (t.before < 0 && t.recovered == 0)
        return QStringLiteral("%1 : aucune ligne n'a pu être lue (nombre de lignes perdues inconnu)").arg(tableTitle(t.table));
    if (t.before < 0)
        return QStringLiteral("%1 : %2 lignes récupérées ; des pages illisibles ont pu contenir d'autres lignes "
                              "(nombre inconnu)")
            .arg(tableTitle(t.table), countText(t.recovered));
    return QStringLiteral("%1 : %2 lignes récupérées sur %3, %4 perdues")
        .arg(tableTitle(t.table), countText(t.recovered), countText(t.before), countText(t.lost()));
}

QString tablesText(qint64 n) {
    return n == 1 ? QStringLiteral("1 table") : QStringLiteral("%1 tables").arg(countText(n));
}

} // namespace

QStringList repairReportLines(const RepairReport &report) {
    if (!report.rebuilt)
        return {intactDatabaseText()};
    QStringList lines;
    const QList<TableSalvage> damaged = report.damagedTables();
    QStringList absent;
    for (const TableSalvage &t : report.tables)
        if (!t.found)
            absent << t.table;
    if (!report.tables.isEmpty() && absent.size() == report.tables.size()) {
        lines << QStringLiteral("Aucune table n'a pu être lue dans data.db : une base de données neuve et vide a été "
                                "créée.");
        absent.clear();
    } else if (report.rowsLost() > 0) {
        bool uncounted = false;
        for (const TableSalvage &t : damaged)
            uncounted = uncounted || t.before < 0;
        lines << QStringLiteral("La base de données a été reconstruite, mais des données sont perdues : %1 lignes "
                                "récupérées, %2%3 lignes perdues dans %4.")
                     .arg(countText(report.rowsRecovered()), uncounted ? QStringLiteral("au moins ") : QString(),
                          countText(report.rowsLost()), tablesText(damaged.size()));
        for (const TableSalvage &t : damaged)
            lines << tableLine(t);
    } else if (!damaged.isEmpty()) {
        // Pages that could not be read, in tables nothing could count.
        lines << QStringLiteral("La base de données a été reconstruite : %1 lignes récupérées, mais des pages "
                                "illisibles ont pu contenir d'autres lignes dans %2 (nombre inconnu).")
                     .arg(countText(report.rowsRecovered()), tablesText(damaged.size()));
        for (const TableSalvage &t : damaged)
            lines << tableLine(t);
    } else if (!absent.isEmpty()) {
        lines << QStringLiteral("La base de données a été reconstruite : %1 lignes récupérées, mais des tables "
                                "manquaient.")
                     .arg(countText(report.rowsRecovered()));
    } else {
        lines << QStringLiteral("La base de données a été reconstruite sans perte : les %1 lignes ont toutes été "
                                "récupérées.")
                     .arg(countText(report.rowsRecovered()));
    }
    if (!absent.isEmpty())
        lines << QStringLiteral("Tables absentes du fichier, recréées vides : ") + absent.join(QStringLiteral(", ")) +
                     u'.';
    if (report.padded > 0)
        lines << (damaged.isEmpty()
                      ? QStringLiteral("Le fichier était incomplet (coupé avant sa fin), mais sa partie manquante ne "
                                       "contenait aucune ligne.")
                      : QStringLiteral("Le fichier était incomplet (coupé avant sa fin) : les lignes de sa partie "
                                       "manquante sont perdues."));
    if (!report.problems.isEmpty()) {
        QStringList parts;
        for (const ConsistencyCheck &c : report.problems)
            parts << countText(c.count) + u' ' + c.what;
        lines << QStringLiteral("Incohérences laissées par les lignes perdues : ") + parts.join(QStringLiteral(", ")) +
                     u'.';
    }
    if (!report.restored.isEmpty())
        lines << QStringLiteral("Recréés comme dans une nouvelle installation : ") +
                     report.restored.join(QStringLiteral(", ")) + u'.';
    lines << QStringLiteral("Le fichier endommagé est conservé : ") + report.safetyCopy;
    if (!damaged.isEmpty() || !report.problems.isEmpty())
        lines << QStringLiteral("Une sauvegarde récente peut contenir les lignes perdues.");
    return lines;
}

} // namespace zud::storage
