#include "expenses/ui/ExpensesModule.h"

#include "expenses/ui/ExpensesPage.h"

namespace zud::expenses::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    // Built on its first visit; the page registers its list (lists::Expenses) with the refresh
    // hub itself.
    host.setPageBuilder(zud::ui::Page::Expenses, [&ctx, &host] {
        auto *page = new ExpensesPage(ctx);
        host.setPage(zud::ui::Page::Expenses, page, page->actionBar());
    });
}

} // namespace zud::expenses::ui
