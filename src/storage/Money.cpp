/*
 * Turns amounts typed in the French way into whole cents, checks them against the program's
 * limits, does overflow-checked arithmetic on them and writes them back as text. `read` strips a
 * currency suffix and a sign, then chooses the decimal mark and splits whole units from decimals.
 * `wholeDigits` validates thousands grouping before the cents are built. Output comes in three
 * forms: a plain form, a French-grouped form, and a locale form whose layout is taken from a
 * one-unit currency sample. `moneyLocale` accepts the system locale only when its output parses
 * back to the same amount.
 */
#include "storage/Money.h"

#include <QLocale>

#include <QRegularExpression>
#include <cmath>

namespace zud {

AmountError::AmountError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

[[noreturn]] void overflow() { throw AmountError(Money::overflowText()); }

QString unreadableText() { return QStringLiteral("Montant illisible : tapez par exemple 1 234,56"); }
QString ambiguousText() { return QStringLiteral("Montant ambigu : tapez 1 500 pour des milliers, 1,50 pour des décimales"); }
QString decimalsText() { return QStringLiteral("Deux chiffres au plus après la virgule"); }

// The three blanks accepted between thousands are the space, the no-break space and the narrow
// no-break space.
bool isBlank(QChar c) { return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F); }

// Whole units written with thousands grouped by three ("12 345", "1.234.567"), or plain
// digits. Only one kind of separator: blanks or points. Empty when it is not a number.
std::optional<QString> wholeDigits(const QString &part) {
    bool blanks = false, points = false;
    for (QChar c : part) {
        if (isBlank(c))
            blanks = true;
        else if (c == u'.')
            points = true;
        else if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    }
    if (!blanks && !points)
        return part;
    if (blanks && points)
        return std::nullopt;
    // Both separator kinds become a space so one pattern checks the grouping: "1.234.567" becomes
    // "1 234 567", which matches and returns "1234567", while "12 34" fails.
    QString normal = part;
    for (QChar &c : normal)
        if (isBlank(c) || c == u'.')
            c = u' ';
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}( [0-9]{3})+$"));
    if (!grouped.match(normal).hasMatch())
        return std::nullopt;
    normal.remove(u' ');
    return normal;
}

} // namespace

Money Money::fromDouble(double amount) {
    const double cents = std::round(amount * 100.0);
    // 2^63: the first value an amount in cents cannot hold.
    if (!std::isfinite(cents) || std::fabs(cents) >= 9223372036854775808.0)
        overflow();
    return Money(qint64(cents));
}

Money::Reading Money::read(const QString &input, Sign sign) {
    QString t = input.trimmed();
    static const QRegularExpression currency(QStringLiteral("[\\s\\x{00A0}\\x{202F}]*(DA|DZD|€)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A trailing DA, DZD or € is dropped, in any case and after any blanks, so "1 234,56 DA" reads
    // as "1 234,56".
    t.remove(currency);
    bool negative = false;
    // The leading sign may be '-', '+' or U+2212; only '+' leaves the amount positive.
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+' || t.front() == QChar(0x2212))) {
        negative = t.front() != u'+';
        t = t.mid(1).trimmed();
    }
    static const QRegularExpression characters(QStringLiteral("^[0-9 \\x{00A0}\\x{202F}.,]*[0-9][0-9 \\x{00A0}\\x{202F}.,]*$"));
    if (!characters.match(t).hasMatch())
        return {std::nullopt, unreadableText()};

    QString whole, decimals;
    // A comma is always the decimal mark, and a second comma makes the input unreadable.
    const qsizetype comma = t.indexOf(u',');
    if (comma >= 0) {
        if (t.indexOf(u',', comma + 1) >= 0)
            return {std::nullopt, unreadableText()};
        whole = t.left(comma);
        decimals = t.mid(comma + 1);
    } else if (t.count(u'.') == 1) {
        const qsizetype point = t.indexOf(u'.');
        const qsizetype after = t.size() - point - 1;
        if (after == 3)
            return {std::nullopt, ambiguousText()};
        whole = t.left(point);
        decimals = t.mid(point + 1);
    } else {
        whole = t; // no separator, or points grouping thousands
    }
    for (QChar c : decimals)
        if (!c.isDigit() || c.unicode() > 127)
            return {std::nullopt, unreadableText()};
    const std::optional<QString> digits = wholeDigits(whole);
    // "",5"" passes here with empty whole units and becomes 50 cents; input with neither whole
    // units nor decimals is refused.
    if (!digits || (digits->isEmpty() && decimals.isEmpty()))
        return {std::nullopt, unreadableText()};
    if (decimals.size() > 2)
        return {std::nullopt, decimalsText()};
    if (negative && sign == Sign::NotNegative)
        return {std::nullopt, negativeText()};

    // Leading zeros are stripped but one digit is kept, so "0007" becomes "7" and the length test
    // counts only significant digits.
    QString units = *digits;
    while (units.size() > 1 && units.front() == u'0')
        units.remove(0, 1);
    // Twelve digits are past the limit already; fewer always fit.
    if (units.size() > 11)
        return {std::nullopt, limitText()};
    qint64 cents = (units.isEmpty() ? 0 : units.toLongLong()) * 100;
    // The decimals are padded to two digits: "1 234,5" gives 123400 + 50 = 123450 cents, and no
    // decimals add "00".
    cents += (decimals + QStringLiteral("00")).left(2).toLongLong();
    if (cents > kMaxCents)
        return {std::nullopt, limitText()};
    // The sign is applied after the limit test, so the limit binds both ways alike.
    return {Money(negative ? -cents : cents), {}};
}

// `parse` drops the error text and accepts negative amounts.
std::optional<Money> Money::parse(const QString &text) { return read(text, Sign::Any).value; }

QString Money::limitText(const QString &what) { return what + QStringLiteral(" ne peut pas dépasser ") + kMax.toString(); }

QString Money::negativeText(const QString &what) { return what + QStringLiteral(" ne peut pas être négatif"); }

QString Money::quantityText() {
    // Grouped as amounts are: "9 999".
    return QStringLiteral("La quantité doit être comprise entre 1 et ") +
           Money::fromCents(qint64(kMaxQuantity) * 100).toString().chopped(3);
}

QString Money::overflowText() { return QStringLiteral("Le calcul dépasse le plus grand montant possible"); }

bool Money::withinLimit(Sign sign) const {
    // With Sign::Any the range is -kMaxCents to kMaxCents; otherwise it is 0 to kMaxCents.
    const qint64 low = sign == Sign::Any ? -kMaxCents : 0;
    return cents_ >= low && cents_ <= kMaxCents;
}

// A negative amount is reported as negative before the limit is tested, and the limit test itself
// uses both signs.
void Money::checkAmount(Money m, Sign sign, const QString &what) {
    if (m.cents_ < 0 && sign == Sign::NotNegative)
        throw AmountError(negativeText(what));
    if (!m.withinLimit(Sign::Any))
        throw AmountError(limitText(what));
}

void Money::checkQuantity(qint64 quantity) {
    if (quantity < 1 || quantity > kMaxQuantity)
        throw AmountError(quantityText());
}

Money Money::operator+(Money o) const {
    qint64 r = 0;
    if (__builtin_add_overflow(cents_, o.cents_, &r))
        overflow();
    return Money(r);
}

Money Money::operator-(Money o) const {
    qint64 r = 0;
    if (__builtin_sub_overflow(cents_, o.cents_, &r))
        overflow();
    return Money(r);
}

// Subtracting from zero routes the lowest qint64 through the overflow check instead of wrapping.
Money Money::operator-() const { return Money() - *this; }

Money Money::operator*(qint64 qty) const {
    qint64 r = 0;
    if (__builtin_mul_overflow(cents_, qty, &r))
        overflow();
    return Money(r);
}

QString Money::toPlainString() const {
    // The magnitude is taken unsigned so the lowest qint64 has one; -5 cents prints "-0.05".
    const quint64 a = cents_ < 0 ? quint64(0) - quint64(cents_) : quint64(cents_);
    return QStringLiteral("%1%2.%3")
        .arg(cents_ < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toString() const {
    const quint64 a = cents_ < 0 ? quint64(0) - quint64(cents_) : quint64(cents_);
    QString whole = QString::number(a / 100);
    // Spaces are inserted from the right every three digits: "1234567" becomes "1234 567", then "1
    // 234 567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u' ');
    return QStringLiteral("%1%2,%3")
        .arg(cents_ < 0 ? QStringLiteral("-") : QString(), whole)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

namespace {

// Where a locale writes its currency symbol around the number, and its marks.
struct MoneyLayout {
    QString before, after, point, minus;
};

MoneyLayout layoutOf(const QLocale &locale) {
    MoneyLayout l;
    l.point = locale.decimalPoint();
    l.minus = locale.negativeSign();
    // Around the digit of a one-unit sample. A negative amount takes the minus sign in front
    // (never the accounting parentheses).
    const QString sample = locale.toCurrencyString(qlonglong(7));
    const qsizetype at = sample.indexOf(QLatin1Char('7'));
    // Without a '7' in the sample, no symbol is placed around the number.
    if (at < 0)
        return l;
    l.before = sample.left(at);
    l.after = sample.mid(at + 1);
    // A sample shown with decimals ("7,00 €"): the decimals are ours.
    if (l.after.startsWith(l.point)) {
        qsizetype i = l.point.size();
        while (i < l.after.size() && l.after.at(i).isDigit())
            ++i;
        l.after = l.after.mid(i);
    }
    return l;
}

QString format(Money m, const QLocale &locale, const MoneyLayout &l) {
    const qint64 cents = m.cents();
    // Magnitude as unsigned: the lowest qint64 has no positive counterpart.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    // The locale groups the whole units, and exactly two decimals always follow its decimal mark.
    const QString number = locale.toString(qulonglong(magnitude / 100)) + l.point +
                           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return (cents < 0 ? l.minus : QString()) + l.before + number + l.after;
}

} // namespace

QString formatMoney(Money m, const QLocale &locale) { return format(m, locale, layoutOf(locale)); }

QLocale moneyLocale(const QLocale &system) {
    // The shop's own currency when the system speaks French and its amounts read back as typed
    // (French of Algeria: "1 234,56 DA"); otherwise (the C locale of a bare system, another
    // language, a symbol the amount fields do not take) French of France.
    if (system.language() == QLocale::French) {
        const MoneyLayout layout = layoutOf(system);
        bool readsBack = true;
        // A large positive, a negative and a tiny amount must each format and parse back to the
        // same value before the system locale is kept.
        for (qint64 cents : {qint64(123456789), qint64(-700), qint64(5)}) {
            const Money m = Money::fromCents(cents);
            readsBack = readsBack && Money::parse(format(m, system, layout)) == m;
        }
        if (readsBack)
            return system;
    }
    return QLocale(QLocale::French, QLocale::France);
}

QLocale moneyLocale() { return moneyLocale(QLocale::system()); }

QString formatMoney(Money m) {
    // Lists write thousands of amounts: the program's layout is worked out once.
    static const QLocale locale = moneyLocale();
    static const MoneyLayout layout = layoutOf(locale);
    return format(m, locale, layout);
}

} // namespace zud
