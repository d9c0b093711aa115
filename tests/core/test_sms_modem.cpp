// The modem driver against a modem played on a pseudo-terminal: the test holds the master
// side and answers each command as a modem would (or would not).
#include "sms/GsmModem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace zud::sms;

namespace {

QCoreApplication &app() {
    static int argc = 1;
    static char name[] = "test_sms_modem";
    static char *argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

struct Reply {
    QByteArray bytes;
    bool vanish = false; // the modem goes away (the master side closes)
};

// A modem on the master side of a pseudo-terminal. Commands end with CR, the message text
// with Ctrl-Z; `answer` gives what the modem says to each.
class ScriptedModem {
public:
    using Script = std::function<Reply(const QByteArray &)>;
    explicit ScriptedModem(Script answer) : answer_(std::move(answer)) {
        char name[128] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        path_ = QString::fromLocal8Bit(name);
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedModem() {
        stop_ = true;
        thread_.join();
        if (master_ >= 0)
            ::close(master_);
        ::close(slave_);
    }
    QString path() const { return path_; }
    QList<QByteArray> received() {
        std::lock_guard<std::mutex> l(m_);
        return received_;
    }

private:
    void run() {
        QByteArray pending;
        bool body = false;
        while (!stop_ && master_ >= 0) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            char buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                continue;
            pending.append(buf, n);
            for (;;) {
                const qsizetype end = pending.indexOf(body ? '\x1A' : '\r');
                if (end < 0)
                    break;
                const QByteArray cmd = pending.left(end);
                pending.remove(0, end + 1);
                {
                    std::lock_guard<std::mutex> l(m_);
                    received_ << cmd;
                }
                body = !body && cmd.startsWith("AT+CMGS=");
                const Reply r = answer_(cmd);
                if (r.vanish) {
                    ::close(master_);
                    master_ = -1;
                    return;
                }
                if (!r.bytes.isEmpty() && ::write(master_, r.bytes.constData(), size_t(r.bytes.size())) < 0)
                    return;
            }
        }
    }
    Script answer_;
    int master_ = -1, slave_ = -1;
    QString path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    QList<QByteArray> received_;
};

// A modem that works: a card asking for its PIN, then a message reference 42.
Reply working(const QByteArray &cmd) {
    if (cmd == "AT+CPIN?")
        return {"\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"};
    if (cmd.startsWith("AT+CMGS="))
        return {"\r\n> "};
    if (!cmd.startsWith("AT"))
        return {"\r\n+CMGS: 42\r\n\r\nOK\r\n"};
    return {"\r\nOK\r\n"};
}

} // namespace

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
         [](const QByteArray &c) { return c.startsWith("AT+CMGS=") ? Reply{"\r\nERROR\r\n"} : working(c); }, "",
         "ERROR", true},
        {"+CMS ERROR to the text",
         [](const QByteArray &c) { return !c.startsWith("AT") ? Reply{"\r\n+CMS ERROR: 500\r\n"} : working(c); },
         "", "+CMS ERROR: 500", true},
        {"silence", [](const QByteArray &c) { return c == "AT+CMGF=1" ? Reply{} : working(c); }, "",
         "n'a pas répondu", true},
        {"garbage", [](const QByteArray &c) { return c == "AT+CMGF=1" ? Reply{"\x07#%&\xff~~\r\n??\r\n"} : working(c); },
         "", "n'a pas répondu", true},
        {"card locked", [](const QByteArray &c) { return c == "AT+CPIN?" ? Reply{"\r\n+CPIN: SIM PUK\r\n\r\nOK\r\n"} : working(c); },
         "", "SIM PUK", true},
        {"port vanishing while the text goes",
         [](const QByteArray &c) { return !c.startsWith("AT") ? Reply{{}, true} : working(c); }, "", "port série", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModem modem(c.modem);
        GsmModem gsm;
        gsm.setPin(QStringLiteral("1234"));
        gsm.setReplyTimeout(300);
        QString error;
        ASSERT_TRUE(gsm.open(modem.path(), 115200, &error)) << error.toStdString();
        const SendResult r = gsm.send(QStringLiteral("+33612345678"), QStringLiteral("Votre machine est réparée"));
        EXPECT_EQ(r.reference.toStdString(), c.reference);
        EXPECT_EQ(r.sent(), *c.reference != 0);
        EXPECT_TRUE(r.failure.contains(QString::fromUtf8(c.failure))) << r.failure.toStdString();
        EXPECT_FALSE(r.answer.contains(QStringLiteral("1234")));
        EXPECT_FALSE(r.failure.contains(QStringLiteral("1234")));
        QCoreApplication::processEvents();
        EXPECT_EQ(gsm.isActive(), c.portStaysOpen);
        if (c.reference[0]) {
            const QList<QByteArray> got = modem.received();
            const QList<QByteArray> expected = {"AT", "ATE0", "AT+CPIN?", "AT+CPIN=\"1234\"", "AT+CMGF=1",
                                                "AT+CSCS=\"GSM\"", "AT+CMGS=\"+33612345678\"", text};
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(SmsModem, SendOnAClosedPortFailsAtOnce) {
    app();
    GsmModem gsm;
    EXPECT_FALSE(gsm.isActive());
    EXPECT_FALSE(gsm.send(QStringLiteral("+33612345678"), QStringLiteral("x")).sent());
    QString error;
    EXPECT_FALSE(gsm.open(QStringLiteral("/nonexistent/ttyUSB9"), 115200, &error));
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
    for (const auto &c : cases)
        EXPECT_EQ(gsmText(QString::fromUtf8(c.text)).toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString()) << c.text;
}
