#pragma once
// Money is kept in whole cents everywhere: stored as INTEGER cents, summed as
// integers, shown with two decimals. No floating value ever carries an amount.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace zud {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 c) { return Money(c); }
    // Rounds half away from zero to the cent; for amounts typed or computed as decimals.
    static Money fromDouble(double amount);
    // Accepts "1234", "1234,5", "1 234,56", "-12.30", "12,30 DA"; nullopt when not an amount.
    static std::optional<Money> parse(const QString &text);

    constexpr qint64 cents() const { return cents_; }
    double toDouble() const { return double(cents_) / 100.0; }
    // "1 234,56" (French grouping, comma decimal).
    QString toString() const;
    // "1234.56": for reports and fields that need a plain number.
    QString toPlainString() const;

    constexpr Money operator+(Money o) const { return Money(cents_ + o.cents_); }
    constexpr Money operator-(Money o) const { return Money(cents_ - o.cents_); }
    constexpr Money operator-() const { return Money(-cents_); }
    constexpr Money operator*(qint64 qty) const { return Money(cents_ * qty); }
    Money &operator+=(Money o) { cents_ += o.cents_; return *this; }
    Money &operator-=(Money o) { cents_ -= o.cents_; return *this; }
    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool isZero() const { return cents_ == 0; }

private:
    constexpr explicit Money(qint64 c) : cents_(c) {}
    qint64 cents_ = 0;
};

} // namespace zud
