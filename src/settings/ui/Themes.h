#pragma once
// The colour themes: the palette of themes the top bar's theme button slides in
// (`P_ThemeColor`), the dialog that adds one (`TfThemePerso`), and `AS_Themecolor`, which makes
// a theme the logged-in user's. A theme is applied by the shell (`applyTheme`), which puts its
// pair in the program's palette: every open window repaints from it.
#include "settings/Settings.h"
#include "shell/ui/AppContext.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace zud::ui {
class TitleBar;
}

namespace zud::settings::ui {

// AS_Themecolor: theme `stylishId` stored as the logged-in user's theme, then applied.
void AS_Themecolor(zud::ui::AppContext &ctx, QWidget *parent, qint64 stylishId);

// The two colours of a theme side by side, as a list shows them.
QIcon themeSwatch(const QString &primary, const QString &secondary);

// The preview of TfThemePerso: a title bar in the secondary colour over a menu bar in the
// primary one, painted with the colours typed (black while a field holds no colour).
class ThemePreview : public QWidget {
    Q_OBJECT
public:
    explicit ThemePreview(QWidget *parent = nullptr);
    void setColours(const QString &primary, const QString &secondary);
    QString primary() const { return primary_; }
    QString secondary() const { return secondary_; }
    QSize sizeHint() const override { return {360, 96}; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString primary_, secondary_;
};

// "Ajouter un Thème": the primary colour COL1 and the secondary colour COL2 (opening on the
// palette's newThemePrimary / newThemeSecondary), each with its
// colour chooser (its button or a double click), the preview, "Ajouter" and "Annuler".
// "Ajouter" refuses with a message (themeRefusal) or closes with OK; the caller adds the theme.
class TfThemePerso : public QDialog {
    Q_OBJECT
public:
    TfThemePerso(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    QString primaryText() const;
    QString secondaryText() const;
    QLineEdit *field(int i) const { return i == 0 ? col1_ : col2_; }
    QPushButton *chooser(int i) const { return i == 0 ? pick1_ : pick2_; }
    ThemePreview *preview() const { return preview_; }
    void btn_AjouterClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void chooseColour(QLineEdit *field);
    void showPreview();

    zud::ui::AppContext &ctx_;
    QLineEdit *col1_, *col2_;
    QPushButton *pick1_, *pick2_, *add_, *cancel_;
    ThemePreview *preview_;
};

// P_ThemeColor, "Couleur:": the stored themes with both colours; a double click or Enter on
// one applies it (and the palette closes); "+" adds one (TfThemePerso), applies it and closes.
class ThemePalette : public QWidget {
    Q_OBJECT
public:
    explicit ThemePalette(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // Reads the themes again, the logged-in user's current.
    void reload();
    QListWidget *list() const { return list_; }
    QPushButton *addButton() const { return add_; }
    void choose(QListWidgetItem *item);
    void btn_AddThemeClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    zud::ui::AppContext &ctx_;
    QListWidget *list_;
    QPushButton *add_;
};

} // namespace zud::settings::ui
