#pragma once
#include "shell/ui/AppContext.h"

namespace zud::expenses::ui {

// The "Dépenses" page and its list.
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);

} // namespace zud::expenses::ui
