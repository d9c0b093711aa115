#pragma once
// Tfrm_Client_machines_BonEntre ("Machine déja consulté ?"): the client's machines that
// were handed back or cancelled; choosing one copies its identity into the line.
#include "reception/ReceptionList.h"
#include "reception/ReceptionVoucher.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/DialogWidgets.h"

#include <QDialog>

namespace zud::reception::ui {

class Tfrm_Client_machines_BonEntre : public QDialog {
    Q_OBJECT
public:
    Tfrm_Client_machines_BonEntre(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // Loads the client's earlier machines; -1 for a client below 1 (list unchanged).
    int Get_Clientmachines(qint64 idClient);

    // "Selecttioner": with a current row, copies its identity into `target` and closes with OK.
    void SelectClick();
    // The machine copied by the last selection.
    const MachineLine &chosen() const { return chosen_; }
    // Copies family, brand, model, reference and serial number of the chosen machine.
    void copyInto(MachineLine &line) const;

    void setMode(MachineSearchMode m) { search_->setMode(int(m)); }
    MachineSearchMode mode() const { return MachineSearchMode(search_->mode()); }
    QLineEdit *searchBox() const { return search_->box(); }
    zud::ui::FilteredGrid *grid() const { return grid_; }
    QAction *motEntier() const { return search_->motEntier(); }
    QAction *modeAction(MachineSearchMode m) const { return search_->modeAction(int(m)); }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    zud::ui::AppContext &ctx_;
    zud::ui::PickerSearch *search_;
    zud::ui::FilteredGrid *grid_;
    MachineLine chosen_;
};

} // namespace zud::reception::ui
