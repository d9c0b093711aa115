#pragma once
// The "BONS DE SORTIE" page (ZevappsTaB_BonsSortie) and its action bar
// (Top_barTab_Bon_De_livraison): the exit voucher list, its search and its commands.
#include "delivery/ExitLists.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/ListPage.h"

#include <functional>

namespace zud::delivery::ui {

// "VALIDE" / "NON-VALIDE", as the list's "Validation" column shows a voucher.
QString validationText(bool validated);
// The validate command's caption for a voucher: "Dévalider" for a validated one, else "Valider".
QString validateCaption(bool validated);

class ExitListPage : public zud::ui::ListPage {
    Q_OBJECT
public:
    explicit ExitListPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    QAction *modeAction(ExitSearchMode m) const { return searchModeAction(int(m)); }
    QPushButton *validateButton() const { return validate_; }
    QAction *validateAction() const { return validateAct_; }

    // Whether the current voucher is validated (false when the list has none).
    bool currentValidated() const;

    void setMode(ExitSearchMode m) { setSearchMode(int(m)); }
    ExitSearchMode mode() const { return ExitSearchMode(searchMode()); }

    // Set by the module: validate and print. `onPrint` gets whether the balance is printed.
    std::function<void()> onValidate;
    std::function<void(bool withBalance)> onPrint;

protected:
    // The documents come from the printing module.
    bool canPrint() const override { return bool(context().actions.printExit); }

private:
    void updateValidateCaption();
    QPushButton *validate_;
    QAction *validateAct_;
};

} // namespace zud::delivery::ui
