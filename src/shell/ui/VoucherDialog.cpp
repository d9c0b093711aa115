/*
 * Base for voucher dialogs. Closing by the X, by Escape or by the window close asks the ask_
 * question when modified_ is set. F1, F2 and Enter route to select, add-line and save.
 */
#include "shell/ui/VoucherDialog.h"

#include "shell/ui/Dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace zud::ui {

VoucherDialog::VoucherDialog(const QString &askSaveChanges, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ask_(askSaveChanges) {}

void VoucherDialog::closeSaved() {
    modified_ = false;
    // Marks the close as ordered, so closeEvent lets it through without asking.
    closingByCommand_ = true;
    accept();
}

void VoucherDialog::Annuler_btnClick() {
    modified_ = false;
    closingByCommand_ = true;
    reject();
}

void VoucherDialog::closeClick() {
    if (!modified_) {
        Annuler_btnClick();
        return;
    }
    // Yes saves and No discards; any other answer leaves the dialog open.
    switch (asConfirmation(ask_, QString(), this)) {
    case mrYes:
        btn_SaveClick();
        break;
    case mrNo:
        Annuler_btnClick();
        break;
    default:
        break;
    }
}

void VoucherDialog::done(int r) {
    // The flag is cleared on every close, so a reused dialog asks again next time.
    closingByCommand_ = false;
    QDialog::done(r);
}

void VoucherDialog::closeEvent(QCloseEvent *e) {
    if (closingByCommand_ || !isVisible()) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    closeClick();
}

void VoucherDialog::keyPressEvent(QKeyEvent *e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // The modifier combinations are tested before plain Enter, which would otherwise save.
    if (e->key() == Qt::Key_F1 || (enter && (e->modifiers() & Qt::AltModifier))) {
        Btn_SelectClick();
        return;
    }
    if (e->key() == Qt::Key_F2 || (enter && (e->modifiers() & Qt::ControlModifier))) {
        addLineKey();
        return;
    }
    if (enter) {
        if (!pressFocusedButton(this))
            btn_SaveClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // As the "X": a voucher with changes asks before they are thrown away.
        closeClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace zud::ui
