#pragma once
// "Liste des remarques": the canned remarks offered by the machine line editor, edited in
// a grid with a navigator. Opened from the settings pages.
#include "shell/ui/AppContext.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace zud::workshop::ui {

class TFrm_EdtRemarques : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_EdtRemarques(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    // Rereads the list (called before each showing).
    void reload();
    QTableWidget *grid() const { return grid_; }

    // Navigator.
    void first();
    void prior();
    void next();
    void last();
    void insertRow(); // goes to the new-row line and starts typing there
    void deleteRow(); // asks, then deletes the current remark
    void editRow();   // starts editing the current remark
    void post();      // saves the cell being edited
    void cancel();    // drops the cell being edited

private:
    void cellChanged(QTableWidgetItem *item);
    void go(int row);
    int newRow() const;

    zud::ui::AppContext &ctx_;
    QTableWidget *grid_;
    QLabel *empty_;
    bool filling_ = false;
};

// Shows the remarks list modally (ShowFFform).
void showRemarksList(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

} // namespace zud::workshop::ui
