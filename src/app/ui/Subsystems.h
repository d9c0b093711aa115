#pragma once
// The composition root: every subsystem that brings pages plugs into the main window here.
#include "shell/ui/AppContext.h"

namespace zud::app {

void installSubsystems(zud::ui::AppContext &ctx, zud::ui::PageHost &host);

} // namespace zud::app
