#pragma once
// Plug-in of the printing subsystem: the print actions (printReception, printExit) and the
// "Rapports" settings page. The service is a child of the main window named "PrintService".
#include "shell/ui/AppContext.h"

namespace zud::printing::ui {
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);
} // namespace zud::printing::ui
