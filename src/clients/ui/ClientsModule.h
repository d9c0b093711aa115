#pragma once
// Plugs the client accounts into the main window: the "COMPTES" page and its action
// bar, the list registered with the refresh hub, and the program-wide actions
// newClient (F7, tile, quick access), selectClient (voucher windows) and locateClient.
#include "shell/ui/AppContext.h"

namespace zud::clients::ui {
class ClientsPage;
}

namespace zud::ui {
class PageHost;
}

void installClients(zud::ui::AppContext &ctx, zud::ui::PageHost &host);
