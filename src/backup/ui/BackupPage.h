#pragma once
// The settings page "Sauvegarde/Restauration": the automatic backup's folder and box (posted
// or cancelled), the manual copy, the restoration, the recovery key, and emptying the
// database; with the password question those last two ask first.
#include "backup/BackupSettings.h"
#include "shell/ui/AppContext.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zud::backup::ui {

// "Mot de passe ": "Entrer votre mot de passe :" and a masked entry; OK or cancel.
class TFrmMotDePasse : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMotDePasse(QWidget *parent = nullptr);
    QLineEdit *edit() const { return edit_; }
    QString password() const;

private:
    QLineEdit *edit_;
};

// The installation's key as a recovery code, to print and keep away from the computer.
class TFrmCodeRecuperation : public QDialog {
    Q_OBJECT
public:
    TFrmCodeRecuperation(const QString &code, const QString &shop, QWidget *parent = nullptr);
    QString code() const { return code_; }
    void print();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString code_, shop_;
};

class BackupPage : public QWidget {
    Q_OBJECT
public:
    explicit BackupPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    void load();
    // The record navigator: posts the folder and the box (refused when the automatic backup is
    // on and the folder breaks the local-disk rule), or puts back what is stored.
    void post();
    void cancel();
    bool isModified() const { return modified_; }
    // "...": a folder chosen with the folder chooser.
    void chooseFolder();
    // "Créer une copie de sauvegarde...": the backup window in manual mode.
    void createCopy();
    // "Restaurer...": the restoration window.
    void openRestoration();
    // The recovery code, shown once the user's password is given; the key file written to a
    // folder the user picks.
    void showRecoveryCode();
    void writeKeyFile();
    // "Vider la base de données ": the password, the confirmation, then the emptying.
    void AdvGlowButton12Click();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The logged-in user's password, asked and checked; tells "Mot de passe incorrect".
    bool passwordGiven();
    void setModified(bool on);
    Settings shown() const;

    zud::ui::AppContext &ctx_;
    bool loading_ = false;
    bool modified_ = false;
    QLineEdit *folder_;
    QCheckBox *active_;
    QPushButton *post_, *cancel_;
    QLabel *saved_;
};

} // namespace zud::backup::ui
