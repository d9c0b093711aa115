#pragma once
// The two database files of the installation and their lifecycle (DbRUN).
#include "storage/InstallConfig.h"
#include "storage/Sql.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zud::storage {

class Database {
public:
    // appPath: the program's folder, with or without a trailing separator.
    explicit Database(const QString &appPath);
    ~Database();

    QString appPath() const { return appPath_; } // always ends with '/'
    QString mainFile() const { return appPath_ + QStringLiteral("data.db"); }
    QString backupFile() const { return appPath_ + QStringLiteral("bdd.dll"); }
    bool mainFileExists() const;

    // Opens (true) or closes (false) both files. Opening checks the key, refuses a file
    // written by a newer program (NewerFileError, nothing written), upgrades a file
    // written by an older one (keeping a copy beside it, see upgradeFile) and refuses a
    // file with a missing table. Throws DbError carrying the engine's text; a missing or
    // unreadable zudmantel.conf or bdd.dll throws InstallFileError (the repair of data.db
    // cannot help).
    void DbRUN(bool active);
    bool isOpen() const { return main_ != nullptr; }

    // NOLINTNEXTLINE(bugprone-exception-escape): a method named main, not the program's entry point
    Connection &main();
    Connection &backup();
    // Another connection to data.db, for reading on a thread of its own while the program goes
    // on (WAL: it reads what was committed when each of its statements starts). Only while the
    // database is open; the caller owns it and closes it on the thread that used it.
    std::unique_ptr<Connection> openReader() const;

    // The change listener of data.db's connection (Connection::setChangeListener), kept for
    // the connections DbRUN opens later.
    void setChangeListener(Connection::ChangeListener listener);

    // Progress of DbRUN, 0..100, for the refresh window.
    void setProgressCallback(std::function<void(int)> cb) { progress_ = std::move(cb); }

private:
    QString appPath_;
    std::unique_ptr<Connection> main_;
    std::unique_ptr<Connection> backup_;
    std::function<void(int)> progress_;
    Connection::ChangeListener listener_;
};

// The files of the installation folder that only the program opens, the database files
// through the engine alone: data.db and bdd.dll with their journal files (-wal, -shm,
// -journal), the key file zudmantel.conf and the lock zudmantel.lock. Any other code that
// opened and closed one of the database files would release the engine's locks on it
// (the system drops every lock a process holds on a file when any of its descriptors of
// that file is closed).
QStringList installationFileNames();

// bdd.dll cannot be used: `why` in French (a sentence), `engine` the engine's text when the
// engine failed. The text names the file and says to put it back from a backup (the repair
// rebuilds data.db only).
InstallFileError unreadableBackupFile(const QString &path, const QString &why, const QString &engine = QString());
// The same for the engine's failure `e` (explained in French by its code when it can be).
InstallFileError unreadableBackupFile(const QString &path, const DbError &e);
// bdd.dll is not there.
InstallFileError missingBackupFile(const QString &path);
// Throws the fault of a file that opened but holds no table at all (its content was lost):
// lostContentFault for data.db, unreadableBackupFile for bdd.dll.
void requireSomeTable(Connection &db, bool backupFile);

// Texts shown when data.db is missing.
inline QString missingDatabaseStartupText() { return QStringLiteral("la basse de données non-trouvé "); }
inline QString missingDatabaseOpenText() { return QStringLiteral("La base des données non trouvé !! Database: 'data.db' "); }

} // namespace zud::storage
