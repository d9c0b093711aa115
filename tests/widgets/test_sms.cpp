/*
 * Widget tests for sending SMS from the workshop machine window and for the SMS template page. The
 * fixture builds a temporary installation with one voucher holding machines in the waiting,
 * repaired, cancelled and in-progress states. It points the saved modem settings at a scripted
 * modem, installs the SMS module into a fake host and creates the machine window. Each test then
 * clicks the send button or changes the state selector. It checks the dialog messages recorded by
 * DialogScript, the non-AT lines the modem received, each machine's Sms_Sent counter and its
 * journal rows.
 */
#include "shell/Refresh.h"
#include "shell/Session.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/Dialogs.h"
#include "sms/GsmModem.h"
#include "sms/Sms.h"
#include "sms/ui/SmsModule.h"
#include "sms/ui/SmsWindows.h"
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
    // Declaration order matters here. db, f and session all read from inst, so inst must be built
    // first. ctx needs session and hub, and window needs both ctx and host.
    TempInstall inst;
    storage::Connection &db = inst.db();
    WorkshopFixture f{db};
    std::unique_ptr<ScriptedModem> modem;
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    zud::test::FakeHost host;
    std::unique_ptr<workshop::ui::Tfrm_MachineEnAtelier> window;

    // DialogScript is activated and reset before the module installs, so that every dialog shown
    // from here on is scripted. Passing withPort false leaves no modem settings saved, which the
    // missing-modem case relies on.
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
        // Every machine gets the total 250050, and that value is what #prix# renders in the
        // repaired template.
        db.exec(QStringLiteral("UPDATE BonEntreDetails SET MontantTotal = 250050"));
        // The repaired template is replaced with a short text, so the expected message can be
        // written out in full.
        db.exec(QStringLiteral("UPDATE MyParams SET pVal = 'Reparee #machine#, #prix# DA' WHERE Title = 'SMS_REPARE'"));
        modem = std::make_unique<ScriptedModem>(std::move(script));
        if (withPort)
            sms::saveModemSettings(db, {modem->path(), 115200, QStringLiteral("1234"), QStringLiteral("+33")});
        sms::ui::install(ctx, host);
        // A short reply timeout keeps the failure cases from waiting long on the modem.
        host.window()->findChild<sms::ui::SmsService *>()->modem().setReplyTimeout(300);
        window = std::make_unique<workshop::ui::Tfrm_MachineEnAtelier>(ctx, &host.win);
    }
    // Any dialog the script could not answer, or that was unexpected, fails the test here, even if
    // every check passed.
    ~SmsShop() { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join(u'\n').toStdString(); }

    void open(qint64 id) {
        ASSERT_TRUE(window->openMachine(id));
        window->show();
    }
    void clickSms() { QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Btn_sendSMS")), Qt::LeftButton); }
    // Binds the single id to the query's one placeholder and returns its numeric result.
    qint64 count(const char *sql, qint64 id = 0) { return f.count(QString::fromUtf8(sql), {id}); }
    // coalesce makes a machine that has never had a message read as 0 rather than NULL.
    qint64 smsSent(qint64 id) { return count("SELECT coalesce(Sms_Sent, 0) FROM BonEntreDetails WHERE Id_machine = ?", id); }
    qint64 journal(qint64 id) {
        // Counts the history rows with these action and object codes that point at the machine.
        return count("SELECT count(*) FROM User_Historique WHERE hAction = 7 AND hObject = 13 AND hLien = ?", id);
    }
    // Drops every AT command so that only the message bodies written to the modem remain.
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
    // The stored 250050 appears as 2500, the system locale's decimal separator and 5. The
    // separator is therefore taken from QLocale rather than written literally.
    EXPECT_EQ(s.texts(), QList<QByteArray>({"Reparee BOSCH GSB 13RE, 2500" +
                                            QByteArray(1, QLocale::system().decimalPoint().front().toLatin1()) + "5 DA"}));
    EXPECT_EQ(s.smsSent(2), 1);
    EXPECT_EQ(s.journal(2), 1);

    // A cancelled machine is told nothing, right after a message went out for another one.
    DS::reset();
    s.open(7);
    s.clickSms();
    EXPECT_TRUE(DS::messages().isEmpty());
    // The modem still holds only the repaired machine's text.
    EXPECT_EQ(s.texts().size(), 1);
    EXPECT_EQ(s.smsSent(7), 0);
}

TEST(SmsSend, FreeTextForAWaitingMachineWithItsPlaceholdersAndNothingWhenCancelled) {
    SmsShop s(zud::test::working);
    s.open(1);
    // A waiting machine has no fixed template, so the button opens a free-text dialog. The first
    // answer cancels, and nothing may reach the modem or the counter.
    DS::onNextForm([](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("Tfrm_SmsSender"));
        d->findChild<QPlainTextEdit *>(QStringLiteral("Memo_Sms"))->setPlainText(QStringLiteral("Bon #nbon# pret"));
        return zud::ui::mrCancel;
    });
    s.clickSms();
    EXPECT_TRUE(DS::messages().isEmpty());
    EXPECT_TRUE(s.modem->received().isEmpty());
    EXPECT_EQ(s.smsSent(1), 0);

    // The dialog keeps its last text.
    DS::onNextForm([](QDialog *d) {
        // The second dialog starts with the text typed into the cancelled one.
        EXPECT_EQ(d->findChild<QPlainTextEdit *>()->toPlainText(), QStringLiteral("Bon #nbon# pret"));
        return zud::ui::mrOk;
    });
    s.clickSms();
    // #nbon# becomes the voucher number 10 created by the fixture.
    EXPECT_EQ(s.texts(), QList<QByteArray>({"Bon N\x3f: 10 pret"})); // "°" is not in the alphabet
    EXPECT_EQ(s.smsSent(1), 1);
    EXPECT_EQ(s.journal(1), 1);
}

TEST(SmsSend, RefusalsAndAMissingModemCountNothing) {
    {
        SmsShop s(
            [](const QByteArray &c) { return !c.startsWith("AT") ? Reply{"\r\n+CMS ERROR: 38\r\n"} : zud::test::working(c); });
        s.open(2);
        s.clickSms();
        EXPECT_TRUE(DS::lastMessage().startsWith(QStringLiteral("Error, Sms NON-Envoyé <br>")))
            << DS::lastMessage().toStdString();
        // The error text must not reveal the saved PIN.
        EXPECT_FALSE(DS::lastMessage().contains(QStringLiteral("1234")));
        EXPECT_EQ(s.smsSent(2), 0);
        EXPECT_EQ(s.journal(2), 0);
    }
    {
        // With no saved port, the module reports the device as disconnected and writes nothing to
        // the modem.
        SmsShop s(zud::test::working, /*withPort*/ false);
        s.open(2);
        s.clickSms();
        EXPECT_EQ(DS::lastMessage(), QStringLiteral("Appareil SMS non connecté"));
        EXPECT_TRUE(s.modem->received().isEmpty());
        EXPECT_EQ(s.smsSent(2), 0);
    }
}

TEST(SmsSend, StateSelectorSendsWhenTickedAndCountsWithoutJournal) {
    SmsShop s(zud::test::working);
    s.open(3);
    // The automatic-SMS box is only checked for visibility on a machine in progress.
    QCheckBox *box = s.window->autoSms();
    ASSERT_TRUE(box->isVisible());
    box->setChecked(true);
    QComboBox *sel = s.window->stateSelector();
    // The confirmation answer is queued before the selector changes, because the state change asks
    // for confirmation.
    DS::answerConfirmation(zud::ui::mrYes);
    sel->setCurrentIndex(sel->findData(workshop::etat::Repare));
    EXPECT_EQ(s.count("SELECT etat_ent FROM BonEntreDetails WHERE Id_machine = ?", 3), workshop::etat::Repare);
    EXPECT_EQ(s.smsSent(3), 1);
    // A send through the selector raises Sms_Sent but adds no journal row, unlike the button.
    EXPECT_EQ(s.journal(3), 0);
    EXPECT_EQ(s.texts().size(), 1);

    // EN COURS has no message; the box keeps its setting for the next machine.
    DS::answerConfirmation(zud::ui::mrYes);
    // Returning to in-progress neither sends a second message nor changes the counter.
    sel->setCurrentIndex(sel->findData(workshop::etat::EnCours));
    EXPECT_EQ(s.smsSent(3), 1);
    EXPECT_EQ(s.texts().size(), 1);
    s.window->hide();
    s.open(1);
    // The same checkbox object stays ticked after another machine is opened in the window.
    EXPECT_TRUE(box->isChecked());
}

TEST(SmsPage, TemplatesLoadAndSaveIntoExistingRowsOnly) {
    SmsShop s(zud::test::working, false);
    // The damaged template's row is removed to show that saving never recreates missing rows.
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
    // The 300 characters typed are stored cut to 255.
    EXPECT_EQ(s.db.scalar(QStringLiteral("SELECT pVal FROM MyParams WHERE Title = 'SMS_REPARE'")).toString(), QString(255, u'x'));
    EXPECT_EQ(s.f.count(QStringLiteral("SELECT count(*) FROM MyParams WHERE Title = 'SMS_ENDOMMAGE'")), 0);
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("lbl_Sauvegarde"))->isVisible());
}
