// Installation tool: creates, checks and repairs the database files of a shop.
#include "demo/DemoData.h"
#include "storage/Faults.h"
#include "storage/InstallConfig.h"
#include "storage/InstallLock.h"
#include "storage/Installation.h"
#include "storage/Sql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

using namespace zud::storage;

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
           "Toutes ces commandes refusent de travailler pendant que Zudmantel est ouvert sur le dossier.\n";
    return 2;
}

int main(int argc, char **argv) {
    refuseWritesPastFileSizeLimit(); // a write past the limit fails with a message, not a signal
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage(err);
    const QString cmd = args.at(1), folder = args.at(2);
    try {
        // Writing commands hold the installation lock: never while the program has the files open.
        std::unique_ptr<InstallLock> lock;
        const bool creates = cmd == QLatin1String("create") || cmd == QLatin1String("demo");
        if (creates || cmd == QLatin1String("repair") || cmd == QLatin1String("move-keys"))
            lock = lockForMaintenance(folder, creates);
        if (cmd == QLatin1String("create")) {
            createInstallation(folder);
            out << "Installation créée dans " << folder << "\n";
            return 0;
        }
        if (cmd == QLatin1String("move-keys")) {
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
            return r.ok ? 0 : 1;
        }
        if (cmd == QLatin1String("demo")) {
            double scale = 1.0;
            int i = args.indexOf(QStringLiteral("--scale"));
            if (i > 0) {
                bool ok = false;
                scale = i + 1 < args.size() ? args.at(i + 1).toDouble(&ok) : 0;
                if (!ok || scale <= 0 || scale > 100) {
                    err << "Erreur : échelle invalide\n";
                    return 2;
                }
            }
            zud::demo::Summary s = zud::demo::createDemo(folder, scale, QDateTime::currentDateTime());
            out << "Installation de démonstration créée dans " << folder << " : " << s.text() << "\n";
            return 0;
        }
        if (cmd == QLatin1String("repair")) {
            RepairReport r = repairMainDatabase(folder);
            if (!r.rebuilt) {
                out << intactDatabaseText() << "\n";
                return 0;
            }
            out << "Intégrité avant réparation : " << r.integrity << "\n";
            for (const QString &line : repairReportLines(r))
                out << line << "\n";
            return r.complete() ? 0 : 3;
        }
    } catch (const DbError &e) {
        err << "Erreur : " << describeFault(e).text << "\n"; // the engine's failures in French
        return 1;
    }
    return usage(err);
}
