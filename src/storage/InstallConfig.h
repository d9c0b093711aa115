#pragma once
// Installation settings kept beside the program in zudmantel.conf (mode 0600):
// the encryption keys of data.db and bdd.dll. Written once by the creation tool.
#include "storage/Sql.h"

#include <QByteArray>
#include <QString>

namespace zud::storage {

// A file of the installation other than data.db (zudmantel.conf, bdd.dll) is missing or
// cannot be read: rebuilding data.db would not help. The message names the file and says
// what to do.
class InstallFileError : public DbError {
public:
    InstallFileError(const QString &file, const QString &message) : DbError(-1, message), file_(file) {}
    QString file() const { return file_; }

private:
    QString file_;
};

struct InstallConfig {
    QByteArray mainKey;   // 64 hex characters
    QByteArray backupKey; // 64 hex characters

    static QString fileName() { return QStringLiteral("zudmantel.conf"); }
    // Reads the file; throws InstallFileError with a French message when it is missing or incomplete.
    static InstallConfig load(const QString &appPath);
    // Writes the file with owner-only permissions; refuses to overwrite.
    void save(const QString &appPath) const;
    static InstallConfig generate();
    static QByteArray randomHexKey();
};

} // namespace zud::storage
