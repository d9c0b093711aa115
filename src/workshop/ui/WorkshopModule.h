#pragma once
// Plugs the workshop into the main window: the "ATELIER" page with its action bar, the
// task list panel of the dashboard, the lists of the refresh hub, and the actions
// locateMachine and reloadTasks.
#include "shell/ui/AppContext.h"

namespace zud::workshop::ui {
class AtelierPage;
class MesTachesPanel;

struct WorkshopWidgets {
    AtelierPage *page = nullptr;
    MesTachesPanel *tasks = nullptr;
};
// The widgets made by the last installWorkshop (for the main window and tests).
WorkshopWidgets installedWorkshop();
} // namespace zud::workshop::ui

void installWorkshop(zud::ui::AppContext &ctx, zud::ui::PageHost &host);
