#pragma once
// What every voucher window (reception, exit voucher) shares: a frameless modal dialog with a
// modified flag and one way of closing. "Sauvegarder" closes it with OK once the voucher is
// written (closeSaved), "Annuler" abandons at once. The "X", a title-bar double-click, Escape
// and a close from the system go through closeClick(): without changes it abandons; with
// changes it asks the window's question ("Voulez vous enregistrer les modifications
// apportées ? "): yes saves (a refused save keeps the window and what was entered), no
// abandons, anything else keeps the window open.
//
// Keys: F1 or Alt+Enter choose the client, F2 or Ctrl+Enter add a line, Enter saves (on a
// button it presses that button: Enter on "Annuler" cancels), Escape acts as the "X".
#include "shell/Refresh.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

#include <QDialog>

namespace zud::ui {

class VoucherDialog : public QDialog {
    Q_OBJECT
public:
    VoucherDialog(const QString &askSaveChanges, QWidget *parent);

    bool isModified() const { return modified_; }
    // "Sauvegarder": writes the voucher and closes with closeSaved(), or keeps the window.
    virtual void btn_SaveClick() = 0;
    // The client button.
    virtual void Btn_SelectClick() = 0;
    // "Annuler": clears the modified flag and closes with Cancel.
    void Annuler_btnClick();
    // The "X" and the title-bar double-click.
    void closeClick();

protected:
    // The window's command that adds a line (F2, Ctrl+Enter).
    virtual void addLineKey() = 0;
    void setModified() { modified_ = true; }
    void clearModified() { modified_ = false; }
    // Clears the modified flag and closes with OK.
    void closeSaved();
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString ask_;
    bool modified_ = false;
    bool closingByCommand_ = false;
};

// Shows voucher window `window`, begun over `voucher` (started or opened), and waits for it:
// true when it closed with the voucher saved (`window->savedId()` > 0). The lists show what it
// saved once it has closed (`refresh` is held meanwhile). Abandoned, nothing is stored (a new
// voucher's number stays free, a stored voucher is untouched) and the scratch copy is dropped
// (`voucher.cancel()`, under the write guard: on failure it is emptied again when the next
// voucher opens).
template <class Window, class Voucher>
bool showVoucherWindow(Window *window, Voucher &voucher, shell::RefreshHub &refresh, QWidget *parent) {
    shell::RefreshHub::Hold hold(refresh);
    const int r = ShowFFform(window, parent);
    hold.release();
    if (r == mrOk && window->savedId() > 0)
        return true;
    guarded(parent, [&] { voucher.cancel(); });
    return false;
}

} // namespace zud::ui
