#pragma once
// Plug-in of the delivery subsystem: the "BONS DE SORTIE" page, the exit voucher window and
// the commands create / modify / validate / print, offered to the rest of the program through
// AppActions (newExit, newExitForMachine, editExit, locateExit).
#include "shell/Changes.h"
#include "shell/ui/AppContext.h"

#include <QObject>

namespace zud::delivery {
class ExitVoucher;
}

namespace zud::delivery::ui {

class ExitListPage;
class Tfrm_Bon_de_sortie;
struct ExitWindowChoice;

// The delivery commands, owned by the page; one voucher window reused for every voucher.
class DeliveryCommands : public QObject {
    Q_OBJECT
public:
    DeliveryCommands(zud::ui::AppContext &ctx, ExitListPage *page, QWidget *dialogParent);

    // btn_bonsSortie_AjouterClick: a new empty voucher; `clientId` > 0 opens it for that client
    // (the account details window's command).
    void btn_bonsSortie_AjouterClick(qint64 clientId = 0);
    // New_BONSortie_FromAtlier: a new voucher for machine `machineId`, with its line.
    void New_BONSortie_FromAtlier(qint64 machineId, QWidget *parent = nullptr);
    // btn_bonsSortie_ModifierClick: the list's current voucher.
    void btn_bonsSortie_ModifierClick();
    // Opens stored voucher `idBonS` for modification (the list is put on it first).
    void editVoucher(qint64 idBonS);
    // btn_bonsSortie_ValiderClick: validates the list's current voucher, or devalidates it once
    // the user confirms (confirmDevalidation).
    void btn_bonsSortie_ValiderClick();
    // True for a draft; for a validated voucher, asks whether to devalidate it (its payment
    // leaves the client's account), starting on "Non": true on "Oui".
    bool confirmDevalidation(qint64 idBonS);
    // Validates voucher `idBonS` when it is a draft, devalidates it when validated (one
    // transaction), then the lists follow and the notice shows. False when refused or failed.
    bool toggleVoucher(qint64 idBonS);
    // The list's print commands: the current voucher, with the client's balance or not.
    void printCurrent(bool withBalance);

    Tfrm_Bon_de_sortie *window() const; // made on first use
    // After voucher `id` was saved (`changed`: what the save reported): the lists re-read it,
    // the list shows it; then what the window's boxes asked for: the voucher just saved
    // validated (or devalidated), printed.
    void afterSave(qint64 id, const ExitWindowChoice &choice);

private:
    // Shows the window over `voucher` (already started or opened); saved, the lists follow;
    // abandoned, the scratch copy is dropped.
    void showVoucher(ExitVoucher &voucher, const QString &title);
    void dropScratch(ExitVoucher &voucher);
    // The list's current voucher once `right` is checked; 0 after the refusal or the empty-list
    // message.
    qint64 currentVoucherFor(shell::Perm right);
    // The list on voucher `id`, read again when it does not show it yet.
    void showInList(qint64 id);
    zud::ui::AppContext &ctx_;
    ExitListPage *page_;
    QWidget *dialogParent_;
    mutable Tfrm_Bon_de_sortie *window_ = nullptr;
};

// Creates the page and the commands (a child of the page), registers the list lists::Exits
// (id = id_bonS) with the refresh hub and sets the delivery actions.
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);

} // namespace zud::delivery::ui
