/*
 * A frameless modal dialog for an expense's date, amount and details. The caller first runs
 * prepareNew or prepareModify. These fill the fields, keep the edited expense and a reference day,
 * and reset the title, button text and error panel. The caller then shows the dialog and reads
 * expense() after acceptance. The event filter routes Enter: from the amount or the date to the
 * details, and from the details to btn_OKClick. btn_OKClick checks the amount field and acceptable
 * before accepting.
 */
#include "expenses/ui/Tfrm_AddDepense.h"

#include "shell/ui/Kit.h"
#include "shell/ui/MoneyEdit.h"
#include "shell/ui/TitleBar.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::expenses::ui {

Tfrm_AddDepense::Tfrm_AddDepense(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Tfrm_AddDepense"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    title_ = zud::ui::formTitleBar(this);
    title_->followWindowTitle(this);
    // A double click on the title bar cancels, like Annuler.
    connect(title_, &zud::ui::TitleBar::doubleClicked, this, &QDialog::reject);
    outer->addWidget(title_);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 18, 20, 16);
    content->setSpacing(14);
    outer->addLayout(content);

    error_ = zud::ui::formErrorLine(QString::fromUtf8(kMissingText), this);
    content->addWidget(error_);

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    date_ = new QDateEdit(this);
    date_->setObjectName(QStringLiteral("Date_ent"));
    date_->setAccessibleName(QStringLiteral("La date"));
    date_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date_->setCalendarPopup(true);
    date_->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    auto *todayButton = new QPushButton(QStringLiteral("Aujourd'hui"), this);
    todayButton->setObjectName(QStringLiteral("btn_Aujourdhui"));
    todayButton->setAutoDefault(false);
    // today_ comes from the prepare calls, so this button uses the day passed to prepareNew, not
    // the clock.
    connect(todayButton, &QPushButton::clicked, this, [this] { date_->setDate(today_); });
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(date_, 1);
    dateRow->addWidget(todayButton);
    auto *dateLabel = new QLabel(QStringLiteral("La date :"), this);
    dateLabel->setBuddy(date_);
    form->addRow(dateLabel, dateRow);
    montant_ = new zud::ui::MoneyEdit(this);
    montant_->setObjectName(QStringLiteral("Montant"));
    montant_->setAccessibleName(QStringLiteral("Montant"));
    montant_->setMinimumWidth(180);
    auto *montantLabel = new QLabel(QStringLiteral("Montant :"), this);
    montantLabel->setBuddy(montant_);
    form->addRow(montantLabel, montant_);
    details_ = new QLineEdit(this);
    details_->setObjectName(QStringLiteral("DepenseDetails"));
    details_->setAccessibleName(QStringLiteral("Détails"));
    zud::ui::limitWidth(details_, width::DepenseDetails);
    details_->setMinimumWidth(360);
    auto *detailsLabel = new QLabel(QStringLiteral("Détails :"), this);
    detailsLabel->setBuddy(details_);
    form->addRow(detailsLabel, details_);
    content->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Annuler"), this);
    cancel_->setObjectName(QStringLiteral("btn_Annuler"));
    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("btn_OK"));
    ok_->setProperty("role", QStringLiteral("primary"));
    cancel_->setAutoDefault(true);
    ok_->setAutoDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    content->addLayout(buttons);

    // The Tab chain runs amount, details, OK, Annuler, date, starting where prepare puts the
    // focus.
    setTabOrder(montant_, details_);
    setTabOrder(details_, ok_);
    setTabOrder(ok_, cancel_);
    setTabOrder(cancel_, date_);
    // Enter in the amount or the date goes to the details; Enter in the details is OK.
    montant_->installEventFilter(this);
    date_->installEventFilter(this);
    details_->installEventFilter(this);
    connect(ok_, &QPushButton::clicked, this, &Tfrm_AddDepense::btn_OKClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfrm_AddDepense::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Only a bare Enter is caught; with a modifier, the key keeps the usual handling.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            if (o == details_) {
                btn_OKClick();
                return true;
            }
            // An amount that does not read keeps the focus in its field, and the field's check
            // reports it there.
            if (o == montant_ && !montant_->check())
                return true;
            // From the date or a valid amount, focus moves to the details. Returning true also
            // keeps the auto-default OK or Annuler from being pressed by this Enter.
            details_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrm_AddDepense::prepare(const QString &title, const QString &button) {
    setWindowTitle(title);
    ok_->setText(button);
    // Hides a panel left over from an OK refused earlier.
    error_->hide();
    montant_->setFocus();
}

void Tfrm_AddDepense::prepareNew(const QDate &today) {
    // Resets id and Id_User to 0, so expense() yields an expense not stored yet.
    edited_ = Expense();
    today_ = today;
    date_->setDate(today);
    montant_->setValue(Money());
    details_->clear();
    prepare(QStringLiteral("Ajouter une dépense"), QStringLiteral("Ajouter"));
}

void Tfrm_AddDepense::prepareModify(const Expense &e) {
    edited_ = e;
    // If no new expense was ever prepared, the Aujourd'hui button falls back to this expense's own
    // date.
    if (!today_.isValid())
        today_ = e.Date_ent;
    date_->setDate(e.Date_ent);
    montant_->setValue(e.Montant);
    details_->setText(e.DepenseDetails);
    prepare(QStringLiteral("Modifier une dépense"), QStringLiteral("Modifier"));
}

Expense Tfrm_AddDepense::expense() const {
    Expense e = edited_;
    e.Date_ent = date_->date();
    e.Montant = montant_->value().value_or(Money());
    e.DepenseDetails = details_->text().trimmed();
    return e;
}

void Tfrm_AddDepense::btn_OKClick() {
    // The field is trimmed first, so it shows exactly the text that is checked and returned.
    details_->setText(details_->text().trimmed());
    // An amount that does not read stops here without the error panel; the field's check reports
    // it.
    if (!montant_->check())
        return;
    // For example, details "Taxi" with 0,50 fail because 50 cents is not above 100. The panel
    // shows and the dialog stays open.
    if (!acceptable(expense())) {
        error_->show();
        return;
    }
    error_->hide();
    accept();
}

} // namespace zud::expenses::ui
