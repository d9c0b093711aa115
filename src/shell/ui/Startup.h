#pragma once
// Opening the database at start-up, with the repair offered when it fails.
#include "storage/Database.h"

#include <functional>

namespace zud::ui {

// Opens both files. A file written by a newer program is refused with a message (no
// repair: it would rebuild the file at this version). On any other failure shows the
// engine's text and offers the repair;
// returns false when the program cannot go on (the message has been shown).
// `beforeAsking` runs before any box shows (the splash window hides).
bool openDatabaseAtStartup(storage::Database &database, const std::function<void()> &beforeAsking = {});

} // namespace zud::ui
