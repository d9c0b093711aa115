#include "settings/ui/SettingsModule.h"

#include "settings/ui/SettingsPages.h"
#include "shell/ui/Guard.h"

#include <QCheckBox>
#include <QPointer>
#include <memory>

namespace zud::settings::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    // "Général" once built (its controls hold the parameters shown).
    auto general = std::make_shared<QPointer<GeneralPage>>();
    host.setConfigPageBuilder(zud::ui::ConfigEntry::General, [&ctx, &host, general] {
        *general = new GeneralPage(ctx);
        host.setConfigPage(zud::ui::ConfigEntry::General, *general);
    });
    host.setConfigPageBuilder(zud::ui::ConfigEntry::Shop,
                              [&ctx, &host] { host.setConfigPage(zud::ui::ConfigEntry::Shop, new ShopPage(ctx)); });

    // Load_Myparam: the controls take the stored parameters (the label choices are the
    // "Rapports" page's, which reads them when it shows). A page not built yet reads them
    // when it first shows.
    ctx.actions.loadParams = [general] {
        if (*general)
            (*general)->load();
    };
    // Save_Myparam: the four parameters as they stand, each row updated or inserted.
    QWidget *main = host.window();
    ctx.actions.saveParams = [&ctx, general, main] {
        zud::ui::guarded(*general ? static_cast<QWidget *>(*general) : main, [&] {
            Params p;
            readParams(ctx.db(), p);
            if (*general)
                p.validerAuto = (*general)->validerAutoBox()->isChecked();
            saveParams(ctx.db(), p);
        });
    };
}

} // namespace zud::settings::ui
