#pragma once
// What went wrong with a file of the installation, told in French: the kind of fault (a
// wrong key, a damaged or truncated file, a full disk, a read-only file or folder, the
// system's file-size limit…), the file concerned, what to do about it, and whether the
// repair of data.db can help.
#include "storage/Sql.h"

#include <QString>

namespace zud::storage {

enum class FaultKind {
    Other,             // no better explanation: the engine's text is shown
    MissingDatabase,   // data.db is not in the folder
    MissingKeyFile,    // the key file (zudmantel.conf, or the file it names) cannot be read
    BadKeyFile,        // the key file holds no valid keys
    WrongKey,          // the installation's key does not open data.db
    MissingBackupFile, // bdd.dll is not in the folder
    BackupUnreadable,  // bdd.dll cannot be read
    Damaged,           // pages of the file cannot be read
    Truncated,         // the file is shorter than it should be (or empty)
    DiskFull,          // no space left on the disk
    ReadOnly,          // a file or the folder cannot be written
    FileTooLarge,      // the system's file-size limit for the program is reached
    NewerFile,         // written by a newer release of the program
};

struct Fault {
    FaultKind kind = FaultKind::Other;
    QString file;             // the file concerned, native separators; empty when none
    QString text;             // plain French (no markup): what happened, the file, what to do
    bool repairHelps = false; // whether rebuilding data.db is worth offering
};

// A fault of the installation's files, classified: its message() is fault().text.
class StorageFault : public DbError {
public:
    explicit StorageFault(Fault fault, int code = -1, int systemErrno = 0);
    const Fault &fault() const { return fault_; }

private:
    Fault fault_;
};

// The kind told by an engine failure's codes alone: full disk, file-size limit, read-only,
// damaged; Other when they do not say.
FaultKind engineFaultKind(int code, int systemErrno);

// The fault behind an engine failure met while the program works (a write refused for a
// full disk, a page that cannot be read…). A StorageFault gives its own; an unexplained
// failure gives kind Other with the engine's text.
Fault describeFault(const DbError &e);

// Why data.db did not open with the installation's keys (`e` is the failure): a wrong key
// (bdd.dll tells whether the key file is the installation's), a truncated file, damaged
// pages, a full disk…; the file is only read.
Fault diagnoseOpenFailure(const DbError &e, const QString &dataPath, const QByteArray &mainKey, const QString &backupPath,
                          const QByteArray &backupKey);

// Checked before the program opens its files, so that nothing is written to a folder it
// cannot use: the folder, data.db, bdd.dll and the journal files beside them must be
// writable, and data.db must not be empty. Throws StorageFault (ReadOnly, Truncated).
void checkFilesUsable(const QString &appPath);

// The file-size limit the system sets on the program (RLIMIT_FSIZE), -1 when there is none.
qint64 fileSizeLimit();
// Makes a write past that limit fail with an error the program can tell, instead of the
// signal that ends the process (SIGXFSZ). Called first thing by the program and the tool.
void refuseWritesPastFileSizeLimit();

// The plain text of a fault of `kind` on `file` (native separators applied); `detail` is
// the engine's text for Other.
QString faultText(FaultKind kind, const QString &file, const QString &detail = QString());

// What an engine failure's code means, in one French sentence ("Le fichier ne peut pas être
// ouvert (…)."); empty for a code without one (a refused constraint…). A failure no fault
// kind explains says it before the engine's own text.
QString engineFailureText(int code);

// A data.db whose content is gone: an empty file (0 bytes), or a file without a single table.
// Kind Truncated; the text says which, and that a backup is better than the repair (which
// can only rebuild an empty database).
Fault lostContentFault(const QString &dataPath);

} // namespace zud::storage
