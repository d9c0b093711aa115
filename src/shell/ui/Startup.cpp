#include "shell/ui/Startup.h"

#include "shell/Maintenance.h"
#include "shell/ui/Dialogs.h"
#include "storage/Upgrade.h"

#include <QApplication>

namespace zud::ui {

bool openDatabaseAtStartup(storage::Database &database, const std::function<void()> &beforeAsking) {
    try {
        database.DbRUN(true);
        return true;
    } catch (const storage::NewerFileError &e) {
        // Only the newer program can read it: the repair would rebuild it at this one's version.
        if (beforeAsking)
            beforeAsking();
        As_MSG(QStringLiteral("<b>Impossible d'ouvrir la base de données.</b><br>") + e.message(), false);
        return false;
    } catch (const storage::InstallFileError &e) {
        // zudmantel.conf or bdd.dll: the repair rebuilds data.db only, it would not help.
        if (beforeAsking)
            beforeAsking();
        As_MSG(QStringLiteral("<b>Impossible d'ouvrir la base de données.</b><br>") + e.message().toHtmlEscaped(),
               false);
        return false;
    } catch (const storage::DbError &e) {
        return offerRepair(database,
                           QStringLiteral("Impossible d'ouvrir la base de données :<br>") + shell::openErrorText(e),
                           beforeAsking);
    }
}

QString repairQuestion(const QString &why) {
    return why + QStringLiteral("<br>Voulez-vous lancer la réparation de la base de données ?");
}

bool offerRepair(storage::Database &database, const QString &why, const std::function<void()> &beforeAsking) {
    if (beforeAsking)
        beforeAsking();
    if (asConfirmation(repairQuestion(why), database.mainFile()) != mrYes)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const storage::RepairReport report = shell::RepairDatabase(database);
        QApplication::restoreOverrideCursor();
        As_MSG(shell::repairSummary(report), false);
        return true;
    } catch (const storage::DbError &e) {
        QApplication::restoreOverrideCursor();
        As_MSG(QStringLiteral("La réparation de la base de données a échoué :<br>") + e.message(), false);
        return false;
    }
}

} // namespace zud::ui
