#pragma once
// Plugs the catalogue into the main window: the settings pages "Machines" and
// "Travaux && Pannes", and the program-wide add action of the catalogue levels and of
// the known faults (AppActions::addCatalogueEntry), and the new price-list entry of the
// works picker (AppActions::newPriceListEntry).
#include "shell/ui/AppContext.h"

namespace zud::ui {
void installCatalogue(AppContext &ctx, PageHost &host);
} // namespace zud::ui
