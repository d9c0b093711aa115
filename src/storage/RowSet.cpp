#include "storage/RowSet.h"

#include <sqlite3.h>

namespace zud::storage {

void RowSet::clear() {
    cols_.clear();
    rows_ = 0;
}

void RowSet::load(Statement &st, const std::vector<Kind> &kinds) {
    clear();
    const int n = st.columnCount();
    cols_.resize(n);
    for (int i = 0; i < n; ++i) {
        cols_[i].name = st.columnName(i);
        cols_[i].kind = i < int(kinds.size()) ? kinds[i] : Kind::Text;
        if (cols_[i].kind == Kind::Text)
            cols_[i].offsets.push_back(0);
    }
    while (st.step()) {
        for (int i = 0; i < n; ++i) {
            Column &c = cols_[i];
            const bool null = st.isNull(i);
            c.nulls.push_back(null ? 1 : 0);
            if (c.kind == Kind::Int) {
                c.ints.push_back(null ? 0 : st.integer(i));
            } else {
                int size = 0;
                const char *p = st.rawText(i, &size);
                c.text.append(p, size);
                c.offsets.push_back(qint32(c.text.size()));
            }
        }
        ++rows_;
    }
}

int RowSet::columnIndex(const QString &name) const {
    for (int i = 0; i < int(cols_.size()); ++i)
        if (cols_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RowSet::findInt(int col, qint64 value) const {
    const auto &v = cols_[col].ints;
    for (int r = 0; r < rows_; ++r)
        if (v[r] == value && !cols_[col].nulls[r])
            return r;
    return -1;
}

} // namespace zud::storage
