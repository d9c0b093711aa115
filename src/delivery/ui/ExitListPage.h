#pragma once
// The "BONS DE SORTIE" page (ZevappsTaB_BonsSortie) and its action bar
// (Top_barTab_Bon_De_livraison): the exit voucher list, its search and its commands.
#include "delivery/ExitLists.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/Kit.h"

#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace zud::ui {
class FilteredGrid;
}

namespace zud::delivery::ui {

// "VALIDE" / "NON-VALIDE", as the list's "Validation" column shows a voucher.
QString validationText(bool validated);
// The validate command's caption for a voucher: "Dévalider" for a validated one, else "Valider".
QString validateCaption(bool validated);

class ExitListPage : public QWidget {
    Q_OBJECT
public:
    explicit ExitListPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    QWidget *actionBar() const { return actionBar_; }
    zud::ui::FilteredGrid *grid() const { return grid_; }
    QLineEdit *searchBox() const { return search_; }
    zud::ui::ResultBanner *resultBar() const { return resultBar_; }
    QLabel *resultText() const { return resultText_; }
    QToolButton *modeButton() const { return modeButton_; }
    QAction *motEntier() const { return motEntier_; }
    QAction *modeAction(ExitSearchMode m) const { return modeActions_[size_t(m)]; }
    QPushButton *validateButton() const { return validate_; }
    QPushButton *smartButton() const { return smart_; }
    QMenu *contextMenu() const { return contextMenu_; }
    QAction *validateAction() const { return validateAct_; }
    QMenu *printMenu() const { return printMenu_; }
    QCheckBox *previewOption() const { return apercu_; }

    // Reads Q_BonSortie again (keeps the search and the current voucher when still listed).
    void reload();
    bool isLoaded() const { return loaded_; }
    // Re-reads the vouchers `changed` touches; false when not loaded yet or too many.
    bool reloadChanged(const shell::Changes &changed);
    qint64 currentId() const;
    // Whether the current voucher is validated (false when the list has none).
    bool currentValidated() const;
    bool locate(qint64 id);
    // Voucher `id` becomes current the next time the page shows (after its rows are fresh).
    void locateWhenShown(qint64 id) { pendingLocate_ = id; }
    void selectFirst();

    void setMode(ExitSearchMode m);
    ExitSearchMode mode() const { return mode_; }
    // RemoveFilters and the banner's cross: empties the search box, every voucher shows.
    void clearSearch();

    // Set by the module: the page's commands. `onPrint` gets whether the balance is printed.
    std::function<void()> onCreate, onModify, onValidate;
    std::function<void(bool withBalance)> onPrint;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void search_BonsdeSortieChange();
    void updateValidateCaption();
    void updatePrintAvailability();
    zud::ui::AppContext &ctx_;
    bool loaded_ = false;
    qint64 pendingLocate_ = 0;
    QWidget *actionBar_;
    zud::ui::FilteredGrid *grid_;
    QLineEdit *search_;
    QToolButton *modeButton_;
    std::array<QAction *, 3> modeActions_{};
    QAction *motEntier_;
    QPushButton *validate_;
    QPushButton *smart_;
    QToolButton *print_;
    QCheckBox *apercu_;
    zud::ui::ResultBanner *resultBar_;
    QLabel *resultText_;
    QMenu *contextMenu_;
    QMenu *printMenu_;
    QMenu *printSub_;
    QAction *validateAct_;
    ExitSearchMode mode_ = ExitSearchMode::Tous;
};

} // namespace zud::delivery::ui
