#include "shell/ui/Startup.h"

#include "shell/Maintenance.h"
#include "shell/ui/Dialogs.h"

#include <QApplication>

namespace zud::ui {

bool openDatabaseAtStartup(storage::Database &database) {
    try {
        database.DbRUN(true);
        return true;
    } catch (const storage::DbError &e) {
        const QString question = QStringLiteral("Impossible d'ouvrir la base de données :<br><b>") + e.message() +
                                 QStringLiteral("</b><br>Le fichier est peut-être endommagé. Voulez-vous lancer la "
                                                "réparation de la base de données ?");
        if (asConfirmation(question, database.mainFile()) != mrYes)
            return false;
    }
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
