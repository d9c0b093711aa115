#pragma once
// Compact, column-wise copy of a query's rows for the big lists. Integers are kept
// as qint64, text as UTF-8 in one buffer per column (no QString per cell): loading
// 250,000 rows is a few copies, and the view converts only the cells it paints.
#include "storage/Sql.h"

#include <QByteArrayView>
#include <QString>
#include <vector>

namespace zud::storage {

class RowSet {
public:
    enum class Kind { Int, Text };

    // Reads every row of `st`; kinds[i] says how result column i is kept.
    void load(Statement &st, const std::vector<Kind> &kinds);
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

} // namespace zud::storage
