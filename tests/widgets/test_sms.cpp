#include "shell/Refresh.h"
#include "shell/Session.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/Dialogs.h"
#include "sms/GsmModem.h"
#include "sms/Sms.h"
#include "sms/ui/SmsModule.h"
#include "sms/ui/SmsWindows.h"
#include "support/Dump.h"
#include "support/FakeHost.h"
#include "support/ScriptedModem.h"
#include "support/TempInstall.h"
#include "support/WorkshopFixture.h"
#include "workshop/MachineStates.h"
#include "workshop/ui/MachineEnAtelier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace zud;
using zud::test::Reply;
using zud::test::ScriptedModem;
using zud::test::TempInstall;
using zud::test::WorkshopFixture;
namespace DS = zud::ui::DialogScript;

namespace {

// A shop with a machine in each state the tests need, its modem on a pseudo-terminal.
struct SmsShop {
    TempInstall inst;
    storage::Connection &db = inst.db();
    WorkshopFixture f{db};
    std::unique_ptr<ScriptedModem> modem;
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    zud::test::FakeHost host;
    std::unique_ptr<workshop::ui::Tfrm_MachineEnAtelier> window;

    explicit SmsShop(ScriptedModem::Script script, bool withPort = true) {
        DS::activate();
        DS::reset();
        session.CurrentUser = 1;
        session.reloadPermissions();
        f.client(1, QStringLiteral("DUPONT"), 2, QStringLiteral("06 12 34 56 78"));
        f.catalogue(1, QStringLiteral("BOSCH"), QStringLiteral("GSB"), QStringLiteral("13RE"));
        f.voucher(10, 1);
        f.machine(10, 1, {.etat = workshop::etat::EnAttente}, 1);
        f.machine(10, 2, {.etat = workshop::etat::Repare}, 1);
        f.machine(10, 7, {.etat = workshop::etat::Annule}, 1);
        f.machine(10, 3, {.etat = workshop::etat::EnCours}, 1);
        db.exec(QStringLiteral("UPDATE BonEntreDetails SET MontantTotal = 250050"));
        db.exec(QStringLiteral("UPDATE MyParams SET pVal = 'Reparee #machine#, #prix# DA' WHERE Title = 'SMS_REPARE'"));
        modem = std::make_unique<ScriptedModem>(std::move(script));
        if (withPort)
            sms::saveModemSettings(db, {modem->path(), 115200, QStringLiteral("1234"), QStringLiteral("+33")});
        sms::ui::install(ctx, host);
        host.window()->findChild<sms::ui::SmsService *>()->modem().setReplyTimeout(300);
        window = std::make_unique<workshop::ui::Tfrm_MachineEnAtelier>(ctx, &host.win);
    }
    ~SmsShop() { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join(u'\n').toStdString(); }

    void open(qint64 id) {
        ASSERT_TRUE(window->openMachine(id));
        window->show();
    }
    void clickSms() { QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Btn_sendSMS")), Qt::LeftButton); }
    qint64 count(const char *sql, qint64 id = 0) { return f.count(QString::fromUtf8(sql), {id}); }
    qint64 smsSent(qint64 id) { return count("SELECT coalesce(Sms_Sent, 0) FROM BonEntreDetails WHERE Id_machine = ?", id); }
    qint64 journal(qint64 id) {
        return count("SELECT count(*) FROM User_Historique WHERE hAction = 7 AND hObject = 13 AND hLien = ?", id);
    }
    // The machine's rows of the SMS journal, the latest first: "sent|number|answer|text".
    QStringList smsJournal(qint64 id) {
        QStringList out;
        for (const sms::SmsAttempt &a : sms::loadAttempts(db, id))
            out << QStringLiteral("%1|%2|%3|%4").arg(a.sent).arg(a.telephone, a.answer, a.text);
        return out;
    }
    QList<QByteArray> texts() {
        QList<QByteArray> out;
        for (const QByteArray &c : modem->received())
            if (!c.startsWith("AT"))
                out << c;
        return out;
    }
};

} // namespace

TEST(SmsSend, ButtonSendsTheTemplateOfTheStateAndCountsOnlyWhatWentOut) {
    SmsShop s(zud::test::working);
    s.open(2);
    s.clickSms();
    EXPECT_EQ(DS::lastMessage(), QStringLiteral("Sms envoyé"));
    EXPECT_EQ(s.texts(), QList<QByteArray>({"Reparee BOSCH GSB 13RE, 2500" +
                                            QByteArray(1, QLocale::system().decimalPoint().front().toLatin1()) + "5 DA"}));
    EXPECT_EQ(s.smsSent(2), 1);
    EXPECT_EQ(s.journal(2), 1);
    EXPECT_EQ(s.smsJournal(2), QStringList({"1|+33612345678|42|Reparee BOSCH GSB 13RE, 2500" +
                                            QString(QLocale::system().decimalPoint().front()) + "5 DA"}));

    // The journal button beside the count shows it, read only.
    auto *journalBtn = s.window->findChild<QPushButton *>(QStringLiteral("Btn_JournalSMS"));
    ASSERT_TRUE(journalBtn);
    EXPECT_TRUE(journalBtn->isVisible() && journalBtn->isEnabled());
    EXPECT_EQ(journalBtn->text(), QStringLiteral("Journal des SMS"));
    DS::onNextForm([](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("Tfrm_SmsJournal"));
        auto *grid = d->findChild<QTableWidget *>(QStringLiteral("Grid_SmsJournal"));
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), QStringLiteral("RESULTAT"));
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("+33612345678"));
        EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("Envoyé"));
        EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("Référence 42"));
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        return zud::ui::mrCancel;
    });
    QTest::mouseClick(journalBtn, Qt::LeftButton);
    EXPECT_EQ(DS::pendingAnswers(), 0);

    // A cancelled machine is told nothing, right after a message went out for another one.
    DS::reset();
    s.open(7);
    s.clickSms();
    EXPECT_TRUE(DS::messages().isEmpty());
    EXPECT_EQ(s.texts().size(), 1);
    EXPECT_EQ(s.smsSent(7), 0);
}

TEST(SmsSend, FreeTextForAWaitingMachineWithItsPlaceholdersAndNothingWhenCancelled) {
    SmsShop s(zud::test::working);
    s.open(1);
    DS::onNextForm([](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("Tfrm_SmsSender"));
        d->findChild<QPlainTextEdit *>(QStringLiteral("Memo_Sms"))->setPlainText(QStringLiteral("Bon #nbon# pret"));
        return zud::ui::mrCancel;
    });
    s.clickSms();
    EXPECT_TRUE(DS::messages().isEmpty());
    EXPECT_TRUE(s.modem->received().isEmpty());
    EXPECT_EQ(s.smsSent(1), 0);
    EXPECT_TRUE(s.smsJournal(1).isEmpty()); // nothing was tried

    // The dialog keeps its last text.
    DS::onNextForm([](QDialog *d) {
        EXPECT_EQ(d->findChild<QPlainTextEdit *>()->toPlainText(), QStringLiteral("Bon #nbon# pret"));
        return zud::ui::mrOk;
    });
    s.clickSms();
    EXPECT_EQ(s.texts(), QList<QByteArray>({"Bon N\x3f: 10 pret"})); // "°" is not in the alphabet
    EXPECT_EQ(s.smsSent(1), 1);
    EXPECT_EQ(s.journal(1), 1);
    EXPECT_EQ(s.smsJournal(1), QStringList({"1|+33612345678|42|Bon N°: 10 pret"}));
}

// Every way a message fails counts nothing and writes exactly one row of the SMS journal, marked
// not sent, with the reason and never the SIM card's PIN.
TEST(SmsSend, RefusalsAndAMissingModemCountNothing) {
    const QString reparee = QStringLiteral("Reparee BOSCH GSB 13RE, 2500") + QLocale::system().decimalPoint().front() +
                            QStringLiteral("5 DA");
    const struct Case {
        const char *name;
        ScriptedModem::Script modem;
        bool withPort;
        const char *reason; // part of the message and of the journal's answer
    } cases[] = {
        {"+CMS ERROR to the text",
         [](const QByteArray &c) { return !c.startsWith("AT") ? Reply{"\r\n+CMS ERROR: 38\r\n"} : zud::test::working(c); }, true,
         "+CMS ERROR: 38"},
        {"ERROR to the number",
         [](const QByteArray &c) { return c.startsWith("AT+CMGS=") ? Reply{"\r\nERROR\r\n"} : zud::test::working(c); }, true,
         "ERROR"},
        {"PIN refused, the command repeated in the answer",
         [](const QByteArray &c) {
             return c.startsWith("AT+CPIN=") ? Reply{"\r\n+CME ERROR: " + c + " incorrect password\r\n"} : zud::test::working(c);
         },
         true, "+CME ERROR"},
        {"silence", [](const QByteArray &c) { return c == "AT+CMGF=1" ? Reply{} : zud::test::working(c); }, true,
         "n'a pas répondu"},
        {"garbage",
         [](const QByteArray &c) { return c == "AT+CMGF=1" ? Reply{"\x07#%&\xff~~\r\n??\r\n"} : zud::test::working(c); }, true,
         "n'a pas répondu"},
        {"port vanishing while the text goes",
         [](const QByteArray &c) {
             return !c.startsWith("AT") ? Reply{{}, true} : zud::test::working(c);
         },
         true, "port série"},
        {"no modem", zud::test::working, false, "Appareil SMS non connecté"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmsShop s(c.modem, c.withPort);
        s.open(2);
        const QString historyBefore = zud::test::dump(s.db, "SELECT * FROM User_Historique");
        s.clickSms();
        if (c.withPort) {
            EXPECT_TRUE(DS::lastMessage().startsWith(QStringLiteral("Error, Sms NON-Envoyé <br>")))
                << DS::lastMessage().toStdString();
        } else {
            EXPECT_EQ(DS::lastMessage(), QStringLiteral("Appareil SMS non connecté"));
            EXPECT_TRUE(s.modem->received().isEmpty());
        }
        EXPECT_TRUE(DS::lastMessage().contains(QString::fromUtf8(c.reason))) << DS::lastMessage().toStdString();
        EXPECT_FALSE(DS::lastMessage().contains(QStringLiteral("1234")));
        EXPECT_EQ(s.smsSent(2), 0);
        EXPECT_EQ(s.journal(2), 0);
        EXPECT_EQ(zud::test::dump(s.db, "SELECT * FROM User_Historique"), historyBefore);
        const QList<sms::SmsAttempt> rows = sms::loadAttempts(s.db, 2);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_FALSE(rows[0].sent);
        EXPECT_EQ(rows[0].telephone, QStringLiteral("+33612345678"));
        EXPECT_EQ(rows[0].text, reparee);
        EXPECT_EQ(rows[0].idBonR, 10);
        EXPECT_TRUE(rows[0].answer.contains(QString::fromUtf8(c.reason))) << rows[0].answer.toStdString();
        EXPECT_FALSE(rows[0].answer.contains(QStringLiteral("1234"))) << rows[0].answer.toStdString();
        EXPECT_EQ(s.f.count(QStringLiteral("SELECT count(*) FROM SmsJournal")), 1);
    }
}

TEST(SmsSend, StateSelectorSendsWhenTickedAndCountsWithoutJournal) {
    SmsShop s(zud::test::working);
    s.open(3);
    QCheckBox *box = s.window->autoSms();
    ASSERT_TRUE(box->isVisible());
    box->setChecked(true);
    QComboBox *sel = s.window->stateSelector();
    DS::answerConfirmation(zud::ui::mrYes);
    sel->setCurrentIndex(sel->findData(workshop::etat::Repare));
    EXPECT_EQ(s.count("SELECT etat_ent FROM BonEntreDetails WHERE Id_machine = ?", 3), workshop::etat::Repare);
    EXPECT_EQ(s.smsSent(3), 1);
    EXPECT_EQ(s.journal(3), 0);
    EXPECT_EQ(s.texts().size(), 1);
    EXPECT_EQ(s.smsJournal(3), QStringList({"1|+33612345678|42|" + QString::fromLatin1(s.texts()[0])}));

    // EN COURS has no message; the box keeps its setting for the next machine.
    DS::answerConfirmation(zud::ui::mrYes);
    sel->setCurrentIndex(sel->findData(workshop::etat::EnCours));
    EXPECT_EQ(s.smsSent(3), 1);
    EXPECT_EQ(s.texts().size(), 1);
    s.window->hide();
    s.open(1);
    EXPECT_TRUE(box->isChecked());
}

TEST(SmsPage, TemplatesLoadAndSaveIntoExistingRowsOnly) {
    SmsShop s(zud::test::working, false);
    s.db.exec(QStringLiteral("DELETE FROM MyParams WHERE Title = 'SMS_ENDOMMAGE'"));
    auto *page = s.host.configPage<sms::ui::SmsTemplatesPage>(zud::ui::ConfigEntry::SmsTemplates);
    ASSERT_TRUE(page);
    s.host.win.show();
    s.host.showConfig(zud::ui::ConfigEntry::SmsTemplates);
    EXPECT_EQ(page->memo(sms::kRepare)->toPlainText(), QStringLiteral("Reparee #machine#, #prix# DA"));
    EXPECT_EQ(page->memo(sms::kEndommage)->toPlainText(),
              sms::defaultTemplate(sms::kEndommage).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    page->memo(sms::kRepare)->setPlainText(QString(300, u'x'));
    page->memo(sms::kEndommage)->setPlainText(QStringLiteral("jamais"));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btn_Sms_template_sauvgarde")), Qt::LeftButton);
    EXPECT_EQ(s.db.scalar(QStringLiteral("SELECT pVal FROM MyParams WHERE Title = 'SMS_REPARE'")).toString(), QString(255, u'x'));
    EXPECT_EQ(s.f.count(QStringLiteral("SELECT count(*) FROM MyParams WHERE Title = 'SMS_ENDOMMAGE'")), 0);
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("lbl_Sauvegarde"))->isVisible());
}
