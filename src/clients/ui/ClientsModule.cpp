#include "clients/ui/ClientsModule.h"

#include "clients/ui/ClientCommands.h"
#include "clients/ui/ClientSelect.h"
#include "clients/ui/ClientsPage.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

#include <QLineEdit>
#include <QPointer>

namespace zud::clients::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    auto *page = new ClientsPage(ctx);
    host.setPage(zud::ui::Page::Clients, page, page->actionBar());

    // Choosing the tab puts the cursor in the search box.
    page->setFocusProxy(page->actionBar()->findChild<QLineEdit *>(QStringLiteral("Clients_Edt_Recherche")));
    QPointer<ClientsPage> p(page);
    ctx.actions.newClient = [p] {
        if (p)
            p->Btn_Clients_AjouterClick();
    };
    ctx.actions.locateClient = [p, &ctx](qint64 id) {
        if (!p)
            return;
        if (ctx.actions.selectTab)
            ctx.actions.selectTab(zud::ui::Tab::Clients);
        p->locateShowingAll(id);
    };
    ctx.actions.currentClient = [p]() -> qint64 { return p ? p->currentId() : 0; };
    ctx.actions.selectClient = [p](QWidget *parent) -> std::optional<qint64> {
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
