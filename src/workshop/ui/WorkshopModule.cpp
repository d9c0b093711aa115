/*
 * Builds the workshop page and its task panel, hands both to the host, registers their lists with
 * the refresh hub and installs three actions on the context. The refresh entries and the
 * locateMachine and reloadTasks actions capture QPointer copies, so once a widget is destroyed
 * they do nothing, or return 0 or false.
 */
#include "workshop/ui/WorkshopModule.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "workshop/ui/EdtRemarques.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/MesTachesPanel.h"

#include <QLineEdit>
#include <QPointer>

namespace zud::workshop::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    auto *page = new AtelierPage(ctx);
    // The panel works through this page for every workshop command.
    auto *tasks = new MesTachesPanel(ctx, page);
    host.setPage(zud::ui::Page::Atelier, page, page->actionBar());
    host.setDashboardPanel(zud::ui::DashboardPanel::Tasks, tasks);
    // The page is the connection's context, so the forwarding ends with the page; host is captured
    // by reference and must outlive it.
    QObject::connect(tasks, &MesTachesPanel::badgeChanged, page,
                     [&host](const QString &badge) { host.setDashboardBadge(badge); });

    // Choosing the tab puts the cursor in the search box (ready for a barcode scan).
    page->setFocusProxy(page->searchBox());
    QPointer<AtelierPage> p(page);
    QPointer<MesTachesPanel> t(tasks);
    ctx.refresh.add({zud::ui::lists::Atelier,
                     [p] {
                         if (p)
                             p->reload();
                     },
                     [p]() -> qint64 { return p ? p->currentId() : 0; }, [p](qint64 id) { return p && p->locate(id); },
                     [p] {
                         if (p)
                             p->selectFirst();
                     },
                     [p] { return p && p->isLoaded() && p->isVisible(); },
                     [p](const zud::shell::Changes &c) { return p && p->reloadChanged(c); },
                     [p] {
                         if (p)
                             p->clearSearch();
                     }});
    // The task list gives reload, current id, locate and select-first, ending with nullptr.
    ctx.refresh.add({zud::ui::lists::Tasks,
                     [t] {
                         if (t)
                             t->Load_MesTaches();
                     },
                     [t]() -> qint64 { return t ? t->currentId() : 0; }, [t](qint64 id) { return t && t->locate(id); },
                     [t] {
                         if (t)
                             t->selectFirst();
                     },
                     nullptr});

    // Filters are cleared and kAllView set before locating, so an earlier search or view cannot
    // hide the machine; if it still is not found, the first row is selected.
    ctx.actions.locateMachine = [&ctx, p](qint64 machineId) {
        if (!p)
            return;
        // Nothing typed earlier may hide the machine looked for.
        p->clearFilters();
        p->setView(zud::workshop::kAllView);
        if (!p->locate(machineId))
            p->selectFirst();
        // The tab switch happens only if selectTab has been installed.
        if (ctx.actions.selectTab)
            ctx.actions.selectTab(zud::ui::Tab::Atelier);
    };
    ctx.actions.reloadTasks = [t] {
        if (t)
            zud::ui::guardedRead(t, [t] { t->Load_MesTaches(); });
    };
    // The editor lives on the stack and is shown only if its reload inside guardedRead succeeded.
    ctx.actions.editRemarks = [&ctx](QWidget *parent) {
        TFrm_EdtRemarques editor(ctx, parent);
        if (zud::ui::guardedRead(parent, [&editor] { editor.reload(); }))
            zud::ui::ShowFFform(&editor, parent);
    };
}

} // namespace zud::workshop::ui
