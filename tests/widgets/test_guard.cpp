// A failing database never ends the program: a write that fails is told with one wording
// and stores nothing, a list that cannot be read is told once and the program goes on,
// and an exception escaping a slot reaches the application's guard. An amount a write refuses is
// told as a refusal, not as a database failure.
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/HistoryList.h"
#include "shell/ui/LoginPage.h"
#include "shell/ui/MainWindow.h"
#include "storage/Money.h"
#include "storage/Sql.h"
#include "support/Dump.h"
#include "support/WholeProgram.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace zud;
using namespace zud::ui;
namespace DS = zud::ui::DialogScript;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

const QString kWriteWording = QStringLiteral("Erreur de la base de données, rien n'a été enregistré :<br>");
const QString kReadWording = QStringLiteral("Erreur de la base de données, les données n'ont pas pu être lues :<br>");

// The whole program over a small generated shop, logged in as the administrator.
class Guard : public test::WholeProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openProgram(0.02));
        DS::reset();
    }
    int rowsShown(const char *view) {
        auto *v = w->findChild<QTableView *>(QLatin1String(view));
        EXPECT_NE(v, nullptr) << view;
        return v ? v->model()->rowCount() : -1;
    }
    // Every table an add could touch, as text.
    QString stored() {
        QString all;
        for (const char *table : {"Utilisateurs", "User_Autorisations", "Clients", "User_Historique", "COMPTER"})
            all += test::dump(db(), QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        return all;
    }
};

} // namespace

TEST_F(Guard, AListThatCannotBeReadIsToldOnceAndTheProgramGoesOn) {
    w->selectTab(Tab::Atelier);
    const int machines = rowsShown("Grid_Atelier");
    ASSERT_GT(machines, 0);

    // The refresh after an action: the shown list and the task list (always kept current,
    // for the tab's badge) both fail, and the user reads one message.
    db().exec("ALTER TABLE BonEntreDetails RENAME TO BonEntreDetails_ailleurs");
    w->refreshHub().RefreshDATABASE();
    ASSERT_EQ(DS::messages().size(), 1) << DS::messages().join("\n").toStdString();
    EXPECT_TRUE(DS::lastMessage().startsWith(kReadWording)) << DS::lastMessage().toStdString();
    EXPECT_TRUE(DS::lastMessage().contains("BonEntreDetails"));

    // A list off screen fails when its page comes up: told the same way.
    w->selectTab(Tab::Menu);
    w->refreshHub().RefreshDATABASE(); // the task list tells it again
    DS::reset();
    w->selectTab(Tab::Atelier);
    ASSERT_EQ(DS::messages().size(), 1) << DS::messages().join("\n").toStdString();
    EXPECT_TRUE(DS::lastMessage().startsWith(kReadWording));

    // The table back, the program reads again: no message, the rows are there.
    DS::reset();
    db().exec("ALTER TABLE BonEntreDetails_ailleurs RENAME TO BonEntreDetails");
    w->refreshHub().RefreshDATABASE();
    EXPECT_TRUE(DS::messages().isEmpty()) << DS::messages().join("\n").toStdString();
    EXPECT_EQ(rowsShown("Grid_Atelier"), machines);
}

TEST_F(Guard, TheJournalTheUsersAndTheThemeThatCannotBeReadAreToldAsAnyList) {
    w->selectTab(Tab::Dashboard);
    HistoryModel *journal = w->historyView()->historyModel();
    ASSERT_GT(journal->rowCount(), 0);
    const int entries = journal->rowCount();
    struct Case {
        const char *what, *table;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"journal after an action", "User_Historique", [&] { w->refreshHub().RefreshDATABASE(); }},
        {"journal scrolled further", "User_Historique", [&] { journal->fetchMore({}); }},
        {"users of the login page", "Utilisateurs", [&] { w->loginPage()->reload(); }},
        {"theme chosen in the settings", "Stylish", [&] { w->context().actions.applyTheme(1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO ailleurs").arg(QLatin1String(c.table)));
        DS::reset();
        c.read();
        db().exec(QStringLiteral("ALTER TABLE ailleurs RENAME TO %1").arg(QLatin1String(c.table)));
        ASSERT_EQ(DS::messages().size(), 1) << DS::messages().join("\n").toStdString();
        EXPECT_TRUE(DS::lastMessage().startsWith(kReadWording)) << DS::lastMessage().toStdString();
        EXPECT_TRUE(DS::lastMessage().contains(QLatin1String(c.table))) << DS::lastMessage().toStdString();
    }
    // The journal kept what it showed, and reads again once it can.
    EXPECT_EQ(journal->rowCount(), entries);
    DS::reset();
    w->refreshHub().RefreshDATABASE();
    EXPECT_TRUE(DS::messages().isEmpty()) << DS::messages().join("\n").toStdString();
}

TEST_F(Guard, AFailedWriteIsToldWithTheOneWordingAndStoresNothing) {
    db().exec("CREATE TRIGGER refuse_user BEFORE INSERT ON Utilisateurs BEGIN SELECT RAISE(ABORT, 'disque plein'); END;"
              "CREATE TRIGGER refuse_client BEFORE INSERT ON Clients BEGIN SELECT RAISE(ABORT, 'disque plein'); END;");
    struct Case {
        const char *what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"user added",
         [&] {
             w->GoConfig(ConfigEntry::Users);
             DS::onNextForm([](QDialog *d) {
                 QTest::keyClicks(d->findChild<QLineEdit *>("E_FullName"), "yacine");
                 QTest::keyClick(d->findChild<QLineEdit *>("E_FullName"), Qt::Key_Return);
                 return -1;
             });
             QTest::mouseClick(w->findChild<QPushButton *>("Config_Btn_Ajt_Utilisateur"), Qt::LeftButton);
         }},
        {"client added",
         [&] {
             DS::onNextForm([](QDialog *d) {
                 QTest::keyClicks(d->findChild<QLineEdit *>("edt_RaisonSocial"), "atelier nouveau");
                 QTest::keyClick(d->findChild<QLineEdit *>("edt_RaisonSocial"), Qt::Key_Return);
                 return -1;
             });
             w->context().actions.newClient();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DS::reset();
        const QString before = stored();
        c.run();
        ASSERT_EQ(DS::messages().size(), 1) << DS::messages().join("\n").toStdString();
        EXPECT_EQ(DS::lastMessage(), kWriteWording + "disque plein");
        EXPECT_EQ(stored(), before);
    }
}

TEST(AmountRefusal, IsToldAsARefusalNotAsADatabaseFailure) {
    DS::activate();
    DS::reset();
    auto refuse = [] { Money::checkAmount(Money::kMax + Money::fromCents(1), Money::Sign::NotNegative, "Le prix"); };
    EXPECT_FALSE(guarded(nullptr, refuse));
    EXPECT_FALSE(guardedRead(nullptr, refuse));
    EXPECT_EQ(DS::messages(),
              (QStringList{"Le prix ne peut pas dépasser 99 999 999,99<br>Rien n'a été enregistré.",
                           "Les données n'ont pas pu être lues :<br>Le prix ne peut pas dépasser 99 999 999,99"}));
    DS::reset();
}

TEST(ApplicationGuard, AnExceptionEscapingASlotIsToldAndTheRepairOffered) {
    DS::activate();
    DS::reset();
    auto *app = dynamic_cast<GuardedApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    int repairs = 0;
    app->setEscapeHandler([&](const std::exception_ptr &e) { reportEscaped(e, [&] { ++repairs; }); });

    QWidget window;
    auto *damaged = new QPushButton("damaged", &window);
    auto *plain = new QPushButton("plain", &window);
    plain->move(0, 40);
    int plainClicks = 0;
    QObject::connect(damaged, &QPushButton::clicked,
                     [] { throw storage::DbError(11, QStringLiteral("database disk image is malformed")); });
    QObject::connect(plain, &QPushButton::clicked, [&] { ++plainClicks; });
    window.show();

    struct Case {
        int answer;
        int repairs;
    };
    for (const Case c : {Case{mrNo, 0}, Case{mrYes, 1}}) {
        DS::reset();
        DS::answerConfirmation(c.answer);
        {
#if defined(__SANITIZE_ADDRESS__)
            // The exception unwinds through QApplication::notify, built without exception
            // cleanups: the mouse event it copied for the button is never destroyed. That
            // leak is Qt's, and only the checking build (scripts/test-sanitize) would see it.
            __lsan::ScopedDisabler qtLeaksTheEventItWasDelivering;
#endif
            QTest::mouseClick(damaged, Qt::LeftButton);
        }
        ASSERT_EQ(DS::confirmations().size(), 1);
        const QString asked = DS::confirmations().first();
        EXPECT_TRUE(asked.startsWith(kWriteWording + "La base de données est endommagée : ")) << asked.toStdString();
        EXPECT_TRUE(asked.endsWith("(détail technique : database disk image is malformed)"
                                   "<br>Voulez-vous lancer la réparation de la base de données ?"))
            << asked.toStdString();
        EXPECT_EQ(repairs, c.repairs);
    }

    // A full disk: the repair would not help, so it is not offered; the message says what to do.
    DS::reset();
    QMetaObject::invokeMethod(
        &window, [] { throw storage::DbError(13, QStringLiteral("database or disk is full")); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(DS::confirmations().isEmpty());
    ASSERT_EQ(DS::messages().size(), 1);
    EXPECT_TRUE(DS::messages().first().startsWith(kWriteWording + "Le disque est plein (disque plein) : "))
        << DS::messages().first().toStdString();
    EXPECT_EQ(repairs, 1);

    // Another exception from a queued call: told with the same wording, no repair offered.
    DS::reset();
    QMetaObject::invokeMethod(
        &window, [] { throw std::runtime_error("plus de mémoire"); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(DS::messages(), QStringList{kWriteWording + QStringLiteral("plus de mémoire")});
    EXPECT_TRUE(DS::confirmations().isEmpty());

    // The program goes on.
    QTest::mouseClick(plain, Qt::LeftButton);
    EXPECT_EQ(plainClicks, 1);
    EXPECT_TRUE(DS::errors().isEmpty());
    app->setEscapeHandler(nullptr);
}
