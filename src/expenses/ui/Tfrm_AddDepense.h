#pragma once
// The expense dialog: the date, the amount and the details of an expense. OK ("Ajouter" or
// "Modifier", Enter in the details) closes it only for details that are not blank and an
// amount above 1; otherwise the panel "Remplir les champs obligatoires !" shows and the
// dialog stays open. It writes nothing: the command that showed it stores the expense.
#include "expenses/Expenses.h"

#include <QDialog>

class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;

namespace zud::ui {
class MoneyEdit;
class TitleBar;
} // namespace zud::ui

namespace zud::expenses::ui {

class Tfrm_AddDepense : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_AddDepense(QWidget *parent = nullptr);

    // For a new expense dated `today`, amount 0, no details.
    void prepareNew(const QDate &today);
    // The fields of `e`, for its modification.
    void prepareModify(const Expense &e);
    // What the fields hold (details trimmed); id and user as given to prepare.
    Expense expense() const;

    void btn_OKClick();
    QFrame *errorPanel() const { return error_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void prepare(const QString &title, const QString &button);

    Expense edited_;
    QDate today_;
    zud::ui::TitleBar *title_;
    QDateEdit *date_;
    zud::ui::MoneyEdit *montant_;
    QLineEdit *details_;
    QFrame *error_;
    QPushButton *ok_, *cancel_;
};

} // namespace zud::expenses::ui
