#pragma once
#include "shell/ui/AppContext.h"

namespace zud::settings::ui {

// The settings pages "Général" and "Boutique informations", and the program parameters
// (Load_Myparam / Save_Myparam through the loadParams / saveParams hooks).
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);

} // namespace zud::settings::ui
