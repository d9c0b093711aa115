#pragma once
// The "BONS DE RECEPTION" page (ZevappsTaB_BonsDeReception) and its action bar
// (Top_barTab_BonsDeReception): the voucher list, its search and its commands.
#include "reception/ReceptionList.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/ListPage.h"

#include <functional>

namespace zud::reception::ui {

class ReceptionListPage : public zud::ui::ListPage {
    Q_OBJECT
public:
    explicit ReceptionListPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    QAction *modeAction(ListSearchMode m) const { return searchModeAction(int(m)); }
    // The print menu (pm_bonsreception_Print), also the context menu's "Imprimer": its entries
    // print the list's voucher through actions.printReception, with the preview when the
    // "Aperçu" box is ticked. Disabled while that action is not set.
    void printCurrent(zud::ui::ReceptionDoc doc);

    void setMode(ListSearchMode m) { setSearchMode(int(m)); }
    ListSearchMode mode() const { return ListSearchMode(searchMode()); }

    // Set by the module: "Supprimer" (hidden).
    std::function<void()> onDelete;

protected:
    bool canPrint() const override { return bool(context().actions.printReception); }
    // Each showing closes the filter row.
    void shown() override;
};

} // namespace zud::reception::ui
