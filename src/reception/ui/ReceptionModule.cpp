/*
 * Connects the reception commands to the list page and to the actions the rest of the program
 * calls. install builds the page and a ReceptionCommands object parented to it, then points the
 * page's create, modify and delete callbacks and the context's reception actions at those
 * commands. A create or modify command first checks a permission, then prepares a ReceptionVoucher
 * on its own stack. It then shows the single, lazily made voucher window over that voucher. After
 * a save it moves the list to the saved voucher and prints the ticked documents.
 */
#include "reception/ui/ReceptionModule.h"

#include "reception/ReceptionVoucher.h"
#include "reception/ui/ReceptionListPage.h"
#include "reception/ui/ReceptionWindow.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/VoucherDialog.h"

#include <QLineEdit>

namespace zud::reception::ui {

using shell::Perm;

// The commands are a Qt child of the page, so they are destroyed with it; dialogParent_ only
// parents the messages and the voucher window.
ReceptionCommands::ReceptionCommands(zud::ui::AppContext &ctx, ReceptionListPage *page, QWidget *dialogParent)
    : QObject(page), ctx_(ctx), page_(page), dialogParent_(dialogParent) {}

Tfrm_Bon_de_Reception *ReceptionCommands::window() const {
    // Made on first use: the program opens without building a window it may not need.
    if (!window_)
        window_ = new Tfrm_Bon_de_Reception(ctx_, dialogParent_);
    return window_;
}

// begin must run first: it points the window at this voucher, resets savedId and refills the
// fields. afterSave runs only when showVoucherWindow returns true, and it reads the id that the
// window's save stored.
void ReceptionCommands::showVoucher(ReceptionVoucher &voucher, const QString &title, qint64 clientId) {
    window()->begin(&voucher, title, clientId);
    if (zud::ui::showVoucherWindow(window(), voucher, ctx_.refresh, dialogParent_))
        afterSave(window()->savedId());
}

void ReceptionCommands::btn_BonsReception_AjouterClick(qint64 clientId) {
    if (zud::ui::refused(ctx_.session, Perm::BonR_Ajouter, dialogParent_))
        return;
    ReceptionVoucher voucher(ctx_.db(), ctx_.session.CurrentUser);
    // A false from guarded means startNew did not complete, so no window opens over a half-started
    // voucher.
    if (!zud::ui::guarded(dialogParent_, [&] { voucher.startNew(); })) {
        return;
    }
    showVoucher(voucher, text::titleNew(), clientId);
}

void ReceptionCommands::btn_BonsReception_ModifierClick() {
    if (zud::ui::refused(ctx_.session, Perm::BonR_Modifier, dialogParent_))
        return;
    const qint64 id = page_->currentId();
    // An id of 0 or less means the list has no current voucher, so the message replaces the
    // window.
    if (id <= 0) {
        zud::ui::As_MSG(shell::emptyListText(), true, dialogParent_);
        return;
    }
    editVoucher(id);
}

void ReceptionCommands::editVoucher(qint64 idBonR) {
    // The list stands on the voucher being modified, whichever way the command came.
    page_->locate(idBonR);
    ReceptionVoucher voucher(ctx_.db(), ctx_.session.CurrentUser);
    // There are two outcomes besides success. If there is no value, the read itself failed and the
    // command just stops. If the value is false, no voucher with that id was found and the
    // empty-list message is shown.
    const std::optional<bool> opened = zud::ui::guardedRead(dialogParent_, [&] { return voucher.openExisting(idBonR); });
    if (!opened)
        return;
    if (!*opened) {
        zud::ui::As_MSG(shell::emptyListText(), true, dialogParent_);
        return;
    }
    showVoucher(voucher, text::titleModify());
}

void ReceptionCommands::btn_BonsReception_SupprimerClick() {
    // Reception vouchers are never deleted: with the permission nothing happens.
    zud::ui::refused(ctx_.session, Perm::BonR_Supprimer, dialogParent_);
}

// The list moves first, so it shows the saved voucher even when nothing prints. Each ticked
// document is a separate printReception call with the same mode; for example, A4 and labels ticked
// give two calls, VoucherA4 and then Labels.
void ReceptionCommands::afterSave(qint64 id) {
    page_->locateOrReload(id, dialogParent_);
    const PrintChoice choice = window()->printChoice();
    // any() looks only at the three documents, so ticking just preview or printer options prints
    // nothing.
    if (!choice.any() || !ctx_.actions.printReception)
        return;
    const zud::ui::PrintMode mode{choice.preview, choice.printerOptions};
    using zud::ui::ReceptionDoc;
    if (choice.formatA4)
        ctx_.actions.printReception(dialogParent_, id, ReceptionDoc::VoucherA4, 0, mode);
    if (choice.formatA6)
        ctx_.actions.printReception(dialogParent_, id, ReceptionDoc::SheetA6, 0, mode);
    if (choice.labels)
        ctx_.actions.printReception(dialogParent_, id, ReceptionDoc::Labels, 0, mode);
}

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    auto *page = new ReceptionListPage(ctx);
    auto *commands = new ReceptionCommands(ctx, page, host.window());
    commands->setObjectName(QStringLiteral("ReceptionCommands"));
    page->onCreate = [commands] { commands->btn_BonsReception_AjouterClick(); };
    page->onModify = [commands] { commands->btn_BonsReception_ModifierClick(); };
    page->onDelete = [commands] { commands->btn_BonsReception_SupprimerClick(); };

    ctx.actions.newReception = [commands](qint64 clientId) { commands->btn_BonsReception_AjouterClick(clientId); };
    ctx.actions.modifyReception = [commands] { commands->btn_BonsReception_ModifierClick(); };
    // This path checks BonR_Modifier itself because editVoucher does not, and it shows any refusal
    // with no dialog parent.
    ctx.actions.editReception = [commands, page, &ctx](qint64 id) {
        if (zud::ui::refused(ctx.session, Perm::BonR_Modifier))
            return;
        // The voucher list follows the voucher being modified, saved or not.
        page->loadAndLocate(id);
        commands->editVoucher(id);
    };
    // The tab is switched only when selectTab is set; the page parents any message locateOrReload
    // shows.
    ctx.actions.locateReception = [page, &ctx](qint64 id) {
        if (ctx.actions.selectTab)
            ctx.actions.selectTab(zud::ui::Tab::Reception);
        page->locateOrReload(id, page);
    };
    host.setPage(zud::ui::Page::Reception, page, page->actionBar());
}

} // namespace zud::reception::ui
