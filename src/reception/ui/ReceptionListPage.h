#pragma once
// The "BONS DE RECEPTION" page (ZevappsTaB_BonsDeReception) and its action bar
// (Top_barTab_BonsDeReception): the voucher list, its search and its commands.
#include "reception/ReceptionList.h"
#include "shell/ui/Kit.h"
#include "shell/ui/AppContext.h"

#include <QWidget>

class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace zud::ui {
class FilteredGrid;
}

namespace zud::reception::ui {

class ReceptionListPage : public QWidget {
    Q_OBJECT
public:
    explicit ReceptionListPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    QWidget *actionBar() const { return actionBar_; }
    zud::ui::FilteredGrid *grid() const { return grid_; }
    QLineEdit *searchBox() const { return search_; }
    QFrame *resultBar() const { return resultBar_; }
    QLabel *resultText() const { return resultText_; }
    QToolButton *modeButton() const { return modeButton_; }
    QAction *motEntier() const { return motEntier_; }
    QAction *modeAction(ListSearchMode m) const;
    QMenu *contextMenu() const { return contextMenu_; }
    // The print menu (pm_bonsreception_Print), also the context menu's "Imprimer"; its entries
    // print the list's voucher through actions.printReception, with the preview when the
    // "Aperçu" box is ticked. Disabled while that action is not set.
    QMenu *printMenu() const { return printMenu_; }
    QCheckBox *previewOption() const { return apercu_; }
    void printCurrent(zud::ui::ReceptionDoc doc);
    void updatePrintCommands();

    // Rereads Q_BonEntre (keeps the search).
    void reload();
    bool isLoaded() const { return loaded_; }
    // Re-reads the vouchers `changed` touches (its vouchers, the vouchers of its clients and
    // of its exit vouchers' machines); false when not loaded yet or too many.
    bool reloadChanged(const shell::Changes &changed);
    qint64 currentId() const;
    bool locate(qint64 id);
    void selectFirst();

    void setMode(ListSearchMode m);
    ListSearchMode mode() const { return mode_; }

    // Set by the module: the page's commands.
    std::function<void()> onCreate, onModify, onDelete;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void search();
    zud::ui::AppContext &ctx_;
    bool loaded_ = false;
    QWidget *actionBar_;
    zud::ui::FilteredGrid *grid_;
    QLineEdit *search_;
    QToolButton *modeButton_;
    QActionGroup *modes_;
    QAction *motEntier_;
    QPushButton *smart_;
    QCheckBox *apercu_;
    zud::ui::ResultBanner *resultBar_;
    QLabel *resultText_;
    QMenu *contextMenu_;
    QMenu *printMenu_;
    QToolButton *printButton_;
    ListSearchMode mode_ = ListSearchMode::Tous;
};

} // namespace zud::reception::ui
