#pragma once
// Settings page "Travaux & Pannes": the known faults and the price list of works, in
// two tabs with a small menu of their own; the page title follows the tab shown.
#include "shell/ui/AppContext.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QTabWidget;
class QToolButton;
class QPushButton;

namespace zud::catalogue::ui {

class ListPanel;

class TravauxPannesPage : public QWidget {
    Q_OBJECT
public:
    enum Tab { PannesTab = 0, TravauxTab = 1 };

    explicit TravauxPannesPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    ~TravauxPannesPage() override;

    ListPanel *faults() const { return faults_; }
    ListPanel *works() const { return works_; }
    QTabWidget *tabs() const { return tabs_; }
    void showTab(int tab);

    // Faults tab.
    qint64 btn_config_Pannes_AjouterClick();
    void btn_config_Pannes_modifierClick();
    void btn_config_Pannes_RechercheClick();
    // Works tab.
    qint64 btn_configTravauxAjouterClick();
    void btn_configTravauxModifierClick();
    void btn_configTravauxSupprimerClick();
    void btn_configTravauxRechercheClick();

    void reloadFaults();
    void reloadWorks();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QWidget *buildFaultsTab();
    QWidget *buildWorksTab();
    QWidget *buildMenu();
    void onTabChanged(int tab);
    bool allowed();
    // Shows the empty-list message and returns false when `list` has no row.
    bool hasRows(ListPanel *list);
    // After a save: refreshes list `name` and selects row `id`, focusing the list if asked.
    void showSaved(ListPanel *list, zud::shell::ListName name, qint64 id, bool focus);
    // Shows or hides the search field of `list`; `button` shows whether it is open.
    void toggleSearch(ListPanel *list, QAbstractButton *button);

    zud::ui::AppContext &ctx_;
    QLabel *title_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    ListPanel *faults_ = nullptr;
    ListPanel *works_ = nullptr;
    QPushButton *menuWorks_ = nullptr;
    QPushButton *menuFaults_ = nullptr;
    QToolButton *faultsSearch_ = nullptr;
    QPushButton *worksSearch_ = nullptr;
    int faultsHandle_ = 0;
    int worksHandle_ = 0;
};

} // namespace zud::catalogue::ui
