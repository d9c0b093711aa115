#pragma once
// Tfrm_Bon_de_Reception: the reception voucher window. It works on the scratch voucher
// held by a ReceptionVoucher; "Sauvegarder" writes it to the stored tables (one
// transaction, journalled) and closes with OK.
#include "reception/ReceptionVoucher.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/VoucherDialog.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStandardItemModel;

namespace zud::ui {
class ListView;
class TitleBar;
class VoucherHead;
} // namespace zud::ui

namespace zud::reception::ui {

class TFrm_Bon_R_detailsEdt;

// What the print options ask for after a save.
struct PrintChoice {
    bool formatA4 = false, formatA6 = false, labels = false, preview = false, printerOptions = false;
    bool any() const { return formatA4 || formatA6 || labels; }
};

class Tfrm_Bon_de_Reception : public zud::ui::VoucherDialog {
    Q_OBJECT
public:
    Tfrm_Bon_de_Reception(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // Prepares the window on `voucher` (started or loaded by the caller) with `title`; a
    // `clientId` > 0 becomes the voucher's client (a new voucher opened for a client).
    void begin(ReceptionVoucher *voucher, const QString &title, qint64 clientId = 0);
    // Voucher number written by the last accepted "Sauvegarder" (0 before).
    qint64 savedId() const { return savedId_; }
    PrintChoice printChoice() const;

    // Commands of the window.
    void Btn_SelectClick() override;
    void btn_InsertClick();
    void btn_DesignationModifierClick();
    void btn_deleteClick();
    void btn_SaveClick() override;

    TFrm_Bon_R_detailsEdt *lineEditor() const { return editor_; }
    zud::ui::ListView *lineList() const { return lines_; }
    // Makes the line of machine `idMachine` current; false when absent.
    bool selectLine(qint64 idMachine);

protected:
    void addLineKey() override { btn_InsertClick(); }
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FormShow(qint64 clientId);
    void showClient();
    void refreshLines(qint64 selectMachine = 0);
    void updatePrintOptions();
    qint64 currentMachine() const;

    zud::ui::AppContext &ctx_;
    ReceptionVoucher *voucher_ = nullptr;
    qint64 savedId_ = 0;

    zud::ui::TitleBar *title_;
    zud::ui::VoucherHead *head_;
    zud::ui::ListView *lines_;
    QStandardItemModel *lineModel_;
    QLabel *count_;
    QPushButton *btnInsert_, *btnModify_, *btnDelete_, *btnSave_, *btnCancel_;
    QCheckBox *cbFormatA4_, *cbFormatA6_, *cbCodeBarre_, *cbApercu_, *cbPrinterOptions_;
    TFrm_Bon_R_detailsEdt *editor_;
};

} // namespace zud::reception::ui
