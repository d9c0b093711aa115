#pragma once
// The database layout: every table of the main file and of the backup settings file,
// and its version. Only the creation tool and the repair rebuild run the CREATE
// statements; the program itself never creates a table. Opening a file written by an
// older program runs the upgrade steps below (see Upgrade.h).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zud::storage {

class Connection;

// One change of a file's layout. A file at a version below `to` runs it (in list order)
// when it is opened; every step of an upgrade and the new version stamp share one
// transaction, so a step that throws leaves the file exactly as it was.
struct UpgradeStep {
    int to;                                // the layout version this step brings the file to
    QString what;                          // what it does, named in the message when it fails
    std::function<void(Connection &)> run; // throws DbError
};
using UpgradeSteps = std::vector<UpgradeStep>;

struct Schema {
    // Layout version of data.db and bdd.dll, kept in each file's PRAGMA user_version.
    // Files written before versions existed say 0 and hold version 1's layout.
    // A release that changes the layout raises this number and appends a step with
    // its DDL to mainUpgrades() or backupUpgrades() (a file missing from a list just
    // gets the new stamp).
    // Version 2 added SmsJournal (the log of SMS attempts); bdd.dll did not change.
    static constexpr int currentVersion = 2;

    // The steps of each file, ordered by `to`, the last one at most currentVersion.
    static UpgradeSteps mainUpgrades();
    static UpgradeSteps backupUpgrades();

    // CREATE TABLE / CREATE INDEX statements of data.db, in dependency-free order.
    static QStringList mainStatements();
    // CREATE TABLE statements of bdd.dll.
    static QStringList backupStatements();
    // Tables that must exist for the program to open each file; at an older layout `version`,
    // those a file of that version holds (version 0 holds version 1's).
    static QStringList mainTables(int version = currentVersion);
    static QStringList backupTables(int version = currentVersion);
    // Creates every table and index in an empty database and stamps currentVersion.
    static void createMain(Connection &db);
    static void createBackup(Connection &db);
    // Tables of `expected` missing from the file (case-insensitive).
    static QStringList missingTables(Connection &db, const QStringList &expected);
    // Throws DbError "Table introuvable dans <file> : …" when some of `tables` are missing.
    static void requireTables(Connection &db, const QStringList &tables, const QString &file);

    // The layout version stamped in the file (PRAGMA user_version).
    static int version(Connection &db);
    static void setVersion(Connection &db, int version);
};

} // namespace zud::storage
