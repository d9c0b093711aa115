#pragma once
// Rows of a query as text, "a|b|c" per row, one row per line, <null> for empty cells:
// a whole table compares before and after an action in one assertion.
#include "storage/Sql.h"

namespace zud::test {

QString dump(storage::Connection &db, const QString &sql);

} // namespace zud::test
