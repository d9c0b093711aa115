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

// Makes the data.db open on `db` a file of layout 1 as older programs wrote it: the tables
// later layouts brought are dropped and the file is stamped `stamp` (0: written before the
// stamp existed, 1: stamped version 1).
void toLayout1(storage::Connection &db, int stamp);

} // namespace zud::test
