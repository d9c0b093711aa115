#pragma once
// The database layout: every table of the main file and of the backup settings file.
// Only the creation tool and the repair rebuild run these statements; the program
// itself never creates a table.
#include <QStringList>

namespace zud::storage {

class Connection;

struct Schema {
    // CREATE TABLE / CREATE INDEX statements of data.db, in dependency-free order.
    static QStringList mainStatements();
    // CREATE TABLE statements of bdd.dll.
    static QStringList backupStatements();
    // Tables that must exist for the program to open each file.
    static QStringList mainTables();
    static QStringList backupTables();
    // Creates every table and index in an empty database.
    static void createMain(Connection &db);
    static void createBackup(Connection &db);
    // Tables of `expected` missing from the file (case-insensitive).
    static QStringList missingTables(Connection &db, const QStringList &expected);
};

} // namespace zud::storage
