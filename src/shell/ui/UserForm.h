#pragma once
// The user form TFrm_Ajt_Utilisateur: one dialog for adding and modifying a user
// and its permission row. It edits copies; the caller saves on OK.
#include "shell/Users.h"

#include <QDialog>
#include <map>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zud::ui {

class TitleBar;

class TFrm_Ajt_Utilisateur : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Ajt_Utilisateur(QWidget *parent = nullptr);

    // A new user numbered `code`; the default picture of `appPath` when it exists.
    void openForAdd(qint64 code, const QString &appPath);
    // An existing user. `mayClearPassword`: the person at the keyboard is an administrator.
    void openForModify(const shell::UserRecord &user, const shell::Permissions &perms, const QString &appPath,
                       bool mayClearPassword);

    bool isAdding() const { return adding_; }
    shell::UserRecord record() const;
    shell::Permissions permissions() const { return perms_; }
    shell::PasswordChange passwordChange() const;

    // OK: refuses an empty name with the error line, else accepts.
    void btn_SaveClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void setAdminMode(bool admin);
    void setAll(bool value);
    void showPicture();
    void changePicture();
    void removePicture();
    void syncChecks();

    bool adding_ = true;
    shell::UserRecord user_;
    shell::Permissions perms_;
    QString appPath_;
    QByteArray picture_;
    TitleBar *topBar_;
    QLabel *title_;
    QLineEdit *name_;
    QLineEdit *password_;
    QCheckBox *showPassword_;
    QCheckBox *clearPassword_;
    QLabel *pictureLabel_;
    QSpinBox *profit_;
    QRadioButton *custom_;
    QRadioButton *admin_;
    QPushButton *checkAll_;
    QPushButton *uncheckAll_;
    QFrame *error_;
    QPushButton *save_;
    std::map<int, QCheckBox *> checks_; // by Perm
};

} // namespace zud::ui
