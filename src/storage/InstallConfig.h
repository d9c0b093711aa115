#pragma once
// Installation settings kept beside the program in zudmantel.conf (mode 0600):
// the encryption keys of data.db and bdd.dll. Written once by the creation tool.
#include "storage/Faults.h"

#include <QByteArray>
#include <QString>

namespace zud::storage {

// A file of the installation other than data.db (the key file, bdd.dll) is missing or
// cannot be read: rebuilding data.db would not help. The message names the file and says
// what to do.
class InstallFileError : public StorageFault {
public:
    InstallFileError(FaultKind kind, const QString &path, const QString &message);
};

struct InstallConfig {
    QByteArray mainKey;   // 64 hex characters
    QByteArray backupKey; // 64 hex characters

    static QString fileName() { return QStringLiteral("zudmantel.conf"); }
    // The file that holds the keys: zudmantel.conf itself, or the file its "key_file=" line
    // names (an absolute path, or one relative to the program's folder), e.g. on removable
    // media that the shop takes away at night.
    static QString keyFilePath(const QString &appPath);
    // Reads the keys; throws InstallFileError with a French message naming the file when
    // it is missing, unreadable or incomplete.
    static InstallConfig load(const QString &appPath);
    // Writes zudmantel.conf with owner-only permissions; refuses to overwrite.
    void save(const QString &appPath) const;
    // Writes the keys to `keyFile` (owner-only permissions; refused when it exists) and leaves
    // in zudmantel.conf only the line that names it. Throws DbError; on failure the keys stay
    // where they were.
    static void moveKeys(const QString &appPath, const QString &keyFile);

    // zudmantel.conf when it holds the keys and other accounts of the computer may read or
    // change it; empty otherwise. A key file kept elsewhere is not checked: removable media
    // usually keep no permissions, and taking it away is what protects it.
    static QString exposedKeyFile(const QString &appPath);
    // Leaves `path` readable and writable by its owner only. Throws DbError when it cannot.
    static void restrictToOwner(const QString &path);

    // Reads the keys from a key file of this format (zudmantel.conf, the file move-keys or
    // writeKeyFile wrote), e.g. another installation's, to open its backups. Only the key of
    // data.db is required. Throws DbError with a French message naming the file.
    static InstallConfig readKeyFile(const QString &path);
    // Writes both keys to the new file `path` (owner-only permissions where the file system
    // keeps them); refuses to overwrite. Throws DbError.
    void writeKeyFile(const QString &path) const;

    static InstallConfig generate();
    static QByteArray randomHexKey();
};

} // namespace zud::storage
