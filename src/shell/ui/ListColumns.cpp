/*
 * Builds the columns of a RowSetModel. Each builder pairs a display lambda that reads one RowSet
 * cell with a sort rule. Text and phone columns sort by column index, while numbers, money and
 * dates sort by a qint64 key computed per row. Null or malformed cells sort as emptyKey.
 */
#include "shell/ui/ListColumns.h"

#include "storage/Money.h"

#include "storage/DataServices.h"

#include <limits>

namespace zud::ui {

using storage::RowSet;

namespace {
QDate isoDate(const RowSet &rs, int r, int c) { return QDate::fromString(rs.text(r, c), Qt::ISODate); }

// The smallest qint64, so empty or malformed cells sort before every real value in ascending
// order.
constexpr qint64 emptyKey = std::numeric_limits<qint64>::min();
} // namespace

RowSortValue integerSort(int col) {
    // A null cell gives emptyKey instead of a number.
    return [col](const RowSet &rs, int r) { return rs.isNull(r, col) ? emptyKey : rs.integer(r, col); };
}

RowSortValue isoDateSort(int col) {
    return [col](const RowSet &rs, int r) -> qint64 {
        const QByteArrayView d = rs.utf8(r, col); // yyyy-MM-dd, read without building a QDate
        // Text shorter than 10 bytes or without dashes at positions 4 and 7 gives emptyKey; bytes
        // after the tenth, such as a time, are ignored.
        if (d.size() < 10 || d[4] != '-' || d[7] != '-')
            return emptyKey;
        // The eight digits are packed as yyyyMMdd into one integer, so numeric order is
        // chronological; any non-digit among them gives emptyKey.
        qint64 v = 0;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            if (d[i] < '0' || d[i] > '9')
                return emptyKey;
            v = v * 10 + (d[i] - '0');
        }
        return v;
    };
}

RowSetModel::Column listColumn(const QString &header, RowDisplay display, Qt::Alignment align, RowRoles extra) {
    RowSetModel::Column c;
    c.header = header;
    c.display = std::move(display);
    c.align = align;
    c.extra = std::move(extra);
    return c;
}

RowSetModel::Column textColumn(const QString &header, int col, Qt::Alignment align) {
    RowSetModel::Column c = listColumn(
        header, [col](const RowSet &rs, int r) -> QVariant { return rs.text(r, col); }, align);
    // Text columns record only the column index, and the sort uses that cell's text.
    c.sort.textColumn = col;
    return c;
}

RowSetModel::Column phoneColumn(const QString &header, int col) {
    RowSetModel::Column c = textColumn(header, col);
    c.phone = true;
    return c;
}

RowSetModel::Column numberColumn(const QString &header, int col, Qt::Alignment align) {
    RowSetModel::Column c = listColumn(
        header,
        [col](const RowSet &rs, int r) -> QVariant { return rs.isNull(r, col) ? QVariant() : QVariant(rs.integer(r, col)); },
        align);
    c.sort.value = integerSort(col);
    return c;
}

RowSetModel::Column moneyColumn(const QString &header, int col) {
    RowSetModel::Column c = listColumn(
        header,
        [col](const RowSet &rs, int r) -> QVariant {
            // The cell holds integer cents, which are formatted through Money; a null cell stays
            // empty.
            return rs.isNull(r, col) ? QVariant() : QVariant(formatMoney(Money::fromCents(rs.integer(r, col))));
        },
        Qt::AlignRight | Qt::AlignVCenter);
    c.sort.value = integerSort(col);
    return c;
}

RowSetModel::Column dateColumn(const QString &header, int col) {
    RowSetModel::Column c = listColumn(
        header, [col](const RowSet &rs, int r) -> QVariant { return storage::shortDate(isoDate(rs, r, col)); });
    c.sort.value = isoDateSort(col);
    return c;
}

RowSetModel::Column relativeDateColumn(const QString &header, int col) {
    RowSetModel::Column c = listColumn(header, [col](const RowSet &rs, int r) -> QVariant {
        // An empty cell shows nothing, but its row still sorts by isoDateSort as emptyKey.
        return rs.utf8(r, col).isEmpty() ? QString() : storage::DatePROshow(isoDate(rs, r, col));
    });
    c.sort.value = isoDateSort(col);
    return c;
}

} // namespace zud::ui
