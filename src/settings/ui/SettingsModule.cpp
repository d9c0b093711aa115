#include "settings/ui/SettingsModule.h"

#include "settings/ui/SettingsPages.h"
#include "shell/ui/Guard.h"

#include <QCheckBox>

namespace zud::settings::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    auto *general = new GeneralPage(ctx);
    host.setConfigPage(zud::ui::ConfigEntry::General, general);
    host.setConfigPage(zud::ui::ConfigEntry::Shop, new ShopPage(ctx));

    // Load_Myparam: the controls take the stored parameters (the label choices are the
    // "Rapports" page's, which reads them when it shows).
    ctx.actions.loadParams = [general] { general->load(); };
    // Save_Myparam: the four parameters as they stand, each row updated or inserted.
    ctx.actions.saveParams = [&ctx, general] {
        zud::ui::guarded(general, [&] {
            Params p;
            readParams(ctx.db(), p);
            p.validerAuto = general->validerAutoBox()->isChecked();
            saveParams(ctx.db(), p);
        });
    };
}

} // namespace zud::settings::ui
