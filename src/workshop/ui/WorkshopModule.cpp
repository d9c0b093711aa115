#include "workshop/ui/WorkshopModule.h"

#include "shell/ui/Guard.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/MesTachesPanel.h"

#include <QLineEdit>
#include <QPointer>

namespace zud::workshop::ui {
namespace {
QPointer<AtelierPage> g_page;
QPointer<MesTachesPanel> g_tasks;
} // namespace

WorkshopWidgets installedWorkshop() { return {g_page.data(), g_tasks.data()}; }
} // namespace zud::workshop::ui

void installWorkshop(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    using namespace zud::workshop::ui;
    auto *page = new AtelierPage(ctx);
    auto *tasks = new MesTachesPanel(ctx, page);
    g_page = page;
    g_tasks = tasks;
    host.setPage(QStringLiteral("ZevappsTaB_Atelier"), page, page->actionBar());
    host.setDashboardPanel(QStringLiteral("MesTaches"), tasks);
    QObject::connect(tasks, &MesTachesPanel::badgeChanged, page,
                     [&host](const QString &badge) { host.setDashboardBadge(badge); });

    // Choosing the tab puts the cursor in the search box (ready for a barcode scan).
    page->setFocusProxy(page->searchBox());
    QPointer<AtelierPage> p(page);
    QPointer<MesTachesPanel> t(tasks);
    ctx.refresh.add({QStringLiteral("Atelier"),
                     [p] {
                         if (p)
                             p->reload();
                     },
                     [p]() -> qint64 { return p ? p->currentId() : 0; },
                     [p](qint64 id) { return p && p->locate(id); },
                     [p] {
                         if (p)
                             p->selectFirst();
                     },
                     [p] { return p && p->isLoaded() && p->isVisible(); },
                     [p](const zud::shell::Changes &c) { return p && p->reloadChanged(c); }});
    ctx.refresh.add({QStringLiteral("MesTaches"),
                     [t] {
                         if (t)
                             t->Load_MesTaches();
                     },
                     [t]() -> qint64 { return t ? t->currentId() : 0; },
                     [t](qint64 id) { return t && t->locate(id); },
                     [t] {
                         if (t)
                             t->selectFirst();
                     },
                     nullptr});

    ctx.actions.clearWorkshopSearch = [p] {
        if (p)
            p->clearSearch();
    };
    ctx.actions.locateMachine = [&ctx, p](qint64 machineId) {
        if (!p)
            return;
        // Nothing typed earlier may hide the machine looked for.
        p->clearFilters();
        p->setView(zud::workshop::kAllView);
        if (!p->locate(machineId))
            p->selectFirst();
        if (ctx.actions.selectTab)
            ctx.actions.selectTab(2);
    };
    ctx.actions.reloadTasks = [t] {
        if (t)
            zud::ui::guardedRead(t, [t] { t->Load_MesTaches(); });
    };
}
