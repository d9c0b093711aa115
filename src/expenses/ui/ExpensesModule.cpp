#include "expenses/ui/ExpensesModule.h"

#include "expenses/ui/ExpensesPage.h"

namespace zud::expenses::ui {

namespace {

void buildPage(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    auto *page = new ExpensesPage(ctx);
    host.setPage(zud::ui::Page::Expenses, page, page->actionBar());

    shell::RefreshHub::List list;
    list.name = zud::ui::lists::Expenses;
    list.reload = [page] { page->reload(); };
    list.currentId = [page] { return page->currentId(); };
    list.locate = [page](qint64 id) { return page->locate(id); };
    list.selectFirst = [page] { page->selectFirst(); };
    list.isShown = [page] { return page->isVisible(); };
    list.reloadChanged = [page](const storage::ChangeSet &c) { return page->reloadChanged(c); };
    const int handle = ctx.refresh.add(std::move(list));
    QObject::connect(page, &QObject::destroyed, [&hub = ctx.refresh, handle] { hub.remove(handle); });
}

} // namespace

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    host.setPageBuilder(zud::ui::Page::Expenses, [&ctx, &host] { buildPage(ctx, host); });
}

} // namespace zud::expenses::ui
