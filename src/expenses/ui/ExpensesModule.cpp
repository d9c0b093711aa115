#include "expenses/ui/ExpensesModule.h"

#include "expenses/ui/ExpensesPage.h"

namespace zud::expenses::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    // The page registers its list (lists::Expenses) with the refresh hub itself.
    auto *page = new ExpensesPage(ctx);
    host.setPage(zud::ui::Page::Expenses, page, page->actionBar());
}

} // namespace zud::expenses::ui
