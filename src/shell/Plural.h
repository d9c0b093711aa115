#pragma once
// A count shown with its noun agrees with it as French does: the singular for 0 and 1, the
// plural from 2 on ("0 machine", "1 machine", "2 machines"). Thousands are grouped the French
// way ("1 234 lignes").
#include <QLocale>
#include <QString>
#include <QtGlobal>

namespace zud::shell {

// `plural` defaults to `singular` + "s"; give it for the other plurals ("travail", "travaux")
// and for words that follow the noun ("ligne récupérée", "lignes récupérées").
inline QString counted(qint64 n, const QString &singular, const QString &plural = QString()) {
    const bool many = n > 1 || n < -1;
    return QLocale(QLocale::French).toString(n) + u' ' + (!many ? singular : plural.isEmpty() ? singular + u's' : plural);
}

} // namespace zud::shell
