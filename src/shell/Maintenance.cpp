#include "shell/Maintenance.h"

namespace zud::shell {

storage::RepairReport RepairDatabase(storage::Database &database) {
    database.DbRUN(false);
    storage::RepairReport report;
    try {
        report = storage::repairMainDatabase(database.appPath());
    } catch (...) {
        // The old file is still in place when the rebuild failed: reopen it if it can be.
        try {
            database.DbRUN(true);
        } catch (...) {
        }
        throw;
    }
    database.DbRUN(true);
    return report;
}

QString repairSummary(const storage::RepairReport &report) {
    QString text = QStringLiteral("<b>La base de données a été réparée.</b>");
    if (!report.lostTables.isEmpty())
        text += QStringLiteral("<br>Tables récupérées en partie : ") + report.lostTables.join(QStringLiteral(", "));
    text += QStringLiteral("<br>L'ancien fichier est conservé : ") + report.safetyCopy;
    return text;
}

} // namespace zud::shell
