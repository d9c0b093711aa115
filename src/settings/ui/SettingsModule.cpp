#include "settings/ui/SettingsModule.h"

#include "settings/ui/SettingsPages.h"
#include "settings/ui/Themes.h"
#include "shell/ui/Guard.h"

#include <QCheckBox>
#include <QPointer>
#include <memory>

namespace zud::settings::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    // "Général" and "Affichage" once built (their controls hold the parameters shown).
    auto general = std::make_shared<QPointer<GeneralPage>>();
    auto display = std::make_shared<QPointer<DisplayPage>>();
    host.setConfigPageBuilder(zud::ui::ConfigEntry::General, [&ctx, &host, general] {
        *general = new GeneralPage(ctx);
        host.setConfigPage(zud::ui::ConfigEntry::General, *general);
    });
    host.setConfigPageBuilder(zud::ui::ConfigEntry::Shop,
                              [&ctx, &host] { host.setConfigPage(zud::ui::ConfigEntry::Shop, new ShopPage(ctx)); });
    host.setConfigPageBuilder(zud::ui::ConfigEntry::Display, [&ctx, &host, display] {
        *display = new DisplayPage(ctx);
        host.setConfigPage(zud::ui::ConfigEntry::Display, *display);
        Params p;
        if (zud::ui::guardedRead(*display, [&] { readParams(ctx.db(), p); }))
            (*display)->load(p.menuStyle);
    });
    host.setThemePalette(new ThemePalette(ctx));

    // Load_Myparam: the controls take the stored parameters (the label choices are the
    // "Rapports" page's, which reads them when it shows) and the home menu its stored style.
    // A page not built yet reads them when it first shows.
    QWidget *main = host.window();
    ctx.actions.loadParams = [&ctx, general, display, main] {
        if (*general)
            (*general)->load();
        Params p;
        if (!zud::ui::guardedRead(main, [&] { readParams(ctx.db(), p); }))
            return;
        if (*display)
            (*display)->load(p.menuStyle);
        else if (ctx.actions.setMenuStyle)
            ctx.actions.setMenuStyle(p.menuStyle == MenuStyle::Modern);
    };
    // Save_Myparam: the four parameters as they stand, each row updated or inserted (what a
    // page not built yet holds is what is stored).
    ctx.actions.saveParams = [&ctx, general, display, main] {
        zud::ui::guarded(*general ? static_cast<QWidget *>(*general) : main, [&] {
            Params p;
            readParams(ctx.db(), p);
            if (*general)
                p.validerAuto = (*general)->validerAutoBox()->isChecked();
            if (*display)
                p.menuStyle = (*display)->style();
            saveParams(ctx.db(), p);
        });
    };
}

} // namespace zud::settings::ui
