#pragma once
// Settings page "Utilisateurs / Réparateurs ": the users, "Ajouter", and the user
// form on a row (double-click or its modify button).
#include "shell/ui/AppContext.h"

#include <QWidget>

class QTableWidget;

namespace zud::ui {

class TFrm_Ajt_Utilisateur;

class UsersPage : public QWidget {
    Q_OBJECT
public:
    UsersPage(AppContext &ctx, QWidget *parent = nullptr);
    ~UsersPage() override;

    void reload();
    qint64 currentUser() const;
    bool locate(qint64 code);
    TFrm_Ajt_Utilisateur *form() const { return form_; }

    void Config_Btn_Ajt_UtilisateurClick();
    void ModifierUtilisateurExecute(qint64 code);

protected:
    void showEvent(QShowEvent *e) override;

private:
    AppContext &ctx_;
    QTableWidget *grid_;
    TFrm_Ajt_Utilisateur *form_;
    int hubHandle_ = 0;
};

} // namespace zud::ui
