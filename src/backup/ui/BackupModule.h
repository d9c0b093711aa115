#pragma once
#include "shell/ui/AppContext.h"

namespace zud::backup::ui {

// Sets ctx.actions.backupAtExit: when the program closes with "Sauvegarde automatique" on, the
// automatic backup of data.db into the backup folder (backup::automaticBackup); a refused
// folder or a failed copy is told with the backup window's error text and the reason.
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);

} // namespace zud::backup::ui
