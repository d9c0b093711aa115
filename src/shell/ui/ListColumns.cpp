#include "shell/ui/ListColumns.h"

#include "storage/DataServices.h"

namespace zud::ui {

using storage::RowSet;

namespace {
QDate isoDate(const RowSet &rs, int r, int c) { return QDate::fromString(rs.text(r, c), Qt::ISODate); }
} // namespace

RowSetModel::Column listColumn(const QString &header, RowDisplay display, Qt::Alignment align, RowRoles extra) {
    RowSetModel::Column c;
    c.header = header;
    c.display = std::move(display);
    c.align = align;
    c.extra = std::move(extra);
    return c;
}

RowSetModel::Column textColumn(const QString &header, int col, Qt::Alignment align) {
    return listColumn(header, [col](const RowSet &rs, int r) -> QVariant { return rs.text(r, col); }, align);
}

RowSetModel::Column numberColumn(const QString &header, int col, Qt::Alignment align) {
    return listColumn(
        header,
        [col](const RowSet &rs, int r) -> QVariant { return rs.isNull(r, col) ? QVariant() : QVariant(rs.integer(r, col)); },
        align);
}

RowSetModel::Column dateColumn(const QString &header, int col) {
    return listColumn(header, [col](const RowSet &rs, int r) -> QVariant { return storage::shortDate(isoDate(rs, r, col)); });
}

RowSetModel::Column relativeDateColumn(const QString &header, int col) {
    return listColumn(header, [col](const RowSet &rs, int r) -> QVariant {
        return rs.utf8(r, col).isEmpty() ? QString() : storage::DatePROshow(isoDate(rs, r, col));
    });
}

} // namespace zud::ui
