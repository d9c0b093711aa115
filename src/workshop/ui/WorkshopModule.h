#pragma once
// Plugs the workshop into the main window: the "ATELIER" page with its action bar, the
// task list panel of the dashboard, the lists of the refresh hub, and the actions
// locateMachine and reloadTasks. The page and the panel are found through the host
// (Page::Atelier, DashboardPanel::Tasks) or by their class.
#include "shell/ui/AppContext.h"

namespace zud::workshop::ui {
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);
} // namespace zud::workshop::ui
