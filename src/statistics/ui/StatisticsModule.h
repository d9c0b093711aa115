#pragma once
#include "shell/ui/AppContext.h"

namespace zud::statistics::ui {

// The statistics screen: its page under Page::Statistics (the shell shows its tab and tile to
// the users with the "Statistiques" permission).
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);

} // namespace zud::statistics::ui
