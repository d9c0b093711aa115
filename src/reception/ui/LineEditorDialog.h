#pragma once
// TFrm_Bon_R_detailsEdt: the dialog in which one machine line of a reception voucher is
// entered or changed. It edits a copy of the line and a memory list of declared faults;
// the voucher window stores both when the dialog returns OK.
#include "reception/ReceptionLookups.h"
#include "reception/ReceptionVoucher.h"
#include "shell/ui/AppContext.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace zud::ui {
class TitleBar;
}

namespace zud::reception::ui {

class TFLookup;
class TFrm_LoadPannes;
class Tfrm_Client_machines_BonEntre;

class TFrm_Bon_R_detailsEdt : public QDialog {
    Q_OBJECT
public:
    TFrm_Bon_R_detailsEdt(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // Set by the voucher window before showing the dialog.
    void setup(const QString &title, const QString &confirmCaption, const MachineLine &line, qint64 idClient);
    // Fills the memory fault list (the line's rows of panes_dclareTemp).
    void LoadPannes(std::vector<DeclaredFault> faults);

    // The edited line (fields read from the controls) and its declared faults.
    MachineLine line() const;
    const FaultList &faults() const { return faults_; }

    // Commands (also reachable by their buttons and keys).
    void Btn_AjouterClick();
    void btn_InsertClick();
    void btn_deleteClick();
    void panne_supp(int row);
    // The "+" of a level (the editor opens empty), or the drop-down's add with its typed text.
    void catalogueAdd(CatalogueLevel level, const QString &typed = QString());
    void openLookup(CatalogueLevel level);                      // the drop-down of a level
    void chooseLevel(CatalogueLevel level, const PickEntry &e); // bsr_*Execute
    void btn_MachineDejaConsulteClick();

    TFLookup *lookup() const { return lookup_; }
    TFrm_LoadPannes *faultPicker() const { return picker_; }
    Tfrm_Client_machines_BonEntre *machinesDialog() const { return machines_; }
    // Shown over the fault list while it is empty.
    QLabel *faultsEmptyLabel() const { return faultsEmpty_; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void FormShow();
    void refreshIdentity();
    void refreshFaults();
    void applyEnabling();
    void fillRepairers();
    QLineEdit *levelField(CatalogueLevel level) const;

    zud::ui::AppContext &ctx_;
    MachineLine line_;
    FaultList faults_;
    qint64 idClient_ = 0;

    zud::ui::TitleBar *title_;
    QLabel *idMachine_;
    QLineEdit *famille_, *marque_, *modele_, *reference_;
    QPushButton *btnFamille_, *btnMarque_, *btnModele_, *btnReference_;
    QLineEdit *serial_, *barcode_, *remarque_;
    QComboBox *reparateur_, *periorite_;
    QToolButton *remarks_;
    QTableWidget *faultGrid_;
    QLabel *faultsEmpty_;
    QPushButton *btnInsert_, *btnDelete_, *btnDejaConsulte_, *btnAjouter_, *btnAnnuler_;
    TFLookup *lookup_;
    TFrm_LoadPannes *picker_;
    Tfrm_Client_machines_BonEntre *machines_;
};

} // namespace zud::reception::ui
