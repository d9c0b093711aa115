#pragma once
// Plugs the catalogue into the main window: the settings pages "Machines" and
// "Travaux && Pannes", and the program-wide add action of the catalogue levels and of
// the known faults (AppActions::addCatalogueEntry), and the price-list entry of the works
// picker (AppActions::newPriceListEntry). The actions themselves are in CatalogueActions.h.
#include "shell/ui/AppContext.h"

namespace zud::catalogue::ui {
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);
} // namespace zud::catalogue::ui
