#include "backup/ui/BackupModule.h"

#include "backup/Backup.h"
#include "shell/MessageText.h"
#include "shell/ui/Dialogs.h"

#include <QDateTime>

namespace zud::backup::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    QWidget *parent = host.window();
    ctx.actions.backupAtExit = [&ctx, parent] {
        storage::Database &database = ctx.session.database();
        if (!database.isOpen())
            return;
        const BackupResult r = automaticBackup(database, QDateTime::currentDateTime());
        if (r.outcome != BackupResult::Outcome::Refused && r.outcome != BackupResult::Outcome::Failed)
            return;
        QString text = errorPageText() + QStringLiteral("<br>");
        for (const QString &line : r.reason.split(u'\n'))
            text += QStringLiteral("<br>") + shell::literal(line);
        zud::ui::As_MSG(text, true, parent);
    };
}

} // namespace zud::backup::ui
