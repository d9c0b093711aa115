#include "payments/ui/PaymentsModule.h"

#include "payments/ui/PaymentCommands.h"
#include "payments/ui/Tfrm_Versements.h"
#include "shell/ui/Dialogs.h"

#include <QPointer>

namespace zud::payments::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    QWidget *main = host.window();
    auto *commands = new PaymentCommands(ctx, main);
    auto *window = new Tfrm_Versements(ctx, *commands, main);
    QPointer<Tfrm_Versements> w(window);
    QPointer<PaymentCommands> c(commands);

    // The window of `client` (0: the client list's current client, as for a payment that no
    // longer exists), on `payment` when it is still there. Each change refreshes the lists itself.
    ctx.actions.openPayments = [w, main, &ctx](qint64 client, qint64 payment) {
        if (!w)
            return;
        if (client <= 0 && ctx.actions.currentClient)
            client = ctx.actions.currentClient();
        if (client <= 0) {
            zud::ui::As_MSG(QStringLiteral("La liste est vide "), true, main);
            return;
        }
        if (w->openFor(client, payment))
            zud::ui::ShowFFform(w, main);
    };
    ctx.actions.addPayment = [c](QWidget *parent, qint64 client) { return c && client > 0 && c->add(parent, client) > 0; };
}

} // namespace zud::payments::ui
