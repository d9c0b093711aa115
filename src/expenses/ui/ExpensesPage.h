#pragma once
// The "Dépenses" page (ZevappsTaB_Depenses) and its action bar (Top_barTab_Depenses): the
// expense list, its footer "Total : " (the sum of the amounts shown) and the commands add,
// modify and delete, from the bar, the list's menu (F1, F2, Shift+Del) and a double click.
// A list page without a search: the list's filter row (F, Ctrl+F) narrows it.
#include "expenses/Expenses.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/ListPage.h"

#include <QDate>
#include <functional>

class QLabel;

namespace zud::expenses::ui {

class Tfrm_AddDepense;

class ExpensesPage : public zud::ui::ListPage {
    Q_OBJECT
public:
    explicit ExpensesPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    QLabel *total() const { return total_; }
    Tfrm_AddDepense *dialog() const { return dialog_; }

    // The date a new expense starts on; today unless a test sets its own day.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    void btn_depenses_ajouterClick();
    void btn_depenses_modifierClick();
    void btn_depenses_supprimerClick();

private:
    void showTotal();

    QLabel *total_;
    Tfrm_AddDepense *dialog_;
};

} // namespace zud::expenses::ui
