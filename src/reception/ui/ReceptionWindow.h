#pragma once
// Tfrm_Bon_de_Reception: the reception voucher window. It works on the scratch voucher
// held by a ReceptionVoucher; "Sauvegarder" writes it to the stored tables (one
// transaction, journalled) and closes with OK.
#include "reception/ReceptionVoucher.h"
#include "shell/ui/AppContext.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QStandardItemModel;

namespace zud::ui {
class ListView;
class TitleBar;
}

namespace zud::reception::ui {

class TFrm_Bon_R_detailsEdt;

// What the print options ask for after a save.
struct PrintChoice {
    bool formatA4 = false, formatA6 = false, labels = false, preview = false, printerOptions = false;
    bool any() const { return formatA4 || formatA6 || labels; }
};

class Tfrm_Bon_de_Reception : public QDialog {
    Q_OBJECT
public:
    Tfrm_Bon_de_Reception(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // Prepares the window on `voucher` (started or loaded by the caller) with `title`; a
    // `clientId` > 0 becomes the voucher's client (a new voucher opened for a client).
    void begin(ReceptionVoucher *voucher, const QString &title, qint64 clientId = 0);
    // Voucher number written by the last accepted "Sauvegarder" (0 before).
    qint64 savedId() const { return savedId_; }
    // What that save wrote (empty before).
    const shell::Changes &savedChanges() const { return saved_; }
    bool isModified() const { return modified_; }
    PrintChoice printChoice() const;

    // Commands of the window.
    void Btn_SelectClick();
    void btn_InsertClick();
    void btn_DesignationModifierClick();
    void btn_deleteClick();
    void btn_SaveClick();
    void Annuler_btnClick();
    // The "X" and the title-bar double-click.
    void closeClick();

    TFrm_Bon_R_detailsEdt *lineEditor() const { return editor_; }
    zud::ui::ListView *lineList() const { return lines_; }
    // Makes the line of machine `idMachine` current; false when absent.
    bool selectLine(qint64 idMachine);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void done(int r) override;

private:
    void FormShow(qint64 clientId);
    void showClient();
    void refreshLines(qint64 selectMachine = 0);
    void updatePrintOptions();
    void setModified() { modified_ = true; }
    qint64 currentMachine() const;

    zud::ui::AppContext &ctx_;
    ReceptionVoucher *voucher_ = nullptr;
    bool modified_ = false;
    bool closingByCommand_ = false;
    qint64 savedId_ = 0;
    shell::Changes saved_;

    zud::ui::TitleBar *title_;
    QLabel *number_;
    QDateEdit *date_;
    QFrame *clientPanel_;
    QLabel *picture_, *client_, *tel_, *ville_, *region_;
    QPushButton *btnSelect_;
    zud::ui::ListView *lines_;
    QStandardItemModel *lineModel_;
    QLabel *count_;
    QPushButton *btnInsert_, *btnModify_, *btnDelete_, *btnSave_, *btnCancel_;
    QCheckBox *cbFormatA4_, *cbFormatA6_, *cbCodeBarre_, *cbApercu_, *cbPrinterOptions_;
    TFrm_Bon_R_detailsEdt *editor_;
};

} // namespace zud::reception::ui
