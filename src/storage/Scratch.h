#pragma once
// Vouchers are never edited in place: the voucher windows edit scratch copies
// (tables *Temp with the columns of their twins) and saving replaces the stored
// voucher with the scratch rows. Every save runs in one transaction: an engine
// error leaves the stored voucher and the scratch rows as they were.
#include "storage/Sql.h"

namespace zud::storage {

class ReceptionScratch {
public:
    explicit ReceptionScratch(Connection &db) : db_(db) {}
    // Empties BonEntreTemp, BonEntreDetailsTemp, panes_dclareTemp, historique_etatTemp.
    void Clear_table_BonTemp();
    // Loads reception voucher N (header, machines, declared faults, reception history rows).
    void EditBon(qint64 N);
    // Writes the scratch voucher back and empties the scratch. For a new voucher
    // (headerIsNew) the voucher number is consumed now; for an existing one its
    // stored rows are replaced. Returns the voucher number.
    qint64 SaveBon(bool headerIsNew);
    // id_bonR of the scratch header, 0 when there is none.
    qint64 scratchVoucherId();

private:
    Connection &db_;
};

class ExitScratch {
public:
    explicit ExitScratch(Connection &db) : db_(db) {}
    void Clear_table_BonTemp();
    void EditBon(qint64 N);
    // Totals the scratch lines into the header, marks the machine lines' machines as
    // taken out on this voucher, writes the voucher back and empties the scratch.
    qint64 SaveBon(bool headerIsNew, qint64 currentUser);
    qint64 scratchVoucherId();

private:
    Connection &db_;
};

} // namespace zud::storage
