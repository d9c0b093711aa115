#pragma once
// Small data services shared by every subsystem.
#include "storage/Money.h"
#include "storage/Sql.h"

#include <QDate>
#include <optional>

namespace zud::storage {

// "select count(AnyCol) from mytable". The text arguments are the program's own
// (a table name or a parenthesised sub-select); values typed by a user go in `params`.
qint64 Count_Table(Connection &db, const QString &mytable, const QString &AnyCol, const QVariantList &params = {});

// "select SUM(AnyCol) from mytable" + newline + aConditions. Money columns hold cents,
// so the sum is exact; a sum over no rows is 0. Values typed by a user go in `params`.
// A sum (or a product summed) past what an amount holds throws AmountError.
Money Sum_COL(Connection &db, const QString &mytable, const QString &AnyCol, const QString &aConditions,
              const QVariantList &params = {});

// Relative date text of the lists: "Aujourd'hui", "Hier", "une semaine", "2 semaines",
// "Depuis N Jours" (2..30 days), the short date from 31 days on, empty in the future.
QString DatePROshow(const QDate &MyDATE, const QDate &today = QDate::currentDate());

// The short date format of the program (French): dd/MM/yyyy.
QString shortDate(const QDate &d);
QString shortTime(const QTime &t); // HH:mm:ss

// A program parameter of `MyParams`, found by its title (shared by every user): its value,
// nothing when no row holds it.
std::optional<QString> readParam(Connection &db, const QString &title);
// Updates the parameter's row, or inserts one when there is none.
void writeParam(Connection &db, const QString &title, const QString &value);

} // namespace zud::storage
