#include "settings/ui/SettingsModule.h"

#include "settings/ui/SettingsPages.h"
#include "settings/ui/Themes.h"
#include "shell/ui/Guard.h"

#include <QCheckBox>

namespace zud::settings::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    auto *general = new GeneralPage(ctx);
    host.setConfigPage(zud::ui::ConfigEntry::General, general);
    host.setConfigPage(zud::ui::ConfigEntry::Shop, new ShopPage(ctx));
    auto *display = new DisplayPage(ctx);
    host.setConfigPage(zud::ui::ConfigEntry::Display, display);
    host.setThemePalette(new ThemePalette(ctx));

    // Load_Myparam: the controls take the stored parameters (the label choices are the
    // "Rapports" page's, which reads them when it shows).
    ctx.actions.loadParams = [&ctx, general, display] {
        general->load();
        Params p;
        if (zud::ui::guardedRead(display, [&] { readParams(ctx.db(), p); }))
            display->load(p.menuStyle);
    };
    // Save_Myparam: the four parameters as they stand, each row updated or inserted.
    ctx.actions.saveParams = [&ctx, general, display] {
        zud::ui::guarded(general, [&] {
            Params p;
            readParams(ctx.db(), p);
            p.validerAuto = general->validerAutoBox()->isChecked();
            p.menuStyle = display->style();
            saveParams(ctx.db(), p);
        });
    };
}

} // namespace zud::settings::ui
