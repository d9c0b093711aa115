/*
 * Opens the database at start-up. It first checks whether the key file is exposed to other
 * accounts and, if the user agrees, restricts it to the owner. It then calls DbRUN and sorts the
 * two kinds of failure it throws into either a plain message or an offer to repair. beforeAsking
 * runs before each box, and the result is false unless the database opened or was repaired.
 */
#include "shell/ui/Startup.h"

#include "shell/Maintenance.h"
#include "shell/MessageText.h"
#include "shell/ui/Dialogs.h"
#include "storage/Faults.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace zud::ui {

namespace {
// The bold heading placed before every open-failure message.
const QString kCannotOpen = QStringLiteral("<b>Impossible d'ouvrir la base de données.</b><br>");
}

QString keyFileModeQuestion(const QString &path) {
    return QStringLiteral("<b>Le fichier des clés peut être lu par d'autres comptes de cet ordinateur.</b><br>") +
           shell::literal(QDir::toNativeSeparators(path)) +
           QStringLiteral(" contient les clés de chiffrement de la base de données : quiconque peut le lire peut lire "
                          "toutes les données de l'atelier.<br>Voulez-vous le réserver à votre compte (lecture et "
                          "écriture pour vous seul) ?");
}

void checkKeyFileMode(const QString &appPath, const std::function<void()> &beforeAsking) {
    const QString exposed = storage::InstallConfig::exposedKeyFile(appPath);
    // An empty path means the key file is not exposed, so nothing is asked.
    if (exposed.isEmpty())
        return;
    if (beforeAsking)
        beforeAsking();
    if (asConfirmation(keyFileModeQuestion(exposed), QDir::toNativeSeparators(exposed)) != mrYes)
        return; // asked again at the next start
    try {
        storage::InstallConfig::restrictToOwner(exposed);
    } catch (const storage::DbError &) {
        As_MSG(QStringLiteral("Les droits du fichier ") + shell::literal(QDir::toNativeSeparators(exposed)) +
                   QStringLiteral(" n'ont pas pu être changés (il appartient peut-être à un autre compte).<br>"
                                  "Demandez à l'administrateur de l'ordinateur de le réserver à votre compte "
                                  "(commande : chmod 600 ") +
                   shell::literal(QDir::toNativeSeparators(exposed)) + QStringLiteral(")."),
               false);
    }
}

bool openDatabaseAtStartup(storage::Database &database, const std::function<void()> &beforeAsking) {
    // The key file check comes before any attempt to open.
    checkKeyFileMode(database.appPath(), beforeAsking);
    try {
        database.DbRUN(true);
        return true;
    } catch (const storage::StorageFault &e) {
        const storage::Fault &fault = e.fault();
        // repairHelps decides between offering the repair and a message that ends the start.
        if (fault.repairHelps)
            return offerRepair(database, kCannotOpen + shell::literal(fault.text), beforeAsking);
        if (beforeAsking)
            beforeAsking();
        As_MSG(kCannotOpen + shell::literal(fault.text), false);
        return false;
    } catch (const storage::DbError &e) {
        // A DbError carries no fault of its own, so one is derived from it here.
        const storage::Fault fault = storage::describeFault(e);
        if (!fault.repairHelps) { // a file from a newer program: the repair would rebuild it at this version
            if (beforeAsking)
                beforeAsking();
            As_MSG(kCannotOpen + shell::literal(fault.text), false);
            return false;
        }
        // The repair offer quotes openErrorText(e) rather than the fault's text.
        return offerRepair(database, QStringLiteral("Impossible d'ouvrir la base de données :<br>") + shell::openErrorText(e),
                           beforeAsking);
    }
}

QString repairQuestion(const QString &why) {
    return why + QStringLiteral("<br>Voulez-vous lancer la réparation de la base de données ?");
}

bool offerRepair(storage::Database &database, const QString &why, const std::function<void()> &beforeAsking) {
    if (beforeAsking)
        beforeAsking();
    if (asConfirmation(repairQuestion(why), QDir::toNativeSeparators(database.mainFile())) != mrYes)
        return false;
    // The wait cursor is restored on both paths before any box shows.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const storage::RepairReport report = shell::RepairDatabase(database);
        QApplication::restoreOverrideCursor();
        As_MSG(shell::repairSummary(report), false);
        // true: the database was repaired and is open.
        return true;
    } catch (const storage::DbError &e) {
        QApplication::restoreOverrideCursor();
        As_MSG(QStringLiteral("La réparation de la base de données a échoué :<br>") +
                   shell::literal(storage::describeFault(e).text),
               false);
        return false;
    }
}

} // namespace zud::ui
