#pragma once
// Tfrm_Client_machines_BonSortie ("Ajouter une machine  dans le bon de sortie"): the
// client's machines still in the workshop and on no voucher, shown beside the exit voucher
// window (not modal) so that several can be added one after the other. The machines already
// on the voucher are left out; the view selector narrows the list to one state or widens it to
// every state but "SORTIE"; the search filters the loaded rows.
#include "delivery/ExitLists.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/DialogWidgets.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace zud::delivery::ui {

class Tfrm_Client_machines_BonSortie : public QDialog {
    Q_OBJECT
public:
    // Adds machine `idMachine` to the voucher; false when it was not added.
    using AddMachine = std::function<bool(qint64 idMachine)>;

    Tfrm_Client_machines_BonSortie(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    void setAddMachine(AddMachine add) { add_ = std::move(add); }
    // Shows the picker for `idClient` on the workshop view with an empty search, leaving out
    // `excluded` (the voucher's machines) and offering again `restorable` (machines taken off
    // the voucher during this editing run).
    void showFor(qint64 idClient, const QList<qint64> &excluded, const QList<qint64> &restorable);
    // Reloads the list with the current client, view, exclusions; keeps the search.
    int reload();

    // "Ajouter ": adds the current row's machine, leaves it out of the list from now on and,
    // when the box is ticked, closes the picker.
    void btn_AjouterClick();
    void setView(PickerView v);
    PickerView view() const { return view_; }
    void setMode(PickerSearchMode m) { search_->setMode(int(m)); }
    PickerSearchMode mode() const { return PickerSearchMode(search_->mode()); }

    zud::ui::FilteredGrid *grid() const { return grid_; }
    QLineEdit *searchBox() const { return search_->box(); }
    QComboBox *viewSelector() const { return viewBox_; }
    QCheckBox *closeAfterAdd() const { return closeAfter_; }
    QAction *motEntier() const { return search_->motEntier(); }
    QAction *modeAction(PickerSearchMode m) const { return search_->modeAction(int(m)); }
    QList<qint64> excluded() const { return excluded_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    zud::ui::AppContext &ctx_;
    AddMachine add_;
    qint64 client_ = 0;
    QList<qint64> excluded_, restorable_;
    PickerView view_ = PickerView::Workshop;

    QComboBox *viewBox_;
    zud::ui::PickerSearch *search_;
    zud::ui::FilteredGrid *grid_;
    QCheckBox *closeAfter_;
    QPushButton *btnAdd_;
};

} // namespace zud::delivery::ui
