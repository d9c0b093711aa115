#pragma once
// The account details window: a non-modal window over the client list's current
// client, with its picture and its totals recomputed each time it is shown.
#include "clients/Clients.h"
#include "shell/ui/AppContext.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace zud::ui {
class TitleBar;
}

namespace zud::clients::ui {

class ClientsPage;

class Tfrm_UserProper : public QWidget {
    Q_OBJECT
public:
    Tfrm_UserProper(zud::ui::AppContext &ctx, ClientsPage &page, QWidget *parent);

    // Shows the window for the list's current client: picture, totals recomputed.
    void FormShow();
    qint64 clientId() const { return client_.id_client; }
    const Client &shownClient() const { return client_; }

    void lnk_modifierClick();
    void btnrClick();
    // "NOUVEAU / BON DE SORTIE": a new exit voucher for this client, as its reception twin.
    void btnsClick();
    void lnk_versementsClick();
    void btnvClick();
    void navigate(int delta);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void fill();

    zud::ui::AppContext &ctx_;
    ClientsPage &page_;
    Client client_;
    zud::ui::TitleBar *title_;
    QLabel *picture_, *name_, *phone_, *type_;
    QLabel *totalVente_, *versment_, *soldeInitial_, *solde_;
    QPushButton *modifier_, *versements_, *btnv_, *btnr_, *btns_;
    QToolButton *prev_, *next_;
};

} // namespace zud::clients::ui
