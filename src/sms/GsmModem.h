#pragma once
// The GSM modem on its serial port, spoken to in GSM 07.05 text mode. The port is opened
// once (8 data bits, no parity, one stop bit, hardware flow control) and stays open until
// close(); each send runs the whole exchange — AT, ATE0, AT+CPIN? (and the PIN when the
// card asks for it), AT+CMGF=1, AT+CSCS="GSM", AT+CMGS — on the port's signals, waiting for
// the result in a local event loop so that the windows keep painting meanwhile. A command
// unanswered within the reply time-out, an ERROR, a +CMS ERROR or +CME ERROR, or the port
// failing ends the send as a failure.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QSerialPort;
class QTimer;

namespace zud::sms {

// The text in the GSM 7-bit default alphabet, one byte per septet (escape sequences for
// the extension table); a character the alphabet lacks becomes its letter without accent
// when it has one, "?" otherwise.
QByteArray gsmText(const QString &text);

struct SendResult {
    QString reference; // the network's message reference ("+CMGS: n"); empty: not sent
    QString failure;   // why it was not sent, in French
    QString answer;    // the modem's lines of this exchange (the PIN never appears)
    bool sent() const { return !reference.isEmpty(); }
};

class GsmModem : public QObject {
    Q_OBJECT
public:
    static constexpr int kReplyTimeoutMs = 10000;

    explicit GsmModem(QObject *parent = nullptr);
    ~GsmModem() override;

    // Opens the port; false (with the reason in French) when it cannot be opened.
    bool open(const QString &portName, qint32 baud, QString *error = nullptr);
    void close();
    bool isActive() const;
    void setPin(const QString &pin) { pin_ = pin; }
    void setReplyTimeout(int ms) { timeoutMs_ = ms; }

    // Sends `text` to `number` (international form) and waits for the outcome.
    SendResult send(const QString &number, const QString &text);

signals:
    void sendFinished();

private:
    enum class Step { Idle, At, Echo, PinQuery, Pin, TextMode, Charset, Dial, Body, Done };
    void command(Step step, const QByteArray &line);
    void readAvailable();
    void handleLine(const QString &line);
    void advance();
    void fail(const QString &why);
    void finish();
    QString masked(const QString &text) const;

    QSerialPort *port_;
    QTimer *timer_;
    QString pin_;
    int timeoutMs_ = kReplyTimeoutMs;
    Step step_ = Step::Idle;
    bool pinNeeded_ = false;
    QByteArray buffer_;
    QByteArray number_, body_;
    SendResult result_;
    QStringList answer_;
};

} // namespace zud::sms
