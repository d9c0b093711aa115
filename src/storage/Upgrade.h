#pragma once
// Bringing a file written by an older program to the current layout version when it
// is opened, and refusing one written by a newer program.
#include "storage/Schema.h"
#include "storage/Sql.h"

namespace zud::storage {

// A file whose layout version is above the program's: it is refused and left untouched.
class NewerFileError : public DbError {
public:
    using DbError::DbError;
};

// Throws NewerFileError (a French message naming the file and asking for the newer
// release of the program) when the file's version is above `target`. Writes nothing.
void refuseNewerFile(Connection &db, int target = Schema::currentVersion);

struct UpgradeReport {
    int from = 0; // the version the file had
    int to = 0;   // the version it has now
    QString copy; // the copy kept before the upgrade; empty when the file was already current
};

// Brings the open file `db` to version `target`:
//  - a newer file: NewerFileError, nothing written;
//  - a current file: nothing done;
//  - an older file: first an encrypted copy with the same key (`hexKey`) is kept beside
//    it as "<file>.avant-mise-a-jour-v<version>" (a free "-2", "-3"… suffix when that
//    name is taken) and checked to open; then every step of `steps` above the file's
//    version runs, with the new stamp, in one transaction. When the copy or a step
//    fails, nothing of the file changes and DbError names the file and the failure. A
//    failed upgrade keeps one copy of the file at that version: the copy of a later attempt
//    that fails too is removed when the first attempt's is there (the file itself is unchanged).
// `db` must not be inside a transaction.
UpgradeReport upgradeFile(Connection &db, const QByteArray &hexKey, const UpgradeSteps &steps,
                          int target = Schema::currentVersion);

// French one-line account of a file at an older `version`, which the program will bring to
// `target` at its next opening, for the check tool.
QString pendingUpgradeText(const QString &file, int version, int target = Schema::currentVersion);

} // namespace zud::storage
