#include "storage/Money.h"

#include <QRegularExpression>
#include <cmath>

namespace zud {

Money Money::fromDouble(double amount) {
    return Money(qint64(std::llround(amount * 100.0)));
}

std::optional<Money> Money::parse(const QString &input) {
    QString t = input.trimmed();
    t.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}]")));
    t.remove(QRegularExpression(QStringLiteral("[A-Za-z€$]+$")));
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    t.replace(u',', u'.');
    static const QRegularExpression re(QStringLiteral("^(\\d*)(?:\\.(\\d*))?$"));
    auto m = re.match(t);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return std::nullopt;
    QString whole = m.captured(1), frac = m.captured(2);
    if (whole.size() > 15)
        return std::nullopt;
    qint64 cents = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    if (!frac.isEmpty()) {
        QString two = (frac + QStringLiteral("00")).left(2);
        cents += two.toLongLong();
        // Round on the third decimal, half away from zero.
        if (frac.size() > 2 && frac.at(2) >= u'5')
            cents += 1;
    }
    return Money(negative ? -cents : cents);
}

QString Money::toPlainString() const {
    qint64 a = cents_ < 0 ? -cents_ : cents_;
    return QStringLiteral("%1%2.%3").arg(cents_ < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toString() const {
    qint64 a = cents_ < 0 ? -cents_ : cents_;
    QString whole = QString::number(a / 100);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u' ');
    return QStringLiteral("%1%2,%3").arg(cents_ < 0 ? QStringLiteral("-") : QString(), whole)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

} // namespace zud
