// What the program shows about its files and its first use: each fault of the files with
// its own message at start-up (the repair asked only where it helps), the warning about a
// key file others can read, the administrator's password chosen at the first login of a
// new installation, and user text that is never read as markup nor cut in half.
#include "shell/MessageText.h"
#include "shell/Passwords.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Kit.h"
#include "shell/ui/LoginPage.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/Startup.h"
#include "storage/InstallConfig.h"
#include "support/TempInstall.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace zud;
using namespace zud::ui;
namespace DS = zud::ui::DialogScript;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

const QString kCannotOpen = QStringLiteral("<b>Impossible d'ouvrir la base de données.</b><br>");

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

} // namespace

// Each fault is told at start-up with its own text naming the file; only the faults the
// repair can cure ask the repair question.
TEST(StartupFaults, EachFaultHasItsOwnMessageAndTheRepairOnlyWhereItHelps) {
    DS::activate();
    struct Case {
        const char *what;
        std::function<void(const QString &folder)> spoil;
        bool repairAsked;
        const char *says;
    } cases[] = {
        {"key file of another installation",
         [](const QString &f) {
             QFile::remove(f + "zudmantel.conf");
             storage::InstallConfig::generate().save(f);
         },
         false, "n'est pas celui de cette installation"},
        {"truncated data.db",
         [](const QString &f) {
             QFile data(f + "data.db");
             ASSERT_TRUE(data.resize(data.size() - 4096));
         },
         true, "est tronqué"},
        {"empty data.db", [](const QString &f) { ASSERT_TRUE(QFile(f + "data.db").resize(0)); }, true, "est vide (0 octet)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DS::reset();
        test::TempInstall inst;
        inst.database().DbRUN(false);
        c.spoil(inst.folder());
        const QStringList files = filesIn(inst.folder());
        if (c.repairAsked)
            DS::answerConfirmation(mrNo);
        bool splashClosed = false;
        EXPECT_FALSE(openDatabaseAtStartup(inst.database(), [&] { splashClosed = true; }));
        EXPECT_TRUE(splashClosed);
        const QStringList shown = c.repairAsked ? DS::confirmations() : DS::messages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(c.repairAsked ? DS::messages().size() : DS::confirmations().size(), 0);
        EXPECT_TRUE(shown.first().startsWith(kCannotOpen + "Le fichier " + inst.folder() + "data.db") ||
                    shown.first().startsWith(kCannotOpen + "La clé de chiffrement n'ouvre ni " + inst.folder()))
            << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(QString::fromUtf8(c.says))) << shown.first().toStdString();
        EXPECT_EQ(shown.first().endsWith("Voulez-vous lancer la réparation de la base de données ?"), c.repairAsked);
        EXPECT_EQ(filesIn(inst.folder()), files);
        EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join("; ").toStdString();
    }
}

// A key file others can read is reported before the files open; "Oui" leaves it to its
// owner, "Non" leaves it as it is; the program starts either way.
TEST(StartupFaults, AKeyFileOthersCanReadIsReportedAndFixedOnRequest) {
    DS::activate();
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        DS::reset();
        test::TempInstall inst;
        inst.database().DbRUN(false);
        const QString conf = inst.folder() + "zudmantel.conf";
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QFile::setPermissions(conf, QFile::permissions(conf) | others);
        DS::answerConfirmation(answer);
        EXPECT_TRUE(openDatabaseAtStartup(inst.database()));
        ASSERT_EQ(DS::confirmations().size(), 1);
        EXPECT_EQ(DS::confirmations().first(),
                  keyFileModeQuestion(conf).remove(shell::kLiteralOpen).remove(shell::kLiteralClose));
        EXPECT_TRUE(DS::confirmations().first().startsWith(
            "<b>Le fichier des clés peut être lu par d'autres comptes de cet ordinateur.</b><br>" + conf));
        EXPECT_EQ((QFile::permissions(conf) & others) != 0, answer != mrYes);
        EXPECT_TRUE(DS::messages().isEmpty());
        EXPECT_TRUE(inst.database().isOpen());
    }
}

namespace {

// The main window of a new installation, on its login page.
class FirstLogin : public ::testing::Test {
protected:
    void SetUp() override {
        DS::activate();
        DS::reset();
        session = std::make_unique<shell::Session>(inst.database());
        w = std::make_unique<MainWindow>(*session);
        w->show();
    }
    void TearDown() override {
        EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join("; ").toStdString();
        EXPECT_EQ(DS::pendingAnswers(), 0);
        w.reset();
    }
    // Enter on the administrator in the user list.
    void chooseAdministrator() {
        w->loginPage()->reload();
        QTest::keyClick(w->findChild<QListWidget *>("LoginUserList"), Qt::Key_Return);
    }
    static void type(QDialog *d, const char *field, const QString &text) {
        auto *e = d->findChild<QLineEdit *>(QLatin1String(field));
        e->clear();
        QTest::keyClicks(e, text);
    }
    static void click(QDialog *d, const char *button) {
        QTest::mouseClick(d->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    storage::Connection &db() { return inst.db(); }

    test::TempInstall inst{true};
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<MainWindow> w;
};

} // namespace

TEST_F(FirstLogin, TheAdministratorChoosesAPasswordBeforeComingIn) {
    ASSERT_TRUE(shell::mustChoosePassword(db(), 1));
    // Cancelled: nobody comes in, and the question stays for the next time.
    DS::onNextForm([](QDialog *d) {
        EXPECT_EQ(d->objectName(), "TFrm_ChoixMotDePasse");
        EXPECT_TRUE(d->findChild<QLabel *>("lbl_Explication")->text().contains("du compte ADMINISTRATEUR"));
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    });
    chooseAdministrator();
    EXPECT_FALSE(w->isLoggedIn());
    EXPECT_TRUE(shell::mustChoosePassword(db(), 1));

    // Two different texts are refused with the error line; the same twice is saved.
    DS::onNextForm([](QDialog *d) {
        type(d, "E_NouveauMotDePasse", "atelier-2026");
        type(d, "E_ConfirmerMotDePasse", "atelier-2025");
        click(d, "btn_Save");
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->findChild<QFrame *>("FormError")->isVisible());
        EXPECT_TRUE(d->findChild<QLineEdit *>("E_ConfirmerMotDePasse")->text().isEmpty());
        type(d, "E_ConfirmerMotDePasse", "atelier-2026");
        QTest::keyClick(d->findChild<QLineEdit *>("E_ConfirmerMotDePasse"), Qt::Key_Return);
        return -1;
    });
    chooseAdministrator();
    ASSERT_TRUE(w->isLoggedIn());
    EXPECT_FALSE(shell::mustChoosePassword(db(), 1));
    EXPECT_TRUE(shell::passwordMatches(shell::loadUser(db(), 1).Password, "atelier-2026"));

    // The next login asks that password, and nothing else.
    w->logout();
    chooseAdministrator();
    EXPECT_FALSE(w->isLoggedIn());
    EXPECT_TRUE(w->loginPage()->isPasswordStep());
}

TEST_F(FirstLogin, GoingOnWithoutAPasswordIsAnExplicitChoice) {
    DS::answerConfirmation(mrNo); // first thought better of it
    DS::answerConfirmation(mrYes);
    DS::onNextForm([](QDialog *d) {
        click(d, "btn_Save"); // nothing typed: refused, the error line says what to do
        EXPECT_TRUE(d->findChild<QLabel *>("FormErrorText")->text().contains("Continuer sans mot de passe"));
        click(d, "btn_SansMotDePasse");
        EXPECT_TRUE(d->isVisible());
        click(d, "btn_SansMotDePasse");
        return -1;
    });
    chooseAdministrator();
    ASSERT_TRUE(w->isLoggedIn());
    ASSERT_EQ(DS::confirmations().size(), 2);
    EXPECT_TRUE(DS::confirmations().first().startsWith("<b>Continuer sans mot de passe ?</b>"));
    EXPECT_FALSE(shell::mustChoosePassword(db(), 1));
    EXPECT_TRUE(shell::loadUser(db(), 1).Password.isEmpty());
    // Not asked again.
    w->logout();
    chooseAdministrator();
    EXPECT_TRUE(w->isLoggedIn());
}

// A name that looks like markup shows as written: in the confirmation's object line, inside
// a message, and in any label of the program.
TEST(PlainText, UserTextIsNeverReadAsMarkup) {
    const QString fault = QStringLiteral("<H1>PANNE</H1><FONT COLOR=RED>ECRAN");
    std::unique_ptr<QDialog> box(createConfirmationBox("Voulez-vous supprimer cette panne ?", fault));
    box->show();
    auto *object = box->findChild<QLabel *>("ConfObject");
    EXPECT_EQ(object->textFormat(), Qt::PlainText);
    EXPECT_EQ(object->text(), fault);
    // The question itself keeps the program's light markup.
    EXPECT_EQ(box->findChild<QLabel *>("ConfText")->textFormat(), Qt::RichText);

    std::unique_ptr<QDialog> msg(createMessageBox("<b>Montant invalide :</b><br>" + shell::literal(fault + "<br><b>")));
    msg->show();
    EXPECT_EQ(msg->findChild<QLabel *>("MsgText")->textFormat(), Qt::RichText);
    EXPECT_EQ(msg->findChild<QLabel *>("MsgText")->text(),
              "<b>Montant invalide :</b><br>&lt;H1&gt;PANNE&lt;/H1&gt;&lt;FONT COLOR=RED&gt;ECRAN&lt;br&gt;&lt;b&gt;");

    QWidget page;
    auto *name = new QLabel(fault, &page);
    auto *rich = new QLabel("<b>gras</b>", &page);
    rich->setTextFormat(Qt::RichText); // a label that asks for markup keeps it
    page.show();
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(rich->textFormat(), Qt::RichText);
}

// A field limited to its column's width drops a character it would cut in half.
TEST(PlainText, AFieldAtItsWidthNeverKeepsHalfACharacter) {
    QLineEdit edit;
    limitWidth(&edit, 3);
    limitWidth(&edit, 3); // again: still one guard
    struct Case {
        const char *what;
        std::function<void()> act;
        QString expected;
    } cases[] = {
        {"set", [&] { edit.setText(QStringLiteral("AB\U0001F600")); }, QStringLiteral("AB")},
        {"pasted",
         [&] {
             edit.clear();
             edit.insert(QStringLiteral("A\U0001F600B"));
         },
         QStringLiteral("A\U0001F600")},
        {"typed at the end",
         [&] {
             edit.setText(QStringLiteral("AB"));
             edit.end(false);
             edit.insert(QStringLiteral("\U0001F600"));
         },
         QStringLiteral("AB")},
    };
    for (const Case &c : cases) {
        c.act();
        EXPECT_EQ(edit.text(), c.expected) << c.what;
        EXPECT_TRUE(edit.text().isValidUtf16()) << c.what;
    }
}
