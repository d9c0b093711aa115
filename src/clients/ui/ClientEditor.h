#pragma once
// The client editor: a modal dialog over one client record, five tabs of fields.
// It checks the name rules and writes the picture file; the caller posts the record.
#include "clients/Clients.h"
#include "shell/Session.h"

#include <QDialog>
#include <QPixmap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zud::ui {
class TitleBar;
}

namespace zud::clients::ui {

class DateField;
class ErrorPanel;

class TFrm_ajt_Client : public QDialog {
    Q_OBJECT
public:
    TFrm_ajt_Client(shell::Session &session, QWidget *parent = nullptr);

    // Prepares the dialog for a new client (default picture by sex, "HOMME").
    void prepareNew(const Client &c);
    // Prepares it for an existing client (its own picture, or an empty photo box).
    void prepareModify(const Client &c);

    // The record with the editor's fields (valid after OK).
    Client client() const { return record_; }
    bool isModifying() const { return modifying_; }

    QString OriginalClientName;
    bool UsesDefaultPicture = false;

    void Btn_AjouterClick();
    const QPixmap &photo() const { return photo_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QLineEdit *addLine(const QString &name, int maxLength);
    void prepare(const Client &c);
    void loadFields(const Client &c);
    void readFields(Client &c) const;
    void setPhoto(const QPixmap &pm);
    void sexClicked();
    void titleDoubleClicked();
    void tabShown(int index);

    shell::Session &session_;
    Client record_;
    bool modifying_ = false;
    QPixmap photo_;

    zud::ui::TitleBar *title_;
    QTabWidget *tabs_;
    ErrorPanel *error_;
    QComboBox *type_;
    QLineEdit *RaisonSocial_, *Telephone_, *Nom_, *Prenom_, *Ville_, *Region_, *Adresse_;
    QRadioButton *homme_, *femme_;
    QLineEdit *Carte_IdentNo_, *LieuDeNaissance_, *Profession_, *Telephone2_, *Telephone3_, *Telephone4_;
    DateField *DatedeNaissance_;
    QLineEdit *PassportNo_, *PDelivrePar_, *RC_RC_, *RC_N_ART_, *RC_IDENT_;
    DateField *PDateDeDelivrance_, *PDateDeValidite_;
    QPlainTextEdit *remarques_;
    QLineEdit *SoldeIinital_;
    QLabel *photoBox_;
    QPushButton *save_, *cancel_;
};

} // namespace zud::clients::ui
