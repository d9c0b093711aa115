#pragma once
// Compact, column-wise copy of a query's rows for the big lists. Integers are kept
// as qint64, text as UTF-8 in one buffer per column (no QString per cell): loading
// 250,000 rows is a few copies, and the view converts only the cells it paints.
#include "storage/Sql.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace zud::storage {

// A statement and the code reading its rows disagree about the result columns: a fault of
// the program, never of the data. The message names the column.
class ColumnMismatch : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class RowSet {
public:
    enum class Kind { Int, Text };
    // A result column as its reader expects it: the name the SELECT gives it (letter case
    // ignored, as SQL does) and how it is kept.
    struct Expected {
        std::string_view name;
        Kind kind;
    };

    // Reads every row of `st`. Its result columns must be `columns`, same names in the same
    // order: they are checked once, before the first row, and a difference throws
    // ColumnMismatch (nothing loaded).
    void load(Statement &st, std::span<const Expected> columns);
    void clear();

    int rowCount() const { return rows_; }
    int columnCount() const { return int(cols_.size()); }
    int columnIndex(const QString &name) const; // by result column name, -1 when absent
    Kind kind(int col) const { return cols_[col].kind; }

    bool isNull(int row, int col) const { return cols_[col].nulls[row] != 0; }
    qint64 integer(int row, int col) const { return cols_[col].ints[row]; }
    QByteArrayView utf8(int row, int col) const {
        const Column &c = cols_[col];
        return QByteArrayView(c.text.constData() + c.offsets[row], c.offsets[row + 1] - c.offsets[row]);
    }
    QString text(int row, int col) const { return QString::fromUtf8(utf8(row, col)); }
    // First row whose integer column equals value, or -1.
    int findInt(int col, qint64 value) const;

    // Row edits for lists that refresh a few rows in place. `src` must come from the same
    // statement (same columns and kinds).
    void removeRow(int row);
    void insertRow(int at, const RowSet &src, int srcRow);

private:
    struct Column {
        QString name;
        Kind kind = Kind::Int;
        std::vector<qint64> ints;
        QByteArray text;
        std::vector<qint32> offsets; // rows + 1 entries for text columns
        std::vector<quint8> nulls;
    };
    std::vector<Column> cols_;
    int rows_ = 0;
};

// Throws ColumnMismatch unless the result columns of `st` are `columns` (names, order).
void checkColumns(const Statement &st, std::span<const RowSet::Expected> columns);

// The rows of a few ids, for a list's partial re-read: runs `st` (one "?" for the id) once per
// id, ascending and once each, and keeps the rows in that order.
RowSet loadForIds(Statement &st, std::span<const RowSet::Expected> columns, QList<qint64> ids);
// For a list's partial re-read: appends to `out` the integer column `idCol` of each row of
// `listed` whose integer column `keyCol` holds one of `keys` (the rows that show a client or
// a user written).
void appendListedIds(const RowSet &listed, int keyCol, const QList<qint64> &keys, int idCol, QList<qint64> &out);
// Where a row of integer `id` goes in rows ordered by the ascending integer column `col`:
// after every row whose value is at most `id`.
int insertPosition(const RowSet &rows, int col, qint64 id);

// The result columns of one SELECT, in order, as its readers know them. The readers' column
// numbers come from it by name, at compile time:
//     inline constexpr auto columns = storage::columnList<2>({{"id_client", Kind::Int}, {"Nom", Kind::Text}});
//     inline constexpr int Nom = columns.at("Nom");  // a name not in the list does not compile
// and RowSet::load(st, columns) checks the statement against the same list.
template <std::size_t N> struct ColumnList {
    std::array<RowSet::Expected, N> list;

    static constexpr int count = int(N);
    consteval int at(std::string_view name) const {
        for (std::size_t i = 0; i < N; ++i)
            if (list[i].name == name)
                return int(i);
        throw "no such result column"; // reached only for a wrong name: a compile error
    }
    constexpr operator std::span<const RowSet::Expected>() const { return list; }
};

template <std::size_t N> consteval ColumnList<N> columnList(const RowSet::Expected (&l)[N]) {
    ColumnList<N> c{};
    for (std::size_t i = 0; i < N; ++i)
        c.list[i] = l[i];
    return c;
}

} // namespace zud::storage
