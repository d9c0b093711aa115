#pragma once
// SMS to clients: the three message templates kept in MyParams, the placeholders they
// may hold, the machine data a message is built from, the international form of a
// client's number and the modem's settings.
#include "storage/Sql.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

namespace zud::sms {

// The template rows of MyParams, by Title.
inline const QString kRepare = QStringLiteral("SMS_REPARE");
inline const QString kNonRepare = QStringLiteral("SMS_NON-REPARE");
inline const QString kEndommage = QStringLiteral("SMS_ENDOMMAGE");
// The three titles, in the order of the settings page.
QStringList templateTitles();
// The text the settings page shows for a template whose row does not exist (lines joined by CR LF).
QString defaultTemplate(const QString &title);
// The template sent for a machine state: 0 and 1 the free text (empty title), 2, 3, 4 their
// template; nullopt for any other state (nothing is sent).
std::optional<QString> templateForState(int etat);

// A stored text is at most this long.
inline constexpr int kTemplateWidth = 255;
// The free text of one message.
inline constexpr int kFreeTextWidth = 160;

// The stored text of a template with its surrounding blanks removed; nullopt when its row
// does not exist.
std::optional<QString> loadTemplate(storage::Connection &db, const QString &title);
// Writes each text (lines joined by CR LF, cut to 255 characters) into the row of its title
// when that row exists; a missing row is skipped, never created. One transaction. Returns
// the titles written.
QStringList saveTemplates(storage::Connection &db, const QList<std::pair<QString, QString>> &texts);

// What a message tells about one machine.
struct MachineSms {
    qint64 idMachine = 0;
    qint64 idBonR = 0;
    QString designation;              // brand, model and reference joined by single blanks
    std::optional<qint64> totalCents; // MontantTotal, nullopt when the machine has none
    QString telephone;                // the client's number as stored
};
std::optional<MachineSms> loadMachineSms(storage::Connection &db, qint64 idMachine);

// An amount as a plain decimal number: no grouping, no currency, only the decimals it needs
// ("1234", "1234.5", "-0.05" with '.').
QString plainAmount(qint64 cents, QChar decimalPoint);
// "#MACHINE#", "#PRIX#" then "#NBON#" replaced wherever they occur, letter case ignored.
QString fillPlaceholders(const QString &text, const MachineSms &m, QChar decimalPoint);

// A client's number in the international form the modem dials: blanks, dots, dashes and
// brackets dropped, "00" read as "+", and a national number (one leading 0) given the
// country calling code `country` ("+33" by default). Empty when the number has no digit.
QString internationalNumber(const QString &stored, const QString &country);

// Settings of the modem (MyParams rows of the installation).
struct ModemSettings {
    QString port; // e.g. "/dev/ttyUSB0"; empty: no modem
    qint32 baud = 115200;
    QString pin; // the SIM card's PIN, empty when the card asks none
    QString country = QStringLiteral("+33");
};
ModemSettings loadModemSettings(storage::Connection &db);
// Writes the settings (creating their rows when missing), in one transaction.
void saveModemSettings(storage::Connection &db, const ModemSettings &s);
// A PIN is four to eight digits (or empty).
bool isValidPin(const QString &pin);
// A calling code is "+" and one to four digits.
bool isValidCountryCode(const QString &code);

} // namespace zud::sms
