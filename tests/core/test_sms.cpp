/*
 * Tests SMS support: filling message placeholders from a machine's row, writing amounts and phone
 * numbers, keeping templates and modem settings in MyParams, choosing a template from a machine
 * state, and counting sent messages. The Shop fixture builds, on a temporary installation, one
 * client with a phone, one catalogue entry, and voucher 10 with machines 1 and 2. Machine 1 has a
 * price and machine 2 has none. Each test that needs the database builds its own Shop.
 */
#include "sms/Sms.h"
#include "workshop/MachineStates.h"
#include "support/TempInstall.h"
#include "support/WorkshopFixture.h"

#include <gtest/gtest.h>

using namespace zud;
using namespace zud::sms;
using zud::test::TempInstall;
using zud::test::WorkshopFixture;

namespace {
// Members are initialised in declaration order, so inst must come before db and f, which both use
// it.
struct Shop {
    TempInstall inst;
    storage::Connection &db = inst.db();
    WorkshopFixture f{db};
    Shop() {
        f.client(1, QStringLiteral("DUPONT"), 2, QStringLiteral("06 12 34 56 78"));
        f.catalogue(1, QStringLiteral("BOSCH"), QStringLiteral("GSB"), QStringLiteral("13RE"));
        f.voucher(10, 1);
        f.machine(10, 1, {}, 1);
        f.machine(10, 2, {}, 1);
        // The amount is stored in hundredths: 1234550 is shown as 12345,5 with a comma as the
        // decimal sign.
        db.exec(QStringLiteral("UPDATE BonEntreDetails SET MontantTotal = 1234550 WHERE Id_machine = 1"));
        db.exec(QStringLiteral("UPDATE BonEntreDetails SET MontantTotal = NULL WHERE Id_machine = 2"));
    }
    QString pVal(const QString &title) {
        return db.scalar(QStringLiteral("SELECT pVal FROM MyParams WHERE Title = ?"), {title}).toString();
    }
};
} // namespace

TEST(SmsText, PlaceholdersAreFilledInOrderWhateverTheirCase) {
    Shop s;
    // loadMachineSms returns an optional that is empty for an unknown machine, as the last check
    // shows.
    const MachineSms priced = *loadMachineSms(s.db, 1);
    const MachineSms unpriced = *loadMachineSms(s.db, 2);
    EXPECT_EQ(priced.telephone, QStringLiteral("06 12 34 56 78"));
    const struct {
        const MachineSms *m;
        const char *text, *expected;
    } cases[] = {
        {&priced, "Votre #machine# : #prix# DA, #NBON#", "Votre BOSCH GSB 13RE : 12345,5 DA, N°: 10"},
        {&priced, "#Prix##PRIX#", "12345,512345,5"},
        {&unpriced, "Total : #prix# DA", "Total :  DA"},
        {&priced, "#MACHIN# #PRIX #NBON", "#MACHIN# #PRIX #NBON"},
    };
    // Placeholder names match in any case and every occurrence is replaced. A name missing a # or
    // spelled differently is left as typed, and a NULL amount gives empty text.
    for (const auto &c : cases)
        EXPECT_EQ(fillPlaceholders(QString::fromUtf8(c.text), *c.m, u','), QString::fromUtf8(c.expected)) << c.text;
    EXPECT_FALSE(loadMachineSms(s.db, 99));
}

TEST(SmsText, AmountsAreWrittenPlainWithTheDecimalsTheyNeed) {
    const struct {
        qint64 cents;
        const char *text;
    } cases[] = {{0, "0"},         {5, "0.05"}, {50, "0.5"}, {123456700, "1234567"}, {123456789, "1234567.89"},
                 {-1050, "-10.5"}, {1, "0.01"}};
    // Amounts have no group separator and only the decimals they need: 123456700 gives 1234567, 50
    // gives 0.5, and 5 gives 0.05.
    for (const auto &c : cases)
        EXPECT_EQ(plainAmount(c.cents, u'.'), QString::fromLatin1(c.text)) << c.cents;
}

TEST(SmsText, NumbersTakeTheInternationalForm) {
    const struct {
        const char *stored, *country, *expected;
    } cases[] = {
        {"0612345678", "+33", "+33612345678"},
        {"06 12 34 56 78", "+33", "+33612345678"},
        {"06.12.34.56.78", "+33", "+33612345678"},
        {"0550-12-34-56", "+213", "+213550123456"},
        {"+33 6 12 34 56 78", "+33", "+33612345678"},
        {"0033612345678", "+33", "+33612345678"},
        {"(0)6 12 34 56 78", "+33", "+33612345678"},
        {"36 15", "+33", "3615"},
        {"", "+33", ""},
        {"  ", "+33", ""},
        {"+", "+33", ""},
        {"06 12 A4", "+33", ""},
        {"06+12", "+33", ""},
    };
    // Separators and (0) are dropped, a leading 0 gives way to the country code, 00 becomes +, and
    // an existing + is kept. Text that is not a plain number comes back empty, while 36 15, with
    // no leading 0, is only joined into 3615.
    for (const auto &c : cases)
        EXPECT_EQ(internationalNumber(QString::fromUtf8(c.stored), QString::fromUtf8(c.country)), QString::fromUtf8(c.expected))
            << c.stored;
}

TEST(SmsTemplates, SavingUpdatesExistingRowsOnlyCutTo255) {
    Shop s;
    // A new installation has the three rows with their first texts.
    for (const QString &t : templateTitles())
        EXPECT_EQ(loadTemplate(s.db, t), defaultTemplate(t).trimmed());
    // With one row deleted and one padded, loadTemplate is shown to trim and to return nothing for
    // a missing row.
    s.db.exec(QStringLiteral("DELETE FROM MyParams WHERE Title = 'SMS_ENDOMMAGE'"));
    s.db.exec(QStringLiteral("UPDATE MyParams SET pVal = '  Bonjour  ' WHERE Title = 'SMS_NON-REPARE'"));
    EXPECT_EQ(loadTemplate(s.db, kNonRepare), QStringLiteral("Bonjour"));
    EXPECT_FALSE(loadTemplate(s.db, kEndommage));

    const QString longText = QString(300, u'é');
    // saveTemplates returns the titles it wrote. Only existing rows are updated, so SMS_ENDOMMAGE,
    // deleted above, is not recreated.
    const QStringList written = saveTemplates(
        s.db, {{kRepare, QStringLiteral("Ligne 1\nLigne 2")}, {kNonRepare, longText}, {kEndommage, QStringLiteral("x")}});
    EXPECT_EQ(written, QStringList({kRepare, kNonRepare}));
    // Line breaks are saved as CR LF, and the 300-character text is cut to 255.
    EXPECT_EQ(s.pVal(kRepare), QStringLiteral("Ligne 1\r\nLigne 2"));
    EXPECT_EQ(s.pVal(kNonRepare), QString(255, u'é'));
    EXPECT_EQ(s.f.count(QStringLiteral("SELECT count(*) FROM MyParams WHERE Title = 'SMS_ENDOMMAGE'")), 0);
}

TEST(SmsTemplates, StateChoosesTheTemplate) {
    // States 0 and 1 give a present but empty title, 2 to 4 give their templates, and 6 and 7 give
    // no value at all.
    EXPECT_EQ(templateForState(0), QString());
    EXPECT_EQ(templateForState(1), QString());
    EXPECT_EQ(templateForState(2), kRepare);
    EXPECT_EQ(templateForState(3), kNonRepare);
    EXPECT_EQ(templateForState(4), kEndommage);
    EXPECT_FALSE(templateForState(6));
    EXPECT_FALSE(templateForState(7));
}

TEST(SmsModemSettings, KeptAsInstallationSettingsWithDefaults) {
    Shop s;
    // Before any save, the defaults are no port, 115200 baud and +33.
    ModemSettings d = loadModemSettings(s.db);
    EXPECT_EQ(d.port, QString());
    EXPECT_EQ(d.baud, 115200);
    EXPECT_EQ(d.country, QStringLiteral("+33"));
    saveModemSettings(s.db, {QStringLiteral("/dev/ttyUSB0"), 9600, QStringLiteral("1234"), QStringLiteral("+213")});
    // Two saves still leave one SMS_PORT row, and the later values win.
    saveModemSettings(s.db, {QStringLiteral("/dev/ttyUSB1"), 9600, QStringLiteral("1234"), QStringLiteral("+213")});
    const ModemSettings r = loadModemSettings(s.db);
    EXPECT_EQ(r.port, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(r.baud, 9600);
    EXPECT_EQ(r.pin, QStringLiteral("1234"));
    EXPECT_EQ(r.country, QStringLiteral("+213"));
    EXPECT_EQ(s.f.count(QStringLiteral("SELECT count(*) FROM MyParams WHERE Title = 'SMS_PORT'")), 1);
    // A PIN is accepted when empty or made of 4 to 8 digits; a letter or a leading space refuses
    // it.
    for (const char *pin : {"", "1234", "12345678"})
        EXPECT_TRUE(isValidPin(QString::fromLatin1(pin))) << pin;
    for (const char *pin : {"123", "123456789", "12a4", " 1234"})
        EXPECT_FALSE(isValidPin(QString::fromLatin1(pin))) << pin;
    // A country code is a + followed by 1 to 4 digits.
    for (const char *code : {"+33", "+1", "+1246"})
        EXPECT_TRUE(isValidCountryCode(QString::fromLatin1(code))) << code;
    for (const char *code : {"33", "+", "+12345", "+3a"})
        EXPECT_FALSE(isValidCountryCode(QString::fromLatin1(code))) << code;
}

TEST(SmsCount, ButtonCountsAndJournalsTheStateChangeCountsOnly) {
    Shop s;
    // coalesce makes a NULL Sms_Sent read as 0, so the first count starts from nothing.
    auto sent = [&](qint64 id) {
        return s.f.count(QStringLiteral("SELECT coalesce(Sms_Sent, 0) FROM BonEntreDetails WHERE Id_machine = ?"), {id});
    };
    auto journal = [&] {
        return s.f.count(QStringLiteral("SELECT count(*) FROM User_Historique WHERE hAction = 7 AND hObject = 13"));
    };
    s.db.exec(QStringLiteral("UPDATE BonEntreDetails SET Sms_Sent = NULL WHERE Id_machine = 1"));
    // recordSmsSent counts the send and journals it as action 7, object 13; for user 99 it returns
    // false and writes no entry.
    EXPECT_TRUE(workshop::recordSmsSent(s.db, 1, 1));
    EXPECT_EQ(sent(1), 1);
    EXPECT_EQ(journal(), 1);
    EXPECT_FALSE(workshop::recordSmsSent(s.db, 1, 99));
    EXPECT_EQ(journal(), 1);

    // A change to Repare with the last argument true counts a send for machine 2 but adds no entry
    // of the journaled kind; the change back to EnCours leaves the count at 1.
    EXPECT_NE(workshop::applyStateChange(s.db, 1, 2, workshop::etat::Repare, QDate(2026, 3, 2), QTime(10, 0), true), 0);
    EXPECT_EQ(sent(2), 1);
    EXPECT_NE(workshop::applyStateChange(s.db, 1, 2, workshop::etat::EnCours, QDate(2026, 3, 2), QTime(10, 5)), 0);
    EXPECT_EQ(sent(2), 1);
    EXPECT_EQ(journal(), 1);
}
