#include "shell/Maintenance.h"

#include "shell/MessageText.h"
#include "storage/Faults.h"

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

QString openErrorText(const storage::DbError &e) {
    const QString why = storage::engineFailureText(e.code());
    const QString engine = QStringLiteral("<b>") + literal(e.message()) + QStringLiteral("</b>");
    return why.isEmpty() ? engine : why + QStringLiteral("<br>") + engine;
}

QString repairSummary(const storage::RepairReport &report) {
    const QStringList lines = storage::repairReportLines(report);
    if (!report.rebuilt)
        return lines.first();
    // Each line as written (it names files and tables), one line each, the headline in bold.
    QStringList shown;
    for (const QString &line : lines)
        shown << literal(line);
    shown.first() = QStringLiteral("<b>") + shown.first() + QStringLiteral("</b>");
    return shown.join(QStringLiteral("<br>"));
}

} // namespace zud::shell
