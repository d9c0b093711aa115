/*
 * Registers a page builder that creates the statistics page as a child of the host's window and
 * hands it to the host.
 */
#include "statistics/ui/StatisticsModule.h"

#include "statistics/ui/StatisticsPage.h"

namespace zud::statistics::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    host.setPageBuilder(zud::ui::Page::Statistics, [&ctx, &host] {
        host.setPage(zud::ui::Page::Statistics, new StatisticsPage(ctx, host.window()), nullptr);
    });
}

} // namespace zud::statistics::ui
