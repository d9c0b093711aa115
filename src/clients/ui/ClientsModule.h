#pragma once
// Plugs the client accounts into the main window: the "COMPTES" page and its action
// bar, the list registered with the refresh hub, and the program-wide actions
// newClient (F7, tile, quick access), selectClient (voucher windows) and locateClient.
#include "shell/ui/AppContext.h"

namespace zud::clients::ui {
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);
} // namespace zud::clients::ui
