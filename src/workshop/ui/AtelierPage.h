#pragma once
// The "ATELIER" page: the workshop list by view, its search, list and card displays,
// its context menu, and its action bar.
#include "shell/ui/AppContext.h"
#include "shell/ui/Kit.h"
#include "workshop/WorkshopLists.h"

#include <QWidget>
#include <future>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace zud::ui {
class ColumnFilterRow;
class RowSetModel;
} // namespace zud::ui

namespace zud::workshop::ui {

class Tfrm_MachineEnAtelier;

// Model columns of the workshop list.
namespace col {
enum : int {
    Ajoute,
    NBon,
    Famille,
    Designation,
    Etat,
    Client,
    Periorite,
    Serie,
    Heure,
    Reparateur,
    ModifieBon,
    ModifieTravaux,
    DateBon,
    Marque,
    Modele,
    Reference,
    Remarque,
    CodeMachine,
    DateSortie,
    Sortie,
    Count
};
}

class AtelierPage : public QWidget {
    Q_OBJECT
public:
    explicit AtelierPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    ~AtelierPage() override;
    QWidget *actionBar() const { return actionBar_; }

    // atelier_changeVIEWPropertiesChange: remembers the view in AtelierView and reloads.
    void setView(int view);
    // Reloads the list in `view` without remembering it (the task menu uses view 5).
    void loadView(int view);
    // Reloads in the remembered view (full refresh); keeps the current row when it is still listed.
    void reload();
    // Rereads only these machines' rows, keeping the others as loaded.
    void reloadMachines(const QList<qint64> &ids);
    // Re-reads the rows `changed` touches; false when the list must be read again in full.
    bool reloadChanged(const shell::Changes &changed);
    int loadedView() const { return loadedView_; }
    bool isLoaded() const { return loaded_; }
    QString counterText() const;

    qint64 currentId() const;
    bool hasCurrent() const;
    bool locate(qint64 idMachine);
    void selectFirst();

    // Commands on the current machine.
    void openDetails(int tab = -1, bool addWork = false); // btn_Atelier_MachineDetailsClick
    void changeStateOfCurrent(int etat);
    void addWorkOnCurrent();
    void modifyReceptionOfCurrent();
    // BonNBON1Click, BonFormatA6Nmachine1Click, Imprimerltiquette1Click: the voucher of the
    // current machine in A4, the machine's A6 sheet, its label; through the preview when
    // "Aperçu" (CB_Atelier_AprPrint) is ticked. Disabled while printing is not installed.
    void printCurrent(zud::ui::ReceptionDoc doc);
    void updatePrintCommands();
    QMenu *printMenu() const { return printMenu_; }
    QCheckBox *previewOption() const { return apercu_; }
    // "Générer un bon de sortie... " (Ctrl+S): a new exit voucher for the current machine.
    void newExitForCurrent();
    void setCardDisplay(bool cards);
    bool cardDisplay() const;

    // Search.
    void setSearchMode(SearchMode m);
    SearchMode searchMode() const { return mode_; }
    void setMotEntier(bool on);
    QLineEdit *searchBox() const { return search_; }
    void search_atelierChange();
    void clearSearch();
    // Empties the search box and the column filters: every loaded row shows.
    void clearFilters();
    // "Vue intelligente": column filter row.
    void setSmartView(bool on);
    bool smartView() const;
    void setColumnFilter(int column, const QString &text);

    // Pm_AtelierPopup: visibility of the context menu entries for the current row.
    void Pm_AtelierPopup();
    QMenu *contextMenu() const { return menu_; }
    QMenu *stateMenu() const { return stateMenu_; }

    zud::ui::RowSetModel *model() const { return model_; }
    QTableView *grid() const { return grid_; }
    QListView *cards() const { return cards_; }
    QLabel *counterLabel() const { return counter_; }
    QLabel *resultBanner() const { return bannerText_; }
    QFrame *resultPanel() const { return banner_; }
    QComboBox *viewSelector() const { return viewBox_; }
    Tfrm_MachineEnAtelier *machineWindow();

signals:
    void reloaded();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildActionBar();
    void buildColumns();
    void buildMenu();
    void applyFilters();
    void applyColumnAvailability();
    // After new rows: back on the row `keep` (else the first), counter and search applied
    // again, updates shown, reloaded() sent.
    void showReloaded(qint64 keep);
    void prepareSearchText();
    void dropSearchText();
    const AtelierSearchText *searchText();
    void updateCounter();
    void updateCardCaption();
    void showMenu(const QPoint &global);
    void moveCurrent(int delta);
    void setCurrentVisibleRow(int row);
    int currentVisibleRow() const;
    bool checkCurrent();
    QAction *addMenuAction(QMenu *m, const QString &text, const QKeySequence &key, const char *name, std::function<void()> fn);

    zud::ui::AppContext &ctx_;
    zud::ui::RowSetModel *model_;
    int loadedView_ = kDefaultView;
    bool loaded_ = false;
    qint64 keptId_ = 0; // the current row while a search shows no row
    std::shared_ptr<AtelierSearchText> tousIndex_;
    std::future<std::shared_ptr<AtelierSearchText>> tousBuild_; // joined before the rows change
    std::shared_ptr<std::atomic<bool>> tousStop_;
    SearchMode mode_ = SearchMode::Tous;
    bool motEntier_ = false;
    std::vector<bool> userHidden_;

    QWidget *actionBar_;
    QComboBox *viewBox_;
    QLabel *counter_;
    QPushButton *smart_;
    QPushButton *detailsBtn_;
    QToolButton *printBtn_;
    QCheckBox *apercu_;
    QMenu *printMenu_;
    QToolButton *modeBtn_;
    QAction *motEntierAct_;
    std::vector<QAction *> modeActs_;
    QLineEdit *search_;
    zud::ui::ResultBanner *banner_;
    QLabel *bannerText_;
    QStackedWidget *stack_;
    QTableView *grid_;
    zud::ui::ColumnFilterRow *filterRow_;
    QListView *cards_;
    QLabel *cardCaption_;
    QMenu *menu_;
    QMenu *stateMenu_;
    QAction *stateMenuAct_, *addWorkAct_, *exitAct_, *modifyBonAct_, *sepAfterState_;
    Tfrm_MachineEnAtelier *machineWindow_ = nullptr;
};

} // namespace zud::workshop::ui
