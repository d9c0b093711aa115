/*
 * Plugs the catalogue into the main window. `install` registers builders that create the two
 * configuration pages only when they are asked for. It also sets the application-wide actions that
 * add a catalogue entry and a price-list entry. The builders keep references to `ctx` and `host`,
 * and the actions keep a pointer to `ctx`, so both must outlive them.
 */
#include "catalogue/ui/CatalogueModule.h"

#include "catalogue/ui/CatalogueActions.h"
#include "catalogue/ui/MachinesPage.h"
#include "catalogue/ui/TravauxPannesPage.h"

namespace zud::catalogue::ui {

using zud::ui::ConfigEntry;

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    host.setConfigPageBuilder(ConfigEntry::Machines,
                              [&ctx, &host] { host.setConfigPage(ConfigEntry::Machines, new MachinesPage(ctx)); });
    host.setConfigPageBuilder(ConfigEntry::WorksAndFaults,
                              [&ctx, &host] { host.setConfigPage(ConfigEntry::WorksAndFaults, new TravauxPannesPage(ctx)); });
    zud::ui::AppContext *c = &ctx;
    ctx.actions.addCatalogueEntry = [c](QWidget *parent, int kind, qint64 parentId, const QString &text) {
        return addEntry(*c, parent, kind, parentId, text);
    };
    // The works picker of the machine window adds to the price list without a journal entry.
    ctx.actions.newPriceListEntry = [c](QWidget *parent, const QString &description) {
        return addWork(*c, parent, description, /*journal*/ false);
    };
}

} // namespace zud::catalogue::ui
