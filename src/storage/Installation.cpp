#include "storage/Installation.h"

#include "storage/PageSalvage.h"
#include "shell/Plural.h"
#include "storage/Palette.h"

#include "storage/Database.h"
#include "storage/Faults.h"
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
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace zud::storage {

QList<std::pair<QString, QString>> smsTemplateRows() {
    const QString crlf = QStringLiteral("\r\n");
    const QString dear = QStringLiteral("Cher(e) Client(e),") + crlf;
    return {{QStringLiteral("SMS_REPARE"), dear + QStringLiteral("Nous avons le plaisir de vous informer que votre machine ") +
                                               crlf + QStringLiteral("est ") + crlf + QStringLiteral("réparé")},
            {QStringLiteral("SMS_NON-REPARE"), dear + QStringLiteral("Nous vous informons que votre machine non-réparé")},
            {QStringLiteral("SMS_ENDOMMAGE"), dear + QStringLiteral("Nous vous informons que votre machine est endommagé")}};
}

namespace {

const char *kPermissionColumns = "Client_Ajouter, Client_Supprimer, Client_Modifier, Vers_Ajouter, Vers_Modifier, Vers_Suppr, "
                                 "ATL_ChangerReparateur, ATL_AjouterUnTrav, ATL_SupprTravaill, ATL_ChangerEtat, BonR_Ajouter, "
                                 "BonR_Modifier, BonR_Supprimer, BonR_Imprimer, BonS_Ajouter, BonS_Modifier, BonS_Supprimer, "
                                 "BonS_Imprimer, BonS_validerNonV, Statistiques, Configurations, Admin, ATL_ModifierTrav";

// The first rows of a new installation, one table each: the creation tool writes them all,
// the repair those a rebuilt file lacks.
void seedCompter(Connection &db) {
    db.exec(QStringLiteral("INSERT INTO COMPTER (code_user, code_client, Code_BonReception, Code_BonSortie, Code_Machine, "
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

// The SMS templates a file lacks, with their first texts (the settings page only updates rows
// that exist). Returns how many were written.
int seedSmsTemplates(Connection &db) {
    int written = 0;
    for (const auto &[title, text] : smsTemplateRows()) {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM MyParams WHERE Title = ?"), {title}).toLongLong() > 0)
            continue;
        Statement row(db, QStringLiteral("INSERT INTO MyParams (Title, pVal) VALUES (?, ?)"));
        row.bindText(1, title).bindText(2, text);
        row.exec();
        ++written;
    }
    return written;
}

void seedMain(Connection &db) {
    Transaction tx(db);
    seedSmsTemplates(db);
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
    if (seedSmsTemplates(db) > 0)
        restored << QStringLiteral("les modèles de SMS (MyParams)");
    if (db.scalar(QStringLiteral("SELECT count(*) FROM Utilisateurs WHERE coalesce(Autorisations, 0) <> 0")).toLongLong() == 0) {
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
            Statement st = backup.prepare(
                QStringLiteral("INSERT INTO BupConfig (BackupActive, BackupStrat, BackupDir, AppDb) VALUES (0, 0, '', ?)"));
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

QString intactDatabaseText() { return QStringLiteral("La base de données est intacte : aucune réparation n'est nécessaire."); }

namespace {

const QStringList kFileSuffixes = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

void removeDatabaseFiles(const QString &path) {
    for (const QString &suffix : kFileSuffixes)
        QFile::remove(path + suffix);
}

QString freshName(const QString &dir) { return dir + QStringLiteral("data.db.reconstruction"); }
QString workingCopyName(const QString &dir) { return dir + QStringLiteral("data.db.sauvetage"); }

// Copies a database file (suffix "") or its journals (a -wal holds committed changes not yet in
// the file).
void copyDatabaseFile(const QString &from, const QString &to, const QStringList &suffixes) {
    for (const QString &suffix : suffixes) {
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
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(safety).constData()) != 0 && !QFile::copy(path, safety))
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

namespace {

// Whether a database file has a journal whose content is not in the file yet.
bool hasJournal(const QString &path) {
    for (const char *suffix : {"-wal", "-journal"})
        if (QFileInfo(path + QLatin1String(suffix)).size() > 0)
            return true;
    return false;
}

// A file of the installation opened for reading, its folder left exactly as it was: the file
// as it stands when it has no journal to replay, else a private copy of the file and its
// journal in a temporary folder. Failures met in the copy name the file itself.
class ReadingView {
public:
    ReadingView(const QString &path, const QByteArray &key) : path_(path) {
        if (!hasJournal(path)) {
            db_ = std::make_unique<Connection>(path, key, Connection::AsItStands{});
            return;
        }
        copyDir_ = std::make_unique<QTemporaryDir>();
        if (!copyDir_->isValid())
            throw DbError(-1, QStringLiteral("Impossible de créer un dossier temporaire pour lire %1 : %2")
                                  .arg(QDir::toNativeSeparators(path), copyDir_->errorString()));
        const QString copy = copyDir_->filePath(QFileInfo(path).fileName());
        named([&] {
            copyDatabaseFile(path, copy, {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")});
            for (const QString &suffix : kFileSuffixes) // the copy is ours to write, whatever the file's mode
                if (QFileInfo::exists(copy + suffix))
                    QFile::setPermissions(copy + suffix, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            db_ = std::make_unique<Connection>(copy, key, false);
        });
    }
    Connection &db() { return *db_; }

    // Runs `fn`; what it throws about the private copy is said of the file.
    template <typename Fn> void named(Fn &&fn) {
        try {
            fn();
        } catch (const StorageFault &e) {
            Fault f = e.fault();
            f.text = real(f.text);
            f.file = real(f.file);
            throw StorageFault(f, e.code(), e.systemErrno());
        } catch (const NewerFileError &e) {
            throw NewerFileError(e.code(), real(e.message()));
        } catch (const DbError &e) {
            throw DbError(e.code(), real(e.message()), real(e.file()), e.systemErrno());
        }
    }

private:
    QString real(QString text) const {
        if (copyDir_)
            text.replace(QDir::toNativeSeparators(copyDir_->path() + u'/'),
                         QDir::toNativeSeparators(QFileInfo(path_).absolutePath() + u'/'));
        return text;
    }

    QString path_;
    std::unique_ptr<QTemporaryDir> copyDir_;
    std::unique_ptr<Connection> db_;
};

} // namespace

CheckReport checkInstallation(const QString &folder) {
    CheckReport r;
    const QString dir = withSlash(folder);
    const QString data = dir + QStringLiteral("data.db");
    const QString backup = dir + QStringLiteral("bdd.dll");
    try {
        if (!QFileInfo::exists(data))
            throw DbError(-1, missingDatabaseOpenText());
        const InstallConfig cfg = InstallConfig::load(dir);
        if (QFileInfo(data).size() == 0)
            throw StorageFault(lostContentFault(data));
        QStringList missing;
        {
            std::unique_ptr<ReadingView> main;
            try {
                main = std::make_unique<ReadingView>(data, cfg.mainKey);
            } catch (const StorageFault &) {
                throw;
            } catch (const DbError &e) {
                throw StorageFault(diagnoseOpenFailure(e, data, cfg.mainKey, backup, cfg.backupKey), e.code(), e.systemErrno());
            }
            main->named([&] {
                Connection &db = main->db();
                requireSomeTable(db, false);
                refuseNewerFile(db);
                const int version = Schema::version(db);
                if (version < Schema::currentVersion)
                    r.pending << pendingUpgradeText(QStringLiteral("data.db"), version);
                r.integrity = integrityOf(db);
                r.tables = db.tableNames();
                missing = Schema::missingTables(db, Schema::mainTables(version));
            });
        }
        // bdd.dll is not what the repair rebuilds: its faults say to put it back.
        if (!QFileInfo::exists(backup))
            throw missingBackupFile(backup);
        if (QFileInfo(backup).size() == 0)
            throw unreadableBackupFile(backup, QStringLiteral("Il est vide (0 octet)."));
        try {
            ReadingView file(backup, cfg.backupKey);
            file.named([&] {
                Connection &db = file.db();
                requireSomeTable(db, true);
                refuseNewerFile(db);
                const int version = Schema::version(db);
                if (version < Schema::currentVersion)
                    r.pending << pendingUpgradeText(QStringLiteral("bdd.dll"), version);
                missing += Schema::missingTables(db, Schema::backupTables(version));
            });
        } catch (const StorageFault &) {
            throw;
        } catch (const NewerFileError &) {
            throw;
        } catch (const DbError &e) {
            throw unreadableBackupFile(backup, e);
        }
        if (!missing.isEmpty())
            r.error = QStringLiteral("Tables manquantes : %1").arg(missing.join(QStringLiteral(", ")));
        r.ok = r.integrity == QStringLiteral("ok") && missing.isEmpty();
    } catch (const DbError &e) {
        r.error = describeFault(e).text;
    }
    return r;
}

qint64 RepairReport::rowsLost() const {
    qint64 n = 0;
    for (const TableSalvage &t : tables)
        n += t.before >= 0 ? std::max<qint64>(0, t.lost()) : t.undecodable; // uncounted: those known lost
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
    // The file first, alone: whether it is as long as its header says is a question about the
    // file itself. Its -wal may hold the pages it lacks, or only the freeing of them: either way
    // the file is rebuilt whole rather than called intact.
    copyDatabaseFile(path, copy, {QString()});
    report.cutShort = isCutShort(copy, cfg.mainKey);
    QFile::remove(copy + QStringLiteral("-wal")); // what reading it alone may have left
    QFile::remove(copy + QStringLiteral("-shm"));
    copyDatabaseFile(path, copy, {QStringLiteral("-wal"), QStringLiteral("-journal")});
    {
        // When the engine cannot read the file's schema, the pages may still read one by one.
        std::unique_ptr<Connection> src;
        std::optional<StorageFault> unreadable;
        try {
            src = openDamagedCopy(copy, path, cfg.mainKey, &report.padded);
        } catch (const StorageFault &f) {
            if (storedVersion(copy, cfg.mainKey) > Schema::currentVersion)
                throw;
            unreadable = f;
            report.integrity = QStringLiteral("schéma illisible : la base de données n'a pu être lue que page par page");
        }
        report.cutShort = report.cutShort || report.padded > 0;
        bool statistics = false;
        QHash<QString, qint64> floors;
        if (src) {
            // Rebuilt at this program's version, a newer file would lose its newer layout.
            refuseNewerFile(*src);
            try {
                // The first findings: after a damaged page the engine repeats that it cannot read.
                report.integrity = integrityOf(*src, 3);
            } catch (const DbError &e) {
                report.integrity = e.message();
            }
            // A sound file (whole, every page checks, every table is there, current layout) is
            // left as it is: no rebuild, no copy.
            bool sound = false;
            try {
                sound = !report.cutShort && report.integrity == QStringLiteral("ok") &&
                        Schema::version(*src) == Schema::currentVersion &&
                        Schema::missingTables(*src, Schema::mainTables()).isEmpty();
            } catch (const DbError &) {
            }
            if (sound)
                return report;
            statistics = src->tableNames().contains(QStringLiteral("sqlite_stat1"));
            floors = autoNumbers(*src);
        }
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
            // First every row the tree still reads, then, when pages were out of its reach, the
            // rows of every page that still reads.
            bool pagesMissed = !src;
            for (const QString &table : Schema::mainTables()) {
                TableSalvage t;
                t.table = table;
                if (src)
                    t = salvageTable(*src, target, table);
                pagesMissed = pagesMissed || needsPages(t);
                report.tables << t;
            }
            // Closing the copy writes its -wal into it: the pages are then read from the file alone.
            src.reset();
            if (pagesMissed && !salvagePages(copy, cfg.mainKey, target, report.tables) && unreadable)
                throw *unreadable;
            for (const QString &sql : indexes)
                target.exec(sql);
            Schema::setVersion(target, Schema::currentVersion);
            // The engine's statistics, when the damaged file had them, so queries keep their plans.
            if (statistics)
                target.exec(QStringLiteral("ANALYZE"));
            report.restored = restoreFirstRows(target);
            raiseNumbering(target, floors);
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
QString recoveredText(qint64 n) {
    return shell::counted(n, QStringLiteral("ligne récupérée"), QStringLiteral("lignes récupérées"));
}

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
    if (t.before < 0 && t.undecodable > 0)
        return QStringLiteral("%1 : %2 ; au moins %3 ; des pages illisibles ont pu contenir d'autres lignes (nombre "
                              "inconnu)")
            .arg(tableTitle(t.table), recoveredText(t.recovered), shell::counted(t.undecodable, QStringLiteral("perdue")));
    if (t.before < 0)
        return QStringLiteral("%1 : %2 ; des pages illisibles ont pu contenir d'autres lignes (nombre inconnu)")
            .arg(tableTitle(t.table), recoveredText(t.recovered));
    return QStringLiteral("%1 : %2 sur %3, %4")
        .arg(tableTitle(t.table), recoveredText(t.recovered), countText(t.before),
             shell::counted(t.lost(), QStringLiteral("perdue")));
}

QString tablesText(qint64 n) { return shell::counted(n, QStringLiteral("table")); }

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
        lines << QStringLiteral("La base de données a été reconstruite, mais des données sont perdues : %1, %2%3 "
                                "dans %4.")
                     .arg(recoveredText(report.rowsRecovered()), uncounted ? QStringLiteral("au moins ") : QString(),
                          shell::counted(report.rowsLost(), QStringLiteral("ligne perdue"), QStringLiteral("lignes perdues")),
                          tablesText(damaged.size()));
        for (const TableSalvage &t : damaged)
            lines << tableLine(t);
    } else if (!damaged.isEmpty()) {
        // Pages that could not be read, in tables nothing could count.
        lines << QStringLiteral("La base de données a été reconstruite : %1, mais des pages illisibles ont pu "
                                "contenir d'autres lignes dans %2 (nombre inconnu).")
                     .arg(recoveredText(report.rowsRecovered()), tablesText(damaged.size()));
        for (const TableSalvage &t : damaged)
            lines << tableLine(t);
    } else if (!absent.isEmpty()) {
        lines << QStringLiteral("La base de données a été reconstruite : %1, mais des tables manquaient.")
                     .arg(recoveredText(report.rowsRecovered()));
    } else {
        const qint64 n = report.rowsRecovered();
        lines << (n > 1 ? QStringLiteral("La base de données a été reconstruite sans perte : les %1 lignes ont toutes "
                                         "été récupérées.")
                              .arg(countText(n))
                  : n == 1 ? QStringLiteral("La base de données a été reconstruite sans perte : sa seule ligne a été "
                                            "récupérée.")
                           : QStringLiteral("La base de données a été reconstruite sans perte : elle ne contenait "
                                            "aucune ligne."));
    }
    if (!absent.isEmpty())
        lines << QStringLiteral("Tables absentes du fichier, recréées vides : ") + absent.join(QStringLiteral(", ")) + u'.';
    if (report.cutShort)
        lines << (damaged.isEmpty()
                      ? QStringLiteral("Le fichier était incomplet (coupé avant sa fin), mais sa partie manquante ne "
                                       "contenait aucune ligne.")
                      : QStringLiteral("Le fichier était incomplet (coupé avant sa fin) : les lignes de sa partie "
                                       "manquante sont perdues."));
    if (!report.problems.isEmpty()) {
        QStringList parts;
        for (const ConsistencyCheck &c : report.problems)
            parts << shell::counted(c.count, c.one, c.what);
        lines << QStringLiteral("Incohérences laissées par les lignes perdues : ") + parts.join(QStringLiteral(", ")) + u'.';
    }
    if (!report.restored.isEmpty())
        lines << QStringLiteral("Recréés comme dans une nouvelle installation : ") + report.restored.join(QStringLiteral(", ")) +
                     u'.';
    lines << QStringLiteral("Le fichier endommagé est conservé : ") + report.safetyCopy;
    if (!damaged.isEmpty() || !report.problems.isEmpty())
        lines << QStringLiteral("Une sauvegarde récente peut contenir les lignes perdues.");
    return lines;
}

} // namespace zud::storage
