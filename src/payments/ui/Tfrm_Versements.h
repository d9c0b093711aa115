#pragma once
// The payments window of one client ("Paiements / Versements "): the client's panel, the
// list of its payment records with their total, and the commands on free payments. It is
// modal and always closes with OK (Escape, Enter, "Fermer", the title bar).
#include "clients/Clients.h"
#include "shell/ui/AppContext.h"

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace zud::ui {
class FilteredGrid;
class TitleBar;
} // namespace zud::ui

namespace zud::payments::ui {

class PaymentCommands;

class Tfrm_Versements : public QDialog {
    Q_OBJECT
public:
    Tfrm_Versements(zud::ui::AppContext &ctx, PaymentCommands &commands, QWidget *parent);

    // Shows `client`'s panel and payments, on payment `payment` when listed, else on the
    // latest. False when the client could not be read (the failure was shown).
    bool openFor(qint64 client, qint64 payment = 0);
    qint64 clientId() const { return client_; }
    qint64 currentPaymentId() const;
    zud::ui::FilteredGrid *grid() const { return grid_; }
    QMenu *contextMenu() const { return menu_; }

    // Commands.
    void btn_AjouterClick();
    void btn_ModifierClick();
    void btn_SupprimerClick();
    // "Selectioner un client ": another client, chosen in the selection dialog; the clients
    // page moves to it and the window lists its payments.
    void btn_SelectClientClick();

    void reject() override; // the window always returns OK

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildColumns();
    void fillClient(const clients::Client &c);
    // Reads the client's payments again and puts the list on `payment` (else the latest).
    void reload(qint64 payment);
    // Makes `payment` current, or the latest payment (the last by date) when it is not listed.
    void locateOrLatest(qint64 payment);
    void updateTotal();

    zud::ui::AppContext &ctx_;
    PaymentCommands &commands_;
    qint64 client_ = 0;
    zud::ui::TitleBar *title_;
    QLabel *picture_, *name_, *phone_, *ville_, *region_;
    QPushButton *selectClient_;
    zud::ui::FilteredGrid *grid_;
    QLabel *total_;
    QPushButton *add_, *modify_, *remove_, *close_;
    QMenu *menu_;
    QAction *addAction_, *modifyAction_, *removeAction_;
};

} // namespace zud::payments::ui
