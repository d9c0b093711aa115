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
    const QDateTime now = QDateTime::currentDateTime();
    shell::Changes changed;
    const auto added = zud::ui::guarded(
        parent, [&] { return addPayment(ctx_.db(), client, entry, now.date(), now.time(), ctx_.session.CurrentUser, &changed); });
    if (!added || refusedBy(added->outcome, false, parent))
        return 0;
    ctx_.refresh.RefreshDATABASE(changed);
    return added->Id_versement;
}

bool PaymentCommands::modify(QWidget *parent, qint64 id) {
    if (zud::ui::refused(ctx_.session, Perm::Vers_Modifier, parent))
        return false;
    if (id <= 0) {
        zud::ui::As_MSG(noRowText(), true, parent);
        return false;
    }
    const auto p = zud::ui::guardedRead(parent, [&] { return loadPayment(ctx_.db(), id); });
    if (!p)
        return false;
    if (refusedBy(changeable(*p), false, parent))
        return false;
    editor_->prepareModify(**p);
    if (zud::ui::ShowFFform(editor_, parent) != zud::ui::mrOk)
        return false;
    const Entry entry = editor_->entry();
    const QDateTime now = QDateTime::currentDateTime();
    shell::Changes changed;
    const auto o = zud::ui::guarded(
        parent, [&] { return modifyPayment(ctx_.db(), id, entry, now.date(), now.time(), ctx_.session.CurrentUser, &changed); });
    if (!o || refusedBy(*o, false, parent))
        return false;
    ctx_.refresh.RefreshDATABASE(changed);
    return true;
}

bool PaymentCommands::remove(QWidget *parent, qint64 id) {
    if (zud::ui::refused(ctx_.session, Perm::Vers_Suppr, parent))
        return false;
    if (id <= 0) {
        zud::ui::As_MSG(noRowText(), true, parent);
        return false;
    }
    const auto p = zud::ui::guardedRead(parent, [&] { return loadPayment(ctx_.db(), id); });
    if (!p)
        return false;
    if (refusedBy(changeable(*p), true, parent))
        return false;
    const QString what = QStringLiteral("N° %1 : %2").arg(id).arg((*p)->Montant.toString());
    if (zud::ui::asConfirmation(QStringLiteral("Êtes vous sûr de sûpprimer le versement selectionné"), what, parent) !=
        zud::ui::mrYes)
        return false;
    shell::Changes changed;
    const auto o = zud::ui::guarded(parent, [&] { return deletePayment(ctx_.db(), id, ctx_.session.CurrentUser, &changed); });
    if (!o || refusedBy(*o, true, parent))
        return false;
    ctx_.refresh.RefreshDATABASE(changed);
    return true;
}

} // namespace zud::payments::ui
