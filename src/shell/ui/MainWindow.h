#pragma once
// The main window: the login page and the application page (tab bar stelrTABS,
// action bar P_main_top, pages ZEV_apps), the home tiles, the dashboard, the
// settings page and its menu. Subsystems plug their pages in through PageHost.
#include "shell/Refresh.h"
#include "shell/History.h"
#include "shell/Users.h"
#include "shell/ui/AppContext.h"

#include <QMainWindow>
#include <optional>
#include <QMap>
#include <QTimer>

class QAbstractButton;
class QCommandLinkButton;
class QHBoxLayout;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace zud::ui {

class HistoryView;
class LoginPage;
class NavTabs;
class UsersPage;

class MainWindow : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    static QString title() { return QStringLiteral("TREMALINE - Zudmantel 2018"); }
    static QString usersEntry() { return configEntryText(ConfigEntry::Users); }

    // The database of `session` must be open.
    explicit MainWindow(shell::Session &session, QWidget *parent = nullptr);
    ~MainWindow() override;

    AppContext &context() { return ctx_; }
    shell::RefreshHub &refreshHub() { return hub_; }

    // PageHost
    void setPage(Page page, QWidget *widget, QWidget *actionBar) override;
    void setPageBuilder(Page page, std::function<void()> build) override;
    QWidget *builtPage(Page page) override;
    void setConfigPage(ConfigEntry entry, QWidget *page) override;
    void setConfigPageBuilder(ConfigEntry entry, std::function<void()> build) override;
    QWidget *builtConfigPage(ConfigEntry entry) override;
    // Whether page `page` is built (it is on its first visit or when asked for).
    bool isPageBuilt(Page page) const { return pages_.contains(page); }
    void setDashboardPanel(DashboardPanel panel, QWidget *widget) override;
    void setDashboardBadge(const QString &badge) override;
    void setThemePalette(QWidget *palette) override;
    // The badge the "TABLEAU DE BORD" tab shows ("" when none).
    QString dashboardBadge() const;
    QWidget *window() override { return this; }

    // Navigation.
    void selectTab(Tab tab);
    std::optional<Tab> currentTab() const; // none when no tab is checked
    bool isTabVisible(Tab tab) const;
    QString tabText(Tab tab) const;
    void GoConfig(ConfigEntry entry);
    void RemoveFilters();
    QString currentPageName() const;
    QString currentConfigEntry() const;
    bool isActionBarShown() const;

    // Login page / application page.
    void showLoginPage();
    bool isLoggedIn() const;
    void DOLogin(const shell::UserRecord &user);
    void LoadAutorisations();
    void logout();
    void RepairDatabase();
    LoginPage *loginPage() const { return login_; }
    UsersPage *usersPage() const { return usersPage_; }
    HistoryView *historyView() const { return history_; }

    // Home tile by its text (first line for the two-line tiles), for tests and the menu.
    QAbstractButton *tile(const QString &text) const;
    // The theme `stylishId` becomes the palette's theme pair (every open window repaints) and
    // the session's; an open theme palette closes.
    void applyTheme(int stylishId);
    // The home menu's style: the tabs and tiles in the modern look, or the coloured one.
    void setMenuStyle(bool modern);
    bool isMenuStyleModern() const { return modernMenu_; }
    // The theme palette: slid in at the right edge under the bar, or out.
    void showThemePalette(bool open);
    bool isThemePaletteOpen() const { return themePaletteOpen_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    struct Tile {
        QAbstractButton *button;
        QString icon;
        std::function<bool()> available;
    };
    struct ConfigSlot {
        QString text;
        QPushButton *button = nullptr;
        QWidget *page = nullptr;
        std::function<void()> build; // until the page is built
        bool available() const { return page || build; }
    };
    QWidget *buildHeader();
    QWidget *buildMenuPage();
    QWidget *buildDashboard();
    QWidget *buildConfigPage();
    void addTile(const QString &icon, const QString &line1, const QString &line2, const char *colour,
                 std::function<void()> action, std::function<bool()> available);
    void showAppPage(Page page);
    void updateAvailability();
    bool hasPage(Page page) const;
    void runCreate(shell::Perm perm, const std::function<void()> &action);
    void createExit();
    void createReception(); // F11, tile, favourite: a voucher for no client yet
    void navigateHistory(const shell::HistoryEntry &e);
    void showConfigEntry(int index);
    void showTheme(const QString &primary, const QString &secondary);
    void setTabIcons();
    QRect themePaletteRect(bool open) const;
    void saveParams();

    shell::Session &session_;
    shell::RefreshHub hub_;
    AppContext ctx_;
    QStackedWidget *appli_;
    LoginPage *login_;
    QWidget *home_;
    QWidget *headerUserButtons_;
    QLabel *headerUser_;
    QToolButton *favorites_;
    QMenu *favoritesMenu_;
    QToolButton *settingsButton_;
    QMenu *settingsMenu_;
    QToolButton *logoutButton_;
    QToolButton *themeButton_;
    QWidget *header_;
    QWidget *themePalette_ = nullptr;
    bool themePaletteOpen_ = false;
    QMetaObject::Connection focusWatch_;
    bool modernMenu_ = false;
    QLabel *clock_;
    QTimer clockTimer_;
    NavTabs *tabs_;
    QStackedWidget *actionBar_;
    QStackedWidget *apps_;
    QMap<Page, QWidget *> pages_;
    QMap<Page, std::function<void()>> builders_; // pages not built yet
    QMap<Page, QWidget *> actionBars_;
    QList<Tile> tiles_;
    QGridLayout *tileGrid_ = nullptr; // the tiles the user may see, five a row, without holes
    QWidget *tileHolder_ = nullptr;
    QLabel *welcome_;
    HistoryView *history_;
    QHBoxLayout *dashboardPanels_;
    QCommandLinkButton *logoutLink_;
    QVBoxLayout *configMenu_;
    QStackedWidget *configPages_;
    QList<ConfigSlot> config_; // in ConfigEntry order
    UsersPage *usersPage_;
    bool loggedIn_ = false;
    bool markingConfig_ = false; // showConfigEntry is setting the entries' checked states
};

} // namespace zud::ui
