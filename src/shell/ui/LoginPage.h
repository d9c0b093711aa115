#pragma once
// The login page (TabUser): step 1 picks a user, step 2 asks the password.
#include "shell/Users.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QFrame;

namespace zud::ui {

class TFrm_ChoixMotDePasse;

class LoginPage : public QWidget {
    Q_OBJECT
public:
    LoginPage(shell::Session &session, QWidget *parent = nullptr);

    // DOLogin of the main window, called with the user who may come in.
    std::function<void(const shell::UserRecord &)> onLogin;
    // The repair command ("Réparer la Base de Données").
    std::function<void()> onRepair;

    // Rereads the user list (keeps the selected user); shows step 1.
    void reload();
    void showStep1();
    bool isPasswordStep() const;
    qint64 selectedUser() const;
    bool errorShown() const;

    void LoginNextClick();
    void LoginButtonClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The first login of a new installation's administrator: the password is chosen (or
    // explicitly none) before coming in. False when the administrator cancelled or the
    // choice could not be saved (told).
    bool passwordChosen();
    void hideError();
    void fitListHeight();
    shell::Session &session_;
    QList<shell::UserRecord> users_;
    shell::UserRecord chosen_;
    QStackedWidget *steps_;
    QListWidget *list_;
    QLabel *stepPicture_;
    QLabel *stepName_;
    QLineEdit *pass_;
    QFrame *error_;
    QPushButton *repair_;
    QTimer errorTimer_;
    TFrm_ChoixMotDePasse *firstPassword_ = nullptr;
};

} // namespace zud::ui
