#pragma once
// Repair of data.db from the login page (and at start-up when it cannot be opened):
// close, rebuild, reopen.
#include "storage/Database.h"
#include "storage/Installation.h"

namespace zud::shell {

// Closes the database, rebuilds data.db (the damaged file is kept beside it) and
// opens it again. Throws DbError; the database is left closed when reopening fails.
storage::RepairReport RepairDatabase(storage::Database &database);

// French explanation of a failure to open the database, followed by the engine's text.
QString openErrorText(const storage::DbError &e);

// French summary of a repair for the message box (storage::repairReportLines, each line shown as
// written, "<br>" between them, the headline in bold); storage::intactDatabaseText() when the file
// was sound.
QString repairSummary(const storage::RepairReport &report);

} // namespace zud::shell
