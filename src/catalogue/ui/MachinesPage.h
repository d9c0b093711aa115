#pragma once
// Settings page "Machines": the four linked lists of the catalogue (families, brands
// of the selected family, models of the selected brand, references of the selected
// model) with their add, modify and search commands.
#include "shell/ui/AppContext.h"

#include <QWidget>
#include <array>

namespace zud::catalogue::ui {

class ListPanel;

class MachinesPage : public QWidget {
    Q_OBJECT
public:
    explicit MachinesPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    ~MachinesPage() override;

    // 0 families, 1 brands, 2 models, 3 references.
    ListPanel *list(int level) const { return lists_[level]; }

    // Page commands; the add commands return the new key (0 when nothing was added).
    qint64 btn_configAddFamilleClick();
    qint64 btn_configAddMarquesClick();
    qint64 btn_configAddModelsClick();
    qint64 btn_configAddReferencesClick();
    void btn_configEditFamilleClick();
    void btn_configEDITMarquesClick();
    void btn_configEDITModelsClick();
    void btn_configEditReferencesClick();
    void btn_conf_machienssearchClick();
    void AdvGlowButton4Click();

    // Rereads the four lists, each staying on its entry when it is still there.
    void reloadAll();

protected:
    void showEvent(QShowEvent *e) override;

private:
    qint64 add(int level, qint64 parentId);
    qint64 parentOf(int level) const;
    void modify(int level);
    void loadLevel(int level);
    void afterChange(int level, qint64 id);
    void toggleSearch(int fromLevel);

    zud::ui::AppContext &ctx_;
    std::array<ListPanel *, 4> lists_{};
    int refreshHandle_ = 0;
    bool reloading_ = false;
};

} // namespace zud::catalogue::ui
