#pragma once
// A fresh installation (data.db, bdd.dll, keys) in a temporary folder, opened.
#include "storage/Database.h"

#include <QTemporaryDir>
#include <memory>

namespace zud::test {

class TempInstall {
public:
    // The administrator of a new installation is asked to choose a password at the first
    // login; most tests start past that (`newInstallation` false: the question is gone).
    explicit TempInstall(bool newInstallation = false);
    QString folder() const { return dir_.path() + QStringLiteral("/"); }
    storage::Database &database() { return *db_; }
    storage::Connection &db() { return db_->main(); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<storage::Database> db_;
};

} // namespace zud::test
