#include "catalogue/ui/CatalogueModule.h"

#include "catalogue/ui/CatalogueActions.h"
#include "catalogue/ui/MachinesPage.h"
#include "catalogue/ui/TravauxPannesPage.h"

namespace zud::ui {

void installCatalogue(AppContext &ctx, PageHost &host) {
    host.setConfigPage(QStringLiteral("Machines"), new catalogue::ui::MachinesPage(ctx));
    host.setConfigPage(QStringLiteral("Travaux && Pannes"), new catalogue::ui::TravauxPannesPage(ctx));
    AppContext *c = &ctx;
    ctx.actions.addCatalogueEntry = [c](QWidget *parent, int kind, qint64 parentId) {
        catalogue::ui::addEntry(*c, parent, kind, parentId);
    };
    // The works picker of a machine: a new price-list entry, written without a journal entry.
    ctx.actions.newPriceListEntry = [c](QWidget *parent, const QString &description) {
        return catalogue::ui::addWork(*c, parent, description, /*journal*/ false);
    };
}

} // namespace zud::ui
