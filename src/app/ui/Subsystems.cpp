#include "app/ui/Subsystems.h"

#include "catalogue/ui/CatalogueModule.h"
#include "clients/ui/ClientsModule.h"
#include "reception/ui/ReceptionModule.h"
#include "workshop/ui/WorkshopModule.h"

namespace zud::app {

void installSubsystems(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    zud::ui::installCatalogue(ctx, host);
    installClients(ctx, host);
    zud::ui::installReception(ctx, host);
    installWorkshop(ctx, host);
}

} // namespace zud::app
