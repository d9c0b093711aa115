#pragma once
// What must hold in every database the program wrote, however it was interrupted: the
// engine's integrity check, the cross-table checks (no line without its voucher, no voucher
// without lines, no orphan row, every machine with its first state row), the COMPTER
// counters at or above every id they number, and each client's totals equal to the
// balance rule. Each function returns the faults found, one readable line each; empty
// when sound.
#include "storage/Sql.h"

#include <QStringList>

#include <string>

namespace zud::test {

QStringList integrityFaults(storage::Connection &db);
QStringList consistencyFaults(storage::Connection &db);
QStringList numberingFaults(storage::Connection &db);
// Computed with clients::applyBalanceRule inside a transaction that is rolled back.
QStringList balanceFaults(storage::Connection &db);
// All of the above.
QStringList shopFaults(storage::Connection &db);

// The faults one per line, for an assertion's message: EXPECT_EQ(faultText(f), "").
inline std::string faultText(const QStringList &faults) { return faults.join(u'\n').toStdString(); }

} // namespace zud::test
