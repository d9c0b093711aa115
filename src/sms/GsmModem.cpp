/*
 * Encodes message text into GSM 7-bit bytes and drives the modem's AT exchange for one SMS as a
 * state machine. send() resets the per-send state, writes the first command and runs a local event
 * loop. Each readyRead feeds readAvailable(), which cuts the buffer into lines for handleLine(),
 * and each OK makes advance() write the next command. The timer and port errors call fail(); it
 * and the final OK both reach finish(), which returns step_ to Idle and emits sendFinished to quit
 * the loop.
 */
#include "sms/GsmModem.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

namespace zud::sms {

namespace {
// The GSM 7-bit default alphabet, by septet. 0x1B is the escape to the extension table.
constexpr char16_t kGsm[128] = {
    u'@', u'£',  u'$', u'¥', u'è', u'é', u'ù', u'ì', u'ò', u'Ç', u'\n', u'Ø', u'ø', u'\r', u'Å', u'å', u'Δ', u'_', u'Φ',
    u'Γ', u'Λ',  u'Ω', u'Π', u'Ψ', u'Σ', u'Θ', u'Ξ', 0,    u'Æ', u'æ',  u'ß', u'É', u' ',  u'!', u'"', u'#', u'¤', u'%',
    u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/', u'0',  u'1', u'2', u'3',  u'4', u'5', u'6', u'7', u'8',
    u'9', u':',  u';', u'<', u'=', u'>', u'?', u'¡', u'A', u'B', u'C',  u'D', u'E', u'F',  u'G', u'H', u'I', u'J', u'K',
    u'L', u'M',  u'N', u'O', u'P', u'Q', u'R', u'S', u'T', u'U', u'V',  u'W', u'X', u'Y',  u'Z', u'Ä', u'Ö', u'Ñ', u'Ü',
    u'§', u'¿',  u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i',  u'j', u'k', u'l',  u'm', u'n', u'o', u'p', u'q',
    u'r', u's',  u't', u'u', u'v', u'w', u'x', u'y', u'z', u'ä', u'ö',  u'ñ', u'ü', u'à',
};
struct Extension {
    char16_t c;
    char code;
};
constexpr Extension kExtension[] = {{u'^', 0x14}, {u'{', 0x28}, {u'}', 0x29}, {u'\\', 0x2F}, {u'[', 0x3C},
                                    {u'~', 0x3D}, {u']', 0x3E}, {u'|', 0x40}, {u'€', 0x65}};

// The index of `c` in kGsm, which is its septet value; -1 when the table lacks it. The test for 0
// keeps the table's empty slot at the escape position from matching a NUL character.
int septet(char16_t c) {
    if (c == 0 || c == u'Ξ') // Ξ is the byte that ends a message in text mode
        return -1;
    for (int i = 0; i < 128; ++i)
        if (kGsm[i] == c)
            return i;
    return -1;
}

// Tries three ways in order: a direct septet, then the escape byte followed by the extension code,
// then the first character of the compatibility decomposition. For 'ê', which is in neither table,
// NFKD gives 'e' plus a combining accent, so the septet of 'e' is written. A character whose
// decomposition starts outside ASCII or outside the table becomes '?'.
void appendGsm(QByteArray &out, QChar c) {
    const int s = septet(c.unicode());
    if (s >= 0) {
        out += char(s);
        return;
    }
    for (const Extension &e : kExtension)
        if (e.c == c.unicode()) {
            out += char(0x1B);
            out += e.code;
            return;
        }
    const QString plain = QString(c).normalized(QString::NormalizationForm_KD);
    const int base = plain.isEmpty() ? -1 : septet(plain[0].unicode());
    out += base >= 0 && plain[0].unicode() < 128 ? char(base) : '?';
}
} // namespace

QByteArray gsmText(const QString &text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QByteArray out;
    for (QChar c : t) {
        if (c.isHighSurrogate())
            continue; // the low half that follows gives the "?"
        appendGsm(out, c);
    }
    return out;
}

GsmModem::GsmModem(QObject *parent) : QObject(parent), port_(new QSerialPort(this)), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    // The timer is single-shot and restarted by each command, so the time-out bounds the wait for
    // one reply, not the whole send.
    connect(timer_, &QTimer::timeout, this, [this] { fail(QStringLiteral("Le modem n'a pas répondu à temps.")); });
    connect(port_, &QSerialPort::readyRead, this, &GsmModem::readAvailable);
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError)
            return;
        const QString why = QStringLiteral("Le port série du modem ne répond plus (") + port_->errorString() + u')';
        // A port that can no longer be read is gone (the modem unplugged): it closes, and the
        // program says the modem is not connected until it is opened again.
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError || e == QSerialPort::PermissionError ||
            e == QSerialPort::DeviceNotFoundError)
            QTimer::singleShot(0, this, [this] { close(); });
        if (step_ != Step::Idle)
            fail(why);
    });
}

GsmModem::~GsmModem() = default;

bool GsmModem::open(const QString &portName, qint32 baud, QString *error) {
    close();
    port_->setPortName(portName);
    port_->setReadBufferSize(4096);
    // The && chain stops at the first step that fails, so no setting is tried on a port that did
    // not open. A failed setting closes the port again below, so isActive() is false after any
    // false return.
    const bool ok = port_->open(QIODevice::ReadWrite) && port_->setBaudRate(baud) && port_->setDataBits(QSerialPort::Data8) &&
                    port_->setParity(QSerialPort::NoParity) && port_->setStopBits(QSerialPort::OneStop) &&
                    port_->setFlowControl(QSerialPort::HardwareControl);
    if (!ok) {
        if (error)
            *error = QStringLiteral("Le port ") + portName + QStringLiteral(" n'a pas pu être ouvert : ") + port_->errorString();
        close();
    }
    return ok;
}

void GsmModem::close() {
    if (port_->isOpen())
        port_->close();
    if (step_ != Step::Idle)
        fail(QStringLiteral("Le port série du modem a été fermé."));
}

bool GsmModem::isActive() const { return port_->isOpen(); }

// Every occurrence of the PIN is replaced by "****", including any modem line that quotes it,
// before the text leaves send().
QString GsmModem::masked(const QString &text) const {
    if (pin_.isEmpty())
        return text;
    QString t = text;
    return t.replace(pin_, QStringLiteral("****"));
}

SendResult GsmModem::send(const QString &number, const QString &text) {
    if (step_ != Step::Idle)
        return {QString(), QStringLiteral("Un envoi est déjà en cours."), QString()};
    if (!isActive())
        return {QString(), QStringLiteral("Le port série du modem n'est pas ouvert."), QString()};
    result_ = {};
    answer_.clear();
    buffer_.clear();
    pinNeeded_ = false;
    number_ = number.toLatin1();
    body_ = gsmText(text);
    QEventLoop loop;
    connect(this, &GsmModem::sendFinished, &loop, &QEventLoop::quit);
    port_->readAll(); // what the modem said before this send is not its answer
    // command() can fail at once when the write fails, which already sets step_ back to Idle and
    // emits sendFinished before the loop exists. The test keeps send() from entering a loop that
    // nothing would quit.
    command(Step::At, "AT");
    if (step_ != Step::Idle)
        loop.exec();
    result_.answer = masked(answer_.join(u'\n'));
    result_.failure = masked(result_.failure);
    return result_;
}

void GsmModem::command(Step step, const QByteArray &line) {
    step_ = step;
    timer_->start(timeoutMs_);
    if (port_->write(line + '\r') < 0)
        fail(QStringLiteral("Le modem n'a pas pu recevoir la commande (") + port_->errorString() + u')');
}

void GsmModem::readAvailable() {
    buffer_ += port_->readAll();
    if (step_ == Step::Idle) {
        buffer_.clear();
        return;
    }
    for (;;) {
        qsizetype end = -1;
        for (qsizetype i = 0; i < buffer_.size(); ++i)
            if (buffer_[i] == '\r' || buffer_[i] == '\n') {
                end = i;
                break;
            }
        if (end < 0)
            break;
        const QString line = QString::fromLatin1(buffer_.left(end)).trimmed();
        buffer_.remove(0, end + 1);
        if (!line.isEmpty()) {
            answer_ << line;
            handleLine(line);
            if (step_ == Step::Idle)
                return;
        }
    }
    // The text prompt after AT+CMGS has no line end, so it is looked for in what remains after the
    // complete lines. For example, "\r\n> " gives two empty lines and leaves "> ", which starts
    // with '>' once trimmed. It counts as the prompt only in the Dial step.
    if (step_ == Step::Dial && buffer_.trimmed().startsWith('>')) {
        buffer_.clear();
        step_ = Step::Body;
        timer_->start(timeoutMs_);
        if (port_->write(body_ + char(0x1A)) < 0)
            fail(QStringLiteral("Le modem n'a pas pu recevoir le message (") + port_->errorString() + u')');
    }
}

void GsmModem::handleLine(const QString &line) {
    if (line == QStringLiteral("ERROR")) {
        fail(QStringLiteral("Le modem a refusé la commande (ERROR)."));
        return;
    }
    if (line.startsWith(QStringLiteral("+CMS ERROR")) || line.startsWith(QStringLiteral("+CME ERROR"))) {
        fail(QStringLiteral("Le modem a refusé le message (") + line + QStringLiteral(")."));
        return;
    }
    if (step_ == Step::PinQuery && line.startsWith(QStringLiteral("+CPIN:"))) {
        // The state follows the six characters of "+CPIN:". "SIM PIN" only marks that a PIN is
        // needed; advance() acts on it when the command's OK arrives.
        const QString state = line.mid(6).trimmed();
        if (state == QStringLiteral("SIM PIN"))
            pinNeeded_ = true;
        else if (state != QStringLiteral("READY"))
            fail(QStringLiteral("La carte SIM n'est pas prête (") + state + QStringLiteral(")."));
        return;
    }
    if (step_ == Step::Body && line.startsWith(QStringLiteral("+CMGS:"))) {
        result_.reference = line.mid(6).trimmed();
        return;
    }
    if (line == QStringLiteral("OK"))
        advance();
    // Anything else (echoes, unsolicited reports, noise) waits for the command's result.
}

void GsmModem::advance() {
    switch (step_) {
    case Step::At:
        command(Step::Echo, "ATE0");
        return;
    case Step::Echo:
        command(Step::PinQuery, "AT+CPIN?");
        return;
    case Step::PinQuery:
        // With a PIN needed and set, the Pin step comes before text mode. With a PIN needed but
        // not set, the send fails here instead of sending an empty code.
        if (!pinNeeded_) {
            command(Step::TextMode, "AT+CMGF=1");
        } else if (pin_.isEmpty()) {
            fail(QStringLiteral("La carte SIM demande son code PIN, qui n'est pas réglé."));
        } else {
            command(Step::Pin, "AT+CPIN=\"" + pin_.toLatin1() + '"');
        }
        return;
    case Step::Pin:
        command(Step::TextMode, "AT+CMGF=1");
        return;
    case Step::TextMode:
        command(Step::Charset, "AT+CSCS=\"GSM\"");
        return;
    case Step::Charset:
        command(Step::Dial, "AT+CMGS=\"" + number_ + '"');
        return;
    case Step::Body:
        if (result_.reference.isEmpty())
            fail(QStringLiteral("Le modem n'a pas donné de référence de message."));
        else
            finish();
        return;
    case Step::Dial:
        fail(QStringLiteral("Le modem n'a pas demandé le texte du message."));
        return;
    case Step::Idle:
    case Step::Done:
        return;
    }
}

void GsmModem::fail(const QString &why) {
    // Ignored when no send is running, so when two causes come together (a time-out and a port
    // error) the second never overwrites the first failure.
    if (step_ == Step::Idle)
        return;
    result_.reference.clear();
    result_.failure = why;
    finish();
}

void GsmModem::finish() {
    timer_->stop();
    step_ = Step::Idle;
    emit sendFinished();
}

} // namespace zud::sms
