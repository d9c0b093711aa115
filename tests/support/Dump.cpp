/*
 * Runs one query, joining each row's cells with '|' and the rows with newlines, so a null cell
 * reads <null>, not empty; no rows give an empty string.
 */
#include "support/Dump.h"

#include <QStringList>

namespace zud::test {

QString dump(storage::Connection &db, const QString &sql) {
    QStringList rows;
    storage::Statement st = db.prepare(sql);
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << (st.isNull(i) ? QStringLiteral("<null>") : st.text(i));
        rows << cells.join(u'|');
    }
    return rows.join(u'\n');
}

} // namespace zud::test
