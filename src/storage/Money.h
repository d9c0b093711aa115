#pragma once
// Money is kept in whole cents everywhere: stored as INTEGER cents, summed as
// integers, shown with two decimals. No floating value ever carries an amount.
//
// One limit holds for every amount the program stores: Money::kMax (99 999 999,99), far
// past what a shop ever handles, and Money::kMaxQuantity (9 999) for the quantity of a line.
// Typed amounts past it are not read (Money::read), and every write refuses them
// (checkAmount throws an AmountError carrying the French message, nothing is written). The
// arithmetic is checked: a sum or a product that no longer fits throws an AmountError
// instead of wrapping around.
#include <QString>

class QLocale;
#include <QtGlobal>
#include <optional>
#include <stdexcept>

namespace zud {

// An amount refused (past the limit, negative where it may not be) or a calculation past
// what an amount holds. message() is the French text shown to the user.
class AmountError : public std::runtime_error {
public:
    explicit AmountError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

class Money {
public:
    static constexpr qint64 kMaxCents = 9'999'999'999; // 99 999 999,99
    static const Money kMax;
    static constexpr int kMaxQuantity = 9'999;

    // Whether an amount may be negative: prices, payments and totals may not; an initial
    // balance (money the shop owes the client) may.
    enum class Sign { NotNegative, Any };

    constexpr Money() = default;
    static constexpr Money fromCents(qint64 c) { return Money(c); }
    // Rounds half away from zero to the cent; an AmountError past what an amount holds.
    static Money fromDouble(double amount);

    // A typed amount read as written, never altered: "12 345,67", "12.345,67", "12345,67" and
    // "12345.67" are the same amount; "15000 DA" and "15 000 €" carry their currency; a leading
    // "-" or "+" is a sign. The decimal separator is the comma, or a point followed by one or
    // two digits; thousands are grouped by three with blanks or points. A single point
    // followed by exactly three digits and no comma ("12.345") may be either: it is refused as
    // ambiguous. More than two decimals, a sign where none is allowed, and an amount past
    // kMax are refused, each with its French text.
    struct Reading;
    static Reading read(const QString &text, Sign sign = Sign::NotNegative);
    // read(text, Sign::Any).value
    static std::optional<Money> parse(const QString &text);

    // The texts of the refusals. `what` names the amount ("Le prix", "Le versement"…).
    static QString limitText(const QString &what = QStringLiteral("Le montant"));
    static QString negativeText(const QString &what = QStringLiteral("Le montant"));
    static QString quantityText();
    static QString overflowText();

    // Within the limit (and not negative unless `sign` allows it).
    bool withinLimit(Sign sign = Sign::NotNegative) const;
    // The check of every write: an AmountError naming `what` when `m` is past the limit or
    // negative where it may not be.
    static void checkAmount(Money m, Sign sign = Sign::NotNegative, const QString &what = QStringLiteral("Le montant"));
    // A line's quantity: from 1 to kMaxQuantity, otherwise an AmountError.
    static void checkQuantity(qint64 quantity);

    constexpr qint64 cents() const { return cents_; }
    double toDouble() const { return double(cents_) / 100.0; }
    // "1 234,56" (French grouping, comma decimal).
    QString toString() const;
    // "1234.56": for reports and fields that need a plain number.
    QString toPlainString() const;

    // Checked: an AmountError (overflowText) rather than a wrapped-around result.
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const;
    Money operator*(qint64 qty) const;
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool isZero() const { return cents_ == 0; }

private:
    constexpr explicit Money(qint64 c) : cents_(c) {}
    qint64 cents_ = 0;
};

// An amount as the program shows and prints it: the locale's digit grouping and decimal mark,
// always two decimals, and the locale's currency symbol where the locale puts it
// ("1 234,56 €", "$1,234.56"). Integer arithmetic only.
QString formatMoney(Money m, const QLocale &locale);
// In the program's locale for amounts (moneyLocale). Every amount on screen and on paper is
// written by it.
QString formatMoney(Money m);
// The locale amounts are written in: the system's when it is French and what it writes reads
// back in the amount fields (French of Algeria: "1 234,56 DA"), otherwise French of France
// ("1 234,56 €"; a bare system's C locale included).
QLocale moneyLocale(const QLocale &system);
QLocale moneyLocale();

inline constexpr Money Money::kMax = Money::fromCents(Money::kMaxCents);

struct Money::Reading {
    std::optional<Money> value; // the amount, when read
    QString refusal;            // why it is not, when not
};

} // namespace zud
