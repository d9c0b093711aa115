#pragma once
// Column builders of the lists over a RowSetModel: a column is a header, the text a row shows,
// an alignment and what it adds for the other roles (icons, colours, tips). The common kinds
// (text, number, short date, relative date) are built from a column of the loaded rows and sort
// by it: text without case or accents, numbers and dates by value.
#include "shell/ui/RowSetModel.h"

namespace zud::ui {

RowSetModel::Column listColumn(const QString &header, RowDisplay display, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                               RowRoles extra = {});

// Sort values of a column of the rows: an integer (empty first), an ISO date as yyyymmdd
// (empty or malformed first).
RowSortValue integerSort(int col);
RowSortValue isoDateSort(int col);

// Column `col` of the rows as text.
RowSetModel::Column textColumn(const QString &header, int col, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// Column `col`, a phone number, as text; its filter box compares digits only.
RowSetModel::Column phoneColumn(const QString &header, int col);
// Column `col` as a number; an empty value shows nothing.
RowSetModel::Column numberColumn(const QString &header, int col, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);
// Column `col`, an amount in cents, as the program writes amounts (formatMoney), sorted by value.
RowSetModel::Column moneyColumn(const QString &header, int col);
// Column `col`, an ISO date, as dd/MM/yyyy.
RowSetModel::Column dateColumn(const QString &header, int col);
// Column `col`, an ISO date, as the lists' relative text ("Aujourd'hui", "Hier", ...: DatePROshow).
RowSetModel::Column relativeDateColumn(const QString &header, int col);

} // namespace zud::ui
