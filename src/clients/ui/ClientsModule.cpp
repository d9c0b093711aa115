/*
 * Registers the client list page with the page host and points four program-wide actions at it.
 * The page builder creates the page, hands its action bar to the host and makes the search box its
 * focus proxy. Each action first gets the page through builtPage, which may build it on demand.
 * When no page comes back, the actions do nothing, return 0 or return nullopt. selectClient reuses
 * the page's single selection dialog, prepares it inside guardedRead, and returns an id only for
 * an OK result with an id above zero.
 */
#include "clients/ui/ClientsModule.h"

#include "clients/ui/ClientCommands.h"
#include "clients/ui/ClientSelect.h"
#include "clients/ui/ClientsPage.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

#include <QLineEdit>

namespace zud::clients::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    // The builder captures ctx and host by reference, so both must outlive every call of it.
    host.setPageBuilder(zud::ui::Page::Clients, [&ctx, &host] {
        auto *page = new ClientsPage(ctx);
        host.setPage(zud::ui::Page::Clients, page, page->actionBar());
        // Choosing the tab puts the cursor in the search box.
        page->setFocusProxy(page->actionBar()->findChild<QLineEdit *>(QStringLiteral("Clients_Edt_Recherche")));
    });
    // The client list, built when a command first needs it.
    auto list = [&host] { return zud::ui::builtPage<ClientsPage>(host, zud::ui::Page::Clients); };
    ctx.actions.newClient = [list] {
        if (ClientsPage *p = list())
            p->Btn_Clients_AjouterClick();
    };
    ctx.actions.locateClient = [list, &ctx](qint64 id) {
        ClientsPage *p = list();
        if (!p)
            return;
        // Switching to the clients tab is skipped when no selectTab action is set, but the client
        // is still located in the list.
        if (ctx.actions.selectTab)
            ctx.actions.selectTab(zud::ui::Tab::Clients);
        p->locateShowingAll(id);
    };
    ctx.actions.currentClient = [list]() -> qint64 {
        ClientsPage *p = list();
        return p ? p->currentId() : 0;
    };
    ctx.actions.selectClient = [list](QWidget *parent) -> std::optional<qint64> {
        ClientsPage *p = list();
        if (!p)
            return std::nullopt;
        TFrm_Load_Select_Client *selector = p->selector();
        if (!zud::ui::guardedRead(parent, [&] { selector->prepare(); }))
            return std::nullopt;
        const int r = zud::ui::ShowFFform(selector, parent);
        if (r != zud::ui::mrOk || selector->selectedId() <= 0)
            return std::nullopt;
        return selector->selectedId();
    };
}

} // namespace zud::clients::ui
