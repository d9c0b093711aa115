/*
 * A frameless picker that lists the known faults read from the database, filters them as the user
 * types in an upper-cased search box, and accepts the dialog on the current row. Each show rereads
 * the faults, clears the search box without firing the filter, rebuilds the full list and focuses
 * the search box. The "+" button, F1 in the search box and Ctrl+Enter all go through
 * btn_ajouter_nouveauClick, which calls the context's addCatalogueEntry action, rereads the faults
 * and makes the new entry current by its id. picked() then reports the current row's id and text.
 */
#include "reception/ui/LoadPannesDialog.h"

#include "reception/ReceptionVoucher.h"
#include "reception/ui/ReceptionWidgets.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::reception::ui {

TFrm_LoadPannes::TFrm_LoadPannes(zud::ui::AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TFrm_LoadPannes"));
    setAccessibleName(QStringLiteral("Sélectionnez une panne"));
    setProperty("role", QStringLiteral("picker"));
    QVBoxLayout *body = framedDialogBody(this, QStringLiteral("Sélectionnez une panne"));
    auto *searchRow = new QHBoxLayout;
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("edt_Recherche"));
    search_->setPlaceholderText(QStringLiteral("Recherche"));
    search_->setAccessibleName(QStringLiteral("Recherche"));
    makeUpperCase(search_);
    add_ = new QPushButton(QStringLiteral("+"), this);
    add_->setObjectName(QStringLiteral("btn_ajouter_nouveau"));
    add_->setAccessibleName(QStringLiteral("Ajouter une nouvelle panne"));
    add_->setToolTip(QStringLiteral("Ajouter une nouvelle panne (F1, Ctrl+Entrée)"));
    add_->setStyleSheet(QStringLiteral("QPushButton{font-weight:bold;font-size:12pt;padding:2px 12px;}"));
    add_->setAutoDefault(false);
    // The add button works only when the context supplies an addCatalogueEntry action; FormShow
    // checks this again on every show.
    add_->setEnabled(bool(ctx_.actions.addCatalogueEntry));
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(add_);
    body->addLayout(searchRow);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("T_Load_Liste_Pannes"));
    list_->setAccessibleName(QStringLiteral("Panne"));
    body->addWidget(list_, 1);
    empty_ = zud::ui::addEmptyListText(list_, QStringLiteral("<Aucun résultat>"), QStringLiteral("lbl_AucunResultat"));

    auto *select = new QPushButton(QStringLiteral("Sélectionner"), this);
    select->setObjectName(QStringLiteral("Select_btn"));
    auto *close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("btn_Fermer"));
    for (QPushButton *b : {select, close})
        b->setStyleSheet(QStringLiteral("padding:6px 16px;"));
    addButtonRow(body, {select, close});

    connect(search_, &QLineEdit::textChanged, this, &TFrm_LoadPannes::applyFilter);
    connect(select, &QPushButton::clicked, this, &TFrm_LoadPannes::Select_btnClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &TFrm_LoadPannes::btn_ajouter_nouveauClick);
    // A double-click goes through the same check as the Select button, so it only accepts when a
    // row is current.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Select_btnClick(); });
    // The filter lets Up/Down and F1 typed in the search box act on the list without the box
    // losing focus.
    search_->installEventFilter(this);
    resize(440, 460);
}

void TFrm_LoadPannes::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    FormShow();
}

void TFrm_LoadPannes::FormShow() {
    add_->setEnabled(bool(ctx_.actions.addCatalogueEntry));
    faults_ = knownFaults(ctx_.db());
    {
        // Blocking signals keeps clear() from running applyFilter a second time; the filter is
        // applied once, explicitly, with empty text just below.
        QSignalBlocker b(search_);
        search_->clear();
    }
    applyFilter(QString());
    search_->setFocus();
}

// Rebuilds the list from faults_, showing every fault when T is empty and otherwise only those
// TextMatcher finds. The fault id goes into Qt::UserRole so picked() and the add handler can find
// rows by id. The first row is made current so Enter selects straight away.
void TFrm_LoadPannes::applyFilter(const QString &T) {
    list_->clear();
    const TextMatcher m(T);
    for (const PickEntry &f : faults_) {
        if (!T.isEmpty() && !m.in(f.text))
            continue;
        auto *item = new QListWidgetItem(f.text, list_);
        item->setData(Qt::UserRole, f.id);
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

PickEntry TFrm_LoadPannes::picked() const {
    QListWidgetItem *item = list_->currentItem();
    // With no current item a default PickEntry is returned.
    if (!item)
        return {};
    return {item->data(Qt::UserRole).toLongLong(), item->text()};
}

void TFrm_LoadPannes::Select_btnClick() {
    // Accepts only with a current row; otherwise a message is shown and the dialog stays open.
    if (list_->count() > 0 && list_->currentItem()) {
        accept();
        return;
    }
    zud::ui::As_MSG(text::pickerEmpty(), true, this);
}

void TFrm_LoadPannes::btn_ajouter_nouveauClick() {
    if (!ctx_.actions.addCatalogueEntry)
        return;
    // The trimmed search text goes to the editor as the typed text; a return above zero is taken
    // as the new entry's id.
    const qint64 added = ctx_.actions.addCatalogueEntry(this, 4, 0, search_->text().trimmed());
    faults_ = knownFaults(ctx_.db());
    search_->clear(); // reapplies the (now empty) filter over the reread faults
    // When added is zero or negative nothing is reselected, so the first row stays current.
    if (added > 0) {
        for (int i = 0; i < list_->count(); ++i)
            if (list_->item(i)->data(Qt::UserRole).toLongLong() == added) {
                list_->setCurrentRow(i);
                break;
            }
    }
    search_->setFocus();
}

bool TFrm_LoadPannes::eventFilter(QObject *o, QEvent *e) {
    if (o == search_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Up/Down move the current row by one, clamped to the list: Up on row 0 stays on 0, Down
        // on the last row stays there. The key is consumed even on an empty list, so the cursor in
        // the search box does not move.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            if (list_->count() > 0)
                list_->setCurrentRow(std::clamp(list_->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1), 0, list_->count() - 1));
            return true;
        }
        if (k->key() == Qt::Key_F1) {
            btn_ajouter_nouveauClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrm_LoadPannes::keyPressEvent(QKeyEvent *e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Ctrl+Enter adds a fault; plain Enter presses the focused button when pressFocusedButton
    // reports one and otherwise runs Select.
    if (enter && (e->modifiers() & Qt::ControlModifier)) {
        btn_ajouter_nouveauClick();
        return;
    }
    if (enter) {
        if (!zud::ui::pressFocusedButton(this))
            Select_btnClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace zud::reception::ui
