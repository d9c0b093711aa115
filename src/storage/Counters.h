#pragma once
// Ids numbered by the program from the single COMPTER row.
//   peekNext(): the id a row gets when it is started (counter + 1, counter unchanged);
//   advance():  called when that row is first posted, in the same transaction as the row.
// A row started and cancelled consumes no number.
#include "storage/Sql.h"

namespace zud::storage {

enum class Counter { code_user, code_client, Code_BonReception, Code_BonSortie, Code_Machine, Id_historique, bonS_details };

QString counterColumn(Counter c);

class Counters {
public:
    explicit Counters(Connection &db) : db_(db) {}
    // Current value (0 when COMPTER is empty or the column is empty).
    qint64 current(Counter c);
    qint64 peekNext(Counter c) { return current(c) + 1; }
    // Counter := counter + 1; creates the row when COMPTER is empty. Returns the new value.
    qint64 advance(Counter c);

private:
    Connection &db_;
};

} // namespace zud::storage
