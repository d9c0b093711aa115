#pragma once
// The settings pages "Général" (the defaults of ZevConfig, the exit voucher's automatic
// validation, the canned remarks) and "Boutique informations" (the shop identity).
#include "settings/Settings.h"
#include "shell/ui/AppContext.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zud::settings::ui {

class GeneralPage : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // Reads the families, the users and the stored defaults into the controls.
    void load();
    // The record navigator: posts the defaults shown, or puts back the stored ones.
    void post();
    void cancel();
    bool isModified() const { return modified_; }

    QComboBox *familyBox() const { return famille_; }
    QComboBox *repairerBox() const { return reparateur_; }
    QButtonGroup *typeGroup() const { return types_; }
    QCheckBox *validerAutoBox() const { return validerAuto_; }
    QPushButton *remarksButton() const { return remarks_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setModified(bool on);
    Defaults shown() const;

    zud::ui::AppContext &ctx_;
    QComboBox *famille_, *reparateur_;
    QButtonGroup *types_;
    QCheckBox *validerAuto_;
    QPushButton *remarks_, *post_, *cancel_;
    bool modified_ = false, loading_ = false;
};

class ShopPage : public QWidget {
    Q_OBJECT
public:
    explicit ShopPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    void load();
    void post();   // also Enter in a field while the identity is being edited
    void cancel(); // also Escape
    bool isModified() const { return modified_; }
    // raisonsocial, InfoLine1..3, CondiLine1..4
    QLineEdit *field(int i) const { return fields_[i]; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void setModified(bool on);

    zud::ui::AppContext &ctx_;
    QLineEdit *fields_[8];
    QPushButton *post_, *cancel_;
    bool modified_ = false, loading_ = false;
};

// "Affichage": the home menu's style ("MENU STYLE : "), stored as DEF_MENU_STYLE the moment it
// is chosen, and laid out by the main window at once.
class DisplayPage : public QWidget {
    Q_OBJECT
public:
    explicit DisplayPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // Shows `style` and lays the home menu out in it (Load_Myparam); stores nothing.
    void load(MenuStyle style);
    MenuStyle style() const;
    QRadioButton *coloredButton() const { return colored_; }
    QRadioButton *modernButton() const { return modern_; }

private:
    void choose(MenuStyle style); // the user's choice: stored, laid out, the theme applied again

    zud::ui::AppContext &ctx_;
    QRadioButton *colored_, *modern_;
};

} // namespace zud::settings::ui
