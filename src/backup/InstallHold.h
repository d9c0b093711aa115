#pragma once
// The installation lock for the operations that replace or empty the database.
#include "storage/InstallLock.h"

#include <memory>

namespace zud::backup {

// Null when this process already holds the lock of `folder` (the program, the tool's
// command); otherwise the lock, taken for the caller's operation. Throws storage::DbError
// (InstallLock::toolRefusalText: nothing was changed) while another program holds it.
std::unique_ptr<storage::InstallLock> holdInstallLock(const QString &folder);

} // namespace zud::backup
