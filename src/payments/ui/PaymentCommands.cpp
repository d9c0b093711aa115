/*
 * Runs the three payment commands behind the windows' buttons. Each command checks the session's
 * right, gets the user's input through the shared entry dialog or a confirmation question, and
 * calls the storage function through zud::ui::guarded. Any refusal Outcome is turned into a
 * message. The caller gets back only an id or a bool and reloads its own list from that. There is
 * one editor for all commands, so each command must call prepareNew or prepareModify before
 * showing it, or the fields would still hold the previous entry.
 */
#include "payments/ui/PaymentCommands.h"

#include "payments/Payments.h"
#include "payments/ui/Tfrm_EditVersement.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

#include <QDateTime>

namespace zud::payments::ui {

using zud::shell::Perm;

namespace {
QString noRowText() { return QStringLiteral("Liste est vide"); }

// Shows the refusal `o` when it is one; true then.
bool refusedBy(Outcome o, bool deleting, QWidget *parent) {
    if (o == Outcome::Ok)
        return false;
    zud::ui::As_MSG(outcomeText(o, deleting), true, parent);
    return true;
}

// Payment `id` as read for a modification (`deleting` false) or a deletion: the user's right,
// a current row and a free payment. Otherwise the user is told why and nothing is returned.
std::optional<Payment> paymentToChange(zud::ui::AppContext &ctx, Perm right, qint64 id, bool deleting, QWidget *parent) {
    if (zud::ui::refused(ctx.session, right, parent))
        return std::nullopt;
    // An id of 0 or less means the list had no current row. The user sees the empty-list message
    // instead of a lookup.
    if (id <= 0) {
        zud::ui::As_MSG(noRowText(), true, parent);
        return std::nullopt;
    }
    // p is empty when the guarded read did not complete. Otherwise *p is loadPayment's own
    // optional, which is empty when the row no longer exists.
    const auto p = zud::ui::guardedRead(parent, [&] { return loadPayment(ctx.db(), id); });
    // changeable turns a vanished row into NoPayment and a voucher payment into VoucherPayment.
    // `deleting` only changes the wording of the message.
    if (!p || refusedBy(changeable(*p), deleting, parent))
        return std::nullopt;
    return **p;
}
} // namespace

PaymentCommands::PaymentCommands(zud::ui::AppContext &ctx, QWidget *dialogParent)
    : QObject(dialogParent), ctx_(ctx), editor_(new Tfrm_EditVersement(dialogParent)) {}

qint64 PaymentCommands::add(QWidget *parent, qint64 client) {
    if (zud::ui::refused(ctx_.session, Perm::Vers_Ajouter, parent))
        return 0;
    editor_->prepareNew();
    if (zud::ui::ShowFFform(editor_, parent) != zud::ui::mrOk)
        return 0;
    const Entry entry = editor_->entry();
    // The date and time are taken from one reading of the clock. Two separate readings just before
    // midnight could store one day's date with the next day's time.
    const QDateTime now = QDateTime::currentDateTime();
    const auto added = zud::ui::guarded(
        parent, [&] { return addPayment(ctx_.db(), client, entry, now.date(), now.time(), ctx_.session.CurrentUser); });
    // added is empty when the guarded call did not return normally. A returned refusal, such as
    // NotPositive, is shown and nothing is reported as saved.
    if (!added || refusedBy(added->outcome, false, parent))
        return 0;
    return added->Id_versement;
}

bool PaymentCommands::modify(QWidget *parent, qint64 id) {
    const std::optional<Payment> p = paymentToChange(ctx_, Perm::Vers_Modifier, id, false, parent);
    if (!p)
        return false;
    editor_->prepareModify(*p);
    if (zud::ui::ShowFFform(editor_, parent) != zud::ui::mrOk)
        return false;
    const Entry entry = editor_->entry();
    const QDateTime now = QDateTime::currentDateTime();
    const auto o = zud::ui::guarded(
        parent, [&] { return modifyPayment(ctx_.db(), id, entry, now.date(), now.time(), ctx_.session.CurrentUser); });
    if (!o || refusedBy(*o, false, parent))
        return false;
    return true;
}

bool PaymentCommands::remove(QWidget *parent, qint64 id) {
    const std::optional<Payment> p = paymentToChange(ctx_, Perm::Vers_Suppr, id, true, parent);
    if (!p)
        return false;
    // This names the payment in the question by its number and amount, for example "N° 42 : "
    // followed by the formatted amount.
    const QString what = QStringLiteral("N° %1 : %2").arg(id).arg(formatMoney(p->Montant));
    if (zud::ui::asDestructiveConfirmation(QStringLiteral("Êtes vous sûr de sûpprimer le versement selectionné"), what, parent) !=
        zud::ui::mrYes)
        return false;
    const auto o = zud::ui::guarded(parent, [&] { return deletePayment(ctx_.db(), id, ctx_.session.CurrentUser); });
    if (!o || refusedBy(*o, true, parent))
        return false;
    return true;
}

} // namespace zud::payments::ui
