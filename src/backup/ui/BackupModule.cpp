/*
 * Registers the backup settings page and the action run when the program closes. The action
 * returns at once when the database is not open or the automatic backup is off, and otherwise
 * shows the backup window in automatic mode.
 */
#include "backup/ui/BackupModule.h"

#include "backup/BackupSettings.h"
#include "backup/ui/BackupPage.h"
#include "backup/ui/BackupWindow.h"
#include "shell/ui/Dialogs.h"

namespace zud::backup::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    QWidget *parent = host.window();
    host.setConfigPage(zud::ui::ConfigEntry::Backup, new BackupPage(ctx));
    // Captures ctx by reference, so the context must outlive this action; parent is the host
    // window as it was at install time.
    ctx.actions.backupAtExit = [&ctx, parent] {
        storage::Database &database = ctx.session.database();
        if (!database.isOpen())
            return;
        try {
            if (!loadSettings(database.backup()).BackupActive)
                return; // no window, nothing written
        } catch (const storage::DbError &) {
            // The backup window tells it on its error page.
        }
        TAutoBackup_frm form(database, parent);
        form.setMode(TAutoBackup_frm::Mode::Automatic);
        zud::ui::ShowFFform(&form, parent);
    };
}

} // namespace zud::backup::ui
