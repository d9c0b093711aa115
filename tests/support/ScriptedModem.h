#pragma once
// A GSM modem played on the master side of a pseudo-terminal: the program opens the slave
// side as its serial port, and the test answers each command as a modem would (or would not).
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace zud::test {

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
inline Reply working(const QByteArray &cmd) {
    if (cmd == "AT+CPIN?")
        return {"\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"};
    if (cmd.startsWith("AT+CMGS="))
        return {"\r\n> "};
    if (!cmd.startsWith("AT"))
        return {"\r\n+CMGS: 42\r\n\r\nOK\r\n"};
    return {"\r\nOK\r\n"};
}

} // namespace zud::test
