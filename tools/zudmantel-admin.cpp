// Installation tool: creates, checks, repairs, backs up and restores the database files of a shop.
#include "backup/Backup.h"
#include "backup/BackupSettings.h"
#include "backup/RecoveryKey.h"
#include "backup/Restore.h"
#include "demo/DemoData.h"
#include "storage/Database.h"
#include "storage/Faults.h"
#include "storage/InstallConfig.h"
#include "storage/InstallLock.h"
#include "storage/Installation.h"
#include "storage/Sql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>

using namespace zud::storage;

// Prints the help text to the error stream and returns 2, so every caller can `return usage(err)`
// directly to end a malformed command line with that exit code.
static int usage(QTextStream &err) {
    err << "Usage :\n"
           "  zudmantel-admin create DOSSIER   crée data.db, bdd.dll et zudmantel.conf (clés aléatoires)\n"
           "  zudmantel-admin check DOSSIER    lit les fichiers sans rien y écrire : vérifie leur intégrité,\n"
           "                                   leur version et leurs tables\n"
           "  zudmantel-admin repair DOSSIER   reconstruit data.db endommagé en gardant une copie de l'ancien fichier\n"
           "                                   (code de sortie 3 : reconstruit, mais des lignes sont perdues)\n"
           "  zudmantel-admin demo DOSSIER [--scale N]\n"
           "                                   crée une installation remplie de données de démonstration\n"
           "                                   (échelle 1 : un an d'atelier ; 10 : dix ans ; défaut 1)\n"
           "  zudmantel-admin move-keys DOSSIER FICHIER\n"
           "                                   met les clés de chiffrement dans FICHIER (par exemple sur une clé USB)\n"
           "                                   et ne laisse dans zudmantel.conf que le chemin de ce fichier\n"
           "  zudmantel-admin backup DOSSIER DESTINATION\n"
           "                                   copie vérifiée de data.db (chiffrée comme elle) ; DESTINATION est un dossier\n"
           "                                   (fichier ZevS_backup_(date_heure).qvd_backup) ou un fichier .qvd_backup\n"
           "                                   (code de sortie 1 : échec, aucun fichier laissé sous le nom de la sauvegarde)\n"
           "  zudmantel-admin restore DOSSIER FICHIER [--key-file FICHIER_DES_CLES | --recovery-code]\n"
           "                                   met la sauvegarde FICHIER à la place de data.db, l'ancien fichier gardé dans\n"
           "                                   $BcpRestore$ ; pour une sauvegarde d'une autre installation, sa clé : son\n"
           "                                   fichier des clés, ou son code de récupération lu sur l'entrée standard\n"
           "                                   (codes de sortie : 1 échec, la base d'avant en place ; 4 pas une sauvegarde\n"
           "                                   valide ; 5 sauvegarde d'une autre clé ; 6 sauvegarde d'une version plus récente)\n"
           "Toutes ces commandes, sauf backup, refusent de travailler pendant que Zudmantel est ouvert sur le dossier ;\n"
           "backup copie un état complet de la base de données même pendant que Zudmantel s'en sert.\n";
    // Exit code 2 marks a wrong command line; the other codes mean 1 failure, 3 a repair with lost
    // rows, and 4 to 6 the restore refusals.
    return 2;
}

// The progress of a backup or a restoration, on the terminal only (a nightly job's log stays clean).
static zud::backup::Progress terminalProgress(QTextStream &err) {
    // Off a terminal the progress is empty, so a job's log gets no carriage-return percentages.
    if (!isatty(STDERR_FILENO))
        return {};
    // The lambda holds `err` by reference, so it must not outlive that stream. `last` starts at
    // -1, so the first step with a total is printed even at 0 %, and later steps redraw only when
    // the whole percent changes.
    return [&err, last = -1](const zud::backup::Step &s) mutable {
        if (s.total > 0) {
            // Integer division truncates: 37 done of 400 gives 3700 / 400 = 9, shown as "\r9 %". A
            // total of 0 skips this step, which avoids dividing by zero.
            const int percent = int(s.done * 100 / s.total);
            if (percent != last)
                err << "\r" << percent << " %" << Qt::flush;
            last = percent;
        }
        return true;
    };
}

static int backupCommand(const QString &folder, const QString &destination, QTextStream &out, QTextStream &err) {
    // The trailing slash lets file names such as data.db and bdd.dll be appended directly.
    const QString dir = QDir(folder).absolutePath() + u'/';
    const InstallConfig cfg = InstallConfig::load(dir);
    const QString data = dir + QStringLiteral("data.db");
    // Checking first makes a missing data.db report the missing-database text rather than whatever
    // opening an absent file would raise.
    if (!QFileInfo::exists(data))
        throw DbError(-1, missingDatabaseOpenText());
    std::unique_ptr<Connection> db;
    try {
        // When opening with the main key fails, the failure is turned into a diagnosis that also
        // looks at bdd.dll with the backup key.
        db = std::make_unique<Connection>(data, cfg.mainKey, false);
    } catch (const DbError &e) {
        throw StorageFault(diagnoseOpenFailure(e, data, cfg.mainKey, dir + QStringLiteral("bdd.dll"), cfg.backupKey));
    }
    // A destination ending with .qvd_backup is the file; anything else is the folder.
    const bool isFile = destination.endsWith(zud::backup::backupExtension(), Qt::CaseInsensitive);
    // For a file destination only its parent folder is created: /mnt/usb/save.qvd_backup creates
    // /mnt/usb.
    const QString into = isFile ? QFileInfo(destination).absolutePath() : destination;
    if (!QDir().mkpath(into))
        throw DbError(-1, QStringLiteral("Impossible de créer le dossier %1").arg(into));
    // A folder destination gets a name built from the current date and time.
    const QString target = isFile ? destination : zud::backup::automaticBackupName(destination, QDateTime::currentDateTime());
    const zud::backup::BackupResult r = zud::backup::writeBackup(*db, cfg.mainKey, target, terminalProgress(err));
    // Returns the cursor to the start of the line after the percent display, only on a terminal,
    // matching `terminalProgress`.
    if (isatty(STDERR_FILENO))
        err << "\r";
    // Per the usage text, a failed backup leaves no file under the backup's name and exits 1.
    if (!r.done()) {
        err << "Erreur : " << r.reason << "\n";
        return 1;
    }
    // The path printed is `r.file` from the result, not the `target` that was asked for.
    out << zud::backup::successText() << " " << QDir::toNativeSeparators(r.file) << " (vérifiée)\n";
    return 0;
}

// `args` holds the program name, "restore", the folder and the backup file, then at most an option
// with its value. `main` has already ensured there are at least four entries.
static int restoreCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    using zud::backup::RestoreResult;
    const QString folder = args.at(2), file = args.at(3);
    QByteArray otherKey;
    // Each option is accepted only at an exact argument count. "--key-file" with no path makes
    // five arguments and falls to usage. With exactly four arguments `otherKey` stays empty.
    if (args.size() == 6 && args.at(4) == QLatin1String("--key-file")) {
        otherKey = zud::backup::keyFromKeyFile(args.at(5));
    } else if (args.size() == 5 && args.at(4) == QLatin1String("--recovery-code")) {
        QString why;
        // Only one line of standard input is read. A code that yields no key exits 5, the same
        // code as a backup made with another key.
        otherKey = zud::backup::keyFromRecoveryCode(QTextStream(stdin).readLine(), &why);
        if (otherKey.isEmpty()) {
            err << "Erreur : " << why << "\n";
            return 5;
        }
    } else if (args.size() != 4) {
        return usage(err);
    }
    // `lock` lives until this function returns, so the installation stays locked for the whole
    // restoration.
    const auto lock = lockForMaintenance(folder, false);
    Database database(folder);
    const RestoreResult r = zud::backup::DoRestoreDB(database,
                                                     {file, otherKey, QDateTime::currentDateTime(), terminalProgress(err)});
    if (isatty(STDERR_FILENO))
        err << "\r";
    // On success the safety copy is printed only when one was made, followed by each note from the
    // restoration.
    if (r.restored()) {
        out << zud::backup::restoredText().trimmed() << " : " << QDir::toNativeSeparators(file) << "\n";
        if (!r.safetyCopy.isEmpty())
            out << "Ancienne base de données gardée : " << QDir::toNativeSeparators(r.safetyCopy) << "\n";
        for (const QString &line : r.notes)
            out << line << "\n";
        return 0;
    }
    err << "Erreur : " << r.reason << "\n";
    // Only a refused restoration is sorted by its verdict. Any other failure exits 1, which the
    // usage text pairs with the previous database staying in place.
    if (r.outcome != RestoreResult::Outcome::Refused)
        return 1;
    switch (r.check.verdict) {
    case zud::backup::Verdict::OtherKey:
        return 5;
    case zud::backup::Verdict::Newer:
        return 6;
    // Every other verdict counts as "not a valid backup" and exits 4.
    default:
        return 4;
    }
}

int main(int argc, char **argv) {
    refuseWritesPastFileSizeLimit(); // a write past the limit fails with a message, not a signal
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments();
    // At least a command and a folder are needed; with fewer, usage exits 2.
    if (args.size() < 3)
        return usage(err);
    // These are references into `args`, which lives for all of `main`.
    const QString &cmd = args.at(1), &folder = args.at(2);
    try {
        // Writing commands hold the installation lock: never while the program has the files open.
        std::unique_ptr<InstallLock> lock;
        // Only `create` and `demo` pass true to `lockForMaintenance`; `repair` and `move-keys`
        // pass false.
        const bool creates = cmd == QLatin1String("create") || cmd == QLatin1String("demo");
        if (creates || cmd == QLatin1String("repair") || cmd == QLatin1String("move-keys"))
            lock = lockForMaintenance(folder, creates);
        if (cmd == QLatin1String("create")) {
            createInstallation(folder);
            out << "Installation créée dans " << folder << "\n";
            return 0;
        }
        if (cmd == QLatin1String("move-keys")) {
            // The argument count is checked after the lock is taken, so a bad count still locks
            // before exiting 2.
            if (args.size() != 4)
                return usage(err);
            InstallConfig::moveKeys(folder, args.at(3));
            out << "Clés déplacées dans " << InstallConfig::keyFilePath(folder) << " ; " << InstallConfig::fileName()
                << " indique ce fichier. Sans lui, Zudmantel ne peut pas ouvrir la base de données.\n";
            return 0;
        }
        if (cmd == QLatin1String("check")) {
            // Read while nothing writes: the program holds the lock for as long as it has the
            // files open. Where the lock cannot even be written (a read-only folder), the
            // program cannot run either: it takes the lock first thing.
            InstallLock reading(folder);
            // `check` refuses only when another holder owns the lock. A lock that cannot be taken
            // for any other reason still lets the files be read.
            if (!reading.tryLock() && reading.heldByAnother()) {
                err << "Erreur : " << reading.toolRefusalText() << "\n";
                return 1;
            }
            const CheckReport r = checkInstallation(folder);
            for (const QString &line : r.pending)
                out << line << "\n";
            if (!r.error.isEmpty())
                err << "Erreur : " << r.error << "\n";
            if (!r.integrity.isEmpty())
                out << "Intégrité : " << r.integrity << "\n";
            if (!r.tables.isEmpty())
                out << "Tables (" << r.tables.size() << ") : " << r.tables.join(QStringLiteral(", ")) << "\n";
            // `check` exits 0 only when the report is ok, even if an integrity line or tables were
            // printed.
            return r.ok ? 0 : 1;
        }
        if (cmd == QLatin1String("demo")) {
            double scale = 1.0;
            // `indexOf` gives -1 when the option is absent, and index 0 is the program, so `i > 0`
            // means the option is present. For example, "demo D --scale 2.5" gives i = 3 and a
            // scale of 2.5.
            int i = args.indexOf(QStringLiteral("--scale"));
            if (i > 0) {
                bool ok = false;
                // When "--scale" is the last argument, `ok` stays false and the scale is rejected.
                // Accepted scales lie above 0 and up to 100.
                scale = i + 1 < args.size() ? args.at(i + 1).toDouble(&ok) : 0;
                if (!ok || scale <= 0 || scale > 100) {
                    err << "Erreur : échelle invalide\n";
                    return 2;
                }
            }
            // Passing the current moment makes every generated row dated before it.
            zud::demo::Summary s = zud::demo::createDemo(folder, scale, QDateTime::currentDateTime());
            out << "Installation de démonstration créée dans " << folder << " : " << s.text() << "\n";
            return 0;
        }
        if (cmd == QLatin1String("backup"))
            return args.size() == 4 ? backupCommand(folder, args.at(3), out, err) : usage(err);
        if (cmd == QLatin1String("restore"))
            return args.size() >= 4 ? restoreCommand(args, out, err) : usage(err);
        if (cmd == QLatin1String("repair")) {
            RepairReport r = repairMainDatabase(folder);
            // When nothing had to be rebuilt, the intact-database text is printed and the exit
            // code is 0.
            if (!r.rebuilt) {
                out << intactDatabaseText() << "\n";
                return 0;
            }
            out << "Intégrité avant réparation : " << r.integrity << "\n";
            for (const QString &line : repairReportLines(r))
                out << line << "\n";
            // A rebuild that lost rows exits 3, as the usage text announces.
            return r.complete() ? 0 : 3;
        }
    } catch (const DbError &e) {
        err << "Erreur : " << describeFault(e).text << "\n"; // the engine's failures in French
        return 1;
    }
    // Reached only by an unknown command, since every known command returns above; it exits 2.
    return usage(err);
}
