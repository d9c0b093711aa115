#pragma once
// The "Dépenses" page (ZevappsTaB_Depenses) and its action bar (Top_barTab_Depenses): the
// expense list, its footer "Total : " (the sum of the amounts shown) and the commands add,
// modify and delete, from the bar, the list's menu (F1, F2, Shift+Del) and a double click.
#include "expenses/Expenses.h"
#include "shell/ui/AppContext.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;

namespace zud::ui {
class FilteredGrid;
}

namespace zud::expenses::ui {

class Tfrm_AddDepense;

class ExpensesPage : public QWidget {
    Q_OBJECT
public:
    explicit ExpensesPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    QWidget *actionBar() const { return actionBar_; }
    zud::ui::FilteredGrid *grid() const { return grid_; }
    QLabel *total() const { return total_; }
    QMenu *contextMenu() const { return menu_; }
    Tfrm_AddDepense *dialog() const { return dialog_; }

    void reload();
    bool isLoaded() const { return loaded_; }
    bool reloadChanged(const storage::ChangeSet &changed);
    qint64 currentId() const;
    bool locate(qint64 id);
    void selectFirst();

    // The date a new expense starts on; today unless a test sets its own day.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    void btn_depenses_ajouterClick();
    void btn_depenses_modifierClick();
    void btn_depenses_supprimerClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showTotal();

    zud::ui::AppContext &ctx_;
    QWidget *actionBar_;
    zud::ui::FilteredGrid *grid_;
    QLabel *total_;
    QMenu *menu_;
    Tfrm_AddDepense *dialog_;
    bool loaded_ = false;
};

} // namespace zud::expenses::ui
