#pragma once
// Plug-in of the reception subsystem: the "BONS DE RECEPTION" page, the voucher window
// and the commands create / modify / delete, offered to the rest of the program through
// AppActions (newReception, modifyReception, editReception, locateReception).
#include "shell/ui/AppContext.h"

#include <QObject>

namespace zud::reception {
class ReceptionVoucher;
}

namespace zud::reception::ui {

class ReceptionListPage;
class Tfrm_Bon_de_Reception;

// The reception commands, owned by the page; one voucher window reused for every voucher.
class ReceptionCommands : public QObject {
    Q_OBJECT
public:
    ReceptionCommands(zud::ui::AppContext &ctx, ReceptionListPage *page, QWidget *dialogParent);

    // A new voucher; `clientId` > 0 opens it for that client (the account window's command).
    void btn_BonsReception_AjouterClick(qint64 clientId = 0);
    void btn_BonsReception_ModifierClick();
    void btn_BonsReception_SupprimerClick();
    // Opens stored voucher `idBonR` for modification (also from the workshop).
    void editVoucher(qint64 idBonR);

    Tfrm_Bon_de_Reception *window() const; // made on first use
    // After voucher `id` was saved (`changed`: what the save reported): the lists re-read
    // it, the list shows it, the documents ticked in the window are printed (through
    // actions.printReception: the A4 voucher, an A6 sheet per machine, a label per machine).
    void afterSave(qint64 id);

private:
    // Shows the window over `voucher` (already started or opened); saved, the lists follow
    // and the documents print; abandoned, the scratch copy is dropped.
    void showVoucher(ReceptionVoucher &voucher, const QString &title, qint64 clientId = 0);
    void dropScratch(ReceptionVoucher &voucher);
    zud::ui::AppContext &ctx_;
    ReceptionListPage *page_;
    QWidget *dialogParent_;
    mutable Tfrm_Bon_de_Reception *window_ = nullptr;
};

// Creates the page and the commands (a child of the page), registers the list
// lists::Receptions (id = id_bonR) with the refresh hub and sets the reception actions.
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);

} // namespace zud::reception::ui
