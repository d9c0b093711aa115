#pragma once
// TFrm_ChoixMotDePasse: at the first login of a new installation, the administrator chooses
// a password, or explicitly chooses to go on without one.
#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace zud::ui {

class TFrm_ChoixMotDePasse : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_ChoixMotDePasse(QWidget *parent = nullptr);

    // Empties the fields and names the account.
    void openFor(const QString &fullName);
    // What was chosen once accepted: the password, empty for the explicit choice of none.
    QString password() const;

    // "Enregistrer": both fields filled and equal, else the error line says what is missing.
    void btn_SaveClick();
    // "Continuer sans mot de passe": asks for confirmation, then accepts with no password.
    void btn_SansMotDePasseClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void showError(const QString &text);
    QLabel *intro_;
    QLineEdit *password_;
    QLineEdit *confirm_;
    QCheckBox *show_;
    QFrame *error_;
    QLabel *errorText_;
    bool withoutPassword_ = false;
};

// The explanation shown above the fields, for the account `fullName`.
QString firstPasswordIntro(const QString &fullName);
// The question that confirms going on without a password.
QString noPasswordQuestion();

} // namespace zud::ui
