#pragma once
// Opening the database at start-up, with the repair offered when it fails.
#include "storage/Database.h"

namespace zud::ui {

// Opens both files. On failure shows the engine's text and offers the repair;
// returns false when the program cannot go on (the message has been shown).
bool openDatabaseAtStartup(storage::Database &database);

} // namespace zud::ui
