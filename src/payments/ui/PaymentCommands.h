#pragma once
// The commands on payments, shared by the payments window and the account details window's
// "+ VERSEMENT": each checks its permission and the refusals, shows the entry dialog or the
// question, stores the change (one transaction, the client's totals included) and refreshes
// the lists with what it wrote.
#include "shell/ui/AppContext.h"

#include <QObject>

namespace zud::payments::ui {

class Tfrm_EditVersement;

class PaymentCommands : public QObject {
    Q_OBJECT
public:
    // The entry dialog is made once, over `dialogParent`.
    PaymentCommands(zud::ui::AppContext &ctx, QWidget *dialogParent);

    // A new free payment of `client` (Vers_Ajouter). Returns its Id_versement, 0 when none was saved.
    qint64 add(QWidget *parent, qint64 client);
    // The amount and details of free payment `id` (Vers_Modifier); `id` 0 is an empty list.
    bool modify(QWidget *parent, qint64 id);
    // Deletes free payment `id` after the question (Vers_Suppr); `id` 0 is an empty list.
    bool remove(QWidget *parent, qint64 id);

    Tfrm_EditVersement *editor() const { return editor_; }

private:
    zud::ui::AppContext &ctx_;
    Tfrm_EditVersement *editor_;
};

} // namespace zud::payments::ui
