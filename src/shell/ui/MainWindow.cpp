/*
 * Builds the application's main window: a header bar above a stack that switches between the login
 * page and the home area. The home area holds the tab bar, a stack of action bars and a stack of
 * pages. Other subsystems install pages, lazy builders, configuration pages and dashboard panels
 * through the PageHost methods. They also fill ctx_.actions, which the window calls back for
 * creation, navigation and parameters. updateAvailability recomputes the visible tabs, menu tiles,
 * favourites and settings entries from what is installed and from the session's permissions.
 * DOLogin and logout move between the two pages, and the sliding theme palette closes on focus
 * loss, outside presses, Escape and deactivation.
 */
#include "shell/ui/MainWindow.h"
#include "shell/Plural.h"
#include "storage/Faults.h"
#include "shell/MessageText.h"
#include "shell/ui/Kit.h"
#include "shell/ui/Look.h"

#include "shell/History.h"
#include "shell/Maintenance.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/HistoryList.h"
#include "shell/ui/Icons.h"
#include "shell/ui/LoginPage.h"
#include "shell/ui/UsersPage.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCommandLinkButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace zud::ui {

namespace {
// Buttons are created in kTabs order, but button() and setCurrent index them by int(tab). A tab's
// enum value must therefore equal its position in kTabs.
constexpr int kTabCount = int(std::size(kTabs));

Page tabPage(Tab tab) { return tabInfo(tab).page; }
} // namespace

// The navigation tab bar: a row of checkable buttons; none is checked while the
// settings or the expenses page is shown.
class NavTabs : public QWidget {
public:
    // Each button's group id is its index in kTabs, which idToggled hands back to MainWindow.
    explicit NavTabs(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("stelrTABS"));
        setAccessibleName(QStringLiteral("Navigation"));
        setAttribute(Qt::WA_StyledBackground, true);
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(16, 0, 16, 0);
        lay->setSpacing(2);
        // Non-exclusive because an exclusive group refuses to uncheck its checked button, and
        // setCurrent(nullopt) must leave none checked.
        group_.setExclusive(false);
        for (int i = 0; i < kTabCount; ++i) {
            auto *b = new QToolButton(this);
            b->setObjectName(QStringLiteral("stelrTABS_%1").arg(i));
            b->setText(QString::fromUtf8(tabInfo(kTabs[i]).caption));
            b->setCheckable(true);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setIconSize(QSize(18, 18));
            b->setFocusPolicy(Qt::TabFocus);
            group_.addButton(b, i);
            lay->addWidget(b);
            buttons_ << b;
        }
        lay->addStretch();
    }
    // value() gives nullptr for an index with no button.
    QToolButton *button(Tab t) const { return buttons_.value(int(t)); }
    // A small count pill at the right end of tab `t`'s caption; "" removes it.
    void setBadge(Tab t, const QString &text) {
        // The one badge label is made on the first call, as a child of that call's button. That
        // button alone gets the event filter that keeps the badge placed.
        QToolButton *b = button(t);
        if (!b)
            return;
        if (!badge_) {
            badge_ = new QLabel(b);
            badge_->setObjectName(QStringLiteral("stelrTABS_Badge"));
            badge_->setAlignment(Qt::AlignCenter);
            badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
            badge_->hide();
            b->installEventFilter(this);
        }
        badge_->setText(text);
        badge_->setAccessibleName(QStringLiteral("Nombre de tâches : ") + text);
        // "+99" stands for more than 99.
        b->setAccessibleDescription(text.isEmpty()          ? QString()
                                    : text.startsWith(u'+') ? text + QStringLiteral(" tâches")
                                                            : shell::counted(text.toLongLong(), QStringLiteral("tâche")));
        // The style sheet reads the "badge" property, and unpolish/polish makes it re-read a
        // changed dynamic property.
        b->setProperty("badge", !text.isEmpty());
        b->style()->unpolish(b);
        b->style()->polish(b);
        b->updateGeometry();
        // Shown before placing because placeBadge skips a hidden badge.
        badge_->setVisible(!text.isEmpty());
        placeBadge();
    }
    QLabel *badge() const { return badge_; }
    std::optional<Tab> current() const { return current_; }
    // Checks tab `t` alone; none: no tab checked.
    void setCurrent(std::optional<Tab> t) {
        current_ = t;
        // While marking_ is set, the idToggled handler ignores the toggles these setChecked calls
        // cause. The rollback restores the old value on scope exit.
        const QScopedValueRollback<bool> marking(marking_, true);
        for (int k = 0; k < buttons_.size(); ++k)
            buttons_[k]->setChecked(t && k == int(*t));
    }
    // Whether a tab's checked state is being changed by setCurrent (not by the user).
    bool isMarking() const { return marking_; }
    QButtonGroup group_;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        // The badge is placed by hand, not by a layout, so it must be moved whenever its button is
        // resized or first shown.
        if (badge_ && o == badge_->parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
            placeBadge();
        return QWidget::eventFilter(o, e);
    }

private:
    void placeBadge() {
        if (!badge_ || badge_->isHidden())
            return;
        badge_->adjustSize();
        QWidget *b = badge_->parentWidget();
        // At least 22 wide and 20 high. On a 120x40 button with an 18-pixel hint the badge goes to
        // x = 120 - 22 - 10 = 88 and y = 10.
        const QSize sz(qMax(badge_->sizeHint().width(), 22), 20);
        // Centred on the caption's line (the checked tab's underline takes 3 pixels at the bottom).
        badge_->setGeometry(b->width() - sz.width() - 10, (b->height() - sz.height()) / 2, sz.width(), sz.height());
    }
    QList<QToolButton *> buttons_;
    QLabel *badge_ = nullptr;
    std::optional<Tab> current_;
    bool marking_ = false;
};

MainWindow::MainWindow(shell::Session &session, QWidget *parent) : QMainWindow(parent), session_(session), ctx_(session, hub_) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(title());
    // The window system keeps the picture it was given: given again after a palette change.
    setWindowIcon(lineIcon(QStringLiteral("logo"), &Palette::accent, 64));
    onPaletteChange(this, [this] { setWindowIcon(lineIcon(QStringLiteral("logo"), &Palette::accent, 64)); });
    setMinimumSize(1024, 640);
    resize(1280, 760);
    // Registers this window as the main window; the destructor clears it only if it is still this
    // one.
    setMainWindow(this);
    installApplicationLook();

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainCentral"));
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildHeader());

    appli_ = new QStackedWidget(central);
    appli_->setObjectName(QStringLiteral("Appli"));
    root->addWidget(appli_, 1);
    setCentralWidget(central);

    // The login page reports a successful login and a repair request through these callbacks.
    login_ = new LoginPage(session_, appli_);
    login_->onLogin = [this](const shell::UserRecord &u) { DOLogin(u); };
    login_->onRepair = [this] { RepairDatabase(); };
    appli_->addWidget(login_);

    home_ = new QWidget(appli_);
    home_->setObjectName(QStringLiteral("tab_Home"));
    auto *homeLay = new QVBoxLayout(home_);
    homeLay->setContentsMargins(0, 0, 0, 0);
    homeLay->setSpacing(0);
    tabs_ = new NavTabs(home_);
    homeLay->addWidget(tabs_);
    actionBar_ = new QStackedWidget(home_);
    actionBar_->setObjectName(QStringLiteral("P_main_top"));
    // Hidden until showAppPage shows a page that owns an action bar.
    actionBar_->hide();
    homeLay->addWidget(actionBar_);
    apps_ = new QStackedWidget(home_);
    apps_->setObjectName(QStringLiteral("ZEV_apps"));
    homeLay->addWidget(apps_, 1);
    appli_->addWidget(home_);
    // A tab is chosen however its button is pressed or toggled (mouse, keyboard, or the
    // accessibility "press" and "toggle" actions, which toggle without a click): the checked
    // tab is always the page shown.
    connect(&tabs_->group_, &QButtonGroup::idToggled, this, [this](int i) {
        // Toggles caused by setCurrent itself are not user choices.
        if (tabs_->isMarking())
            return;
        // selectTab may refuse a hidden tab. Pressing the checked button of the non-exclusive
        // group also unchecks it. Re-marking the recorded current tab makes the checked button
        // match the page again in both cases.
        selectTab(kTabs[i]);
        tabs_->setCurrent(tabs_->current());
    });

    // Menu, Dashboard and Configuration are built here; every other page arrives later through
    // setPage or setPageBuilder.
    pages_.insert(Page::Menu, buildMenuPage());
    pages_.insert(Page::Dashboard, buildDashboard());
    pages_.insert(Page::Configuration, buildConfigPage());
    for (QWidget *p : pages_)
        apps_->addWidget(p);

    // Must follow buildConfigPage, which creates configPages_ and the config_ slots that
    // setConfigPage indexes.
    usersPage_ = new UsersPage(ctx_, configPages_);
    setConfigPage(ConfigEntry::Users, usersPage_);

    // Actions the shell offers to the other subsystems.
    ctx_.actions.selectTab = [this](ui::Tab t) { selectTab(t); };
    ctx_.actions.goConfig = [this](ConfigEntry e) { GoConfig(e); };
    ctx_.actions.applyTheme = [this](int id) { applyTheme(id); };
    ctx_.actions.setMenuStyle = [this](bool modern) { setMenuStyle(modern); };

    // Lists of the shell kept current by RefreshDATABASE, and the permission row.
    shell::RefreshHub::List users;
    users.name = lists::Users;
    // A refresh leaves the login page alone while it is at its password step.
    users.reload = [this] {
        if (!login_->isPasswordStep())
            login_->reload();
    };
    hub_.add(std::move(users));
    shell::RefreshHub::List journal;
    journal.name = lists::Journal;
    // history_ exists here because buildDashboard ran above.
    journal.reload = [this] { history_->historyModel()->reload(); };
    journal.currentId = [this] { return history_->currentId(); };
    journal.locate = [this](qint64 id) { return history_->locate(id); };
    journal.selectFirst = [this] { history_->selectFirst(); };
    journal.isShown = [this] { return history_->isVisible(); };
    hub_.add(std::move(journal));
    // Runs on every refresh; permissions are reloaded only while someone is logged in.
    hub_.addHook([this] {
        if (loggedIn_)
            session_.reloadPermissions();
    });
    reportFailuresOf(hub_, this);

    // Shown at once so the label is never empty. Ticking each second lets a new minute appear
    // within a second of it starting.
    clock_->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this,
            [this] { clock_->setText(QTime::currentTime().toString(QStringLiteral("HH:mm"))); });
    clockTimer_.start();

    // An application-wide filter sees key and mouse events for every widget, which eventFilter
    // needs for the function keys and for closing the theme palette.
    qApp->installEventFilter(this);
    // Nobody is logged in: the palette's own blue is the theme.
    showTheme(Palette::current().accent, Palette::current().accentHover);
    // Sets the initial coloured style and draws the tab and tile icons for it.
    setMenuStyle(false);
    // The theme palette closes when the focus goes elsewhere in the window.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Only focus moving inside this window counts. The theme button is excluded because its
        // own click toggles the palette.
        if (themePaletteOpen_ && now && now->window() == this && !themePalette_->isAncestorOf(now) && now != themeButton_)
            showThemePalette(false);
    });
    updateAvailability();
    showLoginPage();
}

// The filter is removed first so no event reaches a half-destroyed window.
MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    // Closing the window below moves the focus: by then this is no longer a MainWindow.
    disconnect(focusWatch_);
    // Pages unregister their lists from the hub when they go: delete them while it lives.
    delete takeCentralWidget();
    if (mainWindow() == this)
        setMainWindow(nullptr);
}

// ---------------------------------------------------------------- building

QWidget *MainWindow::buildHeader() {
    auto *bar = new QWidget(this);
    // Kept so themePaletteRect can start the palette just below the header.
    header_ = bar;
    bar->setObjectName(QStringLiteral("MainBAR"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(52);
    auto *lay = new QHBoxLayout(bar);
    lay->setContentsMargins(16, 0, 10, 0);
    lay->setSpacing(6);
    auto *logo = new QLabel(bar);
    setLinePixmap(logo, QStringLiteral("logo"), &Palette::onAccent, 26);
    auto *name = new QLabel(title(), bar);
    name->setObjectName(QStringLiteral("MainBarTitle"));
    lay->addWidget(logo);
    lay->addSpacing(4);
    lay->addWidget(name);
    lay->addStretch();

    headerUserButtons_ = new QWidget(bar);
    auto *ul = new QHBoxLayout(headerUserButtons_);
    ul->setContentsMargins(0, 0, 0, 0);
    ul->setSpacing(4);
    // Header buttons take no focus, so keyboard tabbing skips them. A button with no text shows
    // only its icon.
    auto headerButton = [&](const char *objName, const QString &icon, const QString &text, const QString &hint) {
        auto *b = new QToolButton(headerUserButtons_);
        b->setObjectName(QLatin1String(objName));
        b->setIcon(lineIcon(icon, &Palette::onAccent));
        b->setIconSize(QSize(20, 20));
        b->setText(text);
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        b->setProperty("role", QStringLiteral("header"));
        b->setFocusPolicy(Qt::NoFocus);
        ul->addWidget(b);
        return b;
    };
    headerUser_ = new QLabel(headerUserButtons_);
    headerUser_->setObjectName(QStringLiteral("MainBarUser"));
    ul->addWidget(headerUser_);
    ul->addSpacing(10);
    favorites_ = headerButton("btn_Favorites", QStringLiteral("star"), QStringLiteral("FAVORITES"),
                              QStringLiteral("Accès rapide"));
    favoritesMenu_ = new QMenu(favorites_);
    favoritesMenu_->setObjectName(QStringLiteral("FAVORITES"));
    favorites_->setMenu(favoritesMenu_);
    favorites_->setPopupMode(QToolButton::InstantPopup);
    // The shortcut is only written into the caption after a tab; F7, F11 and F12 are handled in
    // eventFilter. The data keeps the plain caption.
    auto fav = [this](const QString &text, const QString &shortcut, std::function<void()> run) {
        QAction *a = favoritesMenu_->addAction(text);
        a->setShortcutVisibleInContextMenu(true);
        if (!shortcut.isEmpty())
            a->setText(text + QLatin1Char('\t') + shortcut);
        a->setData(text);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    // These five entries are shown or hidden by position from favVisible in updateAvailability, so
    // their order must match it.
    fav(QStringLiteral("Créer un bon de [Réception]"), QStringLiteral("F11"), [this] { createReception(); });
    fav(QStringLiteral("Créer un bon de [Sortie]"), QStringLiteral("F12"), [this] { createExit(); });
    fav(QStringLiteral("Liste des bons de réception "), QString(), [this] { selectTab(Tab::Reception); });
    fav(QStringLiteral("Liste des bons de sortie"), QString(), [this] { selectTab(Tab::Exits); });
    fav(QStringLiteral("Ajouter un noveau compte"), QStringLiteral("F7"),
        [this] { runCreate(shell::Perm::Client_Ajouter, ctx_.actions.newClient); });

    settingsButton_ = headerButton("btn_Parametres", QStringLiteral("settings"), QString(), QStringLiteral("Paramètres"));
    settingsMenu_ = new QMenu(settingsButton_);
    settingsMenu_->setObjectName(QStringLiteral("SettingsMenu"));
    settingsButton_->setMenu(settingsMenu_);
    settingsButton_->setPopupMode(QToolButton::InstantPopup);
    // Each action stores its ConfigEntry as data, which updateAvailability uses to index config_.
    for (ConfigEntry entry :
         {ConfigEntry::Machines, ConfigEntry::WorksAndFaults, ConfigEntry::General, ConfigEntry::Shop, ConfigEntry::Users,
          ConfigEntry::SmsTemplates, ConfigEntry::Reports, ConfigEntry::Backup, ConfigEntry::Display}) {
        QAction *a = settingsMenu_->addAction(QString::fromUtf8(configEntryInfo(entry).headerText));
        a->setData(int(entry));
        connect(a, &QAction::triggered, this, [this, entry] { GoConfig(entry); });
    }
    settingsMenu_->addSeparator();
    // This catch-all entry has no data, so updateAvailability never hides it.
    QAction *all = settingsMenu_->addAction(QStringLiteral("Paramètres"));
    connect(all, &QAction::triggered, this, [this] { GoConfig(ConfigEntry::General); });

    themeButton_ = headerButton("btn_Theme", QStringLiteral("palette"), QString(), QStringLiteral("Thème"));
    themeButton_->hide(); // until a theme palette is set
    connect(themeButton_, &QToolButton::clicked, this, [this] { showThemePalette(!themePaletteOpen_); });

    logoutButton_ = headerButton("btn_Logout", QStringLiteral("logout"), QString(), QStringLiteral("Déconnexion"));
    connect(logoutButton_, &QToolButton::clicked, this, &MainWindow::logout);
    lay->addWidget(headerUserButtons_);

    lay->addSpacing(12);
    clock_ = new QLabel(bar);
    clock_->setObjectName(QStringLiteral("lbl_Horloge"));
    clock_->setAccessibleName(QStringLiteral("Heure"));
    lay->addWidget(clock_);
    return bar;
}

void MainWindow::addTile(const QString &icon, const QString &line1, const QString &line2, const char *colour,
                         std::function<void()> action, std::function<bool()> available) {
    // Made without a parent; buildMenuPage moves every tile into the grid holder.
    auto *b = new QToolButton;
    // Non-word characters are stripped: "NOUVEAU" and "BON DE RECEPTION" give
    // "Tile_NOUVEAUBONDERECEPTION".
    b->setObjectName(QStringLiteral("Tile_") + QString(line1 + line2).remove(QRegularExpression(QStringLiteral("\\W"))));
    QString shown = line2.isEmpty() ? line1 : line1 + QLatin1Char('\n') + line2;
    if (line2.isEmpty() && line1.size() > 18) {
        // A long caption goes on two lines rather than being cut.
        const int cut = line1.lastIndexOf(QLatin1Char(' '), line1.size() / 2 + 2);
        if (cut > 0)
            shown = line1.left(cut) + QLatin1Char('\n') + line1.mid(cut + 1);
    }
    b->setText(shown);
    b->setAccessibleName(line2.isEmpty() ? line1 : line1 + QLatin1Char(' ') + line2);
    b->setIcon(lineIcon(icon, &Palette::onAccent, 96));
    b->setIconSize(QSize(40, 40));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setProperty("role", QStringLiteral("tile"));
    b->setProperty("tile", QLatin1String(colour));
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(190, 130);
    connect(b, &QToolButton::clicked, this, std::move(action));
    // The icon name is kept so setMenuStyle can redraw the tile, and the predicate is kept for
    // updateAvailability.
    tiles_.append({b, icon, std::move(available)});
}

QWidget *MainWindow::buildMenuPage() {
    auto *page = new QWidget;
    page->setObjectName(pageName(Page::Menu));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(40, 30, 40, 30);
    outer->addStretch(1);
    // Tells whether an action has been supplied.
    auto hook = [](const std::function<void()> &f) { return bool(f); };
    auto &a = ctx_.actions;
    // Each predicate runs later in updateAvailability. `a` refers to ctx_.actions, which lives as
    // long as the window.
    addTile(
        QStringLiteral("reception-new"), QStringLiteral("NOUVEAU"), QStringLiteral("BON DE RECEPTION"), "tileNewReception",
        [this] { createReception(); }, [&a] { return bool(a.newReception); });
    addTile(
        QStringLiteral("reception-list"), QStringLiteral("LES BONS DE RECEPTION"), QString(), "tileReceptions",
        [this] { selectTab(Tab::Reception); }, [this] { return hasPage(Page::Reception); });
    addTile(
        QStringLiteral("exit-list"), QStringLiteral("LES BONS DE SORTIE"), QString(), "tileExits",
        [this] { selectTab(Tab::Exits); }, [this] { return hasPage(Page::Exits); });
    addTile(
        QStringLiteral("exit-new"), QStringLiteral("NOUVEAU"), QStringLiteral("BON DE SORITE"), "tileNewExit",
        [this] { createExit(); }, [&a] { return bool(a.newExit); });
    addTile(
        QStringLiteral("clients"), QStringLiteral("COMPTES"), QString(), "tileClients", [this] { selectTab(Tab::Clients); },
        [this] { return hasPage(Page::Clients); });
    addTile(
        QStringLiteral("workshop"), QStringLiteral("ATELIER"), QString(), "tileWorkshop", [this] { selectTab(Tab::Atelier); },
        [this] { return hasPage(Page::Atelier); });
    addTile(
        QStringLiteral("client-add"), QStringLiteral("Ajouter un compte"), QString(), "tileNewClient",
        [this] { runCreate(shell::Perm::Client_Ajouter, ctx_.actions.newClient); }, [&a, hook] { return hook(a.newClient); });
    addTile(
        QStringLiteral("expenses"), QStringLiteral("DEPENSES"), QString(), "tileExpenses",
        [this] {
            // Expenses has no tab, so every tab is unchecked while it shows.
            RemoveFilters();
            tabs_->setCurrent(std::nullopt);
            showAppPage(Page::Expenses);
        },
        [this] { return hasPage(Page::Expenses); });
    addTile(
        QStringLiteral("stats"), QStringLiteral("STATISTIQUE"), QString(), "tileStats", [this] { selectTab(Tab::Statistics); },
        [this] { return hasPage(Page::Statistics) && session_.can(shell::Perm::Statistiques); });
    addTile(
        QStringLiteral("settings"), QStringLiteral("Paramètres"), QString(), "tileSettings",
        [this] { GoConfig(ConfigEntry::General); }, [this] { return session_.can(shell::Perm::Configurations); });

    auto *gridHolder = new QWidget(page);
    gridHolder->setObjectName(QStringLiteral("HomeTiles"));
    tileHolder_ = gridHolder;
    tileGrid_ = new QGridLayout(gridHolder);
    tileGrid_->setSpacing(14);
    tileGrid_->setContentsMargins(0, 0, 0, 0);
    // Placed in the grid only by updateAvailability.
    for (const Tile &t : tiles_)
        t.button->setParent(gridHolder);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(gridHolder);
    row->addStretch();
    outer->addLayout(row);
    outer->addSpacing(28);
    welcome_ = new QLabel(page);
    welcome_->setObjectName(QStringLiteral("lbl_Bienvenue"));
    welcome_->setAlignment(Qt::AlignCenter);
    outer->addWidget(welcome_);
    outer->addStretch(2);
    return page;
}

QWidget *MainWindow::buildDashboard() {
    auto *page = new QWidget;
    page->setObjectName(pageName(Page::Dashboard));
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(24, 18, 24, 18);
    lay->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Tableau de bord"), page);
    title->setObjectName(QStringLiteral("PageTitle"));
    head->addWidget(title);
    head->addStretch();
    logoutLink_ = new QCommandLinkButton(QStringLiteral("Déconnexion"), page);
    logoutLink_->setObjectName(QStringLiteral("btn_Deconnexion"));
    logoutLink_->setIcon(lineIcon(QStringLiteral("logout"), &Palette::tileWorkshop));
    logoutLink_->setMaximumWidth(280);
    connect(logoutLink_, &QCommandLinkButton::clicked, this, &MainWindow::logout);
    head->addWidget(logoutLink_);
    lay->addLayout(head);

    dashboardPanels_ = new QHBoxLayout;
    dashboardPanels_->setSpacing(16);
    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("HistoryCard"));
    card->setProperty("card", true);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 12, 0, 0);
    auto *ch = new QHBoxLayout;
    ch->setContentsMargins(16, 0, 16, 4);
    auto *hicon = new QLabel(card);
    setLinePixmap(hicon, QStringLiteral("history"), &Palette::iconMuted, 20);
    auto *htitle = new QLabel(QStringLiteral("Historique des activités"), card);
    htitle->setObjectName(QStringLiteral("CardTitle"));
    ch->addWidget(hicon);
    ch->addWidget(htitle);
    ch->addStretch();
    cl->addLayout(ch);
    // The view gets a function that returns the session's connection each time, not a connection
    // fixed now.
    history_ = new HistoryView([this]() -> storage::Connection & { return session_.db(); }, card);
    cl->addWidget(history_, 1);
    connect(history_, &HistoryView::entryActivated, this, &MainWindow::navigateHistory);
    // Panels added by setDashboardPanel take stretch 3 against this card's 2.
    dashboardPanels_->addWidget(card, 2);
    lay->addLayout(dashboardPanels_, 1);
    return page;
}

QWidget *MainWindow::buildConfigPage() {
    auto *page = new QWidget;
    page->setObjectName(pageName(Page::Configuration));
    auto *lay = new QHBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto *menu = new QWidget(page);
    menu->setObjectName(QStringLiteral("ConfigMenu"));
    menu->setAttribute(Qt::WA_StyledBackground, true);
    menu->setFixedWidth(250);
    configMenu_ = new QVBoxLayout(menu);
    configMenu_->setContentsMargins(0, 16, 0, 16);
    configMenu_->setSpacing(2);
    auto *mt = new QLabel(QStringLiteral("Paramètres"), menu);
    mt->setObjectName(QStringLiteral("ConfigMenuTitle"));
    configMenu_->addWidget(mt);
    configMenu_->addSpacing(8);
    // One slot per kConfigEntries entry, in order. setConfigPage and the settings menu index
    // config_ by int(entry), so an entry's value must be its position.
    for (ConfigEntry e : kConfigEntries) {
        ConfigSlot entry;
        entry.text = configEntryText(e);
        entry.button = new QPushButton(entry.text, menu);
        entry.button->setObjectName(QStringLiteral("Config_Menu_%1").arg(config_.size()));
        // The accessible name undoes the doubled "&" the button text needs.
        entry.button->setAccessibleName(QString(entry.text).replace(QStringLiteral("&&"), QStringLiteral("&")).trimmed());
        entry.button->setCheckable(true);
        entry.button->setProperty("role", QStringLiteral("configEntry"));
        entry.button->setAutoDefault(false);
        // Shown only once setConfigPage or setConfigPageBuilder gives the entry a page.
        entry.button->hide();
        const int index = int(config_.size());
        // Pressed or toggled (the accessibility "toggle" action does not click): the entry's page shows.
        connect(entry.button, &QPushButton::toggled, this, [this, index] {
            // Unchecks done by showConfigEntry set markingConfig_ and must not re-enter it.
            if (!markingConfig_)
                showConfigEntry(index);
        });
        configMenu_->addWidget(entry.button);
        config_.append(entry);
    }
    configMenu_->addStretch();
    lay->addWidget(menu);
    configPages_ = new QStackedWidget(page);
    configPages_->setObjectName(QStringLiteral("ConfigPages"));
    lay->addWidget(configPages_, 1);
    return page;
}

// ---------------------------------------------------------------- PageHost

void MainWindow::setPage(Page which, QWidget *page, QWidget *actionBar) {
    // A null page is ignored and leaves any builder in place.
    if (!page)
        return;
    page->setObjectName(pageName(which));
    // A different page already installed is replaced and deleted later, outside any of its own
    // handlers.
    if (QWidget *old = pages_.value(which); old && old != page) {
        apps_->removeWidget(old);
        old->deleteLater();
    }
    pages_.insert(which, page);
    // An installed page ends any pending builder for it.
    builders_.remove(which);
    apps_->addWidget(page);
    if (actionBar) {
        actionBars_.insert(which, actionBar);
        actionBar_->addWidget(actionBar);
    }
    updateAvailability();
}

void MainWindow::setPageBuilder(Page which, std::function<void()> build) {
    // A builder is kept only while the page does not exist yet.
    if (!build || pages_.contains(which))
        return;
    builders_.insert(which, std::move(build));
    updateAvailability();
}

QWidget *MainWindow::builtPage(Page which) {
    if (!pages_.contains(which) && builders_.contains(which)) {
        // Taken out first: a page whose building asks for itself is not built twice.
        const std::function<void()> build = builders_.take(which);
        try {
            build();
        } catch (...) {
            if (!pages_.contains(which))
                builders_.insert(which, build);
            throw;
        }
    }
    return pages_.value(which);
}

void MainWindow::setConfigPage(ConfigEntry entry, QWidget *page) {
    const int i = int(entry);
    // A null page leaves the slot unchanged.
    if (!page)
        return;
    if (config_[i].page && config_[i].page != page) {
        configPages_->removeWidget(config_[i].page);
        config_[i].page->deleteLater();
    }
    config_[i].page = page;
    config_[i].build = nullptr;
    configPages_->addWidget(page);
    config_[i].button->show();
    updateAvailability();
}

void MainWindow::setConfigPageBuilder(ConfigEntry entry, std::function<void()> build) {
    ConfigSlot &slot = config_[int(entry)];
    if (!build || slot.page)
        return;
    slot.build = std::move(build);
    slot.button->show();
    updateAvailability();
}

// Same lazy pattern as builtPage; std::exchange clears the slot first so a build that asks for its
// own page does not run twice.
QWidget *MainWindow::builtConfigPage(ConfigEntry entry) {
    ConfigSlot &slot = config_[int(entry)];
    if (!slot.page && slot.build) {
        const std::function<void()> build = std::exchange(slot.build, nullptr);
        try {
            build();
        } catch (...) {
            // The slot is reread because the builder may have installed the page before throwing.
            if (!config_[int(entry)].page)
                config_[int(entry)].build = build;
            throw;
        }
    }
    return config_[int(entry)].page;
}

void MainWindow::setDashboardBadge(const QString &badge) { tabs_->setBadge(Tab::Dashboard, badge); }

// The badge's text counts only while it is visible, so a cleared badge reads as empty.
QString MainWindow::dashboardBadge() const {
    const QLabel *b = tabs_->badge();
    return b && !b->isHidden() ? b->text() : QString();
}

void MainWindow::setDashboardPanel(DashboardPanel which, QWidget *panel) {
    // Panels are appended to the right of the history card, in call order.
    if (!panel)
        return;
    panel->setObjectName(dashboardPanelName(which));
    dashboardPanels_->addWidget(panel, 3);
}

// ---------------------------------------------------------------- navigation

bool MainWindow::hasPage(Page page) const { return pages_.contains(page) || builders_.contains(page); }

// May build the page on first use, and rethrows if that build throws.
void MainWindow::showAppPage(Page which) {
    QWidget *page = builtPage(which);
    if (!page)
        return;
    QWidget *bar = actionBars_.value(which);
    if (bar)
        actionBar_->setCurrentWidget(bar);
    // The bar shows only if the page registered one and pageInfo says the page uses it.
    actionBar_->setVisible(bar && pageInfo(which).actionBar);
    apps_->setCurrentWidget(page);
    // A list page names the control that takes the keys when it comes up (its search box).
    if (page->focusProxy())
        page->setFocus(Qt::OtherFocusReason);
}

void MainWindow::selectTab(Tab tab) {
    // A hidden tab, whose page is absent or forbidden, is never selected, even from a favourite or
    // a history link.
    if (!isTabVisible(tab))
        return;
    // Clears the lists' search filters on every tab change.
    RemoveFilters();
    tabs_->setCurrent(tab);
    // Going back to the menu saves the user's parameters.
    if (tab == Tab::Menu)
        saveParams();
    // Tasks reload before the dashboard shows; the journal is refreshed afterwards only if it is
    // stale.
    if (tab == Tab::Dashboard && ctx_.actions.reloadTasks)
        ctx_.actions.reloadTasks();
    showAppPage(tabPage(tab));
    if (tab == Tab::Dashboard)
        hub_.ensureFresh(lists::Journal);
}

std::optional<Tab> MainWindow::currentTab() const { return tabs_->current(); }

bool MainWindow::isTabVisible(Tab tab) const {
    // isHidden rather than isVisible, so the answer does not depend on whether the window itself
    // is shown.
    const QToolButton *b = tabs_->button(tab);
    return b && !b->isHidden();
}

QString MainWindow::tabText(Tab tab) const {
    const QToolButton *b = tabs_->button(tab);
    return b ? b->text() : QString();
}

QString MainWindow::currentPageName() const { return apps_->currentWidget() ? apps_->currentWidget()->objectName() : QString(); }

bool MainWindow::isActionBarShown() const { return !actionBar_->isHidden(); }

QString MainWindow::currentConfigEntry() const {
    // The text of the one checked entry, or empty when none is checked.
    for (const ConfigSlot &e : config_)
        if (e.button->isChecked())
            return e.text;
    return {};
}

void MainWindow::showConfigEntry(int index) {
    // Every entry is unchecked first. An index of -1, or a page that cannot be built, leaves none
    // checked and the stack unchanged.
    const QScopedValueRollback<bool> marking(markingConfig_, true);
    for (ConfigSlot &e : config_) // Config_SelectNone
        e.button->setChecked(false);
    if (index < 0 || index >= config_.size() || !builtConfigPage(kConfigEntries[index]))
        return;
    config_[index].button->setChecked(true);
    configPages_->setCurrentWidget(config_[index].page);
}

void MainWindow::GoConfig(ConfigEntry entry) {
    // Silent when logged out or without the Configurations permission.
    if (!loggedIn_ || !session_.can(shell::Perm::Configurations))
        return;
    int i = int(entry);
    // Falls back to the lowest available index: if entry 0 is not available and entry 1 is, i
    // becomes 1. With none available i stays -1 and no entry is shown.
    if (!config_[i].available()) {
        // The asked page is not installed: open the first one that is.
        i = -1;
        for (int k = 0; k < config_.size() && i < 0; ++k)
            if (config_[k].available())
                i = k;
    }
    tabs_->setCurrent(std::nullopt);
    showAppPage(Page::Configuration);
    showConfigEntry(i);
}

void MainWindow::RemoveFilters() { ctx_.refresh.clearSearches(); }

QAbstractButton *MainWindow::tile(const QString &text) const {
    // A tile is found by its full spoken name or by its first shown line, so a wrapped caption
    // also matches its first part.
    for (const Tile &t : tiles_)
        if (t.button->accessibleName() == text || t.button->text().section(QLatin1Char('\n'), 0, 0) == text)
            return t.button;
    return nullptr;
}

void MainWindow::updateAvailability() {
    for (Tab t : kTabs) {
        // Menu and Dashboard always show; Stock never does; Statistics also needs its permission.
        bool visible = t == Tab::Menu || t == Tab::Dashboard || hasPage(tabPage(t));
        if (t == Tab::Stock)
            visible = false;
        if (t == Tab::Statistics)
            visible = visible && session_.can(shell::Perm::Statistiques);
        tabs_->button(t)->setVisible(visible);
    }
    // Only the tiles the user may see take a place, in their order: a hidden tile leaves no hole.
    int placed = 0;
    for (const Tile &t : tiles_) {
        tileGrid_->removeWidget(t.button);
        const bool shown = t.available();
        if (shown) {
            // Five tiles per row: the eighth tile shown, placed = 7, goes to row 1, column 2.
            tileGrid_->addWidget(t.button, placed / 5, placed % 5);
            ++placed;
        }
        t.button->setVisible(shown);
    }
    bool anyFavorite = false;
    const QList<QAction *> favs = favoritesMenu_->actions();
    // Positional: matches the order in which buildHeader adds the five favourites.
    const bool favVisible[] = {bool(ctx_.actions.newReception), bool(ctx_.actions.newExit), hasPage(Page::Reception),
                               hasPage(Page::Exits), bool(ctx_.actions.newClient)};
    for (int i = 0; i < favs.size() && i < 5; ++i) {
        favs[i]->setVisible(favVisible[i]);
        anyFavorite = anyFavorite || favVisible[i];
    }
    favorites_->setVisible(anyFavorite);
    for (QAction *a : settingsMenu_->actions())
        if (!a->isSeparator() && !a->data().isNull())
            a->setVisible(config_[a->data().toInt()].available());
    settingsButton_->setVisible(session_.can(shell::Perm::Configurations));
}

void MainWindow::runCreate(shell::Perm perm, const std::function<void()> &action) {
    // Nothing happens when logged out or when no action was supplied. refused() decides whether
    // the session's permission allows it.
    if (!loggedIn_ || !action)
        return;
    if (refused(session_, perm, this))
        return;
    action();
}

void MainWindow::createReception() {
    // 0 is passed to newReception whenever the bon is created from the shell.
    if (ctx_.actions.newReception)
        runCreate(shell::Perm::BonR_Ajouter, [this] { ctx_.actions.newReception(0); });
}

void MainWindow::createExit() {
    if (ctx_.actions.newExit)
        runCreate(shell::Perm::BonS_Ajouter, [this] { ctx_.actions.newExit(0); });
}

void MainWindow::navigateHistory(const shell::HistoryEntry &e) {
    shell::HistoryTarget t;
    // If reading the target fails, nothing moves.
    if (!guardedRead(this, [&] { t = shell::historyTarget(session_.db(), e); }))
        return;
    auto &a = ctx_.actions;
    switch (t.kind) {
    case shell::HistoryTarget::Client:
        // The row is located first and the tab selected after; a missing locate action leaves the
        // page unchanged.
        if (a.locateClient) {
            a.locateClient(t.id);
            selectTab(Tab::Clients);
        }
        break;
    case shell::HistoryTarget::Reception:
        if (a.locateReception) {
            a.locateReception(t.id);
            selectTab(Tab::Reception);
        }
        break;
    case shell::HistoryTarget::Exit:
        if (a.locateExit) {
            a.locateExit(t.id);
            selectTab(Tab::Exits);
        }
        break;
    case shell::HistoryTarget::Payment:
        // A payment opens the client's list and the payments view. The payment id is passed only
        // when the client is known, and 0 otherwise.
        if (a.locateClient && t.clientId > 0)
            a.locateClient(t.clientId);
        if (a.locateClient)
            selectTab(Tab::Clients);
        if (a.openPayments)
            a.openPayments(t.clientId, t.clientId > 0 ? t.id : 0);
        break;
    case shell::HistoryTarget::Machine:
        if (a.locateMachine) {
            a.locateMachine(t.id);
            selectTab(Tab::Atelier);
        }
        break;
    case shell::HistoryTarget::None:
        break;
    }
}

// ---------------------------------------------------------------- login

void MainWindow::showLoginPage() {
    // Header buttons hide with the login page, so the theme button, favourites and logout are
    // unreachable while logged out.
    loggedIn_ = false;
    headerUserButtons_->hide();
    appli_->setCurrentWidget(login_);
    login_->reload();
}

bool MainWindow::isLoggedIn() const { return loggedIn_; }

void MainWindow::DOLogin(const shell::UserRecord &user) {
    // A failed read of the login leaves the login page in place.
    if (!guardedRead(this, [&] { shell::applyLogin(session_, user); }))
        return;
    // Set before the steps below: saveParams, GoConfig and showThemePalette all act only while
    // logged in.
    loggedIn_ = true;
    appli_->setCurrentWidget(home_);
    headerUserButtons_->show();
    applyTheme(user.Stylish_ID);
    welcome_->setText(QStringLiteral("Bienvenue , ") + user.FullName);
    // A button reads "&" as the mark of its shortcut letter: a name shows as written.
    tabs_->button(Tab::Dashboard)->setText(QString(user.FullName).replace(u'&', QStringLiteral("&&")));
    logoutLink_->setDescription(QStringLiteral(" ") + user.FullName);
    headerUser_->setText(user.FullName);
    // Parameters load before selectTab(Menu), whose saveParams would otherwise write the previous
    // values.
    if (ctx_.actions.loadParams)
        ctx_.actions.loadParams();
    // Tab visibility is recomputed for the new user's permissions before any tab is selected.
    LoadAutorisations();
    selectTab(Tab::Menu);
    if (ctx_.actions.reloadTasks)
        ctx_.actions.reloadTasks();
    // Every registered list reloads last, once the pages, permissions and parameters are set.
    hub_.RefreshDATABASE();
}

void MainWindow::LoadAutorisations() { updateAvailability(); }

void MainWindow::logout() {
    if (!loggedIn_)
        return;
    // Saved before showLoginPage clears loggedIn_, which saveParams requires.
    saveParams();
    showThemePalette(false);
    // Back to the palette's own blue, as before any login.
    showTheme(Palette::current().accent, Palette::current().accentHover);
    showLoginPage();
}

void MainWindow::saveParams() {
    if (loggedIn_ && ctx_.actions.saveParams)
        ctx_.actions.saveParams();
}

void MainWindow::RepairDatabase() {
    // The wait cursor covers the repair. A DbError becomes a message in place of the summary.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text;
    try {
        const storage::RepairReport report = shell::RepairDatabase(session_.database());
        text = shell::repairSummary(report);
    } catch (const storage::DbError &e) {
        text = QStringLiteral("La réparation de la base de données a échoué :<br>") +
               shell::literal(storage::describeFault(e).text);
    }
    QApplication::restoreOverrideCursor();
    As_MSG(text);
    // The login page reloads after any repair; the registered lists refresh only if the database
    // is open.
    login_->reload();
    if (session_.database().isOpen())
        hub_.RefreshDATABASE();
}

// ---------------------------------------------------------------- look

void MainWindow::applyTheme(int stylishId) {
    // If themeColors fails, c keeps its default theme.
    shell::ThemeColors c; // the default theme when the chosen one cannot be read
    guardedRead(this, [&] { c = shell::themeColors(session_.db(), stylishId); });
    // Recorded even when reading the theme failed.
    session_.CurrentStylish = stylishId;
    showThemePalette(false);
    showTheme(c.primary, c.secondary);
}

// A theme is a pair of the palette: every window takes it from there when the palette changes.
void MainWindow::showTheme(const QString &primary, const QString &secondary) {
    const Palette &now = Palette::current();
    // Compared as QColor, so two spellings of one colour do not reapply the palette.
    if (QColor(now.themePrimary) == QColor(primary) && QColor(now.themeSecondary) == QColor(secondary))
        return;
    applyPalette(now.withTheme(primary, secondary));
}

// The tabs' pictures: white over the coloured menu, in the theme's colour over the modern one.
void MainWindow::setTabIcons() {
    static const char *const icons[] = {"home",           "dashboard", "workshop", "clients",
                                        "reception-list", "exit-list", "database", "stats"};
    // Icons are matched to tabs by position, so this list must follow kTabs.
    static_assert(std::size(icons) == std::size(kTabs));
    for (int i = 0; i < kTabCount; ++i)
        tabs_->button(kTabs[i])->setIcon(
            lineIcon(QLatin1String(icons[i]), modernMenu_ ? &Palette::themePrimary : &Palette::onAccent));
}

void MainWindow::setMenuStyle(bool modern) {
    modernMenu_ = modern;
    const QString style = modern ? QStringLiteral("modern") : QStringLiteral("colored");
    // Both the tab bar and the tile holder get the property that style sheets select on.
    setStyleProperty(tabs_, "menuStyle", style, true);
    setStyleProperty(tileHolder_, "menuStyle", style, true);
    setTabIcons();
    for (const Tile &t : tiles_)
        t.button->setIcon(lineIcon(t.icon, modern ? &Palette::themePrimary : &Palette::onAccent, 96));
}

// ---------------------------------------------------------------- theme palette

void MainWindow::setThemePalette(QWidget *palette) {
    // A null palette is ignored; a different previous palette is deleted later.
    if (!palette)
        return;
    if (themePalette_ && themePalette_ != palette)
        themePalette_->deleteLater();
    themePalette_ = palette;
    // A child of the window so it can slide in over the pages; it starts hidden and closed.
    palette->setParent(this);
    palette->setAttribute(Qt::WA_StyledBackground, true);
    palette->hide();
    themePaletteOpen_ = false;
    themeButton_->show();
}

QRect MainWindow::themePaletteRect(bool open) const {
    // At least 250 wide, from under the header to the bottom. With a 1280x760 window and a header
    // ending at 51, open gives (1030, 52, 250, 708); closed starts at x = 1280, just past the
    // right edge.
    const int w = std::max(themePalette_->sizeHint().width(), 250);
    const int top = header_->geometry().bottom() + 1;
    return {open ? width() - w : width(), top, w, height() - top};
}

void MainWindow::showThemePalette(bool open) {
    // No-op when there is no palette or no change; opening needs a logged-in user.
    if (!themePalette_ || open == themePaletteOpen_ || (open && !loggedIn_))
        return;
    themePaletteOpen_ = open;
    themeButton_->setProperty("open", open);
    // A slide still running is deleted so two animations never move the palette at once.
    delete themePalette_->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly);
    auto *slide = new QPropertyAnimation(themePalette_, "pos", themePalette_);
    slide->setDuration(100);
    const QRect from = themePaletteRect(!open), to = themePaletteRect(open);
    if (open) {
        // Opening starts from the closed rectangle; closing starts from wherever the palette is.
        themePalette_->setGeometry(from);
        themePalette_->show();
        themePalette_->raise();
        themePalette_->setFocus(Qt::PopupFocusReason);
    }
    slide->setStartValue(themePalette_->pos());
    slide->setEndValue(to.topLeft());
    connect(slide, &QPropertyAnimation::finished, this, [this, open] {
        // Hidden only once the closing slide ends, so it stays visible while it moves out.
        if (!open)
            themePalette_->hide();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainWindow::resizeEvent(QResizeEvent *e) {
    QMainWindow::resizeEvent(e);
    // An open palette keeps to the right edge and the full height as the window is resized.
    if (themePalette_ && themePaletteOpen_)
        themePalette_->setGeometry(themePaletteRect(true));
}

// When the window loses the focus to another program, an open theme palette closes (not for a
// window the palette opened, such as the theme dialog).
void MainWindow::changeEvent(QEvent *e) {
    QMainWindow::changeEvent(e);
    // Closes only when no window of the application is active and no modal dialog is up.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && !QApplication::activeModalWidget() &&
        !QApplication::activeWindow())
        showThemePalette(false);
}

// ---------------------------------------------------------------- keys, closing

bool MainWindow::eventFilter(QObject *o, QEvent *e) {
    // A press elsewhere in the window closes an open theme palette, as the focus leaving it does
    // (most of what a press lands on takes no focus).
    if (themePaletteOpen_ && e->type() == QEvent::MouseButtonPress) {
        auto *w = qobject_cast<QWidget *>(o);
        // Presses on the palette, its children or the theme button are excluded; the button
        // toggles on its own click.
        if (w && w->window() == this && w != themePalette_ && !themePalette_->isAncestorOf(w) && w != themeButton_)
            showThemePalette(false);
    }
    if (themePaletteOpen_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape &&
        !QApplication::activeModalWidget()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Escape inside the palette closes it and returns focus to the theme button. The key is
        // consumed so it does not also go back to the menu.
        if (w && themePalette_->isAncestorOf(w)) {
            showThemePalette(false);
            themeButton_->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // Shortcuts apply only while logged in and the home area shows.
    if (e->type() != QEvent::KeyPress || !loggedIn_ || appli_->currentWidget() != home_)
        return QMainWindow::eventFilter(o, e);
    auto *w = qobject_cast<QWidget *>(o);
    // Keys meant for another window, a modal dialog or an open popup pass through.
    if (!w || w->window() != this || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return QMainWindow::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // Combinations with Ctrl or Alt are left to the widgets.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return QMainWindow::eventFilter(o, e);
    switch (k->key()) {
    case Qt::Key_F7:
        runCreate(shell::Perm::Client_Ajouter, ctx_.actions.newClient);
        return true;
    case Qt::Key_F11:
        createReception();
        return true;
    case Qt::Key_F12:
        createExit();
        return true;
    // Escape from any page of the home area returns to the menu.
    case Qt::Key_Escape:
        selectTab(Tab::Menu);
        return true;
    default:
        break;
    }
    return QMainWindow::eventFilter(o, e);
}

void MainWindow::closeEvent(QCloseEvent *e) {
    // Runs on every close: the modem stops, then parameters are saved, then the exit backup runs,
    // each only if supplied. The close is always accepted.
    if (ctx_.actions.stopModem)
        ctx_.actions.stopModem();
    if (ctx_.actions.saveParams)
        ctx_.actions.saveParams();
    if (ctx_.actions.backupAtExit)
        ctx_.actions.backupAtExit();
    e->accept();
}

} // namespace zud::ui
