// The real main window driven offscreen: login, navigation, keys, permissions,
// the users page and form, the journal list, and the message boxes.
#include "shell/History.h"
#include "shell/Machines.h"
#include "shell/Passwords.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/HistoryList.h"
#include "shell/ui/LoginPage.h"
#include "shell/ui/Look.h"
#include "shell/ui/MachineLook.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/SingleInstance.h"
#include "shell/ui/Startup.h"
#include "shell/ui/UserForm.h"
#include "shell/ui/UsersPage.h"
#include "storage/Counters.h"
#include "storage/InstallLock.h"
#include "storage/Schema.h"
#include "support/Shown.h"
#include "support/TempInstall.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMenu>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QGridLayout>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace zud;
using namespace zud::ui;
using shell::Perm;

// Putting PrintTo in Qt's namespace (or the global one, where QString then lives) lets GoogleTest
// find it by argument-dependent lookup, so a failing QString comparison prints as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Each test gets a fresh temporary installation, a session over its database and a shown main
// window. The dialog script is activated and reset before the window is built, so the messages,
// confirmations and errors a test reads come from that test alone.
class ShellWindow : public ::testing::Test {
protected:
    // The order matters: the session is built on the installation's database, and the window is
    // given the session by reference, so the session must exist first.
    void SetUp() override {
        DialogScript::activate();
        DialogScript::reset();
        session = std::make_unique<shell::Session>(inst.database());
        w = std::make_unique<MainWindow>(*session);
        w->show();
    }
    // Any error the dialog script collected during the test fails it here, joined with "; ". The
    // window is then destroyed while the session and installation still exist.
    void TearDown() override {
        EXPECT_TRUE(DialogScript::errors().isEmpty()) << DialogScript::errors().join("; ").toStdString();
        w.reset();
    }
    // Looks a child up by object name anywhere under the window. A missing one records a non-fatal
    // failure that carries the name, and the call returns nullptr.
    template <class T> T *find(const char *name) const {
        T *x = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(x, nullptr) << name;
        return x;
    }
    LoginPage *login() const { return w->loginPage(); }
    // A user with the given flags (and password), added through the rules.
    qint64 addUser(const QString &name, std::initializer_list<Perm> flags, const QString &password = {}) {
        // Only the full name is set on the record; every other field keeps its default. The
        // returned value is the new user's code, which the tests pass to chooseUser, loginAs and
        // the user loaders.
        shell::UserRecord u;
        u.FullName = name;
        shell::Permissions p;
        // Flags start unset, so an empty list gives a user with no rights at all, as in the first
        // case of PermissionsShapeTabsTilesAndSettings.
        for (Perm f : flags)
            p.set(f, true);
        // With the default empty password the user has none, which is what lets loginAs log them
        // in with Return alone.
        return shell::addUser(session->db(), u, p, shell::PasswordChange::fromForm(password, false));
    }
    void chooseUser(qint64 code) {
        // The list is reloaded first so that users added through addUser after the window was
        // shown appear in it.
        login()->reload();
        auto *list = find<QListWidget>("LoginUserList");
        // Each row carries its user code under Qt::UserRole. The matching row is made current, and
        // the assertion then checks that the login page agrees.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toLongLong() == code)
                list->setCurrentRow(i);
        ASSERT_EQ(login()->selectedUser(), code);
    }
    void loginAs(qint64 code) {
        // Return on the list logs in at once only for a user without a password. For a user with
        // one, it opens the password step and the assertion below fails.
        chooseUser(code);
        QTest::keyClick(find<QListWidget>("LoginUserList"), Qt::Key_Return);
        ASSERT_TRUE(w->isLoggedIn());
    }
    void fakePage(Page page, const char *bar = nullptr) {
        // An empty widget stands in as the page, so tabs, tiles and navigation can be checked
        // without the real page. A bar text also gives the page an action bar, which
        // isActionBarShown reports.
        w->setPage(page, new QWidget, bar ? new QLabel(QLatin1String(bar)) : nullptr);
    }

    // Declared before session and w, so it is destroyed after them and the database outlives
    // everything that uses it.
    test::TempInstall inst;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<MainWindow> w;
};

TEST_F(ShellWindow, UserWithoutPasswordGoesStraightToTheHomeMenu) {
    // The fresh installation holds one user, code 1, named ADMINISTRATEUR and without a password.
    // Return with the list untouched logs in that first row.
    EXPECT_FALSE(w->isLoggedIn());
    EXPECT_EQ(w->windowTitle(), "TREMALINE - Zudmantel 2018");
    EXPECT_FALSE(find<QWidget>("btn_Logout")->isVisible());
    QTest::keyClick(find<QListWidget>("LoginUserList"), Qt::Key_Return);
    ASSERT_TRUE(w->isLoggedIn());
    EXPECT_EQ(session->CurrentUser, 1);
    EXPECT_EQ(w->currentPageName(), "ZevappsTaB_Menu");
    EXPECT_EQ(w->currentTab(), Tab::Menu);
    EXPECT_FALSE(w->isActionBarShown());
    EXPECT_EQ(find<QLabel>("lbl_Bienvenue")->text(), "Bienvenue , ADMINISTRATEUR");
    EXPECT_EQ(w->tabText(Tab::Dashboard), "ADMINISTRATEUR");
    EXPECT_EQ(find<QCommandLinkButton>("btn_Deconnexion")->description(), " ADMINISTRATEUR");
    EXPECT_TRUE(find<QWidget>("btn_Logout")->isVisible());
    // The clock is only checked to parse as hours and minutes, since its value depends on when the
    // test runs.
    EXPECT_TRUE(QTime::fromString(find<QLabel>("lbl_Horloge")->text(), "HH:mm").isValid());
}

TEST_F(ShellWindow, LoginListShowsEveryUserWhole) {
    // The window is made large enough for eight rows. Each pass grows the list to 6, then 8 users,
    // and requires every row's rectangle to lie wholly inside the viewport, so no row is clipped
    // or scrolled out of sight.
    w->resize(1400, 900);
    auto *list = find<QListWidget>("LoginUserList");
    for (int users : {6, 8}) {
        // New names use the current row count, so the first added user is "USER 1", after the
        // administrator's row. The reload after each add makes count() reflect the database before
        // the loop condition is tested again.
        while (list->count() < users) {
            addUser(QStringLiteral("USER %1").arg(list->count()), {});
            login()->reload();
        }
        // Lets the list lay out its new rows before their rectangles are measured.
        QApplication::processEvents();
        ASSERT_EQ(list->count(), users);
        for (int i = 0; i < users; ++i) {
            const QRect item = list->visualItemRect(list->item(i));
            EXPECT_TRUE(list->viewport()->rect().contains(item)) << users << " users, row " << i;
        }
    }
}

TEST_F(ShellWindow, WrongThenRightPasswordLogsIn) {
    const qint64 code = addUser("AMINE", {Perm::Statistiques}, "s3cret");
    chooseUser(code);
    // Next, with a user who has a password, moves to the password step instead of logging in.
    QTest::mouseClick(find<QPushButton>("LoginNext"), Qt::LeftButton);
    ASSERT_TRUE(login()->isPasswordStep());
    auto *pass = find<QLineEdit>("E_LogPass");
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pass->placeholderText(), "Mot de passe ");

    // "secret" differs from the stored "s3cret" by one character, so the window stays logged out
    // on the password step with the error line shown.
    QTest::keyClicks(pass, "secret");
    QTest::keyClick(pass, Qt::Key_Return);
    EXPECT_FALSE(w->isLoggedIn());
    EXPECT_TRUE(login()->isPasswordStep());
    EXPECT_TRUE(login()->errorShown());
    EXPECT_EQ(find<QLabel>("LoginErrorText")->text(), " MOT DE PASSE INCORRECT !");

    // Escape goes back to the list; Next comes back with an empty box and no error.
    QTest::keyClick(pass, Qt::Key_Escape);
    EXPECT_FALSE(login()->isPasswordStep());
    // Return on the list goes back to the password step, where the box was emptied and the error
    // hidden.
    QTest::keyClick(find<QListWidget>("LoginUserList"), Qt::Key_Return);
    EXPECT_TRUE(pass->text().isEmpty());
    EXPECT_FALSE(login()->errorShown());

    QTest::keyClicks(pass, "s3cret");
    // The login button is the second way to submit the password; after the login succeeds the box
    // is emptied again.
    QTest::mouseClick(find<QPushButton>("LoginButton"), Qt::LeftButton);
    EXPECT_TRUE(w->isLoggedIn());
    EXPECT_EQ(session->CurrentUser, code);
    EXPECT_EQ(w->tabText(Tab::Dashboard), "AMINE");
    EXPECT_TRUE(pass->text().isEmpty());
    // AMINE's theme row does not exist: the default green pair; the administrator's is row 1.
    EXPECT_EQ(session->CurrentStylish, 0);
    // The colour of the main bar's left border shows which theme pair is active: themePrimary for
    // AMINE's default pair, accent for the administrator's row.
    auto *bar = find<QWidget>("MainBAR");
    EXPECT_EQ(zud::test::leftBorder(bar), QColor(zud::Palette().themePrimary));
    // Logging out and back in as the administrator switches the session's theme without rebuilding
    // the window.
    w->logout();
    loginAs(1);
    EXPECT_EQ(session->CurrentStylish, 1);
    EXPECT_EQ(zud::test::leftBorder(bar), QColor(zud::Palette().accent));
    EXPECT_EQ(find<QLabel>("lbl_Bienvenue")->text(), "Bienvenue , ADMINISTRATEUR");
}

TEST_F(ShellWindow, ChangingThePaletteRepaintsTheOpenWindowsAndKeepsTheUsersPair) {
    // A user without a theme row: the default green pair.
    loginAs(addUser(QStringLiteral("AMINE"), {}));
    // The local owner deletes the box when the test body ends, before TearDown resets the window;
    // deleting a Qt child removes it from its parent.
    std::unique_ptr<QDialog> box(createConfirmationBox(QStringLiteral("Supprimer ?"), QStringLiteral("X"), w.get()));
    box->show();
    auto *yes = box->findChild<QPushButton *>(QStringLiteral("btn_ConfOui"));
    // The three probes read painted colours: the box surface at its horizontal middle, four pixels
    // above the bottom edge; the Oui button four pixels in from its left edge, at mid-height; and
    // the centre pixel (8, 8) of the waiting-state icon drawn at 16 pixels.
    auto surfaceOf = [&] { return test::shownColour(box.get(), QPoint(box->width() / 2, box->height() - 4)); };
    auto yesColour = [&] { return test::shownColour(yes, QPoint(4, yes->height() / 2)); };
    auto waitingDot = [] { return stateIcon(machines::etat::EnAttente).pixmap(16).toImage().pixelColor(8, 8); };
    // A default-constructed Palette holds the built-in colours. The first checks pin them before
    // anything changes.
    const Palette builtIn;
    EXPECT_EQ(surfaceOf(), QColor(builtIn.surface));
    EXPECT_EQ(yesColour(), QColor(builtIn.themePrimary));
    EXPECT_EQ(waitingDot(), QColor(builtIn.stateWaiting));

    // The copy changes only the surface, the accent pair and the waiting-state colour;
    // themePrimary keeps its built-in value.
    Palette other = builtIn;
    other.surface = QStringLiteral("#FBF3E4");
    other.accent = QStringLiteral("#8E2C5A");
    other.accentHover = QStringLiteral("#A8406E");
    other.stateWaiting = QStringLiteral("#3A7D44");
    // Its destructor applies the built-in palette again when the test body ends, including when a
    // failed assertion returns early, so the changed palette does not reach later tests.
    struct Restore {
        ~Restore() { applyPalette(Palette()); }
    } restore;
    // Applying the palette changes the box that is already open and the icon drawn afterwards,
    // without reopening anything.
    applyPalette(other);
    EXPECT_EQ(surfaceOf(), QColor(other.surface));
    EXPECT_EQ(yesColour(), QColor(builtIn.themePrimary)); // the user's pair stays
    EXPECT_EQ(waitingDot(), QColor(other.stateWaiting));
    // Back on the login page, the bar takes the new palette's accent.
    w->logout();
    EXPECT_EQ(test::leftBorder(find<QWidget>("MainBAR")), QColor(other.accent));
}

TEST_F(ShellWindow, PermissionsShapeTabsTilesAndSettings) {
    fakePage(Page::Statistics);
    struct Case {
        std::initializer_list<Perm> flags;
        bool stats, config;
    } cases[] = {
        {{}, false, false},
        {{Perm::Statistiques}, true, false},
        {{Perm::Configurations}, false, true},
        {{Perm::Statistiques, Perm::Configurations}, true, true},
    };
    // The trace shows the case index before it is incremented, so case 0 creates "USER 1" and case
    // 3 creates "USER 4".
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        const qint64 code = addUser(QStringLiteral("USER %1").arg(++n), c.flags);
        loginAs(code);
        EXPECT_EQ(w->isTabVisible(Tab::Statistics), c.stats);
        EXPECT_EQ(w->tile("STATISTIQUE")->isVisible(), c.stats);
        EXPECT_EQ(w->tile("Paramètres")->isVisible(), c.config);
        // The tiles shown fill the grid's places in order, five a row: no hole where one is hidden.
        auto *grid = qobject_cast<QGridLayout *>(w->tile("COMPTES")->parentWidget()->layout());
        ASSERT_TRUE(grid);
        int place = 0;
        // Tiles are visited in the order findChildren gives. A hidden tile must be absent from the
        // grid (indexOf below 0), and each shown tile must take the next free place, counted as
        // row × 5 + column. For example, the seventh shown tile has place 6, which is row 1,
        // column 1.
        for (QAbstractButton *t : w->tile("COMPTES")->parentWidget()->findChildren<QAbstractButton *>()) {
            int row = -1, col = -1, rs = 0, cs = 0;
            const int at = grid->indexOf(t);
            if (t->isHidden()) {
                EXPECT_LT(at, 0);
                continue;
            }
            grid->getItemPosition(at, &row, &col, &rs, &cs);
            EXPECT_EQ(row * 5 + col, place++) << t->accessibleName().toStdString();
        }
        // The settings tool button follows the Configurations right alone.
        EXPECT_EQ(find<QToolButton>("btn_Parametres")->isVisible(), c.config);
        // Without the right, selecting the tab or opening settings leaves the current page as it
        // was, so the page name matches only when the right is held.
        w->selectTab(Tab::Statistics);
        EXPECT_EQ(w->currentPageName() == "ZevappsTaB_Statistiques", c.stats);
        w->GoConfig(ConfigEntry::General);
        EXPECT_EQ(w->currentPageName() == "ZevappsTaB_Configuration", c.config);
        // Logging out returns to the login list, which the next case's loginAs needs.
        w->logout();
    }
    // The last case holds both rights and still has no Stock tab.
    EXPECT_FALSE(w->isTabVisible(Tab::Stock));
}

TEST_F(ShellWindow, TabsAndTilesAppearWithTheirPagesAndHooks) {
    loginAs(1);
    // With no Atelier page installed, its tab, its tile, the reception tile and the favourites
    // button all start hidden.
    EXPECT_FALSE(w->isTabVisible(Tab::Atelier));
    EXPECT_FALSE(w->tile("ATELIER")->isVisible());
    EXPECT_FALSE(w->tile("NOUVEAU BON DE RECEPTION")->isVisible());
    EXPECT_FALSE(find<QWidget>("btn_Favorites")->isVisible());

    int created = 0;
    // The hook counts its calls; its qint64 argument is ignored here.
    w->context().actions.newReception = [&](qint64) { ++created; };
    fakePage(Page::Atelier, "atelier bar");
    // Called after the page and the hook are set, so the visibility checks below see both.
    w->LoadAutorisations();
    EXPECT_TRUE(w->isTabVisible(Tab::Atelier));
    EXPECT_TRUE(w->tile("ATELIER")->isVisible());
    EXPECT_TRUE(find<QWidget>("btn_Favorites")->isVisible());
    auto *tile = w->tile("NOUVEAU BON DE RECEPTION");
    ASSERT_TRUE(tile->isVisible());
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(created, 1);

    // A tab shows its page and its action bar; the dashboard has none.
    int cleared = 0;
    // A list registered under the Atelier name with a clearSearch callback. Clicking the Atelier
    // tab calls that callback once, which cleared counts.
    zud::shell::RefreshHub::List searched;
    searched.name = zud::ui::lists::Atelier;
    searched.clearSearch = [&] { ++cleared; };
    w->context().refresh.add(std::move(searched));
    // Tab buttons are named stelrTABS_ followed by int(Tab), as the check loop further down also
    // relies on, so stelrTABS_2 is the Atelier tab.
    QTest::mouseClick(find<QToolButton>("stelrTABS_2"), Qt::LeftButton);
    EXPECT_EQ(w->currentPageName(), "ZevappsTaB_Atelier");
    EXPECT_TRUE(w->isActionBarShown());
    EXPECT_EQ(cleared, 1);
    w->selectTab(Tab::Dashboard);
    EXPECT_EQ(w->currentPageName(), "ZevappsTaB_TableauDeBord");
    EXPECT_FALSE(w->isActionBarShown());
}

TEST_F(ShellWindow, NavigationControlsShowTheirPageHoweverTheyArePressed) {
    loginAs(1);
    int created = 0;
    // The newClient hook is reached through the favourites menu at the end of this test.
    w->context().actions.newClient = [&] { ++created; };
    fakePage(Page::Atelier, "atelier bar");
    fakePage(Page::Clients, "clients bar");
    fakePage(Page::Reception, "reception bar");
    // A settings page for the Machines entry, so that each settings case can start from there.
    w->setConfigPage(ConfigEntry::Machines, new QWidget);
    w->LoadAutorisations();
    // Finds the accessibility interface of a control and runs the named action on it. When there
    // is no action interface, the assertion ends only this lambda.
    auto accessible = [](QObject *o, const QString &action) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
        ASSERT_TRUE(i && i->actionInterface());
        i->actionInterface()->doAction(action);
    };
    // The ways a tab, a tile or a settings entry is pressed.
    const std::vector<std::pair<const char *, std::function<void(QAbstractButton *)>>> ways = {
        {"mouse", [](QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }},
        {"space",
         [](QAbstractButton *b) {
             b->setFocus();
             QTest::keyClick(b, Qt::Key_Space);
         }},
        {"accessible press", [&](QAbstractButton *b) { accessible(b, QAccessibleActionInterface::pressAction()); }},
        {"accessible toggle",
         [&](QAbstractButton *b) {
             // Offered on the checkable controls (tabs, settings entries); a tile offers "press" only.
             QAccessibleInterface *i = QAccessible::queryAccessibleInterface(b);
             // The toggle action must be offered exactly on checkable controls; when it is absent,
             // the press action is used instead.
             const bool offered = i->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction());
             EXPECT_EQ(offered, b->isCheckable());
             accessible(b, offered ? QAccessibleActionInterface::toggleAction() : QAccessibleActionInterface::pressAction());
         }},
    };
    // Each case pairs a control with the page, tab and settings entry that must follow from
    // pressing it.
    const struct {
        const char *button;     // a tab (stelrTABS_n), a settings entry (Config_Menu_n) or a tile ("tile:" its text)
        const char *page;       // the page that must show
        std::optional<Tab> tab; // the tab then checked (none: no tab)
        QString entry;          // the settings entry then checked
    } cases[] = {
        {"stelrTABS_2", "ZevappsTaB_Atelier", Tab::Atelier, ""},
        {"stelrTABS_1", "ZevappsTaB_TableauDeBord", Tab::Dashboard, ""},
        {"stelrTABS_4", "ZevappsTaB_BonsDeReception", Tab::Reception, ""},
        {"stelrTABS_0", "ZevappsTaB_Menu", Tab::Menu, ""},
        {"tile:ATELIER", "ZevappsTaB_Atelier", Tab::Atelier, ""},
        {"tile:COMPTES", "ZevappsTaB_Clients", Tab::Clients, ""},
        {"Config_Menu_2", "ZevappsTaB_Configuration", std::nullopt, MainWindow::usersEntry()},
    };
    // Every way is tried on every case: 4 × 7 = 28 presses in all.
    for (const auto &[way, press] : ways)
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << way << " " << c.button);
            // The starting point makes sure each press changes something. For example, stelrTABS_1
            // (Dashboard) starts from Atelier, since starting on the dashboard would leave nothing
            // to change.
            const QString name = QString::fromUtf8(c.button);
            const bool tile = name.startsWith("tile:");
            // Start elsewhere: another tab, the home menu for a tile, another settings entry.
            if (name.startsWith("Config_Menu_"))
                w->GoConfig(ConfigEntry::Machines);
            else
                w->selectTab(tile ? Tab::Menu : c.tab == Tab::Dashboard ? Tab::Atelier : Tab::Dashboard);
            // A tile is found by its text after the five-character "tile:" prefix, so
            // "tile:ATELIER" looks up the ATELIER tile.
            QAbstractButton *b = tile ? w->tile(name.mid(5)) : find<QAbstractButton>(c.button);
            // A hidden control would make every way fail for the wrong reason, so the case stops
            // here.
            ASSERT_TRUE(b && b->isVisible());
            press(b);
            // The accessible press of a push button is an animated click: let its click come
            // (the checks below say what went wrong when it does not).
            (void)QTest::qWaitFor([&] {
                return w->currentPageName() == QString::fromUtf8(c.page) &&
                       (c.entry.isEmpty() || w->currentConfigEntry() == c.entry);
            });
            EXPECT_EQ(w->currentPageName(), QString::fromUtf8(c.page));
            if (!c.entry.isEmpty()) {
                EXPECT_EQ(w->currentConfigEntry(), c.entry);
                EXPECT_TRUE(w->usersPage()->isVisible());
                // Only the users entry may be checked among the settings entries; Config_Menu_3
                // must be off.
                EXPECT_FALSE(find<QAbstractButton>("Config_Menu_3")->isChecked());
            }
            // For the settings case c.tab is empty, so no tab may be current and the loop below
            // expects every tab button unchecked.
            EXPECT_EQ(w->currentTab(), c.tab);
            // Each tab button must be checked exactly when it is the expected tab.
            for (Tab t : kTabs)
                EXPECT_EQ(find<QAbstractButton>(QStringLiteral("stelrTABS_%1").arg(int(t)).toLatin1())->isChecked(), t == c.tab)
                    << int(t);
        }
    // The current tab toggled again stays checked on its page.
    w->selectTab(Tab::Clients);
    // A plain toggle flips a checkable button; here the current tab stays checked and its page
    // stays shown.
    accessible(find<QAbstractButton>("stelrTABS_3"), QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(w->currentPageName(), "ZevappsTaB_Clients");
    EXPECT_TRUE(find<QAbstractButton>("stelrTABS_3")->isChecked());

    // The quick-access entries, pressed through the accessible menu.
    w->selectTab(Tab::Dashboard);
    // The FAVORITES menu's entries are reached as accessible children. pressEntry presses the
    // first one whose name starts with the given text and returns false when none does, which the
    // ASSERT_TRUEs below turn into a failure.
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(find<QMenu>("FAVORITES"));
    ASSERT_TRUE(menu);
    auto pressEntry = [&](const QString &start) {
        for (int i = 0; i < menu->childCount(); ++i)
            if (menu->child(i)->text(QAccessible::Name).startsWith(start)) {
                menu->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                return true;
            }
        return false;
    };
    ASSERT_TRUE(pressEntry("Liste des bons de réception"));
    EXPECT_EQ(w->currentPageName(), "ZevappsTaB_BonsDeReception");
    EXPECT_EQ(w->currentTab(), Tab::Reception);
    // This entry runs the newClient hook instead of switching page.
    ASSERT_TRUE(pressEntry("Ajouter un noveau compte"));
    EXPECT_EQ(created, 1);
}

TEST_F(ShellWindow, FunctionKeysAndEscapeOnTheApplicationPageOnly) {
    // The hooks count the actions started by the function keys. The counts below show F7 starts a
    // new client, F11 a new reception and F12 a new exit.
    int client = 0, reception = 0, exit = 0;
    auto &a = w->context().actions;
    a.newClient = [&] { ++client; };
    a.newReception = [&](qint64) { ++reception; };
    a.newExit = [&](qint64) { ++exit; };
    // On the login page F11 is ignored.
    QTest::keyClick(find<QListWidget>("LoginUserList"), Qt::Key_F11);
    EXPECT_EQ(reception, 0); // login page: nothing
    EXPECT_FALSE(w->isLoggedIn());

    loginAs(1);
    w->selectTab(Tab::Dashboard);
    // Keys are sent both to a widget on the dashboard and to the window itself, and all three must
    // take effect.
    QTest::keyClick(find<QWidget>("Grid_HistoriqueTv"), Qt::Key_F11);
    QTest::keyClick(w.get(), Qt::Key_F7);
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_EQ(std::tie(client, reception, exit), std::make_tuple(1, 1, 1));
    // Escape on the dashboard returns to the home menu.
    QTest::keyClick(find<QWidget>("Grid_HistoriqueTv"), Qt::Key_Escape);
    EXPECT_EQ(w->currentPageName(), "ZevappsTaB_Menu");
    EXPECT_EQ(w->currentTab(), Tab::Menu);

    // Without the right the action does not start and the refusal is shown.
    const qint64 clerk = addUser("CLERK", {Perm::BonR_Ajouter});
    w->logout();
    loginAs(clerk);
    // Cleared so that the message list below holds only what the two keys produce.
    DialogScript::reset();
    // F12 is refused with one message and its hook does not run, so exit stays 1; F11 is allowed,
    // so reception reaches 2.
    QTest::keyClick(w.get(), Qt::Key_F12);
    QTest::keyClick(w.get(), Qt::Key_F11);
    EXPECT_EQ(exit, 1);
    EXPECT_EQ(reception, 2);
    EXPECT_EQ(DialogScript::messages(), QStringList{"Accés refusé, Vous n'avez pas l'autorisation"});
}

TEST_F(ShellWindow, LogoutSavesParametersAndShowsTheLoginList) {
    int saves = 0, loads = 0;
    w->context().actions.saveParams = [&] { ++saves; };
    w->context().actions.loadParams = [&] { ++loads; };
    loginAs(1);
    // Logging in loads the parameters once.
    EXPECT_EQ(loads, 1);
    // Saves made up to this point are set aside, so only the logout's own save is counted.
    const int afterLogin = saves;
    w->selectTab(Tab::Dashboard);
    // Logging out through the dashboard's disconnect button saves the parameters exactly once and
    // shows the login list again.
    QTest::mouseClick(find<QAbstractButton>("btn_Deconnexion"), Qt::LeftButton);
    EXPECT_FALSE(w->isLoggedIn());
    EXPECT_EQ(saves, afterLogin + 1);
    EXPECT_FALSE(find<QWidget>("btn_Logout")->isVisible());
    EXPECT_TRUE(find<QListWidget>("LoginUserList")->isVisible());
}

// ---------------------------------------------------------------- users

TEST_F(ShellWindow, CancelledAddLeavesTheCounterAndTheNextUserTakesTheNumber) {
    loginAs(1);
    w->GoConfig(ConfigEntry::Users);
    ASSERT_EQ(w->currentConfigEntry(), MainWindow::usersEntry());
    // The user counter is read before any attempt, to show that a cancelled form does not use up a
    // number.
    const qint64 counter = storage::Counters(session->db()).current(storage::Counter::code_user);
    // Scripts the next form: a name is typed, then Escape closes the form without saving.
    DialogScript::onNextForm([](QDialog *d) {
        d->findChild<QLineEdit *>("E_FullName")->setText("ANNULE");
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    });
    QTest::mouseClick(find<QPushButton>("Config_Btn_Ajt_Utilisateur"), Qt::LeftButton);
    // The counter is unchanged and each table still holds a single row, the administrator's, so
    // nothing was written.
    EXPECT_EQ(storage::Counters(session->db()).current(storage::Counter::code_user), counter);
    EXPECT_EQ(session->db().scalar("SELECT count(*) FROM Utilisateurs").toInt(), 1);
    EXPECT_EQ(session->db().scalar("SELECT count(*) FROM User_Autorisations").toInt(), 1);

    // Empty name: the error line, the form stays; then a name, a password and rights.
    DialogScript::onNextForm([](QDialog *d) {
        // The dialog is the user form, so its permission state can be read directly.
        auto *form = static_cast<TFrm_Ajt_Utilisateur *>(d);
        EXPECT_EQ(d->findChild<QPushButton *>("btn_Save")->text(), "Ajouter");
        // Saving with an empty name leaves the dialog open (result 0) and shows the error line.
        QTest::mouseClick(d->findChild<QPushButton *>("btn_Save"), Qt::LeftButton);
        EXPECT_EQ(d->result(), 0);
        EXPECT_TRUE(d->findChild<QWidget *>("FormError")->isVisible());
        QTest::keyClicks(d->findChild<QLineEdit *>("E_FullName"), "yacine");
        QTest::keyClicks(d->findChild<QLineEdit *>("E_Password"), "pw1");
        // The clicks end with BonR_Ajouter on and Statistiques off. Every right that "Cocher tout"
        // sets stays on, including BonS_Supprimer, which has no box; Admin stays off.
        QTest::mouseClick(d->findChild<QCheckBox *>("cb_BonR_Ajouter"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton *>("btn_CocherTout"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QCheckBox *>("cb_Statistiques"), Qt::LeftButton);
        EXPECT_TRUE(form->permissions().can(Perm::BonS_Supprimer)); // no box, set by "Cocher tout"
        EXPECT_FALSE(form->permissions().can(Perm::Admin));
        // Return in the name field submits the form.
        QTest::keyClick(d->findChild<QLineEdit *>("E_FullName"), Qt::Key_Return);
        return -1;
    });
    QTest::mouseClick(find<QPushButton>("Config_Btn_Ajt_Utilisateur"), Qt::LeftButton);
    // The saved user takes the number right after the one read before the cancelled attempt.
    const qint64 code = counter + 1;
    EXPECT_EQ(storage::Counters(session->db()).current(storage::Counter::code_user), code);
    const shell::UserRecord u = shell::loadUser(session->db(), code);
    // The name was typed in lower case and is stored in upper case.
    EXPECT_EQ(u.FullName, "YACINE");
    EXPECT_EQ(u.Stylish_ID, 1); // the theme of the administrator who added it
    EXPECT_TRUE(shell::passwordMatches(u.Password, "pw1"));
    // The picture is the installation's default profile bitmap, or empty bytes when that file
    // cannot be opened.
    EXPECT_EQ(u.ImageProfil, [&] {
        QFile f(session->AppPath() + "Data/Default_profil.bmp");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    const shell::Permissions p = shell::Permissions::load(session->db(), code);
    EXPECT_TRUE(p.can(Perm::BonR_Ajouter));
    EXPECT_FALSE(p.can(Perm::Statistiques));
    EXPECT_FALSE(p.can(Perm::Admin));
    // The login list shows the new user.
    w->logout();
    auto *list = find<QListWidget>("LoginUserList");
    // The administrator's row comes first, then the new user's.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "YACINE");
}

TEST_F(ShellWindow, ModifyingKeepsThePasswordUnlessChangedOrClearedByAnAdministrator) {
    // LINA starts with the password "old" and one right, and every case must leave that right in
    // place.
    const qint64 code = addUser("LINA", {Perm::BonR_Ajouter}, "old");
    loginAs(1);
    w->GoConfig(ConfigEntry::Users);
    UsersPage *page = w->usersPage();
    // Each case gives the text typed in the password box, whether the clear box is ticked, and the
    // password that must then open the account (nullptr means none). Empty text keeps "old", "new"
    // replaces it, and the clear box removes it.
    struct Case {
        const char *typed;
        bool clear;
        const char *opensWith;
    } cases[] = {{"", false, "old"}, {"new", false, "new"}, {"", true, nullptr}};
    for (const Case &c : cases) {
        // The lambda captures the case by reference; it runs during ModifierUtilisateurExecute in
        // the same iteration.
        DialogScript::onNextForm([&](QDialog *d) {
            EXPECT_EQ(d->findChild<QPushButton *>("btn_Save")->text(), "Modifier");
            auto *clear = d->findChild<QCheckBox *>("cb_SupprimerMotDePasse");
            EXPECT_TRUE(clear->isVisible());
            EXPECT_TRUE(d->findChild<QLineEdit *>("E_Password")->text().isEmpty()); // never shown
            QTest::keyClicks(d->findChild<QLineEdit *>("E_Password"), c.typed);
            clear->setChecked(c.clear);
            QTest::mouseClick(d->findChild<QPushButton *>("btn_Save"), Qt::LeftButton);
            return -1;
        });
        // Opens the modify form for LINA, which the script above fills in and saves.
        page->ModifierUtilisateurExecute(code);
        const shell::UserRecord u = shell::loadUser(session->db(), code);
        if (c.opensWith)
            EXPECT_TRUE(shell::passwordMatches(u.Password, c.opensWith)) << c.typed;
        else
            EXPECT_FALSE(shell::hasPassword(u.Password));
        EXPECT_TRUE(shell::Permissions::load(session->db(), code).can(Perm::BonR_Ajouter));
    }
    // A user who is not an administrator is not offered the clear choice.
    const qint64 manager = addUser("CHEF", {Perm::Configurations});
    // LINA is given a password again after the clearing case, so the manager's form below opens on
    // a user who has one.
    shell::updateUser(session->db(), shell::loadUser(session->db(), code), shell::Permissions::load(session->db(), code),
                      shell::PasswordChange::fromForm("again", false));
    w->logout();
    loginAs(manager);
    // CHEF holds Configurations but not Admin, so the clear box is hidden; answering mrCancel
    // saves nothing.
    DialogScript::onNextForm([](QDialog *d) {
        EXPECT_FALSE(d->findChild<QCheckBox *>("cb_SupprimerMotDePasse")->isVisible());
        return mrCancel;
    });
    page->ModifierUtilisateurExecute(code);
}

TEST_F(ShellWindow, LockedAdministratorOpensWithPersonnaliserDisabled) {
    loginAs(1);
    w->GoConfig(ConfigEntry::Users);
    DialogScript::onNextForm([](QDialog *d) {
        // User 1 is the administrator. The form shows the administrator choice checked and locks
        // the custom choice, "Cocher tout" and every right box.
        EXPECT_TRUE(d->findChild<QRadioButton *>("rb_Administrateur")->isChecked());
        EXPECT_FALSE(d->findChild<QRadioButton *>("rb_Personnaliser")->isEnabled());
        EXPECT_FALSE(d->findChild<QPushButton *>("btn_CocherTout")->isEnabled());
        // Every box named cb_ except the two password boxes is a right box, and each must be
        // ticked and disabled.
        for (QCheckBox *cb : d->findChildren<QCheckBox *>())
            if (cb->objectName().startsWith("cb_") && cb->objectName() != "cb_AfficherMotDePasse" &&
                cb->objectName() != "cb_SupprimerMotDePasse") {
                EXPECT_TRUE(cb->isChecked()) << cb->objectName().toStdString();
                EXPECT_FALSE(cb->isEnabled());
            }
        return mrCancel;
    });
    w->usersPage()->ModifierUtilisateurExecute(1);
    // No scripted answer is left over, which shows that the form opened and took the scripted
    // answer.
    EXPECT_EQ(DialogScript::pendingAnswers(), 0);
}

TEST_F(ShellWindow, PictureChangeAndRemoval) {
    QTemporaryDir dir;
    // An 800 × 600 picture saved as JPEG, and a text file with a PNG name that cannot be decoded
    // as an image.
    QImage big(800, 600, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QString good = dir.filePath("photo.jpg"), bad = dir.filePath("texte.png");
    ASSERT_TRUE(big.save(good));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pas une image");
    f.close();
    QByteArray defaultBytes;
    {
        // The default profile bytes, left empty if the file cannot be opened; removing the picture
        // must give exactly these bytes.
        QFile d(session->AppPath() + "Data/Default_profil.bmp");
        if (d.open(QIODevice::ReadOnly))
            defaultBytes = d.readAll();
    }
    // The form is used on its own, without the window, opened to modify user 1.
    TFrm_Ajt_Utilisateur form;
    form.openForModify(shell::loadUser(session->db(), 1), shell::Permissions::load(session->db(), 1), session->AppPath(), true);
    auto *change = form.findChild<QPushButton *>("btn_ChangerImage");
    auto *remove = form.findChild<QPushButton *>("btn_SupprimerImage");

    DialogScript::answerFile(good);
    // The chosen file is stored as PNG, shrunk with its shape kept: 800 × 600 becomes 256 × 192,
    // both sides times 0.32.
    QTest::mouseClick(change, Qt::LeftButton);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(form.record().ImageProfil, "PNG"));
    EXPECT_EQ(stored.size(), QSize(256, 192)); // kept small
    const QByteArray afterGood = form.record().ImageProfil;

    DialogScript::answerFile(bad);
    // An unreadable file leaves the stored picture as it was and shows a message that begins with
    // the load-failure text.
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(form.record().ImageProfil, afterGood);
    EXPECT_TRUE(DialogScript::lastMessage().startsWith("Impossible de charger l'image :<br>"));

    DialogScript::answerFile(QString()); // chooser cancelled
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(form.record().ImageProfil, afterGood);

    // Answering no to the confirmation keeps the picture; answering yes replaces it with the
    // default bytes.
    DialogScript::answerConfirmation(mrNo);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(form.record().ImageProfil, afterGood);
    DialogScript::answerConfirmation(mrYes);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(form.record().ImageProfil, defaultBytes);
    EXPECT_EQ(DialogScript::confirmations().last(), "Etes-vous sûr de vouloir effacer l'image?");
}

// ---------------------------------------------------------------- journal

TEST_F(ShellWindow, JournalShowsWordsAndDoubleClickGoesToTheRecord) {
    auto &db = session->db();
    // These 230 older entries fill the journal past one page. With the 8 case entries added below,
    // the total is 238.
    for (int i = 0; i < 230; ++i)
        shell::AddHistory(db, 1, shell::hist::Modifie, shell::hist::Marque, i);
    // Payment 40 belongs to client 12, for the case that must locate its client. Payment 41 has no
    // row, so its double-click opens payments with 0 and 0.
    db.exec("INSERT INTO VersementListe (Id_versement, Id_Client, Montant) VALUES (40, 12, 500)");
    struct Case {
        int object;
        qint64 link;
        QString call;
        Tab tab;
    } cases[] = {
        {shell::hist::Client, 5, "client 5", Tab::Clients},
        {shell::hist::BonReception, 6, "reception 6", Tab::Reception},
        {shell::hist::BonSortie, 7, "exit 7", Tab::Exits},
        {shell::hist::Versement, 40, "client 12;payments 12 40", Tab::Clients},
        {shell::hist::Versement, 41, "payments 0 0", Tab::Clients},
        {shell::hist::EtatMachine, 8, "machine 8", Tab::Atelier},
        {shell::hist::TravailMachine, 9, "machine 9", Tab::Atelier},
        {shell::hist::Sms, 9, "", Tab::Dashboard},
    };
    // Each hook records its call as text, so a case's expected calls are compared as one string
    // joined with ";".
    QStringList calls;
    auto &a = w->context().actions;
    a.locateClient = [&](qint64 id) { calls << QStringLiteral("client %1").arg(id); };
    a.locateReception = [&](qint64 id) { calls << QStringLiteral("reception %1").arg(id); };
    a.locateExit = [&](qint64 id) { calls << QStringLiteral("exit %1").arg(id); };
    a.locateMachine = [&](qint64 id) { calls << QStringLiteral("machine %1").arg(id); };
    a.openPayments = [&](qint64 c, qint64 p) { calls << QStringLiteral("payments %1 %2").arg(c).arg(p); };
    for (Page p : {Page::Clients, Page::Reception, Page::Exits, Page::Atelier})
        fakePage(p);
    loginAs(1);
    auto *view = w->historyView();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.object);
        // The case's entry is the newest, so after the refresh it is row 0 of the journal.
        shell::AddHistory(db, 1, shell::hist::Cree, c.object, c.link);
        w->selectTab(Tab::Dashboard);
        // Runs the database-wide refresh; the journal, shown on the dashboard, reloads.
        w->refreshHub().RefreshDATABASE();
        const QModelIndex top = view->model()->index(0, 0);
        EXPECT_EQ(view->historyModel()->entry(0).hLien, c.link);
        calls.clear();
        view->scrollTo(top);
        const QPoint at = view->visualRect(top).center();
        // A single click first selects the row, then the double-click acts on it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        // An SMS entry calls no hook, and the tab stays on the dashboard.
        EXPECT_EQ(calls.join(';'), c.call);
        EXPECT_EQ(w->currentTab(), c.tab);
    }
    // The words of an entry made today.
    const QString text = view->model()->index(0, 0).data().toString();
    EXPECT_TRUE(text.startsWith("ADMINISTRATEUR Aujourd'hui à ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8(" a créé un SMS "))) << text.toStdString();
    // The list reads a page at a time.
    EXPECT_EQ(view->model()->rowCount(), HistoryModel::kPage);
    ASSERT_TRUE(view->model()->canFetchMore({}));
    view->model()->fetchMore({});
    view->model()->fetchMore({});
    EXPECT_EQ(view->model()->rowCount(), 238);
    EXPECT_FALSE(view->model()->canFetchMore({}));
}

TEST_F(ShellWindow, HiddenJournalReloadsWhenTheDashboardShows) {
    loginAs(1);
    // On the home menu the journal is not shown, so the refresh only marks it stale.
    w->selectTab(Tab::Menu);
    shell::AddHistory(session->db(), 1, shell::hist::Ajoute, shell::hist::Client, 77);
    w->refreshHub().RefreshDATABASE();
    EXPECT_TRUE(w->refreshHub().isStale(lists::Journal));
    // Showing the dashboard reloads the journal, which clears the stale mark and puts entry 77 at
    // the top.
    w->selectTab(Tab::Dashboard);
    EXPECT_FALSE(w->refreshHub().isStale(lists::Journal));
    ASSERT_GE(w->historyView()->model()->rowCount(), 1);
    EXPECT_EQ(w->historyView()->historyModel()->entry(0).hLien, 77);
}

// ---------------------------------------------------------------- database repair

TEST_F(ShellWindow, RepairFromTheLoginPageRebuildsADamagedFileAndLeavesASoundOne) {
    // One journal entry, which every repair must keep.
    shell::AddHistory(session->db(), 1, shell::hist::Ajoute, shell::hist::Client, 3);
    auto *repair = find<QPushButton>("btn_ReparerBase");
    // The repair button stays hidden until the tools button is clicked, and hides again after a
    // repair.
    EXPECT_FALSE(repair->isVisible());
    // The file pattern of the damaged copies the repair keeps beside data.db.
    const QStringList copies{"data.db.endommage-*"};
    struct Case {
        const char *damage; // SQL run before the click
        const char *says;
        qsizetype copies; // damaged files kept beside data.db after the click
    } cases[] = {
        {nullptr, "La base de données est intacte : aucune réparation n'est nécessaire.", 0},
        {nullptr, "La base de données est intacte : aucune réparation n'est nécessaire.", 0}, // clicked again
        {"DROP TABLE depenses", "<b>La base de données a été reconstruite : ", 1},
    };
    // Two runs on a sound file must leave no copy and report it intact. Dropping depenses then
    // makes the repair rebuild the file, keep one copy and name the recreated table.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        DialogScript::reset();
        if (c.damage)
            session->db().exec(QString::fromUtf8(c.damage));
        QTest::mouseClick(find<QPushButton>("btn_Outils"), Qt::LeftButton);
        ASSERT_TRUE(repair->isVisible());
        QTest::mouseClick(repair, Qt::LeftButton);
        EXPECT_FALSE(repair->isVisible());
        ASSERT_EQ(DialogScript::messages().size(), 1);
        EXPECT_TRUE(DialogScript::lastMessage().startsWith(QString::fromUtf8(c.says)))
            << DialogScript::lastMessage().toStdString();
        EXPECT_EQ(QDir(inst.folder()).entryList(copies, QDir::Files).size(), c.copies);
        if (c.damage) {
            EXPECT_TRUE(DialogScript::lastMessage().contains("<br>Tables absentes du fichier, recréées vides : depenses."))
                << DialogScript::lastMessage().toStdString();
        }
        // After every case the database is open again, the journal entry survives, depenses exists
        // and is empty, and the login list still shows the single user.
        ASSERT_TRUE(session->database().isOpen());
        EXPECT_EQ(session->db().scalar("SELECT count(*) FROM User_Historique").toInt(), 1);
        EXPECT_EQ(session->db().scalar("SELECT count(*) FROM depenses").toInt(), 0);
        EXPECT_EQ(find<QListWidget>("LoginUserList")->count(), 1);
    }
    // The repaired installation still lets the administrator log in.
    loginAs(1);
}

TEST(Startup, AFileThatCannotOpenOffersTheRepair) {
    DialogScript::activate();
    test::TempInstall inst;
    // Dropping depenses makes the file fail to open at startup.
    inst.db().exec("DROP TABLE depenses");
    inst.database().DbRUN(false);
    // Refusing the repair leaves the database closed and startup fails; accepting it repairs and
    // opens the file. Each case asks exactly one confirmation, and it names the missing table.
    struct Case {
        int answer;
        bool opens;
    } cases[] = {{mrNo, false}, {mrYes, true}};
    for (const Case &c : cases) {
        DialogScript::reset();
        DialogScript::answerConfirmation(c.answer);
        EXPECT_EQ(openDatabaseAtStartup(inst.database()), c.opens);
        ASSERT_EQ(DialogScript::confirmations().size(), 1);
        EXPECT_TRUE(DialogScript::confirmations().first().contains("depenses")); // the engine's text is shown
        EXPECT_EQ(inst.database().isOpen(), c.opens);
    }
    // The accepted repair recreated depenses with no rows.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM depenses").toInt(), 0);
    // An installation that opens asks nothing.
    inst.database().DbRUN(false);
    // A new start on the repaired installation opens without any question.
    DialogScript::reset();
    EXPECT_TRUE(openDatabaseAtStartup(inst.database()));
    EXPECT_TRUE(DialogScript::confirmations().isEmpty());
}

TEST(Startup, AFileFromANewerProgramIsRefusedWithoutTheRepair) {
    DialogScript::activate();
    DialogScript::reset();
    test::TempInstall inst;
    inst.database().DbRUN(false);
    {
        // The version is raised past the program's own through a separate connection, which closes
        // at the end of this block, before startup opens the file.
        const storage::InstallConfig cfg = storage::InstallConfig::load(inst.folder());
        storage::Connection db(inst.folder() + "data.db", cfg.mainKey, false);
        storage::Schema::setVersion(db, storage::Schema::currentVersion + 1);
    }
    bool splashClosed = false;
    // The callback passed as the second argument must be called, and a single message names the
    // file and asks for a newer program; no repair is offered.
    EXPECT_FALSE(openDatabaseAtStartup(inst.database(), [&] { splashClosed = true; }));
    EXPECT_TRUE(splashClosed);
    EXPECT_TRUE(DialogScript::confirmations().isEmpty()); // no repair offered
    ASSERT_EQ(DialogScript::messages().size(), 1);
    EXPECT_TRUE(DialogScript::messages().first().startsWith("<b>Impossible d'ouvrir la base de données.</b><br>"
                                                            "Le fichier " +
                                                            inst.folder() + "data.db"));
    EXPECT_TRUE(DialogScript::messages().first().contains("Installez la version la plus récente du programme"));
    EXPECT_FALSE(inst.database().isOpen());
    EXPECT_TRUE(DialogScript::errors().isEmpty());
}

// Each case damages one file of a fresh installation: bdd.dll or zudmantel.conf removed, a
// configuration holding only an unusable key line, bdd.dll overwritten with 8192 identical bytes,
// or bdd.dll missing its Days_e table. The message must name the damaged file and the reason.
TEST(Startup, AMissingOrUnreadableKeyFileOrBddDllIsNamedWithoutTheRepair) {
    DialogScript::activate();
    struct Case {
        const char *file;
        std::function<void(const QString &folder)> spoil;
        const char *says;
    } cases[] = {
        {"bdd.dll", [](const QString &f) { QFile::remove(f + "bdd.dll"); },
         "est introuvable.\nRemettez-le en place depuis une sauvegarde"},
        {"zudmantel.conf", [](const QString &f) { QFile::remove(f + "zudmantel.conf"); },
         "sans lui, les données ne peuvent pas être lues"},
        {"zudmantel.conf",
         [](const QString &f) {
             // The owner is given read and write permission so the file can be truncated and
             // rewritten.
             QFile::setPermissions(f + "zudmantel.conf", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
             QFile conf(f + "zudmantel.conf");
             ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
             conf.write("data_key=1234\n");
         },
         "Clés de chiffrement absentes ou invalides"},
        {"bdd.dll",
         [](const QString &f) {
             QFile dll(f + "bdd.dll");
             ASSERT_TRUE(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
             dll.write(QByteArray(8192, '\x5A'));
         },
         "ne peut pas être lu"},
        {"bdd.dll",
         [](const QString &f) {
             const storage::InstallConfig cfg = storage::InstallConfig::load(f);
             // bdd.dll is opened with the backup key from the configuration.
             storage::Connection(f + "bdd.dll", cfg.backupKey, false).exec("DROP TABLE Days_e");
         },
         "Days_e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        DialogScript::reset();
        test::TempInstall inst;
        inst.database().DbRUN(false);
        c.spoil(inst.folder());
        // The folder listing taken before the attempt; the same listing afterwards shows nothing
        // was copied or rebuilt.
        const QStringList files = QDir(inst.folder()).entryList(QDir::Files, QDir::Name);
        bool splashClosed = false;
        EXPECT_FALSE(openDatabaseAtStartup(inst.database(), [&] { splashClosed = true; }));
        EXPECT_TRUE(splashClosed);
        EXPECT_TRUE(DialogScript::confirmations().isEmpty()); // no repair offered: it would not help
        ASSERT_EQ(DialogScript::messages().size(), 1);
        const QString text = DialogScript::messages().first();
        EXPECT_TRUE(text.startsWith("<b>Impossible d'ouvrir la base de données.</b><br>")) << text.toStdString();
        EXPECT_TRUE(text.contains(inst.folder() + c.file)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_FALSE(inst.database().isOpen());
        EXPECT_EQ(QDir(inst.folder()).entryList(QDir::Files, QDir::Name), files); // nothing copied nor rebuilt
    }
}

// The program's first step: a second start on the same folder sees the first at once
// (no database needed) and brings it to the front; the creation tool's lock refuses a start.
TEST(Startup, ASecondStartSeesTheFirstAtOnce) {
    QTemporaryDir dir;
    int activations = 0;
    {
        SingleInstance first(dir.path());
        // The first start on an empty folder returns First. Its callback counts the activations
        // that later starts ask for.
        ASSERT_EQ(first.start([&] { ++activations; }), SingleInstance::Start::First);
        SingleInstance second(dir.path());
        EXPECT_EQ(second.start([] {}), SingleInstance::Start::AlreadyRunning);
        // The activation arrives through the event loop, so QTRY_COMPARE waits for it.
        QTRY_COMPARE(activations, 1);
    }
    {
        storage::InstallLock tool(dir.path()); // the creation tool at work
        ASSERT_TRUE(tool.tryLock());
        SingleInstance start(dir.path());
        EXPECT_EQ(start.start([] {}), SingleInstance::Start::Refused);
        EXPECT_TRUE(start.refusalText().startsWith("<b>Zudmantel ne peut pas démarrer.</b><br>"
                                                   "La base de données de ce dossier est en cours d'utilisation par "))
            << start.refusalText().toStdString();
        // The lock was taken by this same process, so the refusal names this test's own process
        // id.
        EXPECT_TRUE(start.refusalText().contains(QStringLiteral("(processus %1)").arg(QCoreApplication::applicationPid())));
    }
    SingleInstance later(dir.path()); // both gone: a start is the first again
    EXPECT_EQ(later.start([] {}), SingleInstance::Start::First);
}

// ---------------------------------------------------------------- boxes

TEST(Boxes, ConfirmationKeysAndCloseMark) {
    // Each case acts on a fresh confirmation box and checks the result it closes with, and that it
    // is hidden. Double-clicking the title answers no, and the X closes with cancel.
    struct Case {
        const char *what;
        std::function<void(QDialog *)> act;
        int answer;
    } cases[] = {
        {"Escape", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }, mrNo},
        {"Enter", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Return); }, mrYes},
        {"Ctrl+Enter", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Return, Qt::ControlModifier); }, mrYes},
        {"X", [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btn_ConfClose"), Qt::LeftButton); }, mrCancel},
        {"Oui", [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btn_ConfOui"), Qt::LeftButton); }, mrYes},
        {"Non", [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btn_ConfNon"), Qt::LeftButton); }, mrNo},
        {"Annuler", [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btn_ConfAnnuler"), Qt::LeftButton); },
         mrCancel},
        {"top bar", [](QDialog *d) { QTest::mouseDClick(d->findChild<QLabel *>("ConfTitle"), Qt::LeftButton); }, mrNo},
        // Enter presses the focused button, not always "Oui".
        {"Tab, Enter",
         [](QDialog *d) {
             // Tab moves the focus from Oui, which holds it at first, to Non.
             QTest::keyClick(d, Qt::Key_Tab);
             QTest::keyClick(d, Qt::Key_Return);
         },
         mrNo},
        {"Non focused, Enter",
         [](QDialog *d) {
             d->findChild<QPushButton *>("btn_ConfNon")->setFocus();
             QTest::keyClick(d, Qt::Key_Enter);
         },
         mrNo},
        {"Annuler focused, Enter",
         [](QDialog *d) {
             d->findChild<QPushButton *>("btn_ConfAnnuler")->setFocus();
             QTest::keyClick(d, Qt::Key_Return);
         },
         mrCancel},
    };
    for (const Case &c : cases) {
        // The box has no parent and is deleted by its owner at the end of each iteration.
        std::unique_ptr<QDialog> box(createConfirmationBox("Voulez vous enregistrer les modifications apportées ? ", "BON 12"));
        box->show();
        c.act(box.get());
        EXPECT_EQ(box->result(), c.answer) << c.what;
        EXPECT_FALSE(box->isVisible()) << c.what;
    }
}

// A question whose "Oui" deletes starts on "Non": Enter alone answers no.
TEST(Boxes, ADestructiveQuestionStartsOnNon) {
    struct Case {
        const char *what;
        std::function<void(QDialog *)> act;
        int answer;
    } cases[] = {
        {"Enter", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Return); }, mrNo},
        {"Ctrl+Enter", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Enter, Qt::ControlModifier); }, mrNo},
        {"Shift+Tab, Enter",
         [](QDialog *d) {
             // Shift+Tab from Non reaches Oui.
             QTest::keyClick(d, Qt::Key_Backtab);
             QTest::keyClick(d, Qt::Key_Return);
         },
         mrYes},
        {"Oui", [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btn_ConfOui"), Qt::LeftButton); }, mrYes},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QDialog> box(createConfirmationBox("Êtes vous sûr de supprimer ? ", "CABLE", nullptr, ConfirmFocus::Non));
        box->show();
        // The focus starts on Non before anything is pressed.
        EXPECT_EQ(box->focusWidget(), box->findChild<QPushButton *>("btn_ConfNon")) << c.what;
        c.act(box.get());
        EXPECT_EQ(box->result(), c.answer) << c.what;
    }
    // A box made without ConfirmFocus::Non starts on Oui.
    std::unique_ptr<QDialog> ordinary(createConfirmationBox("Voulez vous enregistrer les modifications apportées ? "));
    ordinary->show();
    EXPECT_EQ(ordinary->focusWidget(), ordinary->findChild<QPushButton *>("btn_ConfOui"));
}

TEST(Boxes, MessageMarkupBreaksLinesAndBoldOnly) {
    // Only <b> and <br> pass through as markup; any other tag is escaped and shown as text.
    std::unique_ptr<QDialog> box(createMessageBox("Ligne <b>un</b><br>deux <i>x</i>"));
    auto *text = box->findChild<QLabel *>("MsgText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Ligne <b>un</b><br>deux &lt;i&gt;x&lt;/i&gt;");
    box->show();
    // Escape closes the message box.
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
}

} // namespace
