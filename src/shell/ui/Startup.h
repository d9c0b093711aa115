#pragma once
// Opening the database at start-up: every fault of the installation's files told with its
// own message, and the repair offered only where it can help.
#include "storage/Database.h"

#include <functional>

namespace zud::ui {

// Opens both files. First warns when the key file can be read by other accounts of the
// computer and offers to fix its mode (the start goes on whatever the answer). A fault of
// the files (storage::StorageFault: a wrong key, a missing key file or bdd.dll, a file from
// a newer program, a full disk, a read-only file or folder, the file-size limit…) is told
// with its own message, naming the file and what to do; only a damaged or truncated
// data.db, or an unexplained failure, offers the repair. Returns false when the program
// cannot go on (the message has been shown). `beforeAsking` runs before any box shows (the
// splash window hides).
bool openDatabaseAtStartup(storage::Database &database, const std::function<void()> &beforeAsking = {});

// The warning about an exposed key file: asks whether to leave `path` to its owner only and
// does it on "Oui" (a failure is told). Nothing when the key file is private.
void checkKeyFileMode(const QString &appPath, const std::function<void()> &beforeAsking = {});
// The question asked for `path`.
QString keyFileModeQuestion(const QString &path);

// `why` (French, the engine's text included) followed by the question that offers the repair.
QString repairQuestion(const QString &why);
// Asks repairQuestion(why); on "Oui" repairs data.db and shows the summary. True when the
// database was repaired and is open; false when declined or when the repair failed (shown).
bool offerRepair(storage::Database &database, const QString &why, const std::function<void()> &beforeAsking = {});

} // namespace zud::ui
