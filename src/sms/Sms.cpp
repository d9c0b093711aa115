/*
 * Reads and writes the SMS templates and modem settings as Title/pVal rows of MyParams, and builds
 * the text and number of a message about one machine. param(), updateParam() and setParam() are
 * this file's only access to MyParams: templates are only updated, while modem settings are
 * updated or inserted. loadMachineSms() gathers a machine's data with one join, fillPlaceholders()
 * puts it into a template, and internationalNumber() turns the stored telephone into the form the
 * modem dials.
 */
#include "sms/Sms.h"

#include "storage/Installation.h"
#include "storage/TextWidth.h"

namespace zud::sms {

using storage::Connection;
using storage::Statement;

namespace {
const QString kPort = QStringLiteral("SMS_PORT");
const QString kBaud = QStringLiteral("SMS_VITESSE");
const QString kPin = QStringLiteral("SMS_PIN");
const QString kCountry = QStringLiteral("SMS_INDICATIF");

// nullopt only when no row has that title; a row that is present is returned even when its value
// is blank.
std::optional<QString> param(Connection &db, const QString &title) {
    Statement st = db.prepare(QStringLiteral("SELECT pVal FROM MyParams WHERE Title = ? LIMIT 1"));
    st.bindText(1, title);
    if (!st.step())
        return std::nullopt;
    return st.text(0);
}

// Updates the row of `title`; false when there is none.
bool updateParam(Connection &db, const QString &title, const QString &value) {
    Statement up = db.prepare(QStringLiteral("UPDATE MyParams SET pVal = ? WHERE Title = ?"));
    up.bindText(1, value).bindText(2, title).exec();
    return db.changes() > 0;
}

void setParam(Connection &db, const QString &title, const QString &value) {
    if (updateParam(db, title, value))
        return;
    Statement ins = db.prepare(QStringLiteral("INSERT INTO MyParams (Title, pVal) VALUES (?, ?)"));
    ins.bindText(1, title).bindText(2, value).exec();
}
} // namespace

QStringList templateTitles() { return {kRepare, kNonRepare, kEndommage}; }

QString defaultTemplate(const QString &title) {
    for (const auto &[t, text] : storage::smsTemplateRows())
        if (t == title)
            return text;
    return {};
}

std::optional<QString> templateForState(int etat) {
    switch (etat) {
    case 0:
    case 1:
        return QString();
    case 2:
        return kRepare;
    case 3:
        return kNonRepare;
    case 4:
        return kEndommage;
    default:
        return std::nullopt;
    }
}

std::optional<QString> loadTemplate(Connection &db, const QString &title) {
    auto v = param(db, title);
    if (!v)
        return std::nullopt;
    return v->trimmed();
}

QStringList saveTemplates(Connection &db, const QList<std::pair<QString, QString>> &texts) {
    QStringList written;
    storage::Transaction tx(db);
    for (const auto &[title, text] : texts) {
        QString stored = text;
        // Line ends are made uniform before storing. CR LF and a lone CR first become LF, then
        // each LF becomes CR LF, so "a\rb\nc" is stored as "a\r\nb\r\nc" and an existing CR LF is
        // not doubled.
        stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        stored.replace(u'\n', QStringLiteral("\r\n"));
        // The text is fitted to kTemplateWidth after the line ends were widened, so each CR LF
        // counts as two characters. Only titles whose row was updated are returned.
        if (updateParam(db, title, storage::fitWidth(stored, kTemplateWidth)))
            written << title;
    }
    tx.commit();
    return written;
}

std::optional<MachineSms> loadMachineSms(Connection &db, qint64 idMachine) {
    Statement st = db.prepare(
        QStringLiteral("SELECT brd.Id_machine, brd.id_bonR, mrq.marque, modl.Model_ent, refr.Reference_ent, brd.MontantTotal, "
                       "s.Telephone "
                       "FROM BonEntreDetails brd "
                       "LEFT JOIN BonEntre br ON br.id_bonR = brd.id_bonR "
                       "LEFT JOIN Clients s ON s.id_client = br.id_client "
                       "LEFT JOIN Marques mrq ON mrq.id_marque = brd.id_marque "
                       "LEFT JOIN Models modl ON modl.id_model = brd.id_model "
                       "LEFT JOIN References_list refr ON refr.id_reference = brd.Id_reference "
                       "WHERE brd.Id_machine = ? LIMIT 1"));
    st.bindInt(1, idMachine);
    if (!st.step())
        return std::nullopt;
    MachineSms m;
    m.idMachine = st.integer(0);
    m.idBonR = st.integer(1);
    m.designation = st.text(2) + u' ' + st.text(3) + u' ' + st.text(4);
    // A NULL MontantTotal leaves totalCents empty, which fillPlaceholders() turns into an empty
    // #PRIX#; a stored 0 still prints "0".
    if (!st.isNull(5))
        m.totalCents = st.integer(5);
    m.telephone = st.text(6);
    return m;
}

QString plainAmount(qint64 cents, QChar decimalPoint) {
    const bool negative = cents < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative qint64 does not
    // overflow. Example: -5 gives a = 5, whole part "0" and c = 5, so "0", the decimal point, '0'
    // and '5' make "-0.05". 123450 gives "1234" and c = 50, whose zero last digit is dropped:
    // "1234.5".
    const quint64 a = negative ? quint64(0) - quint64(cents) : quint64(cents);
    QString out = QString::number(a / 100);
    const quint64 c = a % 100;
    if (c != 0) {
        out += decimalPoint;
        out += QChar(u'0' + char16_t(c / 10));
        if (c % 10 != 0)
            out += QChar(u'0' + char16_t(c % 10));
    }
    return negative ? u'-' + out : out;
}

QString fillPlaceholders(const QString &text, const MachineSms &m, QChar decimalPoint) {
    QString out = text;
    // The replacements run in this order on the growing text, so a designation that itself holds
    // "#PRIX#" or "#NBON#" is filled in too.
    out.replace(QStringLiteral("#MACHINE#"), m.designation, Qt::CaseInsensitive);
    out.replace(QStringLiteral("#PRIX#"), m.totalCents ? plainAmount(*m.totalCents, decimalPoint) : QString(),
                Qt::CaseInsensitive);
    out.replace(QStringLiteral("#NBON#"), QStringLiteral("N°: ") + QString::number(m.idBonR), Qt::CaseInsensitive);
    return out;
}

QString internationalNumber(const QString &stored, const QString &country) {
    QString n;
    for (QChar c : stored.trimmed()) {
        // Any Unicode decimal digit is written as its ASCII digit. A '+' is kept only in first
        // place; one found later makes the whole number invalid.
        if (c.isDigit())
            n += QChar(u'0' + char16_t(c.digitValue()));
        else if (c == u'+' && n.isEmpty())
            n += c;
        else if (c.isSpace() || c == u'.' || c == u'-' || c == u'/' || c == u'(' || c == u')')
            continue;
        else
            return {}; // letters or other signs: not a number
    }
    // Examples with country "+33": "06 12 34 56 78" becomes "0612345678" and then "+33612345678";
    // "0033 6 12" becomes "+33612". A number with no leading 0, 00 or + is returned unchanged.
    if (n.isEmpty() || n == QStringLiteral("+"))
        return {};
    if (n.startsWith(u'+'))
        return n;
    if (n.startsWith(QStringLiteral("00")))
        return u'+' + n.mid(2);
    if (n.startsWith(u'0'))
        return country + n.mid(1);
    return n;
}

ModemSettings loadModemSettings(Connection &db) {
    ModemSettings s;
    // Each value is trimmed. A missing or unparsable baud rate, or one not above zero, keeps the
    // default 115200, and an invalid country code keeps "+33".
    s.port = param(db, kPort).value_or(QString()).trimmed();
    bool ok = false;
    const int baud = param(db, kBaud).value_or(QString()).trimmed().toInt(&ok);
    if (ok && baud > 0)
        s.baud = baud;
    s.pin = param(db, kPin).value_or(QString()).trimmed();
    const QString country = param(db, kCountry).value_or(QString()).trimmed();
    if (isValidCountryCode(country))
        s.country = country;
    return s;
}

void saveModemSettings(Connection &db, const ModemSettings &s) {
    storage::Transaction tx(db);
    setParam(db, kPort, s.port.trimmed());
    setParam(db, kBaud, QString::number(s.baud));
    setParam(db, kPin, s.pin.trimmed());
    setParam(db, kCountry, s.country.trimmed());
    tx.commit();
}

bool isValidPin(const QString &pin) {
    if (pin.isEmpty())
        return true;
    if (pin.size() < 4 || pin.size() > 8)
        return false;
    for (QChar c : pin)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool isValidCountryCode(const QString &code) {
    if (code.size() < 2 || code.size() > 5 || code[0] != u'+')
        return false;
    for (int i = 1; i < code.size(); ++i)
        if (code[i] < u'0' || code[i] > u'9')
            return false;
    return true;
}

} // namespace zud::sms
