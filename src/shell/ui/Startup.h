#pragma once
// Opening the database at start-up, with the repair offered when it fails.
#include "storage/Database.h"

#include <functional>

namespace zud::ui {

// Opens both files. A file written by a newer program is refused with a message (no
// repair: it would rebuild the file at this version), and so is a missing or unreadable
// zudmantel.conf or bdd.dll (the message names the file; the repair rebuilds data.db
// only). On any other failure shows the engine's text and offers the repair;
// returns false when the program cannot go on (the message has been shown).
// `beforeAsking` runs before any box shows (the splash window hides).
bool openDatabaseAtStartup(storage::Database &database, const std::function<void()> &beforeAsking = {});

// `why` (French, the engine's text included) followed by the question that offers the repair.
QString repairQuestion(const QString &why);
// Asks repairQuestion(why); on "Oui" repairs data.db and shows the summary. True when the
// database was repaired and is open; false when declined or when the repair failed (shown).
bool offerRepair(storage::Database &database, const QString &why, const std::function<void()> &beforeAsking = {});

} // namespace zud::ui
