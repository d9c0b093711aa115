#pragma once
// The logged-in repairer's task list on the dashboard, with its four counters and the
// badge of the dashboard tab.
#include "shell/ui/AppContext.h"
#include "workshop/WorkshopLists.h"

#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTableView;

namespace zud::ui {
class RowSetModel;
}

namespace zud::workshop::ui {

class AtelierPage;

class MesTachesPanel : public QWidget {
    Q_OBJECT
public:
    // `workshopPage` gives the workshop page the task commands work through (built when first asked).
    MesTachesPanel(zud::ui::AppContext &ctx, std::function<AtelierPage *()> workshopPage, QWidget *parent = nullptr);

    // Load_MesTaches: the task rows, the menu attachment, the counters and the badge.
    void Load_MesTaches();
    const TaskCounters &counters() const { return counters_; }
    QString badge() const { return badge_; }

    qint64 currentId() const;
    bool locate(qint64 idMachine);
    void selectFirst();

    // PM_MESTAchesPopup: the workshop list switches to view 5 so every task can be found in
    // it, and the entries are shown for the current task; PM_MESTAchesClose puts the
    // workshop back in its remembered view.
    void PM_MESTAchesPopup();
    void PM_MESTAchesClose();
    QMenu *menu() const { return menu_; }
    QMenu *stateMenu() const { return stateMenu_; }
    // "Imprimer" (MenuItem57 to MenuItem59): disabled while printing is not installed.
    QMenu *printMenu() const { return printMenu_; }
    void updatePrintCommands();
    QTableView *grid() const { return grid_; }
    zud::ui::RowSetModel *model() const { return model_; }
    QLabel *counterValue(int i) const { return values_[i]; } // 0 MES TACHES, 1 REPARE, 2 NON-REPARE, 3 ENDOMMAGE
    QLabel *badgeLabel() const { return badgeLabel_; }

    // Double-click on a task: details of its machine, around the same view switch.
    void openTask();

signals:
    void badgeChanged(const QString &badge);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    int currentSourceRow() const;
    bool locateInWorkshop();
    void onWorkshop(const std::function<void()> &fn);
    void changeStateOfCurrent(int etat);
    QAction *addEntry(const QString &text, const QKeySequence &key, const char *name, std::function<void()> fn);

    zud::ui::AppContext &ctx_;
    AtelierPage *atelier() const { return atelier_(); }
    std::function<AtelierPage *()> atelier_;
    zud::ui::RowSetModel *model_;
    TaskCounters counters_;
    QString badge_;
    QTableView *grid_;
    QLabel *values_[4];
    QLabel *badgeLabel_;
    QMenu *menu_;
    QMenu *stateMenu_;
    QMenu *printMenu_;
    QAction *stateAct_, *addWorkAct_;
    int restoreView_ = 5;
    bool menuOpen_ = false;
};

} // namespace zud::workshop::ui
