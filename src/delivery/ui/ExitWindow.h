#pragma once
// Tfrm_Bon_de_sortie: the exit voucher window. It edits the scratch voucher held by an
// ExitVoucher (started or opened by the caller): the client, machine lines picked from the
// client's workshop machines, free lines, unit prices and quantities, the payment.
// "Sauvegarder " writes the voucher (one transaction) and closes with OK; the caller then
// validates it when choice().validate, prints what choice() asks for, or, on Cancel, drops the
// scratch copy. A validated voucher is shown read-only: saving it writes nothing, and its
// "Dévalider" box asks the caller to devalidate it.
#include "delivery/ExitVoucher.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/VoucherDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zud::ui {
class MoneyEdit;
}

namespace zud::ui {
class ListView;
class TitleBar;
class VoucherHead;
} // namespace zud::ui

namespace zud::delivery::ui {

class ExitLinesModel;
class Tfrm_Ajt_BS_Autres;
class Tfrm_Client_machines_BonSortie;
class TFrm_BS_confirmVersement;

// What the option boxes ask for after a save.
struct ExitWindowChoice {
    bool validate = false, printA4 = false, withBalance = false, preview = false, printerOptions = false;
};

class Tfrm_Bon_de_sortie : public zud::ui::VoucherDialog {
    Q_OBJECT
public:
    Tfrm_Bon_de_sortie(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // Prepares the window on `voucher` (already started or opened) with `title`.
    void begin(ExitVoucher *voucher, const QString &title);
    // Voucher number written by the last accepted "Sauvegarder " (0 before).
    qint64 savedId() const { return savedId_; }
    // isModified(), Annuler_btnClick() and closeClick() (the "X") are the VoucherDialog's.
    // A validated voucher, shown read-only.
    bool isReadOnly() const { return readOnly_; }
    ExitWindowChoice choice() const;

    // Commands of the window.
    void Btn_SelectClick() override;
    void btn_AjouterReparationClick(); // machine lines, through the picker
    void btn_AjouterAutresClick();     // free lines
    void deleteLineClick(qint64 idBondetail);
    void btn_VersementTotalClick();
    void btn_SaveClick() override;
    // Adds machine `idMachine`'s line (the picker's "Ajouter "); false when not added.
    bool addMachine(qint64 idMachine);

    Tfrm_Client_machines_BonSortie *picker() const { return picker_; }
    Tfrm_Ajt_BS_Autres *freeLineDialog() const { return freeLine_; }
    TFrm_BS_confirmVersement *paymentConfirmation() const { return confirm_; }
    zud::ui::ListView *lineGrid() const { return grid_; }
    ExitLinesModel *linesModel() const { return model_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void addLineKey() override { btn_AjouterReparationClick(); }
    bool eventFilter(QObject *o, QEvent *e) override;
    void done(int r) override;

private:
    bool addFreeLine(const QString &designation, Money amount, int quantity);
    // Runs the client selection when the voucher has no client; whether it has one now.
    bool ensureClient();
    void showClient();
    void placePicker();
    void refreshLines(qint64 selectLine = 0);
    void showTotals();
    // Writes the payment typed; false (nothing written) when the field does not read, the
    // reason shown under it, or when the write failed.
    bool commitPayment();
    void updateOptions();
    void applyReadOnly();
    Money linesTotal() const;
    bool editingCell() const; // a price or quantity is being typed

    zud::ui::AppContext &ctx_;
    ExitVoucher *voucher_ = nullptr;
    bool readOnly_ = false;
    qint64 savedId_ = 0;
    Money payment_; // as written to the voucher

    zud::ui::TitleBar *title_;
    zud::ui::VoucherHead *head_;
    QPushButton *btnAddMachine_, *btnAddOther_;
    QLabel *validStamp_, *count_;
    zud::ui::ListView *grid_;
    ExitLinesModel *model_;
    QLabel *total_;
    zud::ui::MoneyEdit *versement_;
    QPushButton *btnFill_;
    QLabel *rest_;
    QLabel *restCaption_; // "Reste à payer :" or "À rendre :"
    QCheckBox *cbValider_, *cbFormatA4_, *cbAvecSolde_, *cbApercu_, *cbPrinterOptions_;
    QPushButton *btnSave_, *btnCancel_;
    Tfrm_Client_machines_BonSortie *picker_;
    Tfrm_Ajt_BS_Autres *freeLine_;
    TFrm_BS_confirmVersement *confirm_;
};

} // namespace zud::delivery::ui
