// The modem driver against a modem played on a pseudo-terminal: the test holds the master
// side and answers each command as a modem would (or would not).
#include "sms/GsmModem.h"
#include "support/ScriptedModem.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>

using namespace zud::sms;
using zud::test::Reply;
using zud::test::ScriptedModem;
using zud::test::working;

namespace {

// Builds one QCoreApplication on the first call and keeps it for the process; argc and argv are
// static because the application keeps references to them.
QCoreApplication &app() {
    static int argc = 1;
    static char name[] = "test_sms_modem";
    static char *argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

} // namespace

// Each case scripts one bad reply on an otherwise working modem. The driver must return a
// reference only on success, and give a reason containing the expected text. It must never show
// the PIN in the answer or the failure, and it closes the port only when the port goes away.
TEST(SmsModem, SendsInTextModeAndTakesTheReferenceOrFails) {
    app();
    const QByteArray text = gsmText(QStringLiteral("Votre machine est réparée"));
    struct Case {
        const char *name;
        std::function<Reply(const QByteArray &)> modem;
        const char *reference; // empty: a failure
        const char *failure;   // part of the reason given
        bool portStaysOpen;
    };
    const Case cases[] = {
        {"accepted", working, "42", "", true},
        {"ERROR to the number",
         [](const QByteArray &c) { return c.startsWith("AT+CMGS=") ? Reply{"\r\nERROR\r\n"} : working(c); }, "", "ERROR", true},
        {"+CMS ERROR to the text",
         [](const QByteArray &c) { return !c.startsWith("AT") ? Reply{"\r\n+CMS ERROR: 500\r\n"} : working(c); }, "",
         "+CMS ERROR: 500", true},
        {"silence", [](const QByteArray &c) { return c == "AT+CMGF=1" ? Reply{} : working(c); }, "", "n'a pas répondu", true},
        {"garbage", [](const QByteArray &c) { return c == "AT+CMGF=1" ? Reply{"\x07#%&\xff~~\r\n??\r\n"} : working(c); }, "",
         "n'a pas répondu", true},
        {"card locked",
         [](const QByteArray &c) { return c == "AT+CPIN?" ? Reply{"\r\n+CPIN: SIM PUK\r\n\r\nOK\r\n"} : working(c); }, "",
         "SIM PUK", true},
        {"port vanishing while the text goes",
         [](const QByteArray &c) {
             // For the message text, this reply carries no bytes and sets its second member, which
             // this case uses to make the port go away mid-send.
             return !c.startsWith("AT") ? Reply{{}, true} : working(c);
         },
         "", "port série", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModem modem(c.modem);
        GsmModem gsm;
        gsm.setPin(QStringLiteral("1234"));
        // A short reply timeout keeps the silence and garbage cases quick.
        gsm.setReplyTimeout(300);
        QString error;
        ASSERT_TRUE(gsm.open(modem.path(), 115200, &error)) << error.toStdString();
        const SendResult r = gsm.send(QStringLiteral("+33612345678"), QStringLiteral("Votre machine est réparée"));
        EXPECT_EQ(r.reference.toStdString(), c.reference);
        EXPECT_EQ(r.sent(), *c.reference != 0);
        EXPECT_TRUE(r.failure.contains(QString::fromUtf8(c.failure))) << r.failure.toStdString();
        EXPECT_FALSE(r.answer.contains(QStringLiteral("1234")));
        EXPECT_FALSE(r.failure.contains(QStringLiteral("1234")));
        // Processing events lets the driver notice a closed port before isActive is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(gsm.isActive(), c.portStaysOpen);
        if (c.reference[0]) {
            const QList<QByteArray> got = modem.received();
            // The full exchange on success: wake, echo off, PIN query and PIN, text mode, GSM
            // character set, the number, and then the encoded text.
            const QList<QByteArray> expected = {
                "AT", "ATE0", "AT+CPIN?", "AT+CPIN=\"1234\"", "AT+CMGF=1", "AT+CSCS=\"GSM\"", "AT+CMGS=\"+33612345678\"", text};
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(SmsModem, SendOnAClosedPortFailsAtOnce) {
    app();
    GsmModem gsm;
    EXPECT_FALSE(gsm.isActive());
    // send on a port never opened fails at once, with no reference.
    EXPECT_FALSE(gsm.send(QStringLiteral("+33612345678"), QStringLiteral("x")).sent());
    QString error;
    EXPECT_FALSE(gsm.open(QStringLiteral("/nonexistent/ttyUSB9"), 115200, &error));
    // The error from a failed open names the path it tried.
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/ttyUSB9")));
}

TEST(SmsModem, TextGoesInTheGsmAlphabet) {
    const struct {
        const char *text;
        QByteArray bytes;
    } cases[] = {
        {"Réparé à 12€", QByteArray("R\x05par\x05 \x7f 12\x1b\x65")},
        {"ça coûte ✓", QByteArray("ca coute ?")},
        {"Ligne\r\nSuite", QByteArray("Ligne\nSuite")},
        {"[x] ~ Ξ", QByteArray("\x1b\x3cx\x1b\x3e \x1b\x3d ?")},
    };
    // Bytes are compared as spaced hex so a mismatch shows which byte differs. Characters with no
    // GSM form become ?, accents the alphabet lacks lose their marks, and CR LF becomes LF.
    for (const auto &c : cases)
        EXPECT_EQ(gsmText(QString::fromUtf8(c.text)).toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString()) << c.text;
}
