/*
 * Backs the exit-voucher list page with the commands that create, modify, validate or devalidate,
 * and print vouchers, and hands them to the rest of the program through the context's actions.
 * Each command checks the user's right, then reads or writes inside zud::ui::guarded or
 * guardedRead calls. An empty result from those calls stops the command. A voucher is edited as a
 * stack-local ExitVoucher shown in one window that is reused for every voucher. After a save or a
 * toggle the list is moved onto that voucher, and a save's window choices may then validate and
 * print it. install builds the page, makes the commands its child and fills the page callbacks and
 * the application actions.
 */
#include "delivery/ui/DeliveryModule.h"

#include "delivery/ExitVoucher.h"
#include "delivery/ui/ExitListPage.h"
#include "delivery/ui/ExitWindow.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/VoucherDialog.h"
#include "storage/Palette.h"
#include "workshop/MachineStates.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QTime>
#include <algorithm>

namespace zud::delivery::ui {

using shell::Perm;

namespace {
// The exit list's own wording of an empty list (validate and modify commands).
QString emptyExitList() { return QStringLiteral("Liste est vide "); }
} // namespace

// Parented to the page, so the commands are deleted with it; dialogParent_ only serves as the
// parent of the window and of the messages.
DeliveryCommands::DeliveryCommands(zud::ui::AppContext &ctx, ExitListPage *page, QWidget *dialogParent)
    : QObject(page), ctx_(ctx), page_(page), dialogParent_(dialogParent) {}

// window_ is mutable so that this const getter can create it; the same window is then re-primed by
// begin() for each voucher.
Tfrm_Bon_de_sortie *DeliveryCommands::window() const {
    // Made on first use: the program opens without building a window it may not need.
    if (!window_)
        window_ = new Tfrm_Bon_de_sortie(ctx_, dialogParent_);
    return window_;
}

void DeliveryCommands::showInList(qint64 id) {
    // Off screen the list was only marked by the refresh: it goes to the voucher when it shows.
    if (!page_->isVisible())
        page_->locateWhenShown(id);
    else
        page_->locateOrReload(id, dialogParent_);
}

// The voucher lives on the caller's stack, so the window must be finished with it before this
// returns; savedId() and choice() are read only when showVoucherWindow reports a save.
void DeliveryCommands::showVoucher(ExitVoucher &voucher, const QString &title) {
    window()->begin(&voucher, title);
    // Abandoned, the voucher's machines are untouched too.
    if (zud::ui::showVoucherWindow(window(), voucher, ctx_.refresh, dialogParent_))
        afterSave(window()->savedId(), window()->choice());
}

// The default clientId 0 leaves the client at 0. setClient runs in the same guarded call right
// after startNew, while the voucher still has no lines, so it cannot be refused there.
void DeliveryCommands::btn_bonsSortie_AjouterClick(qint64 clientId) {
    if (zud::ui::refused(ctx_.session, Perm::BonS_Ajouter, dialogParent_))
        return;
    ExitVoucher voucher(ctx_.db(), ctx_.session.CurrentUser);
    if (!zud::ui::guarded(dialogParent_, [&] {
            voucher.startNew(QDate::currentDate(), QTime::currentTime());
            if (clientId > 0)
                voucher.setClient(clientId);
        }))
        return;
    showVoucher(voucher, text::titleNew());
}

// The window to report to is the caller's when given, else dialogParent_.
void DeliveryCommands::New_BONSortie_FromAtlier(qint64 machineId, QWidget *parent) {
    QWidget *p = parent ? parent : dialogParent_;
    // The machine first (gone, or already on a voucher), then the right to create.
    const auto machine = zud::ui::guardedRead(p, [&] { return workshop::loadMachine(ctx_.db(), machineId); });
    // An empty optional means the read failed; a present but false value means no such machine.
    if (!machine)
        return;
    if (!*machine) {
        zud::ui::As_MSG(shell::emptyListText(), true, p);
        return;
    }
    if ((*machine)->sortie) {
        zud::ui::As_MSG(text::alreadyOnVoucher(), true, p);
        return;
    }
    // startForMachine repeats both checks; its StartRefusal covers a machine changed between the
    // read above and the start.
    if (zud::ui::refused(ctx_.session, Perm::BonS_Ajouter, p))
        return;
    ExitVoucher voucher(ctx_.db(), ctx_.session.CurrentUser);
    const auto started = zud::ui::guarded(
        p, [&] { return voucher.startForMachine(machineId, QDate::currentDate(), QTime::currentTime()); });
    if (!started)
        return;
    switch (*started) {
    case StartRefusal::None:
        break;
    case StartRefusal::NoMachine:
        zud::ui::As_MSG(shell::emptyListText(), true, p);
        return;
    case StartRefusal::AlreadyOnVoucher:
        zud::ui::As_MSG(text::alreadyOnVoucher(), true, p);
        return;
    }
    showVoucher(voucher, text::titleNew());
}

// Gives 0 after a refused right, and after the empty-list message when there is no current row.
// std::max turns a negative id into 0, e.g. currentId() = -1 gives the message and 0, so callers
// can test the result as a boolean.
qint64 DeliveryCommands::currentVoucherFor(Perm right) {
    if (zud::ui::refused(ctx_.session, right, dialogParent_))
        return 0;
    const qint64 id = page_->currentId();
    if (id <= 0)
        zud::ui::As_MSG(emptyExitList(), true, dialogParent_);
    return std::max<qint64>(id, 0);
}

void DeliveryCommands::btn_bonsSortie_ModifierClick() {
    if (const qint64 id = currentVoucherFor(Perm::BonS_Modifier))
        editVoucher(id);
}

void DeliveryCommands::editVoucher(qint64 idBonS) {
    // The list stands on the voucher being modified, whichever way the command came.
    page_->locate(idBonS);
    ExitVoucher voucher(ctx_.db(), ctx_.session.CurrentUser);
    // A failed read returns silently, while a voucher that is not stored gets the empty-list
    // message.
    const std::optional<bool> opened = zud::ui::guardedRead(dialogParent_, [&] { return voucher.openExisting(idBonS); });
    if (!opened)
        return;
    if (!*opened) {
        zud::ui::As_MSG(emptyExitList(), true, dialogParent_);
        return;
    }
    showVoucher(voucher, text::titleModify());
}

// A draft goes straight to toggleVoucher; a validated one only after confirmDevalidation says yes.
void DeliveryCommands::btn_bonsSortie_ValiderClick() {
    const qint64 id = currentVoucherFor(Perm::BonS_validerNonV);
    if (id > 0 && confirmDevalidation(id))
        toggleVoucher(id);
}

// The payment is read only for a validated voucher, because only the devalidation question shows
// it. A failed read returns false, so nothing is toggled.
bool DeliveryCommands::confirmDevalidation(qint64 idBonS) {
    bool validated = false;
    Money payment;
    if (!zud::ui::guardedRead(dialogParent_, [&] {
            validated = exitVoucherValidated(ctx_.db(), idBonS);
            if (validated)
                payment = exitVoucherPayment(ctx_.db(), idBonS);
        }))
        return false;
    return !validated || zud::ui::asDestructiveConfirmation(text::confirmDevalidate(idBonS, payment), QString(), dialogParent_) ==
                             zud::ui::mrYes;
}

// The right is checked again here because afterSave calls this directly, without
// currentVoucherFor.
bool DeliveryCommands::toggleVoucher(qint64 idBonS) {
    if (zud::ui::refused(ctx_.session, Perm::BonS_validerNonV, dialogParent_))
        return false;
    // On the not-found and failure paths the hold ends with this scope; on success it is released
    // explicitly between turning the page's updates off and on again.
    shell::RefreshHub::Hold hold(ctx_.refresh);
    const auto done = zud::ui::guarded(dialogParent_,
                                       [&] { return toggleValidation(ctx_.db(), idBonS, ctx_.session.CurrentUser); });
    if (!done)
        return false;
    if (*done == Toggle::NotFound) {
        // Gone since the list was read: the list shows what is stored now.
        zud::ui::As_MSG(emptyExitList(), true, dialogParent_);
        ctx_.refresh.RefreshDATABASE();
        return false;
    }
    // The list stays still while the lists re-read the voucher, its machines and its client.
    page_->setUpdatesEnabled(false);
    hold.release();
    showInList(idBonS);
    page_->setUpdatesEnabled(true);
    const bool validated = *done == Toggle::Validated;
    zud::ui::ShowValid(validated ? text::validated(idBonS) : text::devalidated(idBonS),
                       validated ? &Palette::validated : &Palette::devalidated, dialogParent_);
    return true;
}

// Does nothing when no print action is installed; the page's preview box supplies the first print
// option, the second is false.
void DeliveryCommands::printCurrent(bool withBalance) {
    if (!ctx_.actions.printExit)
        return;
    const qint64 id = page_->currentId();
    if (id <= 0) {
        zud::ui::As_MSG(QStringLiteral("Liste est vide"), true, dialogParent_);
        return;
    }
    ctx_.actions.printExit(dialogParent_, id, withBalance, {page_->previewOption()->isChecked(), false});
}

// The list moves onto the voucher first, then any validation runs, then printing, so a printout
// made with "Valider" ticked reflects the validated voucher.
void DeliveryCommands::afterSave(qint64 id, const ExitWindowChoice &choice) {
    showInList(id);
    // "Valider" ticked: the voucher just saved, whichever voucher the list stood on before.
    if (choice.validate)
        toggleVoucher(id);
    if (choice.printA4 && ctx_.actions.printExit)
        ctx_.actions.printExit(dialogParent_, id, choice.withBalance, {choice.preview, choice.printerOptions});
}

// The lambdas keep raw pointers to commands and page and a reference to ctx, so they stay usable
// only while those live.
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    auto *page = new ExitListPage(ctx);
    auto *commands = new DeliveryCommands(ctx, page, host.window());
    commands->setObjectName(QStringLiteral("DeliveryCommands"));
    page->onCreate = [commands] { commands->btn_bonsSortie_AjouterClick(); };
    page->onModify = [commands] { commands->btn_bonsSortie_ModifierClick(); };
    page->onValidate = [commands] { commands->btn_bonsSortie_ValiderClick(); };
    page->onPrint = [commands](bool withBalance) { commands->printCurrent(withBalance); };

    ctx.actions.newExit = [commands](qint64 clientId) { commands->btn_bonsSortie_AjouterClick(clientId); };
    ctx.actions.newExitForMachine = [commands](QWidget *parent, qint64 machineId) {
        commands->New_BONSortie_FromAtlier(machineId, parent);
    };
    // The list and its page first, on the voucher; then the modification and its right.
    ctx.actions.editExit = [commands, page, &ctx](qint64 id) {
        if (ctx.actions.selectTab)
            ctx.actions.selectTab(zud::ui::Tab::Exits);
        page->loadAndLocate(id);
        if (zud::ui::refused(ctx.session, Perm::BonS_Modifier))
            return;
        commands->editVoucher(id);
    };
    // Unlike showInList, the reload here uses the page itself as the parent of any message.
    ctx.actions.locateExit = [page, &ctx](qint64 id) {
        if (ctx.actions.selectTab)
            ctx.actions.selectTab(zud::ui::Tab::Exits);
        page->locateOrReload(id, page);
    };
    host.setPage(zud::ui::Page::Exits, page, page->actionBar());
}

} // namespace zud::delivery::ui
