#pragma once
// TFrm_LoadPannes: picks one known fault (Liste_panes) for the line editor.
#include "reception/ReceptionLookups.h"
#include "shell/ui/AppContext.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zud::reception::ui {

class TFrm_LoadPannes : public QDialog {
    Q_OBJECT
public:
    TFrm_LoadPannes(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // On show: reread the faults, clear and focus the search box.
    void FormShow();
    // The fault that is current in the list (id 0 when none).
    PickEntry picked() const;

    QLineEdit *searchBox() const { return search_; }
    QListWidget *list() const { return list_; }
    QPushButton *addButton() const { return add_; }
    // Shown over the list while it has no row.
    QLabel *emptyLabel() const { return empty_; }

    void Select_btnClick();
    void btn_ajouter_nouveauClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void applyFilter(const QString &T);
    zud::ui::AppContext &ctx_;
    std::vector<PickEntry> faults_;
    QLineEdit *search_;
    QListWidget *list_;
    QPushButton *add_;
    QLabel *empty_;
};

} // namespace zud::reception::ui
