#pragma once
// The repair's page-level pass: every page of a damaged data.db decrypted in memory with the
// installation's key, its table leaf pages decoded and their rows given back to their tables,
// so that rows behind a damaged interior, root or schema page are still found. Nothing
// decrypted is ever written anywhere but into the (encrypted) rebuilt file.
#include "storage/Salvage.h"

#include <QList>
#include <QString>

namespace zud::storage {

// Reads the file at `path` page by page (encrypted with the raw key `hexKey`, the program's
// page layout) and copies into `dst` the rows of the tables of `tables` that the reading
// through the engine could not give whole (`needsPages`): each row whose rowid the table of
// `dst` does not hold yet, written with its rowid and the columns of `dst`'s table. A leaf
// page belongs to a table through the tree's parent links up to the table's root page (named
// by the file's own schema rows where they read); pages cut off from every root go to the
// table whose columns match the shape of their records. A row whose record cannot be read
// whole (a damaged overflow page) is counted in `undecodable`, never written. Updates each
// table's `recovered`, `fromPages`, `undecodable` and `rejected`. Returns false, doing
// nothing, when the key opens no page of the file. A failure to write `dst` throws DbError.
bool salvagePages(const QString &path, const QByteArray &hexKey, Connection &dst, QList<TableSalvage> &tables);

// Whether the page-level pass may find rows of `t` that the reading through the engine missed.
bool needsPages(const TableSalvage &t);

// The layout version a file's first page records, or -1 when that page cannot be read.
int storedVersion(const QString &path, const QByteArray &hexKey);

} // namespace zud::storage
