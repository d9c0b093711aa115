#pragma once
#include "shell/ui/AppContext.h"

namespace zud::backup::ui {

// Sets the settings page "Sauvegarde/Restauration" and ctx.actions.backupAtExit: when the
// program closes with "Sauvegarde automatique" on, the backup window TAutoBackup_frm in
// automatic mode (its progress while it copies and checks; its error page, with the reason,
// when the folder is refused or the copy fails); with it off, nothing is shown or written.
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);

} // namespace zud::backup::ui
